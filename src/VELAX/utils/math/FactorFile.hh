#ifndef TESSARON_VELAX_UTILS_MATH_FACTORFILE_HH
#define TESSARON_VELAX_UTILS_MATH_FACTORFILE_HH

#include <cstdio>
#include <string>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! A factor written as a MatrixMarket coordinate file with C-style output:
//! entry lines "%6d\t%6d\t" with 1-based indices, then " % 22.16E" per real
//! value (two for a complex one). An open failure is an error, a close
//! failure a warning; both name the file after the caller's prefix (e.g.
//! "CroutLU::ExportILUFactorisation").
class FactorFile {
public:
  FactorFile(const std::string& fileName, std::string who);
  //! Closes without the warning when the writer was not closed explicitly.
  ~FactorFile();
  FactorFile(const FactorFile&) = delete;
  FactorFile& operator=(const FactorFile&) = delete;

  //! Writes text as it is (header lines).
  void Text(const char* text);
  //! The size line "%d\t%d\t%d\n".
  void SizeLine(UInt rows, UInt cols, UInt entries);
  //! One entry line; row and col are 0-based.
  template <class T> void Entry(UInt row, UInt col, const T& value) {
    std::fprintf(file_, "%6d\t%6d\t", int(row + 1), int(col + 1));
    PrintSingleEntry(file_, value);
    std::fputc('\n', file_);
  }
  //! Closes the file, warning when that fails.
  void Close();

private:
  std::FILE* file_ = nullptr;
  std::string name_;
  std::string who_;
};

//! The MatrixMarket banner of a general real or complex coordinate file.
template <class T>
const char* FactorBanner() {
  return IsComplexV<T> ? "%%MatrixMarket matrix coordinate complex general\n"
                       : "%%MatrixMarket matrix coordinate real general\n";
}

} // namespace Tessaron

#endif
