#include "MatVec/MatrixMarketWriter.hh"

#include <charconv>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace Tessaron {

MatrixMarketWriter::MatrixMarketWriter(const std::string& fileName, bool isComplex, bool symmetric,
                                       const std::string& comment, UInt rows, UInt cols,
                                       UInt count)
    : file_(fileName, fileName, true) {
  file_.Print("%%%%MatrixMarket matrix coordinate %s %s\n", isComplex ? "complex" : "real",
              symmetric ? "symmetric" : "general");
  file_.Print("%%\n%% %s\n%%\n", comment.empty() ? "Matrix exported by Dorvane" : comment.c_str());
  file_.Print("%u\t%u\t%u\n", rows, cols, count);
}

namespace {

//! "%6u\t" of a 1-based index.
std::size_t IndexText(UInt index, char* out) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, index);
  const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
  std::size_t at = 0;
  for (std::size_t pad = length; pad < 6; ++pad)
    out[at++] = ' ';
  std::memcpy(out + at, digits, length);
  at += length;
  out[at++] = '\t';
  return at;
}

} // namespace

// "%6u\t%6u\t % 22.16E\n" (complex: both parts), composed without printf:
// the files of large matrices handed to outside programs hold millions of lines.
void MatrixMarketWriter::Entry(UInt row, UInt col, const Double& value) {
  char line[2 * 16 + ENTRY_TEXT_SIZE + 1];
  std::size_t length = IndexText(row + 1, line);
  length += IndexText(col + 1, line + length);
  length += FormatEntryText(value, line + length);
  line[length++] = '\n';
  file_.Write(line, length);
}

void MatrixMarketWriter::Entry(UInt row, UInt col, const Complex& value) {
  char line[2 * 16 + 2 * ENTRY_TEXT_SIZE + 1];
  std::size_t length = IndexText(row + 1, line);
  length += IndexText(col + 1, line + length);
  length += FormatEntryText(value, line + length);
  line[length++] = '\n';
  file_.Write(line, length);
}

void MatrixMarketWriter::Close() { file_.Close(); }

std::string FormatPrintValue(const Double& value) {
  std::ostringstream out;
  out << std::scientific << std::setprecision(6) << value;
  return out.str();
}

std::string FormatPrintValue(const Complex& value) {
  std::ostringstream out;
  out << std::scientific << std::setprecision(6) << value;
  return out.str();
}

} // namespace Tessaron
