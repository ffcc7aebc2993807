// The preconditioners of the iterative-solver layer: point Jacobi and
// block Jacobi over diagonal blocks of BLOCK_JACOBI_SIZE consecutive
// unknowns (the last block takes the rest), each inverted by Gauss-Jordan
// elimination with partial pivoting.

#include <cmath>
#include <utility>

#include "VELAX/external/lis/LisInternals.hh"

namespace Tessaron::lis {

namespace {

inline constexpr LIS_INT BLOCK_JACOBI_SIZE = 4;

//! Inverts the row-major m x m matrix a in place; false when it is singular.
bool InvertBlock(LIS_INT m, double* a) {
  std::vector<double> inv(std::size_t(m * m), 0.0);
  for (LIS_INT i = 0; i < m; ++i)
    inv[i * m + i] = 1.0;
  for (LIS_INT c = 0; c < m; ++c) {
    LIS_INT pivot = c;
    for (LIS_INT r = c + 1; r < m; ++r)
      if (std::abs(a[r * m + c]) > std::abs(a[pivot * m + c]))
        pivot = r;
    const double d = a[pivot * m + c];
    if (d == 0.0 || !std::isfinite(d))
      return false;
    for (LIS_INT j = 0; j < m; ++j) {
      std::swap(a[c * m + j], a[pivot * m + j]);
      std::swap(inv[c * m + j], inv[pivot * m + j]);
    }
    for (LIS_INT j = 0; j < m; ++j) {
      a[c * m + j] /= d;
      inv[c * m + j] /= d;
    }
    for (LIS_INT r = 0; r < m; ++r) {
      const double f = a[r * m + c];
      if (r == c || f == 0.0)
        continue;
      for (LIS_INT j = 0; j < m; ++j) {
        a[r * m + j] -= f * a[c * m + j];
        inv[r * m + j] -= f * inv[c * m + j];
      }
    }
  }
  std::copy(inv.begin(), inv.end(), a);
  return true;
}

} // namespace

int BuildPrecon(const Csr& A, int type, PreconObject& M) {
  M.type = type;
  M.n = A.n;
  if (type == 0)
    return LIS_SUCCESS;
  if (type != 1 && type != 10)
    return LIS_NOT_IMPLEMENTED;
  M.blockSize = type == 1 ? 1 : BLOCK_JACOBI_SIZE;
  const LIS_INT bs = M.blockSize;
  M.inverse.assign(std::size_t(((A.n + bs - 1) / bs) * bs * bs), 0.0);
  for (LIS_INT first = 0; first < A.n; first += bs) {
    const LIS_INT m = std::min(bs, A.n - first);
    double* block = M.inverse.data() + std::size_t(first) * bs;
    for (LIS_INT i = first; i < first + m; ++i)
      for (std::uint32_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
        const LIS_INT j = LIS_INT(A.index[k]);
        if (j >= first && j < first + m)
          block[(i - first) * m + (j - first)] += A.value[k];
      }
    if (!InvertBlock(m, block))
      return LIS_BREAKDOWN;
  }
  return LIS_SUCCESS;
}

void PreconObject::Apply(const double* r, double* z, bool transposed) const {
  if (type == 0) {
    std::copy(r, r + n, z);
    return;
  }
  if (blockSize == 1) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
    for (LIS_INT i = 0; i < n; ++i)
      z[i] = inverse[std::size_t(i)] * r[i];
    return;
  }
  const LIS_INT bs = blockSize;
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (LIS_INT first = 0; first < n; first += bs) {
    const LIS_INT m = std::min(bs, n - first);
    const double* block = inverse.data() + std::size_t(first) * bs;
    for (LIS_INT i = 0; i < m; ++i) {
      double s = 0.0;
      for (LIS_INT j = 0; j < m; ++j)
        s += (transposed ? block[j * m + i] : block[i * m + j]) * r[first + j];
      z[first + i] = s;
    }
  }
}

} // namespace Tessaron::lis
