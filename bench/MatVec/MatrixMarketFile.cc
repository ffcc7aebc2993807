/*
 * Turns a MatrixMarket coordinate file into entry lists with 0-based indices, raising an error
 * that names the file and, once it is open, the line at the first thing it cannot accept.
 * ReadMatrixMarket takes the lines from a LineReader in a fixed order: banner, size line, then
 * entries. Before the entry lists are reserved, the reader scans ahead to count the remaining data
 * lines and returns to its position. Numbers pass through strict parsers that accept a token only
 * as a whole, and sizes and indices are checked as 64-bit values before they are narrowed to UInt.
 */
#include "MatrixMarketFile.hh"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace Tessaron {

namespace {

// Reads lines and counts each one, including comments and blank ones, so that LineNo is the number
// an editor shows for the line last returned.
class LineReader {
public:
  explicit LineReader(const std::string& fileName) : fileName_(fileName), in_(fileName) {
    if (!in_)
      RaiseError(fileName << ": cannot open the file for reading");
  }

  //! The next line that is neither empty nor a comment; false at the end.
  bool NextData(std::string& line) {
    while (std::getline(in_, line)) {
      ++lineNo_;
      // The carriage return belongs to the skipped characters so that a blank line in a file with
      // Windows line ends counts as empty.
      const auto first = line.find_first_not_of(" \t\r");
      if (first != std::string::npos && line[first] != '%')
        return true;
    }
    return false;
  }
  // Returns a line unfiltered. The banner needs this, since it starts with '%' and NextData would
  // skip it as a comment.
  bool NextRaw(std::string& line) {
    if (!std::getline(in_, line))
      return false;
    ++lineNo_;
    return true;
  }
  std::uint64_t LineNo() const { return lineNo_; }
  const std::string& FileName() const { return fileName_; }

  //! Data lines left after the current position; the position is kept.
  std::uint64_t CountDataLines() {
    const std::streampos here = in_.tellg();
    const std::uint64_t lineNo = lineNo_;
    std::uint64_t count = 0;
    std::string line;
    while (NextData(line))
      ++count;
    // Reading to the end leaves the stream in a failed state, in which seekg would do nothing, so
    // the flags are cleared first. The line number is put back as well, or later messages would
    // name wrong lines.
    in_.clear();
    in_.seekg(here);
    lineNo_ = lineNo;
    return count;
  }

private:
  std::string fileName_;
  std::ifstream in_;
  std::uint64_t lineNo_ = 0;
};

std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  std::string token;
  while (in >> token)
    tokens.push_back(token);
  return tokens;
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

//! An unsigned decimal number of at most 64 bits; false for anything else.
bool ParseCount(const std::string& token, std::uint64_t& value) {
  // The largest 64-bit number, 18446744073709551615, has 20 digits. Allowing digits alone also
  // keeps out signs: strtoull would accept "-1" and wrap it. A 20-digit number that is still too
  // large shows up as ERANGE in errno.
  if (token.empty() || token.size() > 20 || token.find_first_not_of("0123456789") != std::string::npos)
    return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(token.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool ParseValue(const std::string& token, Double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  // The whole token must be consumed, so "1.5x" and an exponent written as in "1.0D+3" fail.
  // ERANGE rejects values that overflow a double, such as 1e999.
  return !token.empty() && errno != ERANGE && *end == '\0';
}

} // namespace

MatrixMarketEntries ReadMatrixMarket(const std::string& fileName) {
  LineReader reader(fileName);
  std::string line;
  if (!reader.NextRaw(line))
    RaiseError(fileName << ": line 1: the file is empty");
  const std::vector<std::string> banner = Tokens(line);
  // The first word must match exactly, while the other four are compared without regard to case.
  if (banner.size() != 5 || banner[0] != "%%MatrixMarket" || Lower(banner[1]) != "matrix")
    RaiseError(fileName << ": line 1: not a MatrixMarket matrix banner: '" << line << "'");
  const std::string format = Lower(banner[2]), field = Lower(banner[3]), symmetry = Lower(banner[4]);
  if (format != "coordinate")
    RaiseError(fileName << ": line 1: format '" << banner[2] << "' is not supported, only 'coordinate'");
  if (field != "real" && field != "complex")
    RaiseError(fileName << ": line 1: field '" << banner[3]
               << "' is not supported, only 'real' and 'complex'");
  if (symmetry != "general" && symmetry != "symmetric")
    RaiseError(fileName << ": line 1: symmetry '" << banner[4]
               << "' is not supported, only 'general' and 'symmetric'");
  MatrixMarketEntries m;
  m.isComplex = field == "complex";
  m.symmetric = symmetry == "symmetric";

  if (!reader.NextData(line))
    RaiseError(fileName << ": line " << reader.LineNo() + 1 << ": the size line is missing");
  const std::vector<std::string> size = Tokens(line);
  std::uint64_t rows = 0, cols = 0, count = 0;
  if (size.size() != 3 || !ParseCount(size[0], rows) || !ParseCount(size[1], cols) ||
      !ParseCount(size[2], count))
    RaiseError(fileName << ": line " << reader.LineNo() << ": the size line '" << line
               << "' must hold three unsigned numbers: rows, columns, entries");
  // Comparing in 64 bits before the casts below means a size too large for UInt raises an error
  // instead of being cut off. An entry count of zero is accepted.
  const std::uint64_t limit = std::numeric_limits<UInt>::max();
  if (rows == 0 || cols == 0 || rows > limit || cols > limit || count > limit)
    RaiseError(fileName << ": line " << reader.LineNo() << ": sizes " << rows << " x " << cols
               << " with " << count << " entries lie outside 1 to " << limit);
  if (m.symmetric && rows != cols)
    RaiseError(fileName << ": line " << reader.LineNo() << ": a symmetric matrix of " << rows << " x "
               << cols << " is not square");
  // This costs a second pass over the file, but a size line announcing billions of entries in a
  // short file fails before memory is reserved. Data lines beyond the announced count are ignored.
  const std::uint64_t available = reader.CountDataLines();
  if (available < count)
    RaiseError(fileName << ": line " << reader.LineNo() << ": the size line announces " << count
               << " entries but only " << available << " data lines follow");
  m.rows = UInt(rows);
  m.cols = UInt(cols);
  m.row.reserve(count);
  m.col.reserve(count);
  m.real.reserve(count);
  if (m.isComplex)
    m.imag.reserve(count);
  const std::size_t fields = m.isComplex ? 4 : 3;
  for (std::uint64_t k = 0; k < count; ++k) {
    // The result needs no test, because the count above has shown that enough data lines follow.
    reader.NextData(line);
    const std::vector<std::string> t = Tokens(line);
    std::uint64_t i = 0, j = 0;
    Double re = 0, im = 0;
    if (t.size() != fields || !ParseCount(t[0], i) || !ParseCount(t[1], j) || !ParseValue(t[2], re) ||
        (m.isComplex && !ParseValue(t[3], im)))
      RaiseError(fileName << ": line " << reader.LineNo() << ": expected '" << (m.isComplex ? "row col re im" : "row col value")
                 << "', found '" << line << "'");
    if (i < 1 || i > rows || j < 1 || j > cols)
      RaiseError(fileName << ": line " << reader.LineNo() << ": entry (" << i << ", " << j
                 << ") lies outside the " << rows << " x " << cols << " matrix (indices start at 1)");
    // The range check has ensured i and j are at least 1, so the subtraction cannot wrap. The line
    // "3 1 -2.5" is stored as row 2, column 0, value -2.5; entries of a symmetric file are not
    // mirrored.
    m.row.push_back(UInt(i - 1));
    m.col.push_back(UInt(j - 1));
    m.real.push_back(re);
    if (m.isComplex)
      m.imag.push_back(im);
  }
  return m;
}

} // namespace Tessaron
