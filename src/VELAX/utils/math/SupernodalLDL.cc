/*
 * Runs a complete L D L^T one supernode at a time, from left to right. Each turn copies rows of A
 * into a zeroed dense block, subtracts the products of the waiting earlier supernodes, factorises
 * the block by panels and copies the result to v and D. The supernode then joins the list of the
 * next supernode it touches. Analyse must already have run on the same R and col, since all block
 * offsets come from it.
 */
#include "VELAX/utils/math/SupernodalLDL.hh"

#include <algorithm>
#include <cmath>

#include "VELAX/utils/math/PivotCheck.hh"

namespace Tessaron {

namespace {

//! Columns factorised together before the rest of a block is updated by
//! one matrix product.
constexpr UInt PANEL = 48;

} // namespace

template <class T>
bool SupernodalLDL<T>::Factorise(const UInt* rp, const UInt* ci, const T* av, const UInt* R, const UInt* col, T* v,
                                 T* D, const char* who) {
  Double largest = 0.0;
  // The scale is taken from the diagonal of A itself, not from updated pivots, so the tiny-pivot
  // test does not shift as elimination proceeds.
  for (UInt i = 0; i < n_; ++i)
    largest = std::max(largest, Double(std::abs(av[rp[i]])));
  bool warned = false;
  // The blocks live for this factorisation only: the factor itself is kept
  // in the pattern's arrays.
  block_.assign(blockStart_.back(), T(0.0));
  StartLists();
  const UInt ns = GetNumSupernodes();
  for (UInt s = 0; s < ns; ++s) {
    const UInt f = superStart_[s];
    const UInt width = Width(s);
    const UInt m = superRows_[s];
    T* X = block_.data() + blockStart_[s];
    MapRows(s, R, col);
    // Column j of the block is row j of the upper-stored A.
    for (UInt k = 0; k < width; ++k)
      for (UInt q = rp[f + k]; q < rp[f + k + 1]; ++q)
        X[localRow_[ci[q]] + std::size_t(k) * m] = av[q];
    ForEachWaiting(s, [&](UInt d) { Update(s, d, R, col, D); });
    FactoriseBlock(s, D, largest, warned, who);
    // Block rows follow the pattern order, so each column is one contiguous copy: with width 3 and
    // m = 5 the columns hand over 4, 3 and 2 entries.
    for (UInt k = 0; k < width; ++k) {
      const T* x = X + std::size_t(k) * m;
      std::copy(x + k + 1, x + m, v + R[f + k]);
    }
    Enlist(s, R, col);
  }
  std::vector<T>().swap(block_);
  return warned;
}

template <class T>
void SupernodalLDL<T>::Update(UInt s, UInt d, const UInt* R, const UInt* col, const T* D) {
  const UInt fd = superStart_[d];
  const UInt wd = superStart_[d + 1] - fd;
  const UInt md = superRows_[d];
  const T* Xd = block_.data() + blockStart_[d];
  const UInt ms = superRows_[s];
  T* Xs = block_.data() + blockStart_[s];
  const UInt pd = NextRow(d);
  UInt k = 0;
  const UInt rows = GatherRows(s, d, R, col, k);
  // L_d(rows, :) D_d L_d(first k rows, :)^T, the scaled factor formed once.
  if (scaled_.size() < std::size_t(k) * wd)
    scaled_.resize(std::size_t(k) * wd);
  // scaled_ is packed with leading dimension k, whatever its size from earlier, larger updates.
  for (UInt t = 0; t < wd; ++t) {
    const T* ld = Xd + std::size_t(t) * md + pd;
    const T dt = D[fd + t];
    T* w = scaled_.data() + std::size_t(t) * k;
    for (UInt jj = 0; jj < k; ++jj)
      w[jj] = ld[jj] * dt;
  }
  SubtractLowerProduct(Xs, ms, relative_.data(), rows, k, wd, Xd + pd, md, scaled_.data(), k, product_);
  Advance(d, k, R, col);
}

template <class T>
void SupernodalLDL<T>::FactoriseBlock(UInt s, T* D, Double largest, bool& warned, const char* who) {
  const UInt f = superStart_[s];
  const UInt width = superStart_[s + 1] - f;
  const UInt m = superRows_[s];
  T* X = block_.data() + blockStart_[s];
  for (UInt c0 = 0; c0 < width; c0 += PANEL) {
    const UInt c1 = std::min(width, c0 + PANEL);
    for (UInt k = c0; k < c1; ++k) {
      T* xk = X + std::size_t(k) * m;
      // All earlier columns have been subtracted by now: those of this panel by the loop below,
      // those of earlier panels by the trailing product.
      const T d = xk[k];
      RequirePivot(d, f + k, who);
      WarnTinyPivot(d, largest, f + k, n_, who, warned);
      D[f + k] = d;
      const T inverse = T(1.0) / d;
      for (UInt i = k + 1; i < m; ++i)
        xk[i] *= inverse;
      // Column k is already divided, so multiplying by d restores the undivided entry. With d = 4
      // and entries 2 and 6 below it, L holds 0.5 and 1.5, factor is 2, and column j loses 1 and
      // 3.
      for (UInt j = k + 1; j < c1; ++j) {
        T* xj = X + std::size_t(j) * m;
        const T factor = xk[j] * d;
        for (UInt i = j; i < m; ++i)
          xj[i] -= xk[i] * factor;
      }
    }
    if (c1 == width)
      break;
    // The columns right of the panel: X(c1:, c1:) -= L(c1:, panel) D L(c1:width, panel)^T.
    const UInt nb = c1 - c0;
    const UInt rest = width - c1;
    if (scaled_.size() < std::size_t(rest) * nb)
      scaled_.resize(std::size_t(rest) * nb);
    for (UInt t = 0; t < nb; ++t) {
      const T* xt = X + std::size_t(c0 + t) * m + c1;
      const T dt = D[f + c0 + t];
      T* w = scaled_.data() + std::size_t(t) * rest;
      for (UInt r = 0; r < rest; ++r)
        w[r] = xt[r] * dt;
    }
    // Source and target are rows of the same block, so no row map is needed.
    SubtractLowerProduct(X + std::size_t(c1) * m + c1, m, nullptr, m - c1, rest, nb, X + std::size_t(c0) * m + c1, m,
                         scaled_.data(), rest, product_);
  }
}

template class SupernodalLDL<Double>;
template class SupernodalLDL<Complex>;

} // namespace Tessaron
