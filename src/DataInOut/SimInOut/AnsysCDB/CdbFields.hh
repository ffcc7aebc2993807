#ifndef TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBFIELDS_HH
#define TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBFIELDS_HH

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

class CdbLineReader;

//! Decimal unsigned number making up the whole text (blanks around it
//! allowed, a leading "+" too); false for anything else or above 2^32 - 1.
bool ParseCdbUInt(std::string_view text, UInt& value);
//! The same with an optional sign, within 32-bit signed range.
bool ParseCdbInt(std::string_view text, std::int32_t& value);
//! A finite floating-point number making up the whole text.
bool ParseCdbDouble(std::string_view text, double& value);

//! The fields of one line of an ANSYS file, cut at commas (and further
//! separators) or into fixed widths. The buffer grows with the line; a
//! field the line does not have reads as empty. The typed accessors refuse
//! text that is not a number with an error naming file and line.
class CdbFields {
public:
  explicit CdbFields(const CdbLineReader& reader) : reader_(reader) {}

  //! Cuts at "," and at every character of extraSeps; empty fields are
  //! dropped. With trim, fields lose white space on both sides.
  UInt Split(const std::string& line, UInt lineNum, std::string_view extraSeps = "",
             bool trim = false);
  //! Cuts at "," only, keeping empty fields, so that every field keeps its
  //! place (a command such as N,5,,,1 leaves X and Y blank).
  UInt SplitKeepingEmpty(const std::string& line, UInt lineNum);
  //! Cuts into consecutive fields of the given widths, one field per width
  //! at most; a short last field still counts. Text past the last width is
  //! refused: it is a value shifted out of its columns, not a further field;
  //! so is a tab, whose width is unknown.
  UInt SplitFixed(const std::string& line, UInt lineNum, const std::vector<UInt>& widths);

  UInt Size() const { return static_cast<UInt>(fields_.size()); }
  std::string_view operator[](UInt i) const { return i < fields_.size() ? fields_[i] : std::string_view(); }
  UInt LineNum() const { return lineNum_; }
  //! Whether field i holds more than white space.
  bool HasText(UInt i) const;

  //! Field i as a number; an empty or missing field reads as 0.
  UInt GetUInt(UInt i, const char* what) const;
  std::int32_t GetInt(UInt i, const char* what) const;
  double GetDouble(UInt i, const char* what) const;

  [[noreturn]] void Fail(const std::string& what) const;

private:
  const CdbLineReader& reader_;
  std::string line_;
  UInt lineNum_ = 0;
  std::vector<std::string_view> fields_;

  UInt Cut(const std::string& line, UInt lineNum, std::string_view extraSeps, bool trim,
           bool keepEmpty);
};

//! Reads a Fortran format line such as (3i9,6e21.13e3) or (19i9) into field
//! widths and returns the number of integer fields. Counts without a width,
//! widths of 0 and more fields or columns than a line can hold are refused.
UInt ParseFortranFormat(const CdbLineReader& reader, const std::string& line, UInt lineNum,
                        std::vector<UInt>& widths);

} // namespace Tessaron

#endif
