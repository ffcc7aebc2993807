// Exchange of a compressed-row matrix with plain arrays, and the Galerkin
// triple product of the multigrid.

#include <cstring>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SparseMatMat.hh"

namespace Tessaron {

namespace {

// Builds the multiplication input from the matrix's raw array pointers. A matrix whose pattern was
// never set has a null row pointer array, so it is refused here rather than dereferenced inside
// the product.
template <class T>
CsrView ViewOf(const CRS_Matrix<T>& m) {
  if (m.GetRowPointer() == nullptr)
    RaiseError("MultTriple_MKL: a " << m.GetNumRows() << " x " << m.GetNumCols()
               << " matrix without sparsity pattern cannot be multiplied");
  return {m.GetNumRows(), m.GetNumCols(), m.GetRowPointer(), m.GetColPointer(),
          m.GetDataPointer()};
}

} // namespace

template <class T>
void CRS_Matrix<T>::SetFromCSR(const StdVector<UInt>& rowPtr, const StdVector<UInt>& colInd,
                               const StdVector<T>& values) {
  // The length test has to come first, because the checks below index rowPtr up to nrows_.
  if (HasPattern() || rowPtr.GetSize() != std::size_t(nrows_) + 1)
    RaiseError("There seems to already be a sparsity pattern!");
  const UInt count = colInd.GetSize();
  // Fixed ends plus the monotone check that follows confine every row pointer to 0..count, so
  // later row loops stay inside the arrays. With three entries, row pointers 0, 4, 3 pass this
  // test but are refused at row 1, where 4 exceeds 3.
  if (rowPtr[0] != 0 || rowPtr[nrows_] != count)
    RaiseError("CRS_Matrix::SetFromCSR: the row pointers run from " << rowPtr[0] << " to "
               << rowPtr[nrows_] << ", not from 0 to the " << count << " column indices");
  for (UInt i = 0; i < nrows_; ++i)
    if (rowPtr[i] > rowPtr[i + 1])
      RaiseError("CRS_Matrix::SetFromCSR: the row pointers decrease at row " << i);
  for (UInt k = 0; k < count; ++k)
    if (colInd[k] >= ncols_)
      RaiseError("CRS_Matrix::SetFromCSR: column index " << colInd[k] << " at position " << k
                 << " is not below the column count " << ncols_);
  if (values.GetSize() < count)
    RaiseError("CRS_Matrix::SetFromCSR: " << values.GetSize() << " values for " << count
               << " entries");
  // The new array is obtained before the old one is released, so a failed allocation leaves data_
  // valid.
  T* data = new T[count];
  std::copy(values.begin(), values.begin() + count, data);
  delete[] data_;
  data_ = data;
  // Must be set before AllocatePattern, which sizes the pattern arrays from the current counts.
  nnz_ = count;
  AllocatePattern();
  std::copy(rowPtr.begin(), rowPtr.end(), rowPtr_);
  std::copy(colInd.begin(), colInd.end(), colInd_);
  // The first entry of each row on the diagonal; 0 for a row without one.
  for (UInt i = 0; i < nrows_; ++i) {
    diagPtr_[i] = 0;
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
      if (colInd_[k] == i) {
        diagPtr_[i] = k;
        break;
      }
  }
}

template <class T>
void CRS_Matrix<T>::CopyToCSR(StdVector<UInt>& colInd, StdVector<UInt>& rowPtr,
                              StdVector<T>& values) const {
  UInt* rp = rowPtr.GetPointer();
  UInt* ci = colInd.GetPointer();
  T* val = values.GetPointer();
  if (rowPtr_ == nullptr)
    RaiseError("CRS_Matrix::CopyToCSR: the matrix has no sparsity pattern");
  if (rowPtr.GetSize() <= nrows_ || colInd.GetSize() < nnz_ || values.GetSize() < nnz_)
    RaiseError("CRS_Matrix::CopyToCSR: arrays of " << rowPtr.GetSize() << ", " << colInd.GetSize()
               << " and " << values.GetSize() << " entries cannot take " << nrows_ + 1 << ", "
               << nnz_ << " and " << nnz_);
  rp[0] = 0;
  UInt p = 0;
  for (UInt i = 0; i < nrows_; ++i) {
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k, ++p) {
      ci[p] = colInd_[k];
      val[p] = data_[k];
    }
    rp[i + 1] = p;
  }
}

template <class T>
void CRS_Matrix<T>::CopyToCSC(UInt* colPtr, UInt* rowInd, T* values) const {
  // Without a pattern the result is a valid empty matrix: column pointers all zero, rowInd and
  // values untouched.
  std::fill(colPtr, colPtr + ncols_ + 1, 0u);
  if (rowPtr_ == nullptr)
    return;
  const UInt count = rowPtr_[nrows_];
  // Counting sort by column. Counts go one slot to the right, so the running sum turns them into
  // column starts. For rows {0, 2} and {2} of a 2 x 3 matrix the counts are 0, 1, 0, 2 and the
  // starts become 0, 1, 1, 3.
  for (UInt k = 0; k < count; ++k)
    ++colPtr[colInd_[k] + 1];
  for (UInt j = 0; j < ncols_; ++j)
    colPtr[j + 1] += colPtr[j];
  // Write cursors are a separate copy, since colPtr must keep the starts for the caller. Visiting
  // rows in order is what makes the row indices ascend within a column.
  std::vector<UInt> next(colPtr, colPtr + ncols_);
  for (UInt i = 0; i < nrows_; ++i)
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k) {
      const UInt p = next[colInd_[k]]++;
      rowInd[p] = i;
      values[p] = data_[k];
    }
}

template <class T>
void CRS_Matrix<T>::MultTriple_MKL(const CRS_Matrix<Double>& B, const StdMatrix& P,
                                   StdVector<UInt>& rowPtr, StdVector<UInt>& colInd,
                                   StdVector<Double>& values, int type, bool setThis) {
  if constexpr (IsComplexV<T>) {
    RaiseError("CRS_Matrix<T>::MultTriple_MKL Not implemented for the general case");
  } else {
    if (B.GetNumRows() != B.GetNumCols())
      RaiseError("MultTriple_MKL: Matrix B assumed to be square");
    if (type != 1 && type != 2)
      RaiseError("MultTriple_MKL: unknown product type " << type << " (1 or 2)");
    // P^T B P needs one row of P per column of B, while P B^T P^T needs one column of P per row of
    // B.
    if ((type == 1 && P.GetNumRows() != B.GetNumCols()) ||
        (type == 2 && P.GetNumCols() != B.GetNumRows()))
      RaiseError("MultTriple_MKL: Matrices have wrong dimension");
    const auto* p = dynamic_cast<const CRS_Matrix<Double>*>(&P);
    if (p == nullptr)
      RaiseError("MultTriple_MKL: P must be a real compressed-row matrix");
    // The product of the multigrid's own coarse operators, so both give the
    // same numbers.
    const CsrView pv = ViewOf(*p);
    // The flag tells the product whether B's rows begin with the diagonal instead of being in
    // plain column order.
    const CsrArrays c =
        GalerkinArrays({ViewOf(B), B.GetSubFormat() == LEX_DIAG_FIRST}, pv, type);
    const UInt nnz = UInt(c.colInd.size());
    rowPtr.Resize(c.rows + 1);
    colInd.Resize(nnz);
    values.Resize(nnz);
    std::copy(c.rowPtr.begin(), c.rowPtr.end(), rowPtr.begin());
    std::copy(c.colInd.begin(), c.colInd.end(), colInd.begin());
    std::copy(c.values.begin(), c.values.end(), values.begin());
    // The outputs are already filled at this point. SetFromCSR still refuses if this matrix has a
    // pattern or its dimensions don't fit the product.
    if (setThis)
      SetFromCSR(rowPtr, colInd, values);
  }
}

// The header declares these instantiations extern, and an explicit instantiation covers only
// members defined before it, so each source file defining members repeats it.
template class CRS_Matrix<Double>;
template class CRS_Matrix<Complex>;

} // namespace Tessaron
