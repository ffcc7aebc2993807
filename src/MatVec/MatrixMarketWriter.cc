#include "MatVec/MatrixMarketWriter.hh"

#include <iomanip>
#include <sstream>

namespace Tessaron {

MatrixMarketWriter::MatrixMarketWriter(const std::string& fileName, bool isComplex, bool symmetric,
                                       const std::string& comment, UInt rows, UInt cols,
                                       UInt count)
    : fileName_(fileName) {
  file_ = std::fopen(fileName.c_str(), "w");
  if (file_ == nullptr)
    RaiseError("Cannot open file " << fileName << " for writing!");
  std::fprintf(file_, "%%%%MatrixMarket matrix coordinate %s %s\n", isComplex ? "complex" : "real",
               symmetric ? "symmetric" : "general");
  std::fprintf(file_, "%%\n%% %s\n%%\n",
               comment.empty() ? "Matrix exported by Dorvane" : comment.c_str());
  std::fprintf(file_, "%u\t%u\t%u\n", rows, cols, count);
}

MatrixMarketWriter::~MatrixMarketWriter() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void MatrixMarketWriter::Entry(UInt row, UInt col, const Double& value) {
  std::fprintf(file_, "%6u\t%6u\t % 22.16E\n", row + 1, col + 1, value);
}

void MatrixMarketWriter::Entry(UInt row, UInt col, const Complex& value) {
  std::fprintf(file_, "%6u\t%6u\t % 22.16E % 22.16E\n", row + 1, col + 1, value.real(),
               value.imag());
}

void MatrixMarketWriter::Close() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0)
    RaiseWarning("Could not close file " << fileName_ << " after writing!");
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
