/*
 * Computes matrix-vector products, scaling and entry-wise additions for compressed-row matrices.
 * The whole-vector products check the operand sizes and then run one of two kernels: RowProduct
 * gathers each result entry from one row, ColumnProduct scatters each row into the result for the
 * transposed products. Additions first require both operands to have the same pattern, so that
 * position k means the same row and column in both value arrays, and then work on positions alone.
 * The pattern is read but not changed here, so matrices sharing pooled arrays don't disturb each
 * other.
 */
#include <cstring>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SparseKernels.hh"

namespace Tessaron {

namespace {

//! Below this many rows the row-wise products stay on one thread.
constexpr UInt PARALLEL_ROWS = 20000;
//! Below this many entries the column-set additions stay on one thread.
constexpr UInt PARALLEL_ENTRIES = 100000;

} // namespace

// ---------------------------------------------------------------------------
// products
// ---------------------------------------------------------------------------

template <class T>
template <class V, bool ADD, bool SUB>
void CRS_Matrix<T>::RowProduct(const V* x, V* y) const {
  const UInt n = nrows_;
  const UInt* rowPtr = rowPtr_;
  const UInt* colInd = colInd_;
  const T* val = data_;
#pragma omp parallel for schedule(static) if (n > PARALLEL_ROWS)
  // Each iteration writes only y[i], so rows can run on different threads without locking. x and y
  // must not overlap, because x is still being read while results are stored. An empty row gives 0
  // in the plain product and leaves y[i] as it was in the other two forms.
  for (UInt i = 0; i < n; ++i) {
    V sum = V();
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      MulAdd(sum, val[k], x[colInd[k]]);
    if constexpr (ADD)
      y[i] += sum;
    else if constexpr (SUB)
      y[i] -= sum;
    else
      y[i] = sum;
  }
}

// Applies the transpose without forming it: row i adds its values times x[i] to the entries of y
// named by its columns. For rows (1, 2) and (0, 3) with x = (1, 1), row 0 adds 1 and 2, row 1 adds
// 3 to y[1], giving (1, 5). Different rows can hit the same y entry, so this loop stays on one
// thread. It only accumulates; callers wanting a plain product reset y first.
template <class T>
template <class V>
void CRS_Matrix<T>::ColumnProduct(const V* x, V* y, bool subtract) const {
  for (UInt i = 0; i < nrows_; ++i) {
    // Negating x[i] once per row lets one inner loop serve both addition and subtraction.
    const V xi = subtract ? -x[i] : x[i];
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
      MulAdd(y[colInd_[k]], data_[k], xi);
  }
}

template <class T>
void CRS_Matrix<T>::Mult(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  RowProduct<T, false, false>(x.GetPointer(), y.GetPointer());
}

template <class T>
void CRS_Matrix<T>::MultAdd(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  RowProduct<T, true, false>(x.GetPointer(), y.GetPointer());
}

template <class T>
void CRS_Matrix<T>::MultSub(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  RowProduct<T, false, true>(x.GetPointer(), y.GetPointer());
}

// Computes r = b - A x by copying b into r and subtracting the row product in place.
template <class T>
void CRS_Matrix<T>::CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const {
  // The smaller of the two sizes stands for the result, so both r and b must be long enough.
  this->CheckOperands(x.GetSize(), std::min(r.GetSize(), b.GetSize()), false);
  T* rp = r.GetPointer();
  const T* bp = b.GetPointer();
  // r and b may be the same vector; b is then overwritten by the residual and needs no copy.
  if (rp != bp)
    std::copy(bp, bp + nrows_, rp);
  RowProduct<T, false, true>(x.GetPointer(), rp);
}

template <class T>
void CRS_Matrix<T>::MultT(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), true);
  // ColumnProduct adds to whatever y holds, so old contents must go first.
  y.Init();
  ColumnProduct(x.GetPointer(), y.GetPointer(), false);
}

template <class T>
void CRS_Matrix<T>::MultTAdd(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), true);
  ColumnProduct(x.GetPointer(), y.GetPointer(), false);
}

template <class T>
void CRS_Matrix<T>::MultTSub(const Vector<T>& x, Vector<T>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), true);
  ColumnProduct(x.GetPointer(), y.GetPointer(), true);
}

template <class T>
template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
void CRS_Matrix<T>::Mult(const Vector<V>& x, Vector<V>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  RowProduct<Complex, false, false>(x.GetPointer(), y.GetPointer());
}

template <class T>
template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
void CRS_Matrix<T>::MultAdd(const Vector<V>& x, Vector<V>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), false);
  RowProduct<Complex, true, false>(x.GetPointer(), y.GetPointer());
}

template <class T>
template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
void CRS_Matrix<T>::MultT(const Vector<V>& x, Vector<V>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), true);
  y.Init();
  ColumnProduct(x.GetPointer(), y.GetPointer(), false);
}

template <class T>
template <class V> requires(IsDoubleV<T> && IsComplexV<V>)
void CRS_Matrix<T>::MultTAdd(const Vector<V>& x, Vector<V>& y) const {
  this->CheckOperands(x.GetSize(), y.GetSize(), true);
  ColumnProduct(x.GetPointer(), y.GetPointer(), false);
}

// No operand check happens here: row must be below nrows_ and x must cover the columns stored in
// that row.
template <class T>
T CRS_Matrix<T>::MultRow(UInt row, const Vector<T>& x) const {
  T sum = T();
  for (UInt k = rowPtr_[row]; k < rowPtr_[row + 1]; ++k)
    MulAdd(sum, data_[k], x[colInd_[k]]);
  return sum;
}

// ---------------------------------------------------------------------------
// scaling
// ---------------------------------------------------------------------------

template <class T>
void CRS_Matrix<T>::Scale(const Complex& factor) { ScaleValues(data_, nnz_, factor); }

// Touches the value array alone, so a pattern shared through a pool is unaffected.
template <class T>
void CRS_Matrix<T>::Scale(Double factor) { ScaleValues(data_, nnz_, factor); }

template <class T>
void CRS_Matrix<T>::Scale(Double, const IndexSet&, const IndexSet&) {
  RaiseError("Implement me");
}

// ---------------------------------------------------------------------------
// additions
// ---------------------------------------------------------------------------

template <class T>
template <class S>
void CRS_Matrix<T>::CheckSamePattern(const CRS_Matrix<S>& other) const {
  const bool sizes = other.nrows_ == nrows_ && other.ncols_ == ncols_ && other.nnz_ == nnz_;
  // Matrices sharing a pooled pattern pass here without comparing arrays. Two matrices of equal
  // sizes that both lack a pattern pass as well, their pointers both being null.
  if (sizes && other.rowPtr_ == rowPtr_ && other.colInd_ == colInd_)
    return;
  // Equal sizes are required before comparing, since they bound the bytes read from both arrays.
  // The order within rows counts too: the same entries stored in another order are refused,
  // because additions pair values by position.
  if (sizes && rowPtr_ != nullptr && other.rowPtr_ != nullptr &&
      std::memcmp(rowPtr_, other.rowPtr_, sizeof(UInt) * (std::size_t(nrows_) + 1)) == 0 &&
      std::memcmp(colInd_, other.colInd_, sizeof(UInt) * nnz_) == 0)
    return;
  RaiseError("CRS_Matrix::Add: the operand (" << other.nrows_ << " x " << other.ncols_ << ", "
             << other.nnz_ << " entries) does not have the sparsity pattern of this matrix ("
             << nrows_ << " x " << ncols_ << ", " << nnz_ << " entries)");
}

template <class T>
template <class F, class S>
void CRS_Matrix<T>::AddPositions(const F& factor, const S* other, UInt lo, UInt hi) {
  for (UInt k = lo; k < hi; ++k)
    data_[k] += factor * other[k];
}

// An empty set places no restriction on its dimension, so empty rows with columns {2} means column
// 2 in every row. The work is chosen from cheapest to dearest: whole array, whole rows, column
// tests.
template <class T>
template <class F, class S>
void CRS_Matrix<T>::AddOnSets(const F& factor, const CRS_Matrix<S>& other, const IndexSet& rows,
                              const IndexSet& cols) {
  CheckSamePattern(other);
  const S* src = other.data_;
  const bool all = (rows.empty() && cols.empty()) ||
                   (rows.size() == nrows_ && cols.size() == ncols_);
  if (all) {
    AddPositions(factor, src, 0, nnz_);
    return;
  }
  if (!rows.empty()) {
    // The set is ordered, so testing its last element covers all of them before any value is
    // changed.
    if (*rows.rbegin() >= nrows_)
      RaiseError("CRS_Matrix::Add: row index " << *rows.rbegin() << " is not below the "
                 << nrows_ << " rows");
    for (UInt r : rows) {
      if (cols.empty()) {
        AddPositions(factor, src, rowPtr_[r], rowPtr_[r + 1]);
        continue;
      }
      // The forward walk below needs ascending columns. A row stored with diagonal 3 first, then
      // 0, would move the iterator past 0 and miss that entry, so other orders look up each
      // column.
      if (subFormat_ != LEX) {
        for (UInt k = rowPtr_[r]; k < rowPtr_[r + 1]; ++k)
          if (cols.count(colInd_[k]))
            data_[k] += factor * src[k];
        continue;
      }
      // Ascending columns: one forward walk through the set per row.
      auto it = cols.begin();
      // With cols {1, 4} and stored columns 0, 1, 3, 4, the iterator waits at 1 through columns 0
      // and 1, moves to 4 at column 3, and matches again at 4. The row ends early once the set is
      // used up.
      for (UInt k = rowPtr_[r]; k < rowPtr_[r + 1] && it != cols.end(); ++k) {
        while (it != cols.end() && *it < colInd_[k])
          ++it;
        if (it != cols.end() && *it == colInd_[k])
          data_[k] += factor * src[k];
      }
    }
    return;
  }
  // Rows are unrestricted from here on and cols cannot be empty, as two empty sets were handled
  // above; taking its first and last element is therefore valid.
  const UInt m = static_cast<UInt>(cols.size());
  const UInt cmin = *cols.begin(), cmax = *cols.rbegin();
  if (cmin == 0 && cmax == ncols_ - 1 && m == ncols_) {
    AddPositions(factor, src, 0, nnz_);
    return;
  }
  const UInt n = nnz_;
  const UInt* colInd = colInd_;
  T* val = data_;
  // Distinct indices without gaps fill their range exactly: {2, 3, 4} has 3 = 4 - 2 + 1 elements,
  // so two comparisons replace a set lookup. {2, 4} has 2 elements over a range of 3 and takes the
  // other loop.
  if (m == cmax - cmin + 1) {
#pragma omp parallel for schedule(static) if (n > PARALLEL_ENTRIES)
    for (UInt k = 0; k < n; ++k)
      if (colInd[k] >= cmin && colInd[k] <= cmax)
        val[k] += factor * src[k];
  } else {
#pragma omp parallel for schedule(static) if (n > PARALLEL_ENTRIES)
    // Each position updates only its own value and the set is only read, so the threads don't
    // interfere.
    for (UInt k = 0; k < n; ++k)
      if (cols.count(colInd[k]))
        val[k] += factor * src[k];
  }
}

template <class T>
void CRS_Matrix<T>::Add(Double factor, const StdMatrix& mat) {
  // A real operand may be added to a complex matrix. Any other mismatch of entry type or storage
  // class fails in the reference cast below, which throws std::bad_cast.
  if (IsComplexV<T> && mat.GetEntryType() == DOUBLE) {
    AddOnSets(factor, dynamic_cast<const CRS_Matrix<Double>&>(mat), {}, {});
    return;
  }
  AddOnSets(factor, dynamic_cast<const CRS_Matrix<T>&>(mat), {}, {});
}

template <class T>
void CRS_Matrix<T>::Add(const Complex& factor, const StdMatrix& mat) {
  // Decided at compile time because a complex product cannot be accumulated in real values; the
  // real matrix raises an error instead.
  if constexpr (IsComplexV<T>) {
    if (mat.GetEntryType() == DOUBLE)
      AddOnSets(factor, dynamic_cast<const CRS_Matrix<Double>&>(mat), {}, {});
    else
      AddOnSets(factor, dynamic_cast<const CRS_Matrix<Complex>&>(mat), {}, {});
  } else {
    (void)factor;
    (void)mat;
    RaiseError("Complex Add is not implemented for CRS_Matrix.");
  }
}

template <class T>
void CRS_Matrix<T>::Add(Double factor, const StdMatrix& mat, const IndexSet& rows,
                        const IndexSet& cols) {
  if (IsComplexV<T> && mat.GetEntryType() == DOUBLE) {
    AddOnSets(factor, dynamic_cast<const CRS_Matrix<Double>&>(mat), rows, cols);
    return;
  }
  AddOnSets(factor, dynamic_cast<const CRS_Matrix<T>&>(mat), rows, cols);
}

template <class T>
void CRS_Matrix<T>::Add(const Complex& factor, const StdMatrix& mat, const IndexSet& rows,
                        const IndexSet& cols) {
  if constexpr (IsComplexV<T>) {
    if (mat.GetEntryType() == DOUBLE)
      AddOnSets(factor, dynamic_cast<const CRS_Matrix<Double>&>(mat), rows, cols);
    else
      AddOnSets(factor, dynamic_cast<const CRS_Matrix<Complex>&>(mat), rows, cols);
  } else {
    (void)factor;
    (void)mat;
    (void)rows;
    (void)cols;
    RaiseError("Complex Add with indices is not implemented for CRS_Matrix.");
  }
}

template class CRS_Matrix<Double>;
template class CRS_Matrix<Complex>;
// Instantiating the class does not instantiate its member templates, so the products of a real
// matrix with complex vectors are listed one by one.
template void CRS_Matrix<Double>::Mult(const Vector<Complex>&, Vector<Complex>&) const;
template void CRS_Matrix<Double>::MultT(const Vector<Complex>&, Vector<Complex>&) const;
template void CRS_Matrix<Double>::MultAdd(const Vector<Complex>&, Vector<Complex>&) const;
template void CRS_Matrix<Double>::MultTAdd(const Vector<Complex>&, Vector<Complex>&) const;

} // namespace Tessaron
