/*
 * Factors a square sparse matrix into L and U, computing row k of U and then column k of L from
 * what is already stored. Each step gathers updates in dense work arrays, hands the candidates to
 * DropEntries, stores those left and moves cursors on to the next index. U is kept by rows with
 * the inverted pivot first, L by columns without its unit diagonal; solve and export both rely on
 * this layout. A flag set only when a factorisation has finished keeps them from using partial
 * factors.
 */
#include "VELAX/utils/math/CroutLU.hh"

#include <algorithm>
#include <cstdint>

#include "General/Exception.hh"
#include "VELAX/utils/math/ColumnIndex.hh"
#include "VELAX/utils/math/FactorFile.hh"
#include "VELAX/utils/math/FiniteValue.hh"
#include "VELAX/utils/math/SupernodalLU.hh"

namespace Tessaron {

namespace {

// Marks both an empty list and the end of one, so it can never serve as an index.
constexpr UInt NONE = 0xFFFFFFFFu;

//! Singly linked lists of indices, one list per row (or column), appended at
//! the end; each index lies in at most one list at a time.
struct LinkLists {
  std::vector<UInt> head, tail, next;

  explicit LinkLists(UInt n) : head(n, NONE), tail(n, NONE), next(n, NONE) {}

  void Append(UInt list, UInt item) {
    next[item] = NONE;
    if (head[list] == NONE)
      head[list] = item;
    else
      next[tail[list]] = item;
    tail[list] = item;
  }

  //! The items of a list, in ascending order.
  void SortedItems(UInt list, std::vector<UInt>& out) const {
    out.clear();
    for (UInt i = head[list]; i != NONE; i = next[i])
      out.push_back(i);
    std::sort(out.begin(), out.end());
  }
};

} // namespace

// State of one factorisation run. Between steps z, w and the marks are zero again; the touched
// lists make that reset cost only the positions reached, not n per step.
template <class T>
struct CroutLU<T>::Work {
  explicit Work(UInt n)
    : z(n + 1, T(0.0)), w(n + 1, T(0.0)), zMark(n + 1, 0), wMark(n + 1, 0), uCur(n, 0), lCur(n, 0),
      rowLinks(n), colLinks(n) {}

  std::vector<T> z, w;
  std::vector<unsigned char> zMark, wMark;
  std::vector<UInt> zTouched, wTouched, zCols, wRows, movers;
  //! The strictly lower part of A by columns.
  ColumnIndex lower;
  //! Next entry not yet passed of each U row and each L column.
  std::vector<UInt> uCur, lCur;
  //! rowLinks: the L columns whose cursor is in that row; colLinks: the U
  //! rows whose cursor is in that column.
  LinkLists rowLinks, colLinks;

  void TouchZ(UInt j) {
    if (!zMark[j]) {
      zMark[j] = 1;
      zTouched.push_back(j);
    }
  }
  void TouchW(UInt r) {
    if (!wMark[r]) {
      wMark[r] = 1;
      wTouched.push_back(r);
    }
  }
};

namespace {

//! The touched positions holding a value (NaN included), ascending; the
//! marks are cleared.
template <class T>
void Candidates(std::vector<UInt>& touched, std::vector<unsigned char>& mark, const std::vector<T>& v,
                std::vector<UInt>& out) {
  // NaN compares unequal to zero and so stays a candidate, which lets Factorise report such a
  // pivot as not finite instead of as zero.
  out.clear();
  for (UInt j : touched) {
    mark[j] = 0;
    if (v[j] != T(0.0))
      out.push_back(j);
  }
  std::sort(out.begin(), out.end());
}

//! Appends the kept candidates, as value(work entry), with their indices
//! (and levels) to a factor, then clears every touched position of the work
//! array, also those that cancelled to zero.
template <class T, class Value>
void AppendAndClear(const std::vector<UInt>& kept, std::vector<UInt>& touched, std::vector<T>& work,
                    UInt* levelWork, UInt unreached, Value value, std::vector<T>& values,
                    std::vector<UInt>& indices, std::vector<UInt>& levels) {
  for (UInt j : kept) {
    values.push_back(value(work[j]));
    indices.push_back(j);
    if (levelWork)
      levels.push_back(levelWork[j]);
  }
  for (UInt j : touched) {
    work[j] = T(0.0);
    if (levelWork)
      levelWork[j] = unreached;
  }
  touched.clear();
}

} // namespace

template <class T>
void CroutLU<T>::ClearFactors() {
  for (auto* v : {&lColPtr_, &lRowInd_, &uRowPtr_, &uColInd_, &uLevels_, &lLevels_})
    v->clear();
  lVal_.clear();
  uVal_.clear();
  dim_ = 0;
}

template <class T>
void CroutLU<T>::Reserve(UInt n, UInt nnz) {
  // The full triangle is the upper limit; it needs 64 bits, since n = 100000 already gives
  // 5000050000. For n = 4, nnz = 10 and fillFactor_ 1 the limits are 10 and 7, so 8 entries are
  // reserved. The vectors can still grow past that.
  const std::uint64_t full = std::uint64_t(n) * (n + 1) / 2;
  const std::uint64_t byFill = std::uint64_t(std::max(fillFactor_, 0)) * ((std::uint64_t(n) + nnz) / 2);
  const std::size_t entries = std::size_t(std::min(full, byFill) + 1);
  lRowInd_.reserve(entries);
  lVal_.reserve(entries);
  uColInd_.reserve(entries);
  uVal_.reserve(entries);
  if (useLevels_) {
    lLevels_.reserve(entries);
    uLevels_.reserve(entries);
  }
  lColPtr_.reserve(std::size_t(n) + 2);
  uRowPtr_.reserve(std::size_t(n) + 2);
}

template <class T>
UInt CroutLU<T>::StartFactorisation(CRS_Matrix<T>& A) {
  // The old factors go first, so a matrix refused below leaves nothing that Solve would accept.
  ClearFactors();
  factorsAvailable_ = false;
  const UInt n = A.GetNumRows();
  if (A.GetNumCols() != n)
    RaiseError("CroutLU::Factorise encountered a " << n << " x " << A.GetNumCols()
               << "system matrix. Should be square, however.");
  dim_ = n;
  matrixEntries_ = A.GetNnz();
  // Reorders the caller's matrix in place, which is why A is not const.
  if (A.GetSubFormat() == UNSORTED)
    A.ConvertToSubFormat(LEX);
  return n;
}

template <class T>
void CroutLU<T>::FactoriseComplete(CRS_Matrix<T>& A) {
  const UInt n = StartFactorisation(A);
  // The result must have the layout that Factorise produces, inverted pivots included, because
  // Solve and the export read these arrays without asking which method filled them.
  complete_.Factorise(n, A.GetRowPointer(), A.GetColPointer(), A.GetDataPointer(),
               {lColPtr_, lRowInd_, lVal_, uRowPtr_, uColInd_, uVal_}, "CroutLU::Factorise");
  factorsAvailable_ = true;
}

template <class T>
void CroutLU<T>::Factorise(CRS_Matrix<T>& A) {
  const UInt n = StartFactorisation(A);
  Reserve(n, matrixEntries_);
  lColPtr_.push_back(0);
  uRowPtr_.push_back(0);
  if (useLevels_) {
    // n + 1 stands for a position not reached yet; StoreRow and StoreColumn restore the same value
    // as dim_ + 1, so the two must change together.
    rowLevelWork_.assign(std::size_t(n) + 1, n + 1);
    colLevelWork_.assign(std::size_t(n) + 1, n + 1);
  }
  Work work(n);
  // A is stored by rows, so its strictly lower part is indexed by columns once; ComputeColumn
  // would otherwise have to search all later rows for column k.
  work.lower.Build(n, A.GetRowPointer(), A.GetColPointer(), [](UInt r, UInt c) { return c < r; });
  for (UInt k = 0; k < n; ++k) {
    ComputeRow(A, k, work);
    ComputeColumn(A, k, work);
    DropEntries(k, work.z, work.zCols, work.w, work.wRows);
    // zCols is ascending and starts with no column below k, so a pivot that is present comes
    // first. Both pivot tests must precede StoreRow, which clears work.z.
    if (work.zCols.empty() || work.zCols[0] != k)
      RaiseError("CroutLU::Factorise: the pivot of row " << k << " is zero");
    if (!IsFiniteValue(work.z[k]))
      RaiseError("CroutLU::Factorise: the pivot of row " << k << " is not finite (" << work.z[k] << ")");
    // The order is fixed: StoreColumn divides by the pivot that StoreRow has just written, and
    // AdvanceCursors needs the ends of both the new row and the new column.
    StoreRow(work);
    StoreColumn(k, work);
    AdvanceCursors(k, work);
  }
  // Inverted only now, as StoreColumn divides by the plain pivots. For A = [4 2; 2 3] with nothing
  // dropped, L(1, 0) = 2 / 4 = 0.5 and the second pivot is 3 - 0.5 * 2 = 2, so U ends up holding
  // 0.25, 2 and 0.5.
  for (UInt i = 0; i < n; ++i)
    uVal_[uRowPtr_[i]] = T(1.0) / uVal_[uRowPtr_[i]];
  factorsAvailable_ = true;
}

template <class T>
void CroutLU<T>::ComputeRow(const CRS_Matrix<T>& A, UInt k, Work& work) {
  const UInt* aRow = A.GetRowPointer();
  const UInt* aCol = A.GetColPointer();
  const T* aVal = A.GetDataPointer();
  T* z = work.z.data();
  UInt* lev = useLevels_ ? rowLevelWork_.data() : nullptr;
  for (UInt p = aRow[k]; p < aRow[k + 1]; ++p) {
    const UInt j = aCol[p];
    if (j < k)
      continue;
    z[j] = aVal[p];
    if (lev)
      lev[j] = 0;
    work.TouchZ(j);
  }
  // z -= L(k, i) U(i, k:) over the L columns i with an entry in row k.
  for (UInt i = work.rowLinks.head[k]; i != NONE; i = work.rowLinks.next[i]) {
    // lCur[i] stands on L(k, i) and uCur[i] on the first entry of U row i at or right of column k,
    // so no search is needed and nothing left of the diagonal is touched.
    const UInt lPos = work.lCur[i];
    const T l = lVal_[lPos];
    for (UInt p = work.uCur[i]; p < uRowPtr_[i + 1]; ++p) {
      const UInt j = uColInd_[p];
      z[j] -= l * uVal_[p];
      // Fill gets the sum of its two factors' levels plus 1: two level-0 entries give level 1,
      // while an entry of A stays at 0.
      if (lev)
        lev[j] = std::min(lev[j], lLevels_[lPos] + uLevels_[p] + 1);
      work.TouchZ(j);
    }
  }
  Candidates(work.zTouched, work.zMark, work.z, work.zCols);
}

template <class T>
void CroutLU<T>::ComputeColumn(const CRS_Matrix<T>& A, UInt k, Work& work) {
  const T* aVal = A.GetDataPointer();
  T* w = work.w.data();
  UInt* lev = useLevels_ ? colLevelWork_.data() : nullptr;
  for (UInt e = work.lower.start[k]; e < work.lower.start[k + 1]; ++e) {
    const UInt r = work.lower.row[e];
    w[r] = aVal[work.lower.pos[e]];
    if (lev)
      lev[r] = 0;
    work.TouchW(r);
  }
  // w -= U(i, k) L(k+1:, i) over the U rows i with an entry in column k.
  for (UInt i = work.colLinks.head[k]; i != NONE; i = work.colLinks.next[i]) {
    const UInt uPos = work.uCur[i];
    const T u = uVal_[uPos];
    for (UInt p = work.lCur[i]; p < lColPtr_[i + 1]; ++p) {
      const UInt r = lRowInd_[p];
      // ComputeRow has already used L(k, i) for the pivot; w holds only rows below k.
      if (r == k)
        continue;
      w[r] -= u * lVal_[p];
      if (lev)
        lev[r] = std::min(lev[r], lLevels_[p] + uLevels_[uPos] + 1);
      work.TouchW(r);
    }
  }
  Candidates(work.wTouched, work.wMark, work.w, work.wRows);
}

template <class T>
void CroutLU<T>::StoreRow(Work& work) {
  AppendAndClear(work.zCols, work.zTouched, work.z, useLevels_ ? rowLevelWork_.data() : nullptr, dim_ + 1,
                 [](const T& v) { return v; }, uVal_, uColInd_, uLevels_);
  uRowPtr_.push_back(UInt(uVal_.size()));
}

template <class T>
void CroutLU<T>::StoreColumn(UInt k, Work& work) {
  const T pivot = uVal_[uRowPtr_[k]];
  AppendAndClear(work.wRows, work.wTouched, work.w, useLevels_ ? colLevelWork_.data() : nullptr, dim_ + 1,
                 [&pivot](const T& v) { return v / pivot; }, lVal_, lRowInd_, lLevels_);
  lColPtr_.push_back(UInt(lVal_.size()));
}

template <class T>
void CroutLU<T>::AdvanceCursors(UInt k, Work& work) {
  // Earlier U rows whose cursor stood on column k, ascending.
  work.colLinks.SortedItems(k, work.movers);
  // movers is a copy, so Append may relink the items during the loop. Cursors move only to larger
  // indices, so list k is not needed again, and a row that has run out joins no list.
  for (UInt j : work.movers)
    if (++work.uCur[j] < uRowPtr_[j + 1])
      work.colLinks.Append(uColInd_[work.uCur[j]], j);
  // Earlier L columns whose cursor stood on row k, ascending.
  work.rowLinks.SortedItems(k, work.movers);
  for (UInt j : work.movers)
    if (++work.lCur[j] < lColPtr_[j + 1])
      work.rowLinks.Append(lRowInd_[work.lCur[j]], j);
  // The new row and column: U past its diagonal, L at its first entry.
  work.uCur[k] = uRowPtr_[k] + 1;
  if (work.uCur[k] < uRowPtr_[k + 1])
    work.colLinks.Append(uColInd_[work.uCur[k]], k);
  work.lCur[k] = lColPtr_[k];
  if (work.lCur[k] < lColPtr_[k + 1])
    work.rowLinks.Append(lRowInd_[work.lCur[k]], k);
}

template <class T>
void CroutLU<T>::Solve(const Vector<T>& y, Vector<T>& x) const {
  if (!factorsAvailable_)
    RaiseError("CroutLU::Solve cannot perform a solve, since there are no "
               << "factors L and U available. Call Factorise() first");
  const UInt n = dim_;
  if (x.GetSize() != n || y.GetSize() != n)
    RaiseError("CroutLU::Solve: The size of the input vectors is " << "x = " << x.GetSize()
               << " and y = " << y.GetSize() << ", while matrix is " << n << " x " << n);
  if (n == 0)
    return;
  const T* yy = y.GetPointer();
  T* xx = x.GetPointer();
  std::copy(yy, yy + n, xx);
  const UInt* lPtr = lColPtr_.data();
  const UInt* lRow = lRowInd_.data();
  const T* lVal = lVal_.data();
  // Forward substitution by columns of L: x[j] is final once columns 0 to j - 1 have been
  // subtracted. With the factors of [4 2; 2 3] and y = (8, 7) this gives (8, 7 - 0.5 * 8) = (8,
  // 3).
  for (UInt j = 0; j < n; ++j) {
    const T xj = xx[j];
    for (UInt p = lPtr[j]; p < lPtr[j + 1]; ++p)
      xx[lRow[p]] -= lVal[p] * xj;
  }
  const UInt* uPtr = uRowPtr_.data();
  const UInt* uCol = uColInd_.data();
  const T* uVal = uVal_.data();
  // Backward substitution by rows of U, with a product in place of the division: (8, 3) gives x[1]
  // = 3 * 0.5 = 1.5, then x[0] = (8 - 2 * 1.5) * 0.25 = 1.25.
  for (UInt i = n; i-- > 0;) {
    T s = xx[i];
    for (UInt p = uPtr[i] + 1; p < uPtr[i + 1]; ++p)
      s -= uVal[p] * xx[uCol[p]];
    xx[i] = s * uVal[uPtr[i]];
  }
}

template <class T>
void CroutLU<T>::ExportILUFactorisation(const std::string& fileName) const {
  if (!factorsAvailable_)
    RaiseError("CroutLU::ExportILUFactorisation cannot write the factors, since there are no "
               << "factors L and U available. Call Factorise() first");
  FactorFile file(fileName, "CroutLU::ExportILUFactorisation");
  file.Text(FactorBanner<T>());
  file.Text("%\n% (I)LU factorisation matrix F = L + U - I computed by CroutLU\n%\n");
  const UInt n = dim_;
  file.SizeLine(n, n, GetNumLEntries() + GetNumUEntries());
  for (UInt i = 0; i < n; ++i) {
    // Undoes the inversion, so the file shows the pivots themselves; the unit diagonal of L is
    // left out, as F has U's diagonal there.
    file.Entry(i, i, T(1.0) / uVal_[uRowPtr_[i]]);
    for (UInt p = uRowPtr_[i] + 1; p < uRowPtr_[i + 1]; ++p)
      file.Entry(i, uColInd_[p], uVal_[p]);
  }
  for (UInt j = 0; j < n; ++j)
    for (UInt p = lColPtr_[j]; p < lColPtr_[j + 1]; ++p)
      file.Entry(lRowInd_[p], j, lVal_[p]);
  file.Close();
}

template <class T>
void ExportFactorsOnRequest(const CroutLU<T>& lu, const std::shared_ptr<ParamNode>& xml) {
  // The presence of the element is the request; without it, or without settings, nothing is
  // written.
  if (!xml || !xml->Has("saveFacFile"))
    return;
  std::string name = "crout_fac.out";
  xml->GetValue("saveFacFile", name, ParamNode::INSERT);
  lu.ExportILUFactorisation(name);
}

template void ExportFactorsOnRequest(const CroutLU<Double>&, const std::shared_ptr<ParamNode>&);
template void ExportFactorsOnRequest(const CroutLU<Complex>&, const std::shared_ptr<ParamNode>&);
template class CroutLU<Double>;
template class CroutLU<Complex>;

} // namespace Tessaron
