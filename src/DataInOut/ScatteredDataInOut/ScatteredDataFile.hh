#ifndef TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAFILE_HH
#define TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAFILE_HH

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! A scattered-data text file read line by line, each line split into
//! fields as Boost's escaped_list_separator splits it (backslash escape,
//! comma separator, double-quote quote). A carriage return before the line
//! feed belongs to the line end. Every failure is an Exception naming the
//! file and the line.
class ScatteredDataFile {
public:
  //! `kind` begins the messages, for example "Scattered data geometry file".
  ScatteredDataFile(std::string kind, std::string fileName);

  bool Open();
  //! The next line into Text(); false at the end of the file.
  bool NextLine();
  const std::string& Text() const { return line_; }
  UInt LineNumber() const { return lineNumber_; }

  //! Splits the current line; a line with no characters has no field.
  std::size_t Split();
  std::size_t NumFields() const { return numFields_; }
  const std::string& Field(std::size_t i) const { return fields_[i]; }

  //! Splits a data line. The first one sets the field count; a later line
  //! with more fields, or any line too short for `needed` columns, is
  //! refused.
  std::size_t SplitDataLine(std::size_t needed);

  //! The number at the start of field i after blanks, as formatted stream
  //! input reads it. It must end at the field's end or at a blank, after
  //! which a unit may follow ("2.5e3 m/s" reads 2500); a field without a
  //! number, or with one glued to more text ("0.1037D+01", "1x"), is refused
  //! naming the column.
  double LeadingNumber(std::size_t i) const;
  //! A text that is a number from its first to its last character.
  double WholeNumber(const std::string& text, const char* what) const;

  [[noreturn]] void Fail(const std::string& what) const;

private:
  std::string kind_;
  std::string fileName_;
  std::ifstream in_;
  std::string line_;
  UInt lineNumber_ = 0;
  std::vector<std::string> fields_;
  std::size_t numFields_ = 0;
  //! Field count of the first data line; none before it.
  std::size_t firstCount_ = 0;
  bool seenData_ = false;
};

} // namespace Tessaron

#endif
