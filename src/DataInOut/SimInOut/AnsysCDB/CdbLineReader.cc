/*
 * Delivers the lines of a file out of a block buffer while keeping byte position and line number
 * in step. Next copies pieces from the buffer and refills it when it runs dry; Seek returns to a
 * recorded mark, inside the buffer if possible. Between calls bufferStart_ + cursor_ equals pos_,
 * and changes to any of the three must keep that.
 */
#include "DataInOut/SimInOut/AnsysCDB/CdbLineReader.hh"

#include <cstring>

#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace {

constexpr std::size_t BUFFER_SIZE = 1 << 20;

bool IsTrailingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

CdbLineReader::~CdbLineReader() {
  if (file_)
    std::fclose(file_);
}

void CdbLineReader::Open(const std::string& fileName) {
  fileName_ = fileName;
  // A folder, a named pipe or a device is refused before it is opened: a
  // pipe would block, a device such as /dev/zero never ends.
  RefuseNonRegularFile(fileName, "CDB file");
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_)
    RaiseError("Can't open " << fileName);
  if (fseeko(file_, 0, SEEK_SET) != 0)
    RaiseError(" fseek failed positioning to beginning of file " << fileName);
  const off_t start = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0)
    RaiseError(" fseek failed positioning to end of file " << fileName);
  // The size is fixed at opening; Next and Seek take it as the end of the file.
  size_ = static_cast<std::int64_t>(ftello(file_) - start);
  if (fseeko(file_, 0, SEEK_SET) != 0)
    RaiseError(" fseek failed positioning to beginning of file " << fileName);
  buffer_.resize(BUFFER_SIZE);
  bufferStart_ = 0;
  bufferFill_ = cursor_ = 0;
  pos_ = 0;
  line_ = 0;
  nextLine_ = 1;
}

void CdbLineReader::Fail(UInt line, const std::string& what) const {
  RaiseError("CDB file '" << fileName_ << "', line " << line << ": " << what);
}

void CdbLineReader::Warn(UInt line, const std::string& what) const {
  RaiseWarning("CDB file '" << fileName_ << "', line " << line << ": " << what);
}

void CdbLineReader::Fill() {
  // The new block follows directly on the old one, so the start moves by the old fill count before
  // fread replaces it. After a Seek outside the buffer that count is 0 and the start stays at the
  // mark.
  bufferStart_ += static_cast<std::int64_t>(bufferFill_);
  bufferFill_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  cursor_ = 0;
  if (bufferFill_ == 0 && std::ferror(file_))
    RaiseError("fgets read error");
}

bool CdbLineReader::Next(std::string& line) {
  if (!file_ || pos_ >= size_)
    return false;
  line.clear();
  // Set before reading, so that an error about this piece names its line.
  line_ = nextLine_;
  bool endOfLine = false;
  while (line.size() < PIECE) {
    if (cursor_ >= bufferFill_) {
      Fill();
      if (bufferFill_ == 0)
        break;
    }
    const char* begin = buffer_.data() + cursor_;
    // The cap at the rest of PIECE splits long lines: 1200 characters arrive as 511, 511 and 178.
    const std::size_t avail = std::min(bufferFill_ - cursor_, PIECE - line.size());
    const void* nl = std::memchr(begin, '\n', avail);
    const std::size_t take = nl ? static_cast<const char*>(nl) - begin + 1 : avail;
    line.append(begin, take);
    cursor_ += take;
    pos_ += static_cast<std::int64_t>(take);
    if (nl) {
      endOfLine = true;
      break;
    }
  }
  // Only a newline advances the count, so all pieces of a long line carry the same line number.
  if (endOfLine)
    ++nextLine_;
  // ANSYS input is text; a NUL byte marks a binary file (or a file of
  // zeros), refused at its first piece rather than scanned to its end.
  if (std::memchr(line.data(), '\0', line.size()))
    Fail(line_, "the line holds a NUL byte; an ANSYS input file is text, this file is not");
  // This removes the newline and the carriage return of Windows line ends. A blank line becomes an
  // empty string, still with a true result; only false means the end.
  while (!line.empty() && IsTrailingSpace(line.back()))
    line.pop_back();
  return true;
}

void CdbLineReader::Seek(const CdbMark& mark) {
  if (mark.pos < 0 || mark.pos > size_)
    RaiseError("fseek failed to find pos " << mark.pos << " of cdb file");
  // A mark inside the buffer just moves the cursor. The file's own position stays at the end of
  // the buffered block, where the next Fill continues.
  if (mark.pos >= bufferStart_ && mark.pos < bufferStart_ + static_cast<std::int64_t>(bufferFill_)) {
    cursor_ = static_cast<std::size_t>(mark.pos - bufferStart_);
  } else {
    if (fseeko(file_, static_cast<off_t>(mark.pos), SEEK_SET) != 0)
      RaiseError("fseek failed to find pos " << mark.pos << " of cdb file");
    bufferStart_ = mark.pos;
    // An empty buffer makes the next call of Next read from the mark.
    bufferFill_ = cursor_ = 0;
  }
  pos_ = mark.pos;
  nextLine_ = mark.line;
}

void CdbLineReader::ReadAt(const CdbMark& mark, std::string& line) {
  Seek(mark);
  // Seek accepts a mark exactly at the end of the file, where Next has nothing to deliver; that
  // case is refused here.
  if (!Next(line))
    RaiseError("fgets read error");
}

} // namespace Tessaron
