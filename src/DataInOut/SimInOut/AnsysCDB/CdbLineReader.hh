#ifndef TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBLINEREADER_HH
#define TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBLINEREADER_HH

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Start of a line recorded by the scan: its byte position and its line
//! number in the file (for messages).
struct CdbMark {
  std::int64_t pos = 0;
  UInt line = 0;
};

//! Buffered line access to an ANSYS input file with 64-bit positions. Lines
//! are delivered in pieces of at most PIECE characters (a longer line gives
//! several pieces) without trailing white space. Line numbers count the
//! file's real lines, so a message names the line an editor shows.
class CdbLineReader {
public:
  static constexpr std::size_t PIECE = 511;

  CdbLineReader() = default;
  ~CdbLineReader();
  CdbLineReader(const CdbLineReader&) = delete;
  CdbLineReader& operator=(const CdbLineReader&) = delete;

  //! Opens the file for binary reading and takes its size.
  void Open(const std::string& fileName);
  std::int64_t Size() const { return size_; }
  //! Position of the next piece.
  std::int64_t Tell() const { return pos_; }
  //! Where the next piece starts, as a mark.
  CdbMark NextMark() const { return {pos_, nextLine_}; }
  //! Line number of the piece read last.
  UInt Line() const { return line_; }
  const std::string& FileName() const { return fileName_; }

  //! The next piece; false at the end of the file (line unchanged).
  bool Next(std::string& line);
  //! Moves to a recorded mark; the next piece starts there.
  void Seek(const CdbMark& mark);
  //! Seek, then the piece there; a mark beyond the end of the file is refused.
  void ReadAt(const CdbMark& mark, std::string& line);

  //! Error naming the file and the line.
  [[noreturn]] void Fail(UInt line, const std::string& what) const;
  [[noreturn]] void Fail(const std::string& what) const { Fail(line_, what); }
  //! Warning naming the file and the line.
  void Warn(UInt line, const std::string& what) const;

private:
  void Fill();

  std::string fileName_;
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
  std::vector<char> buffer_;
  //! File position of buffer_[0], valid bytes in the buffer, cursor in it.
  std::int64_t bufferStart_ = 0;
  std::size_t bufferFill_ = 0;
  std::size_t cursor_ = 0;
  std::int64_t pos_ = 0;
  UInt line_ = 0;
  UInt nextLine_ = 1;
};

} // namespace Tessaron

#endif
