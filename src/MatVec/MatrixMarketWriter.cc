#include "MatVec/MatrixMarketWriter.hh"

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

void MatrixMarketWriter::Entry(UInt row, UInt col, const Double& value) {
  file_.Print("%6u\t%6u\t % 22.16E\n", row + 1, col + 1, value);
}

void MatrixMarketWriter::Entry(UInt row, UInt col, const Complex& value) {
  file_.Print("%6u\t%6u\t % 22.16E % 22.16E\n", row + 1, col + 1, value.real(), value.imag());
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
