#ifndef TESSARON_DATAINOUT_SIMINOUT_MESH_MESHLINEREADER_HH
#define TESSARON_DATAINOUT_SIMINOUT_MESH_MESHLINEREADER_HH

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Line-by-line cursor over a text mesh file opened in binary mode, read in
//! large blocks. A line is handed out without its line feed (a carriage
//! return stays part of it) and stays valid until the next call. Failures
//! are Exceptions naming the file and the line.
class MeshLineReader {
public:
  //! Opens the file; false when it cannot be opened.
  bool Open(const std::string& fileName);

  //! The next line; false at the end of the file.
  bool Next(std::string_view& line);
  //! 1-based number of the line last handed out.
  std::uint64_t Line() const { return line_; }
  //! Bytes of the file not yet handed out.
  std::uint64_t Remaining() const;
  const std::string& FileName() const { return fileName_; }

  //! "Mesh file '<name>', line <n>: <what>".
  [[noreturn]] void Fail(const std::string& what) const;

private:
  bool Fill();

  std::string fileName_;
  std::ifstream file_;
  std::uint64_t fileSize_ = 0;
  std::uint64_t consumed_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::string carry_;
  std::uint64_t line_ = 0;
};

//! How a number field of a mesh line reads.
enum class MeshField {
  NUMBER,       //!< read; it ends at a blank, a tab or the line's end
  MISSING,      //!< no number begins there (a blank, the line's end, a word)
  NEGATIVE,     //!< a minus sign before the digits of an unsigned field
  MALFORMED,    //!< the number runs on into other characters ("3.5", "1-2", "1,5")
  OUT_OF_RANGE, //!< above 4294967295, or beyond the range of a double
};

//! True where a number may end: at a blank, a tab or the line's end (the CR
//! of a CR LF line end counts as the line's end).
bool EndsMeshField(std::string_view text, std::size_t at);

//! The field that begins at `from`, up to the next blank, tab or line end;
//! what a refusal quotes.
std::string_view MeshFieldText(std::string_view text, std::size_t from);

//! Unsigned decimal field parsed in place: digits only, no sign and no
//! leading blanks. `next` is one past the blank or tab that ends it.
MeshField ParseMeshUInt(std::string_view text, std::size_t from, UInt& value, std::size_t& next);

//! Decimal floating-point field parsed in place, with an optional leading
//! '+'; `next` as for ParseMeshUInt.
MeshField ParseMeshReal(std::string_view text, std::size_t from, double& value,
                        std::size_t& next);

} // namespace Tessaron

#endif
