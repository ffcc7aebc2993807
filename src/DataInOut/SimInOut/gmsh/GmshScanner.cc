/*
 * Walks a cursor over a whole file kept in one string and takes text lines, numbers and raw binary
 * values from it in file order. Tokens are found across line ends, while FinishLine and
 * SkipLineEnd consume at most one line feed, so a caller can stop exactly where binary bytes
 * begin. Position and line count move together, because Fail puts the count into its message.
 * Views and pointers handed out point into that string and are valid no longer than it is.
 */
#include "DataInOut/SimInOut/gmsh/GmshScanner.hh"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsSpace(char c) { return IsBlank(c) || c == '\n'; }

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b]))
    ++b;
  while (e > b && IsSpace(s[e - 1]))
    --e;
  return std::string(s.substr(b, e - b));
}

template <class T>
T Reversed(T value) {
  // The value goes through a byte array with memcpy, which avoids reading one type through a
  // pointer to another. The bytes 00 00 00 01 become 01 00 00 00.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  std::reverse(bytes, bytes + sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

} // namespace

GmshScanner::GmshScanner(std::string fileName, std::string data)
    : fileName_(std::move(fileName)), data_(std::move(data)) {}

void GmshScanner::Fail(const std::string& what) const {
  RaiseError("Gmsh file '" << fileName_ << "', line " << line_ << ": " << what);
}

// Requires n to stay within the data: Take checks this first, and SkipPast passes a distance to a
// match it has found. Bytes equal to a line feed inside binary data count as lines too.
void GmshScanner::Advance(std::size_t n) {
  line_ += static_cast<UInt>(std::count(data_.begin() + pos_, data_.begin() + pos_ + n, '\n'));
  pos_ += n;
}

bool GmshScanner::ReadLine(std::string& line) {
  if (AtEnd())
    return false;
  const std::size_t end = data_.find('\n', pos_);
  const std::size_t stop = end == std::string::npos ? data_.size() : end;
  // The raw length is measured before trimming, so 255 characters followed by a carriage return
  // make 256 and are refused.
  if (stop - pos_ > MAX_LINE)
    Fail("line longer than " + std::to_string(MAX_LINE) + " characters");
  line = Trim(std::string_view(data_).substr(pos_, stop - pos_));
  pos_ = stop;
  if (end != std::string::npos) {
    ++pos_;
    ++line_;
  }
  return true;
}

void GmshScanner::ExpectLine(const std::string& keyword) {
  std::string line;
  while (ReadLine(line)) {
    if (line.empty())
      continue;
    if (line == keyword)
      return;
    --line_; // report the offending line, not the one after it
    Fail("expected '" + keyword + "' but found '" + line.substr(0, 40) + "'");
  }
  Fail("file ends before '" + keyword + "'");
}

void GmshScanner::FinishLine(const char* what) {
  while (pos_ < data_.size() && IsBlank(data_[pos_]))
    ++pos_;
  // The end of the data counts as a finished line, so a file may lack its last line feed.
  if (pos_ >= data_.size())
    return;
  if (data_[pos_] != '\n')
    Fail(std::string("unexpected text after ") + what);
  ++pos_;
  ++line_;
}

void GmshScanner::SkipLineEnd() {
  while (pos_ < data_.size() && IsBlank(data_[pos_]))
    ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') {
    ++pos_;
    ++line_;
  }
}

bool GmshScanner::AtLineEnd() {
  while (pos_ < data_.size() && IsBlank(data_[pos_]))
    ++pos_;
  return pos_ >= data_.size() || data_[pos_] == '\n';
}

UInt GmshScanner::WordsLeftOnLine() const {
  UInt words = 0;
  bool inWord = false;
  for (std::size_t i = pos_; i < data_.size() && data_[i] != '\n'; ++i) {
    const bool blank = IsBlank(data_[i]);
    words += !blank && !inWord;
    inWord = !blank;
  }
  return words;
}

bool GmshScanner::SkipPast(const std::string& marker) {
  std::size_t from = pos_;
  while (true) {
    const std::size_t at = data_.find(marker, from);
    if (at == std::string::npos)
      return false;
    const std::size_t after = at + marker.size();
    // Only what follows the marker is tested, since binary data may touch its front. With the
    // marker '$EndData', the text '$EndDataSet' is passed over and the search resumes one
    // character later.
    const bool endsLine = after >= data_.size() || IsSpace(data_[after]);
    if (endsLine) {
      Advance(after - pos_);
      FinishLine(marker.c_str());
      return true;
    }
    from = at + 1;
  }
}

// A token holds no line feed, so a failure raised by the caller right after this still reports the
// token's own line.
std::string_view GmshScanner::NextToken(const char* what) {
  while (pos_ < data_.size() && IsSpace(data_[pos_])) {
    if (data_[pos_] == '\n')
      ++line_;
    ++pos_;
  }
  if (pos_ >= data_.size())
    Fail(std::string("file ends where ") + what + " is expected");
  const std::size_t start = pos_;
  while (pos_ < data_.size() && !IsSpace(data_[pos_]))
    ++pos_;
  return std::string_view(data_).substr(start, pos_ - start);
}

UInt GmshScanner::ReadUInt(const char* what) {
  const std::string_view tok = NextToken(what);
  UInt value = 0;
  const auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), value);
  // The conversion must use up the whole token: '12abc' and '3.0' stop early and are refused, as
  // is a value too large for UInt.
  if (ec != std::errc() || end != tok.data() + tok.size())
    Fail(std::string("malformed ") + what + " '" + std::string(tok.substr(0, 40)) + "'");
  return value;
}

std::int64_t GmshScanner::ReadInt(const char* what) {
  const std::string_view tok = NextToken(what);
  std::int64_t value = 0;
  const char* first = tok.data();
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (!tok.empty() && tok[0] == '+')
    ++first;
  const auto [end, ec] = std::from_chars(first, tok.data() + tok.size(), value);
  if (ec != std::errc() || end != tok.data() + tok.size() || value < INT32_MIN ||
      value > INT32_MAX)
    Fail(std::string("malformed ") + what + " '" + std::string(tok.substr(0, 40)) + "'");
  return value;
}

double GmshScanner::ReadDouble(const char* what) {
  const std::string_view tok = NextToken(what);
  double value = 0.0;
  const char* first = tok.data();
  if (!tok.empty() && tok[0] == '+')
    ++first;
  const auto [end, ec] = std::from_chars(first, tok.data() + tok.size(), value);
  // std::from_chars also parses 'inf' and 'nan', which the last condition turns away.
  if (ec != std::errc() || end != tok.data() + tok.size() || !std::isfinite(value))
    Fail(std::string("malformed ") + what + " '" + std::string(tok.substr(0, 40)) + "'");
  return value;
}

void GmshScanner::RequireBytes(std::uint64_t bytes, const char* what) {
  if (bytes > Remaining())
    Fail(std::string(what) + " need " + std::to_string(bytes) + " bytes but only " +
         std::to_string(Remaining()) + " are left");
}

const char* GmshScanner::Take(std::uint64_t bytes, const char* what) {
  RequireBytes(bytes, what);
  // The address may be unaligned for the type stored there, which is why callers copy the bytes
  // out with memcpy.
  const char* at = data_.data() + pos_;
  Advance(static_cast<std::size_t>(bytes));
  return at;
}

std::int32_t GmshScanner::ReadBinaryInt(bool swap) {
  std::int32_t v;
  std::memcpy(&v, Take(4, "a binary integer"), 4);
  return swap ? Reversed(v) : v;
}

double GmshScanner::ReadBinaryDouble(bool swap) {
  double v;
  std::memcpy(&v, Take(8, "a binary double"), 8);
  return swap ? Reversed(v) : v;
}

} // namespace Tessaron
