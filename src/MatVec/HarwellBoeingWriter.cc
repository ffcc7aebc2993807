// The Harwell-Boeing matrix file (assembled, compressed by columns) and the
// raw pattern copies of the compressed-row classes.

#include <cctype>
#include <cstdio>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/CheckedFile.hh"
#include "MatVec/SCRS_Matrix.hh"

namespace Tessaron {

namespace {

//! Appends items to text, perLine to a line, each formatted by put into a
//! buffer; returns the number of lines (0 for no items).
template <class Put>
UInt AppendBlock(std::string& text, UInt count, UInt perLine, Put put) {
  // append takes as many characters as put reports, so an item must stay shorter than this buffer;
  // the widest here is a complex pair of two 20-wide numbers.
  char buffer[64];
  for (UInt k = 0; k < count; ++k) {
    text.append(buffer, put(buffer, sizeof(buffer), k));
    // A line ends after perLine items and after the last item: 10 items at 8 per line break after
    // k = 7 and k = 9.
    if (k % perLine == perLine - 1 || k + 1 == count)
      text.push_back('\n');
  }
  // Rounds up: 10 items at 8 per line give 17 / 8 = 2, no items give 7 / 8 = 0. The file header
  // states these numbers, so they must agree with the breaks made above.
  return (count + perLine - 1) / perLine;
}

UInt AppendIndices(std::string& text, const UInt* data, UInt count) {
  return AppendBlock(text, count, 8, [&](char* b, std::size_t n, UInt k) {
    return std::size_t(std::snprintf(b, n, "%10u", data[k] + 1));
  });
}

UInt AppendValues(std::string& text, const Double* data, UInt count) {
  return AppendBlock(text, count, 4, [&](char* b, std::size_t n, UInt k) {
    return std::size_t(std::snprintf(b, n, "%20.13E", data[k]));
  });
}

UInt AppendValues(std::string& text, const Complex* data, UInt count) {
  // Two pairs to a line make four numbers, so complex values share the 4E20.13 layout of the real
  // ones.
  return AppendBlock(text, count, 2, [&](char* b, std::size_t n, UInt k) {
    return std::size_t(std::snprintf(b, n, "%20.13E%20.13E", data[k].real(), data[k].imag()));
  });
}

//! Column pointers (cols + 1), row indices and values, all 0-based.
template <class T>
void WriteFile(const std::string& baseName, const char* type, UInt rows, UInt cols,
               const UInt* colPtr, const UInt* rowInd, const T* values) {
  const UInt count = colPtr[cols];
  // The header comes first in the file but states the line count of each block, so the blocks are
  // formatted in memory before anything is written.
  std::string ptrText, indText, valText;
  const UInt ptrLines = AppendIndices(ptrText, colPtr, cols + 1);
  const UInt indLines = AppendIndices(indText, rowInd, count);
  const UInt valLines = AppendValues(valText, values, count);
  std::string suffix = type;
  for (char& c : suffix)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string fileName = baseName + "." + suffix;
  CheckedFile out(fileName, fileName, true);
  out.Print("%-73s%-8s\n", "Harwell-Boeing matrix exported from Dorvane", "No key");
  out.Print("%14u%14u%14u%14u%14u\n", ptrLines + indLines + valLines, ptrLines, indLines, valLines,
            0u);
  out.Print("%-14s%14u%14u%14u\n", type, rows, cols, count);
  // A reader splits the lines by these formats, so they must change together with the field widths
  // and items per line in AppendIndices and AppendValues.
  out.Print("(8I10)          (8I10)          (4E20.13)           (4E20.13)\n");
  out.Write(ptrText.data(), ptrText.size());
  out.Write(indText.data(), indText.size());
  out.Write(valText.data(), valText.size());
  out.Close();
}

// Writes a matrix stored in full. The file needs columns, so CopyToCSC regroups the row-wise
// entries into arrays that are sized beforehand, as it gets bare pointers.
template <class T>
void WriteCompressedRows(const CRS_Matrix<T>& m, const std::string& baseName, const char* type) {
  const UInt cols = m.GetNumCols();
  const UInt count = m.GetRowPointer() != nullptr ? m.GetRowPointer()[m.GetNumRows()] : 0;
  std::vector<UInt> colPtr(std::size_t(cols) + 1), rowInd(count);
  std::vector<T> values(count);
  m.CopyToCSC(colPtr.data(), rowInd.data(), values.data());
  WriteFile(baseName, type, m.GetNumRows(), cols, colPtr.data(), rowInd.data(), values.data());
}

template <class T>
void WriteSymmetric(const SCRS_Matrix<T>& m, const std::string& baseName, const char* type) {
  const UInt rows = m.GetNumRows();
  // The upper triangle by rows is the lower triangle by columns.
  std::vector<UInt> rowPtr(std::size_t(rows) + 1, 0);
  // Without a pattern the zeros stay, so WriteFile finds a count of 0 and reads neither indices
  // nor values.
  if (m.GetRowPointer() != nullptr)
    rowPtr.assign(m.GetRowPointer(), m.GetRowPointer() + rows + 1);
  // Entry (0, 2), stored in row 0 with column index 2, is written in column 0 with row index 2.
  // WriteFile reads rowPtr at position cols, so the matrix must be square.
  WriteFile(baseName, type, rows, m.GetNumCols(), rowPtr.data(), m.GetColPointer(),
            m.GetDataPointer());
}

//! Pattern arrays of a compressed-row or symmetric compressed-row matrix:
//! row pointers (null without pattern) and the stored entry count.
const UInt* PatternOf(const StdMatrix& m, const UInt*& colInd, UInt& count) {
  const UInt* rowPtr = nullptr;
  colInd = nullptr;
  // An entry type other than DOUBLE is taken as Complex; if the object is of another class, the
  // reference casts below throw std::bad_cast.
  const bool real = m.GetEntryType() == DOUBLE;
  if (m.GetStorageType() == SPARSE_SYM) {
    rowPtr = real ? dynamic_cast<const SCRS_Matrix<Double>&>(m).GetRowPointer()
                  : dynamic_cast<const SCRS_Matrix<Complex>&>(m).GetRowPointer();
    colInd = real ? dynamic_cast<const SCRS_Matrix<Double>&>(m).GetColPointer()
                  : dynamic_cast<const SCRS_Matrix<Complex>&>(m).GetColPointer();
  } else if (m.GetStorageType() == SPARSE_NON_SYM) {
    rowPtr = real ? dynamic_cast<const CRS_Matrix<Double>&>(m).GetRowPointer()
                  : dynamic_cast<const CRS_Matrix<Complex>&>(m).GetRowPointer();
    colInd = real ? dynamic_cast<const CRS_Matrix<Double>&>(m).GetColPointer()
                  : dynamic_cast<const CRS_Matrix<Complex>&>(m).GetColPointer();
  }
  count = rowPtr != nullptr ? rowPtr[m.GetNumRows()] : 0;
  return rowPtr;
}

} // namespace

// The type letters stand for real or complex (R, C), symmetric or unsymmetric (S, U) and assembled
// (A). isComplex must agree with the actual entry type, or the reference cast throws
// std::bad_cast.
void StdMatrix::ExportHarwellBoeing(const std::string& baseName, bool isComplex) const {
  const MatrixStorageType storage = GetStorageType();
  if (storage == SPARSE_SYM) {
    if (isComplex)
      WriteSymmetric(dynamic_cast<const SCRS_Matrix<Complex>&>(*this), baseName, "CSA");
    else
      WriteSymmetric(dynamic_cast<const SCRS_Matrix<Double>&>(*this), baseName, "RSA");
  } else if (storage == SPARSE_NON_SYM) {
    if (isComplex)
      WriteCompressedRows(dynamic_cast<const CRS_Matrix<Complex>&>(*this), baseName, "CUA");
    else
      WriteCompressedRows(dynamic_cast<const CRS_Matrix<Double>&>(*this), baseName, "RUA");
  } else {
    RaiseError("Unimplemented storage type in ExportHarwellBoeing()");
  }
}

void StdMatrix::CopyColIndices(StdVector<UInt>& out, bool oneBased) const {
  const UInt* colInd;
  UInt count;
  // Without a pattern count is 0, so out becomes empty and no error is raised, unlike in
  // CopyRowPointers.
  PatternOf(*this, colInd, count);
  out.Resize(count);
  for (UInt k = 0; k < count; ++k)
    out[k] = colInd[k] + (oneBased ? 1 : 0);
}

void StdMatrix::CopyRowPointers(StdVector<UInt>& out, bool oneBased, bool appendCount) const {
  const UInt* colInd;
  UInt count;
  const UInt* rowPtr = PatternOf(*this, colInd, count);
  if (rowPtr == nullptr && (GetStorageType() == SPARSE_SYM || GetStorageType() == SPARSE_NON_SYM))
    RaiseError("CopyRowPointers: the matrix has no sparsity pattern");
  if (rowPtr == nullptr)
    RaiseError("CopyRowPointers: only compressed-row and symmetric compressed-row matrices "
               "have row pointers");
  out.Resize(nrows_ + (appendCount ? 1 : 0));
  for (UInt i = 0; i < nrows_; ++i)
    out[i] = rowPtr[i] + (oneBased ? 1 : 0);
  if (appendCount)
    out[nrows_] = count;
}

} // namespace Tessaron
