#ifndef TESSARON_DATAINOUT_SIMINOUT_GMSH_GMSHSCANNER_HH
#define TESSARON_DATAINOUT_SIMINOUT_GMSH_GMSHSCANNER_HH

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Cursor over the bytes of a .msh file held in memory: lines, white-space
//! separated numbers and raw binary values, each checked. Every failure is
//! an Exception naming the file and the line where the cursor stands.
class GmshScanner {
public:
  //! Longest text line read with ReadLine.
  static constexpr std::size_t MAX_LINE = 255;

  GmshScanner(std::string fileName, std::string data);

  bool AtEnd() const { return pos_ >= data_.size(); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  //! 1-based line number of the cursor.
  UInt Line() const { return line_; }
  const std::string& FileName() const { return fileName_; }

  //! Next line without its line feed, trimmed at both ends; false at the end
  //! of the data. A line longer than MAX_LINE is refused.
  bool ReadLine(std::string& line);
  //! Skips blank lines; the next line must be `keyword`.
  void ExpectLine(const std::string& keyword);
  //! The rest of the current line must be blank; consumes its line feed.
  void FinishLine(const char* what);
  //! Skips blanks and at most one line feed; binary data may be followed by
  //! the next keyword directly.
  void SkipLineEnd();
  //! Skips blanks up to the end of the current line (not past it); true
  //! when only the line end or the end of the data follows.
  bool AtLineEnd();
  //! Number of white-space separated words left on the current line.
  UInt WordsLeftOnLine() const;
  //! Moves past the next occurrence of `marker` that stands alone on a line
  //! (it may follow binary data directly); false when there is none.
  bool SkipPast(const std::string& marker);

  //! White-space separated values; `what` names the value in messages.
  UInt ReadUInt(const char* what);
  std::int64_t ReadInt(const char* what);
  double ReadDouble(const char* what);

  //! Raw 32-bit integer and 64-bit double, byte-reversed when swap is set.
  std::int32_t ReadBinaryInt(bool swap);
  double ReadBinaryDouble(bool swap);
  //! The next `bytes` raw bytes (checked to be there); the cursor moves past them.
  const char* Take(std::uint64_t bytes, const char* what);
  //! Refuses when fewer than `bytes` bytes are left for `what`.
  void RequireBytes(std::uint64_t bytes, const char* what);

  [[noreturn]] void Fail(const std::string& what) const;

private:
  std::string_view NextToken(const char* what);
  void Advance(std::size_t n);

  std::string fileName_;
  std::string data_;
  std::size_t pos_ = 0;
  UInt line_ = 1;
};

} // namespace Tessaron

#endif
