#include "VELAX/utils/math/SupernodalLDL.hh"

#include <algorithm>
#include <cmath>

#include "VELAX/utils/math/PivotCheck.hh"

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, std::size_t, std::size_t);
}

namespace Tessaron {

namespace {

constexpr UInt NONE = 0xFFFFFFFFu;
//! Updates of fewer multiply-adds run as plain loops: there a BLAS call
//! costs more than it saves.
constexpr std::size_t BLAS_WORK = 2048;
//! Columns factorised together before the rest of a block is updated by
//! one matrix product.
constexpr UInt PANEL = 48;
//! Products onto a symmetric block are formed in strips of this many
//! columns, each from its diagonal down, so that little of the upper
//! triangle is computed.
constexpr UInt STRIP = 128;
//! Strips of a product that is scattered into a block are narrower, so
//! that the strip is still in the cache when it is subtracted.
constexpr UInt SCATTER_STRIP = 128;

//! c = alpha a b^T + beta c, column-major, a: m x k, b: n x k; the plain
//! transpose also for complex values.
void GemmNT(int m, int n, int k, Double alpha, const Double* a, int lda, const Double* b, int ldb, Double beta,
            Double* c, int ldc) {
  dgemm_("N", "T", &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

void GemmNT(int m, int n, int k, Complex alpha, const Complex* a, int lda, const Complex* b, int ldb,
            Complex beta, Complex* c, int ldc) {
  zgemm_("N", "T", &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

} // namespace

template <class T>
void SupernodalLDL<T>::Analyse(UInt n, const UInt* R, const UInt* col) {
  n_ = n;
  superStart_.clear();
  superOf_.assign(n, 0);
  auto count = [R](UInt j) { return R[j + 1] - R[j]; };
  for (UInt j = 0; j < n; ++j) {
    // Column j - 1 continues into j when its structure is j followed by
    // exactly the structure of column j (that of j holds the rest of it).
    const bool joins = j > 0 && count(j - 1) == count(j) + 1 && col[R[j - 1]] == j;
    if (!joins)
      superStart_.push_back(j);
    superOf_[j] = UInt(superStart_.size()) - 1;
  }
  superStart_.push_back(n);
  const UInt ns = GetNumSupernodes();
  superRows_.resize(ns);
  blockStart_.resize(std::size_t(ns) + 1);
  blockStart_[0] = 0;
  for (UInt s = 0; s < ns; ++s) {
    const UInt width = superStart_[s + 1] - superStart_[s];
    superRows_[s] = width + count(superStart_[s + 1] - 1);
    blockStart_[s + 1] = blockStart_[s] + std::size_t(superRows_[s]) * width;
  }
  localRow_.assign(n, 0);
  relative_.assign(n, 0);
  nextRow_.assign(ns, 0);
  listHead_.assign(ns, NONE);
  listNext_.assign(ns, NONE);
}

template <class T>
void SupernodalLDL<T>::Factorise(const UInt* rp, const UInt* ci, const T* av, const UInt* R, const UInt* col, T* v,
                                 T* D, const char* who) {
  Double largest = 0.0;
  for (UInt i = 0; i < n_; ++i)
    largest = std::max(largest, Double(std::abs(av[rp[i]])));
  bool warned = false;
  // The blocks live for this factorisation only: the factor itself is kept
  // in the pattern's arrays.
  block_.assign(blockStart_.back(), T(0.0));
  std::fill(listHead_.begin(), listHead_.end(), NONE);
  const UInt ns = GetNumSupernodes();
  for (UInt s = 0; s < ns; ++s) {
    const UInt f = superStart_[s];
    const UInt width = superStart_[s + 1] - f;
    const UInt m = superRows_[s];
    T* X = block_.data() + blockStart_[s];
    for (UInt p = 0; p < m; ++p)
      localRow_[Row(s, p, R, col)] = p;
    // Column j of the block is row j of the upper-stored A.
    for (UInt k = 0; k < width; ++k)
      for (UInt q = rp[f + k]; q < rp[f + k + 1]; ++q)
        X[localRow_[ci[q]] + std::size_t(k) * m] = av[q];
    for (UInt d = listHead_[s]; d != NONE;) {
      const UInt following = listNext_[d];
      Update(s, d, R, col, D);
      d = following;
    }
    listHead_[s] = NONE;
    FactoriseBlock(s, D, largest, warned, who);
    for (UInt k = 0; k < width; ++k) {
      const T* x = X + std::size_t(k) * m;
      std::copy(x + k + 1, x + m, v + R[f + k]);
    }
    if (width < m) {
      nextRow_[s] = width;
      const UInt target = superOf_[Row(s, width, R, col)];
      listNext_[s] = listHead_[target];
      listHead_[target] = s;
    }
  }
  std::vector<T>().swap(block_);
}

template <class T>
void SupernodalLDL<T>::Update(UInt s, UInt d, const UInt* R, const UInt* col, const T* D) {
  const UInt fd = superStart_[d];
  const UInt wd = superStart_[d + 1] - fd;
  const UInt md = superRows_[d];
  const T* Xd = block_.data() + blockStart_[d];
  const UInt ms = superRows_[s];
  T* Xs = block_.data() + blockStart_[s];
  const UInt end = superStart_[s + 1];
  const UInt pd = nextRow_[d];
  // The rows of d from pd on: the first k lie in the columns of s, all of
  // them in the rows of s (the structure of a column holds that of every
  // descendant below it).
  const UInt rows = md - pd;
  UInt k = 0;
  for (UInt p = 0; p < rows; ++p) {
    const UInt r = Row(d, pd + p, R, col);
    relative_[p] = localRow_[r];
    if (r < end)
      k = p + 1;
  }
  if (std::size_t(rows) * k * wd < BLAS_WORK) {
    for (UInt jj = 0; jj < k; ++jj) {
      T* xs = Xs + std::size_t(relative_[jj]) * ms;
      for (UInt t = 0; t < wd; ++t) {
        const T* ld = Xd + std::size_t(t) * md + pd;
        const T factor = ld[jj] * D[fd + t];
        for (UInt ii = jj; ii < rows; ++ii)
          xs[relative_[ii]] -= ld[ii] * factor;
      }
    }
  } else {
    // C = L_d(rows, :) D_d L_d(first k rows, :)^T, lower part only: the
    // columns in strips, each strip from its diagonal down.
    if (scaled_.size() < std::size_t(k) * wd)
      scaled_.resize(std::size_t(k) * wd);
    for (UInt t = 0; t < wd; ++t) {
      const T* ld = Xd + std::size_t(t) * md + pd;
      const T dt = D[fd + t];
      T* w = scaled_.data() + std::size_t(t) * k;
      for (UInt jj = 0; jj < k; ++jj)
        w[jj] = ld[jj] * dt;
    }
    // Rows of d that are consecutive rows of s: the product goes straight
    // into the block. Otherwise each strip is scattered while it is still
    // in the cache.
    const bool consecutive = relative_[rows - 1] - relative_[0] == rows - 1;
    const UInt strip = consecutive ? STRIP : SCATTER_STRIP;
    if (!consecutive && product_.size() < std::size_t(rows) * strip)
      product_.resize(std::size_t(rows) * strip);
    for (UInt j0 = 0; j0 < k; j0 += strip) {
      const UInt j1 = std::min(k, j0 + strip);
      if (consecutive) {
        T* target = Xs + std::size_t(relative_[j0]) * ms + relative_[j0];
        GemmNT(int(rows - j0), int(j1 - j0), int(wd), T(-1.0), Xd + pd + j0, int(md), scaled_.data() + j0, int(k),
               T(1.0), target, int(ms));
        continue;
      }
      const UInt height = rows - j0;
      GemmNT(int(height), int(j1 - j0), int(wd), T(1.0), Xd + pd + j0, int(md), scaled_.data() + j0, int(k), T(0.0),
             product_.data(), int(height));
      for (UInt jj = j0; jj < j1; ++jj) {
        T* xs = Xs + std::size_t(relative_[jj]) * ms;
        const T* c = product_.data() + std::size_t(jj - j0) * height - j0;
        for (UInt ii = jj; ii < rows; ++ii)
          xs[relative_[ii]] -= c[ii];
      }
    }
  }
  nextRow_[d] = pd + k;
  if (pd + k < md) {
    const UInt target = superOf_[Row(d, pd + k, R, col)];
    listNext_[d] = listHead_[target];
    listHead_[target] = d;
  }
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
      const T d = xk[k];
      RequirePivot(d, f + k, who);
      WarnTinyPivot(d, largest, f + k, who, warned);
      D[f + k] = d;
      const T inverse = T(1.0) / d;
      for (UInt i = k + 1; i < m; ++i)
        xk[i] *= inverse;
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
    for (UInt j0 = c1; j0 < width; j0 += STRIP) {
      const UInt j1 = std::min(width, j0 + STRIP);
      GemmNT(int(m - j0), int(j1 - j0), int(nb), T(-1.0), X + std::size_t(c0) * m + j0, int(m),
             scaled_.data() + (j0 - c1), int(rest), T(1.0), X + std::size_t(j0) * m + j0, int(m));
    }
  }
}

template class SupernodalLDL<Double>;
template class SupernodalLDL<Complex>;

} // namespace Tessaron
