/*
 * Cuts a text mesh file into lines and reads numbers from them in place. Next looks for a line
 * feed in the current block, has Fill load another when the block is used up, and gathers in
 * carry_ a line that spans blocks. The parse functions keep no state: each takes a line and a
 * start position and, on success, reports through `next` where to go on. The file is opened first;
 * each line must be used before Next is called again, since it points into buffers which that call
 * may overwrite.
 */
#include "DataInOut/SimInOut/mesh/MeshLineReader.hh"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

constexpr std::size_t BLOCK = 1 << 20;

} // namespace

bool MeshLineReader::Open(const std::string& fileName) {
  fileName_ = fileName;
  file_.open(fileName, std::ios::in | std::ios::binary);
  if (!file_.is_open())
    return false;
  file_.seekg(0, std::ios::end);
  const std::streamoff size = file_.tellg();
  file_.seekg(0, std::ios::beg);
  fileSize_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  return file_.good();
}

// consumed_ grows by whole blocks, so the unread part of the block is added back: with 100 of 100
// bytes consumed and pos_ at 40, 60 remain.
std::uint64_t MeshLineReader::Remaining() const {
  const std::uint64_t inBuffer = buffer_.size() - pos_;
  return fileSize_ > consumed_ ? fileSize_ - consumed_ + inBuffer : inBuffer;
}

bool MeshLineReader::Fill() {
  buffer_.resize(BLOCK);
  file_.read(buffer_.data(), static_cast<std::streamsize>(BLOCK));
  const std::size_t got = static_cast<std::size_t>(file_.gcount());
  buffer_.resize(got);
  consumed_ += got;
  pos_ = 0;
  if (file_.bad())
    Fail("the file cannot be read");
  return got > 0;
}

bool MeshLineReader::Next(std::string_view& line) {
  carry_.clear();
  bool any = false;
  while (true) {
    if (pos_ >= buffer_.size() && !Fill()) {
      if (!any)
        return false;
      // The file ends without a last line feed, so what carry_ holds is still a line. A file that
      // does end in one yields no extra empty line.
      ++line_;
      line = carry_;
      return true;
    }
    any = true;
    const std::size_t end = buffer_.find('\n', pos_);
    // A mesh file is text; a NUL byte marks a binary file (or a file of
    // zeros), refused where it appears rather than read on to its end.
    const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
    if (std::memchr(buffer_.data() + pos_, '\0', stop - pos_)) {
      // Counted before the refusal, so that Fail names this line and not the one before.
      ++line_;
      Fail("the line holds a NUL byte; a mesh file is text, this file is not");
    }
    if (end == std::string::npos) {
      // The line runs on into the next block.
      carry_.append(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      continue;
    }
    ++line_;
    // carry_ is empty exactly when the line began in this block; no copy is needed then.
    if (carry_.empty()) {
      line = std::string_view(buffer_).substr(pos_, end - pos_);
    } else {
      carry_.append(buffer_, pos_, end - pos_);
      line = carry_;
    }
    pos_ = end + 1;
    return true;
  }
}

void MeshLineReader::Fail(const std::string& what) const {
  RaisePlainError("Mesh file '" << fileName_ << "', line " << line_ << ": " << what);
}

bool EndsMeshField(std::string_view text, std::size_t at) {
  return at >= text.size() || text[at] == ' ' || text[at] == '\t' ||
         (text[at] == '\r' && at + 1 == text.size());
}

std::string_view MeshFieldText(std::string_view text, std::size_t from) {
  std::size_t end = std::min(from, text.size());
  while (!EndsMeshField(text, end))
    ++end;
  return text.substr(std::min(from, end), end - std::min(from, end));
}

namespace {

//! The outcome of a number that ends at `end`, and where the next field begins.
MeshField EndField(std::string_view text, std::size_t end, std::size_t& next) {
  if (!EndsMeshField(text, end))
    return MeshField::MALFORMED;
  // Steps over one separator only: after the 1 of "1  0" the next field starts at the second
  // blank, which the parsers report as MISSING.
  next = std::min(end + 1, text.size());
  return MeshField::NUMBER;
}

bool IsDigit(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

} // namespace

MeshField ParseMeshUInt(std::string_view text, std::size_t from, UInt& value, std::size_t& next) {
  if (!IsDigit(text, from))
    return from < text.size() && text[from] == '-' && IsDigit(text, from + 1)
               ? MeshField::NEGATIVE
               : MeshField::MISSING;
  std::uint64_t v = 0;
  std::size_t i = from;
  for (; IsDigit(text, i); ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Tested at every digit, so v cannot overflow however long the number is: 4294967296 is
    // refused at its tenth digit, as 429496729 * 10 + 6.
    if (v > 0xFFFFFFFFull)
      return MeshField::OUT_OF_RANGE;
  }
  value = static_cast<UInt>(v);
  return EndField(text, i, next);
}

MeshField ParseMeshReal(std::string_view text, std::size_t from, double& value,
                        std::size_t& next) {
  std::size_t i = from;
  // std::from_chars accepts a minus sign but no plus sign.
  if (i < text.size() && text[i] == '+')
    ++i;
  if (i >= text.size())
    return MeshField::MISSING;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range)
    return MeshField::OUT_OF_RANGE;
  if (ec != std::errc())
    return MeshField::MISSING;
  return EndField(text, static_cast<std::size_t>(end - text.data()), next);
}

} // namespace Tessaron
