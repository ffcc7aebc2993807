#ifndef TESSARON_MATVEC_MATRIXMARKETWRITER_HH
#define TESSARON_MATVEC_MATRIXMARKETWRITER_HH

#include <string>
#include <vector>

#include "MatVec/CheckedFile.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Writes one MatrixMarket coordinate file line by line: banner, the three
//! comment lines, the size line, then one line per entry with 1-based
//! indices, gathered in a buffer of whole lines. A failed write or close
//! raises at Close: a truncated file is never passed as written.
class MatrixMarketWriter {
public:
  //! Opens (truncates) the file and writes the header.
  MatrixMarketWriter(const std::string& fileName, bool isComplex, bool symmetric,
                     const std::string& comment, UInt rows, UInt cols, UInt count);

  //! One entry at the 0-based position (row, col).
  void Entry(UInt row, UInt col, const Double& value);
  void Entry(UInt row, UInt col, const Complex& value);
  //! Writes what the buffer holds, then closes the file.
  void Close();

private:
  template <class T> void Line(UInt row, UInt col, const T& value);

  CheckedFile file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

//! The plain-text listing of Print: scientific values with 6 digits, complex
//! values as (re,im).
std::string FormatPrintValue(const Double& value);
std::string FormatPrintValue(const Complex& value);

} // namespace Tessaron

#endif
