/*
 * Factorises a matrix into L and U without pivoting, working through dense blocks from left to
 * right. The symbolic analysis is kept between calls and redone only when the pattern changes. For
 * each supernode, entries of A are spread over an L block and a transposed U block, earlier
 * supernodes subtract their products from both, the pair is factorised, and its nonzero entries
 * are appended to the output. Because U is transposed, both blocks share one shape, one row map
 * and one product routine.
 */
#include "VELAX/utils/math/SupernodalLU.hh"

#include <algorithm>

#include "General/Exception.hh"
#include "VELAX/utils/math/FiniteValue.hh"

namespace Tessaron {

namespace {

//! Columns factorised together before the rest of a block is updated.
constexpr UInt PANEL = 48;

//! The upper pattern of A + A^T, every row starting with its diagonal.
void SymmetricUpperPattern(UInt n, const UInt* rp, const UInt* ci, const ColumnIndex& lower, std::vector<UInt>& sp,
                           std::vector<UInt>& sc) {
  sp.assign(std::size_t(n) + 1, 0);
  sc.clear();
  // Each off-diagonal entry of A adds at most one entry here, and each row adds its diagonal.
  sc.reserve(rp[n] + n);
  std::vector<UInt> row;
  for (UInt i = 0; i < n; ++i) {
    row.clear();
    for (UInt q = rp[i]; q < rp[i + 1]; ++q)
      if (ci[q] > i)
        row.push_back(ci[q]);
    // (r, i) below the diagonal is (i, r) of the transpose.
    for (UInt e = lower.start[i]; e < lower.start[i + 1]; ++e)
      row.push_back(lower.row[e]);
    // A pair stored on both sides of the diagonal arrives twice: with (0, 2) and (2, 0) in A, row
    // 0 collects 2 two times and keeps one.
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    // The diagonal is added even when A stores none, because FactorPattern skips the first entry
    // of every row.
    sc.push_back(i);
    sc.insert(sc.end(), row.begin(), row.end());
    sp[i + 1] = UInt(sc.size());
  }
}

} // namespace

// Compares the numbers, not the pointers, and ignores the values, so a matrix with new values on
// an old pattern skips the analysis. A cleared analysedRowPtr_ has size 0 and can never match n +
// 1.
template <class T>
bool SupernodalLU<T>::IsAnalysed(UInt n, const UInt* rp, const UInt* ci) const {
  return analysedRowPtr_.size() == std::size_t(n) + 1 && std::equal(rp, rp + n + 1, analysedRowPtr_.begin()) &&
         std::equal(ci, ci + rp[n], analysedColInd_.begin(), analysedColInd_.end());
}

template <class T>
void SupernodalLU<T>::AnalysePattern(UInt n, const UInt* rp, const UInt* ci, const char* who) {
  // Until the analysis is complete no pattern counts as analysed.
  analysedRowPtr_.clear();
  analysedColInd_.clear();
  lower_.Build(n, rp, ci, [](UInt r, UInt c) { return c < r; });
  {
    // The scope frees these two arrays before Analyse allocates its own.
    std::vector<UInt> sp, sc;
    SymmetricUpperPattern(n, rp, ci, lower_, sp, sc);
    FactorPattern(n, sp.data(), sc.data(), R_, col_, who);
  }
  Analyse(n, R_.data(), col_.data());
  // Recorded last: if FactorPattern raises its error, the copies stay empty and the next call
  // analyses again.
  analysedRowPtr_.assign(rp, rp + n + 1);
  analysedColInd_.assign(ci, ci + rp[n]);
}

template <class T>
void SupernodalLU<T>::Factorise(UInt n, const UInt* rp, const UInt* ci, const T* av, Factors factors,
                                const char* who) {
  if (!IsAnalysed(n, rp, ci))
    AnalysePattern(n, rp, ci, who);
  // R_[n] counts the off-diagonal positions of one factor; U needs n more for its reciprocal
  // pivots.
  const std::size_t bound = std::size_t(R_[n]);
  factors.lColPtr.assign(1, 0);
  factors.uRowPtr.assign(1, 0);
  for (auto* v : {&factors.lRowInd, &factors.uColInd}) {
    v->clear();
    v->reserve(bound);
  }
  for (auto* v : {&factors.lVal, &factors.uVal}) {
    v->clear();
    v->reserve(bound + n);
  }
  factors.uColInd.reserve(bound + n);
  // Positions that A does not fill must start at zero, since Assemble writes only the entries of A
  // and the updates subtract from whatever is there.
  lBlock_.assign(blockStart_.back(), T(0.0));
  uBlock_.assign(blockStart_.back(), T(0.0));
  // Clears lists that a run ended by a pivot error may have left filled.
  StartLists();
  for (UInt s = 0; s < GetNumSupernodes(); ++s) {
    MapRows(s, R_.data(), col_.data());
    Assemble(s, rp, ci, av);
    ForEachWaiting(s, [&](UInt d) { Update(s, d); });
    FactoriseBlock(s, who);
    Store(s, factors);
    Enlist(s, R_.data(), col_.data());
  }
  // Swapping with a temporary releases the memory, which clear() would keep as capacity.
  std::vector<T>().swap(lBlock_);
  std::vector<T>().swap(uBlock_);
}

// Needs MapRows(s) first, as localRow_ turns a row number into a block position. For a supernode
// with columns 3 and 4 and rows 3, 4 and 7, A(3, 7) goes to position 2 of column 0 in the U block
// and A(7, 3) to the same place in the L block.
template <class T>
void SupernodalLU<T>::Assemble(UInt s, const UInt* rp, const UInt* ci, const T* av) {
  const UInt f = superStart_[s];
  const UInt m = superRows_[s];
  T* XL = lBlock_.data() + blockStart_[s];
  T* XU = uBlock_.data() + blockStart_[s];
  for (UInt k = 0; k < Width(s); ++k) {
    const UInt j = f + k;
    // Row j from the diagonal on into U, column j below it into L.
    for (UInt q = rp[j]; q < rp[j + 1]; ++q)
      if (ci[q] >= j) {
        XU[localRow_[ci[q]] + std::size_t(k) * m] = av[q];
        if (ci[q] == j)
          XL[k + std::size_t(k) * m] = av[q];
      }
    for (UInt e = lower_.start[j]; e < lower_.start[j + 1]; ++e)
      XL[localRow_[lower_.row[e]] + std::size_t(k) * m] = av[lower_.pos[e]];
  }
}

// No scaling by pivots is needed as in the LDL^T: L is already divided by them and U still carries
// them. Both products use the same gathered rows, so d is advanced once, after the pair.
template <class T>
void SupernodalLU<T>::Update(UInt s, UInt d) {
  const UInt md = superRows_[d];
  const UInt wd = Width(d);
  const UInt ms = superRows_[s];
  const UInt pd = NextRow(d);
  UInt k = 0;
  const UInt rows = GatherRows(s, d, R_.data(), col_.data(), k);
  const T* Ld = lBlock_.data() + blockStart_[d] + pd;
  const T* Ud = uBlock_.data() + blockStart_[d] + pd;
  // L(rows, cols of s) -= L_d(rows, :) U_d(:, cols of s), and the same for
  // the transposed rows of U.
  SubtractLowerProduct(lBlock_.data() + blockStart_[s], ms, relative_.data(), rows, k, wd, Ld, md, Ud, md, product_);
  SubtractLowerProduct(uBlock_.data() + blockStart_[s], ms, relative_.data(), rows, k, wd, Ud, md, Ld, md, product_);
  Advance(d, k, R_.data(), col_.data());
}

template <class T>
void SupernodalLU<T>::FactoriseBlock(UInt s, const char* who) {
  const UInt f = superStart_[s];
  const UInt width = Width(s);
  const UInt m = superRows_[s];
  T* XL = lBlock_.data() + blockStart_[s];
  T* XU = uBlock_.data() + blockStart_[s];
  for (UInt c0 = 0; c0 < width; c0 += PANEL) {
    const UInt c1 = std::min(width, c0 + PANEL);
    for (UInt k = c0; k < c1; ++k) {
      T* lk = XL + std::size_t(k) * m;
      T* uk = XU + std::size_t(k) * m;
      const T pivot = lk[k];
      if (pivot == T(0.0))
        RaiseError(who << ": the pivot of row " << f + k << " is zero");
      if (!IsFiniteValue(pivot))
        RaiseError(who << ": the pivot of row " << f + k << " is not finite (" << pivot << ")");
      // The pivot is read from the L block alone; U takes it over here, and Store later writes its
      // reciprocal.
      uk[k] = pivot;
      for (UInt i = k + 1; i < m; ++i)
        lk[i] /= pivot;
      // For the block 4, 2 / 6, 8 the multiplier is 6 / 4 = 1.5 and the U entry is 2, so both
      // diagonals become 8 - 3 = 5.
      for (UInt j = k + 1; j < c1; ++j) {
        T* lj = XL + std::size_t(j) * m;
        T* uj = XU + std::size_t(j) * m;
        const T ukj = uk[j];
        const T ljk = lk[j];
        for (UInt i = j; i < m; ++i) {
          lj[i] -= lk[i] * ukj;
          uj[i] -= uk[i] * ljk;
        }
      }
    }
    if (c1 == width)
      break;
    // With width 60 the first panel has nb = 48 and rest = 12. Both products write only from
    // column c1 on, so neither changes the panels the other reads.
    const UInt nb = c1 - c0;
    const UInt rest = width - c1;
    T* lTail = XL + std::size_t(c1) * m + c1;
    T* uTail = XU + std::size_t(c1) * m + c1;
    const T* lPanel = XL + std::size_t(c0) * m + c1;
    const T* uPanel = XU + std::size_t(c0) * m + c1;
    SubtractLowerProduct(lTail, m, nullptr, m - c1, rest, nb, lPanel, m, uPanel, m, product_);
    SubtractLowerProduct(uTail, m, nullptr, m - c1, rest, nb, uPanel, m, lPanel, m, product_);
  }
}

// Positions ascend with row numbers, which keeps the indices sorted. The zero test is exact, with
// no tolerance, so tiny values stay. L and U may drop different positions, hence the separate
// pointers.
template <class T>
void SupernodalLU<T>::Store(UInt s, Factors& factors) const {
  const UInt m = superRows_[s];
  const T* XL = lBlock_.data() + blockStart_[s];
  const T* XU = uBlock_.data() + blockStart_[s];
  for (UInt k = 0; k < Width(s); ++k) {
    const T* lk = XL + std::size_t(k) * m;
    const T* uk = XU + std::size_t(k) * m;
    factors.uVal.push_back(T(1.0) / uk[k]);
    factors.uColInd.push_back(superStart_[s] + k);
    for (UInt p = k + 1; p < m; ++p) {
      const UInt r = Row(s, p, R_.data(), col_.data());
      if (uk[p] != T(0.0)) {
        factors.uVal.push_back(uk[p]);
        factors.uColInd.push_back(r);
      }
      if (lk[p] != T(0.0)) {
        factors.lVal.push_back(lk[p]);
        factors.lRowInd.push_back(r);
      }
    }
    factors.uRowPtr.push_back(UInt(factors.uVal.size()));
    factors.lColPtr.push_back(UInt(factors.lVal.size()));
  }
}

// The header declares these two instantiations extern, so they have to be defined here for users
// to link.
template class SupernodalLU<Double>;
template class SupernodalLU<Complex>;

} // namespace Tessaron
