/*
 * Computes an incomplete factor U with U^T U close to the matrix, on exactly the sparsity pattern
 * of its stored upper triangle, and applies it by two triangular solves. Setup copies the pattern,
 * checks it, builds column lists and repeats Attempt with a growing diagonal until no pivot breaks
 * down. Apply reads only the stored factor, so changed matrix values take effect after another
 * Setup.
 */
#include "VELAX/precond/IC0Precond.hh"

#include <algorithm>
#include <cmath>

#include "VELAX/utils/math/FiniteValue.hh"

namespace Tessaron {

namespace {

// A real pivot must be positive for its square root. A complex one fails only when exactly zero,
// since every other value has a usable root.
bool IsBreakdown(Double d) { return !(d > 0.0); }
bool IsBreakdown(const Complex& d) { return d == Complex(0.0); }

} // namespace

template <class T>
IC0Precond<T>::IC0Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xmlNode, BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "ic0");
  size_ = sysMat.GetNumRows();
}

template <class T>
void IC0Precond<T>::Setup(SCRS_Matrix<T>& A) {
  CheckPrecondMatrix("IC0 preconditioner", size_, A);
  const UInt n = size_;
  const UInt* aRow = A.GetRowPointer();
  // Only the diagonal and the upper half are stored: 3 rows with 7 non-zeros give (3 + 7) / 2 = 5
  // entries.
  const UInt cnt = (n + A.GetNnz()) / 2;
  if (aRow[n] != cnt)
    RaiseError("IC0 preconditioner: the matrix stores " << aRow[n] << " entries, but its count of "
               << A.GetNnz() << " non-zeros gives " << cnt);
  rowPtr_.assign(aRow, aRow + n + 1);
  colInd_.assign(A.GetColPointer(), A.GetColPointer() + cnt);
  data_.assign(cnt, T(0.0));
  // The later loops take the first entry of a row as its diagonal without searching for it.
  for (UInt i = 0; i < n; ++i)
    if (rowPtr_[i] == rowPtr_[i + 1] || colInd_[rowPtr_[i]] != i)
      RaiseError("IC0 preconditioner: row " << i << " does not begin with its diagonal entry");
  BuildColumnLists();
  work_.assign(n, T(0.0));
  Double scale = 1.0;
  for (int restart = 0;; ++restart) {
    // The returned row equals n on success, which also covers an empty matrix; a smaller value
    // names the row that broke down.
    const UInt row = Attempt(A.GetDataPointer(), scale);
    if (row == n)
      break;
    if (restart == MAX_RESTARTS)
      RaiseError("IC0 preconditioner: breakdown at row " << row << " after " << MAX_RESTARTS
                 << " restarts with the diagonal scaled up to " << scale);
    scale = 2.0 * (restart + 1);
    if (restart == 0)
      RaiseWarning("IC0 preconditioner: breakdown at row " << row
                   << "; restarting with the diagonal scaled by 2, 4, 6, ...");
  }
  work_.clear();
  work_.shrink_to_fit();
}

template <class T>
void IC0Precond<T>::BuildColumnLists() {
  const UInt n = size_;
  // Ascending columns let Attempt treat everything behind an entry as lying further right, and the
  // bound n keeps the indexing of the work array in range.
  for (UInt k = 0; k < n; ++k)
    for (UInt p = rowPtr_[k] + 1; p < rowPtr_[k + 1]; ++p)
      if (colInd_[p] <= k || colInd_[p] >= n || colInd_[p] <= colInd_[p - 1])
        RaiseError("IC0 preconditioner: row " << k << " is not in ascending order after its diagonal");
  // Gives for each column the rows above the diagonal that hold it, which row-wise storage alone
  // would not reveal without a search.
  upper_.Build(n, rowPtr_.data(), colInd_.data(), [](UInt r, UInt c) { return c > r; });
}

template <class T>
UInt IC0Precond<T>::Attempt(const T* values, Double diagScale) {
  const UInt n = size_;
  const UInt* rowPtr = rowPtr_.data();
  const UInt* colInd = colInd_.data();
  T* data = data_.data();
  T* w = work_.data();
  // Starts from the matrix values again, because a broken-off attempt leaves data partly
  // overwritten. Only the diagonal is scaled, always relative to the original.
  std::copy(values, values + rowPtr[n], data);
  for (UInt j = 0; j < n; ++j)
    data[rowPtr[j]] *= diagScale;
  std::fill(w, w + n, T(0.0));
  for (UInt j = 0; j < n; ++j) {
    T d = data[rowPtr[j]];
    for (UInt p = rowPtr[j]; p < rowPtr[j + 1]; ++p)
      w[colInd[p]] = data[p];
    // Every earlier row k holding column j: its final U(k, j) updates the
    // pivot and, through its later entries, the rest of row j.
    for (UInt e = upper_.start[j]; e < upper_.start[j + 1]; ++e) {
      const UInt m = upper_.pos[e];
      const UInt k = upper_.row[e];
      const T u = data[m];
      // Uses the plain square, without conjugation, so a complex matrix is factored as symmetric
      // rather than Hermitian.
      d -= u * u;
      // May write to columns that row j does not store. Those updates are dropped, as only row j's
      // own columns are read back; this keeps the factor free of fill-in.
      for (UInt p = m + 1; p < rowPtr[k + 1]; ++p)
        w[colInd[p]] -= u * data[p];
    }
    // Tested before the breakdown check, because a NaN would otherwise count as a real breakdown
    // and cause pointless restarts.
    if (!IsFiniteValue(d))
      RaiseError("IC0 preconditioner: the pivot of row " << j << " is not finite (" << d << ")");
    if (IsBreakdown(d))
      return j;
    // For rows (4, 2) and (2, 5), row 0 becomes 2 and 1, then row 1 has pivot 5 - 1 * 1 = 4 and
    // root 2.
    const T ujj = std::sqrt(d);
    data[rowPtr[j]] = ujj;
    for (UInt p = rowPtr[j] + 1; p < rowPtr[j + 1]; ++p) {
      data[p] = w[colInd[p]] / ujj;
      if (!IsFiniteValue(data[p]))
        RaiseError("IC0 preconditioner: the factor entry (" << j << ", " << colInd[p]
                   << ") is not finite (" << data[p] << ")");
    }
    for (UInt p = rowPtr[j]; p < rowPtr[j + 1]; ++p)
      w[colInd[p]] = T(0.0);
  }
  return n;
}

template <class T>
void IC0Precond<T>::Apply(const SCRS_Matrix<T>&, const Vector<T>& r, Vector<T>& z) {
  CheckPrecondVectors("IC0 preconditioner", size_, r, z);
  const UInt n = size_;
  if (n == 0)
    return;
  const UInt* rowPtr = rowPtr_.data();
  const UInt* colInd = colInd_.data();
  const T* data = data_.data();
  const T* rr = r.GetPointer();
  T* zz = z.GetPointer();
  std::copy(rr, rr + n, zz);
  // Solves U^T y = r in place. U is stored by rows, so each finished y_i is at once subtracted
  // from the later unknowns. With the factor 2, 1, 2 and r = (8, 9), y = (4, 2.5).
  for (UInt i = 0; i < n; ++i) {
    zz[i] /= data[rowPtr[i]];
    for (UInt p = rowPtr[i] + 1; p < rowPtr[i + 1]; ++p)
      zz[colInd[p]] -= zz[i] * data[p];
  }
  // Solves U z = y from the last row up, since each row needs the unknowns to its right; the
  // example ends with z = (1.375, 1.25).
  for (UInt i = n; i-- > 0;) {
    T s = zz[i];
    for (UInt p = rowPtr[i] + 1; p < rowPtr[i + 1]; ++p)
      s -= data[p] * zz[colInd[p]];
    zz[i] = s / data[rowPtr[i]];
  }
}

template class IC0Precond<Double>;
template class IC0Precond<Complex>;

} // namespace Tessaron
