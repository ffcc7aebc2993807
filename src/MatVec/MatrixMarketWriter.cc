#include "MatVec/MatrixMarketWriter.hh"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace Tessaron {

namespace {

//! The longest entry line: two indices and a complex value.
constexpr std::size_t LINE_SIZE = 2 * 16 + 2 * ENTRY_TEXT_SIZE + 1;
constexpr std::size_t BUFFER_SIZE = std::size_t(1) << 16;

} // namespace

MatrixMarketWriter::MatrixMarketWriter(const std::string& fileName, bool isComplex, bool symmetric,
                                       const std::string& comment, UInt rows, UInt cols,
                                       UInt count)
    : file_(fileName, fileName, true), buffer_(BUFFER_SIZE) {
  file_.Print("%%%%MatrixMarket matrix coordinate %s %s\n", isComplex ? "complex" : "real",
              symmetric ? "symmetric" : "general");
  file_.Print("%%\n%% %s\n%%\n", comment.empty() ? "Matrix exported by Dorvane" : comment.c_str());
  file_.Print("%u\t%u\t%u\n", rows, cols, count);
}

namespace {

//! "%6u\t" of a 1-based index, composed in place (a call of to_chars and
//! a copy of a variable length took longer than the digits themselves).
std::size_t IndexText(UInt index, char* out) {
  std::size_t length = 1;
  for (UInt rest = index; rest >= 10; rest /= 10)
    ++length;
  const std::size_t width = length > 6 ? length : 6;
  std::memset(out, ' ', 6);
  char* digit = out + width;
  do {
    *--digit = char('0' + index % 10);
    index /= 10;
  } while (index != 0);
  out[width] = '\t';
  return width + 1;
}

} // namespace

// "%6u\t%6u\t % 22.16E\n" (complex: both parts), composed without printf
// into the buffer: the files of large matrices handed to outside programs
// hold millions of lines.
template <class T> void MatrixMarketWriter::Line(UInt row, UInt col, const T& value) {
  if (buffer_.size() - used_ < LINE_SIZE) {
    file_.Write(buffer_.data(), used_);
    used_ = 0;
  }
  char* line = buffer_.data() + used_;
  std::size_t length = IndexText(row + 1, line);
  length += IndexText(col + 1, line + length);
  length += FormatEntryText(value, line + length);
  line[length++] = '\n';
  used_ += length;
}

void MatrixMarketWriter::Entry(UInt row, UInt col, const Double& value) { Line(row, col, value); }

void MatrixMarketWriter::Entry(UInt row, UInt col, const Complex& value) { Line(row, col, value); }

void MatrixMarketWriter::Close() {
  file_.Write(buffer_.data(), used_);
  used_ = 0;
  file_.Close();
}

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
