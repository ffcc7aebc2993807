#ifndef TESSARON_VELAX_UTILS_MATH_GAUSSJORDAN_HH
#define TESSARON_VELAX_UTILS_MATH_GAUSSJORDAN_HH

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace Tessaron {

//! Inverts the row-major m x m matrix a in place by Gauss-Jordan elimination
//! with partial pivoting (real or complex entries); false, with a left
//! part-way, when a pivot is zero or not finite.
template <class V> bool InvertGaussJordan(std::size_t m, V* a) {
  std::vector<V> inv(m * m, V(0));
  for (std::size_t i = 0; i < m; ++i)
    inv[i * m + i] = V(1);
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r)
      if (std::abs(a[r * m + c]) > std::abs(a[pivot * m + c]))
        pivot = r;
    const V d = a[pivot * m + c];
    const double size = double(std::abs(d));
    if (size == 0.0 || !std::isfinite(size))
      return false;
    for (std::size_t j = 0; j < m; ++j) {
      std::swap(a[c * m + j], a[pivot * m + j]);
      std::swap(inv[c * m + j], inv[pivot * m + j]);
    }
    for (std::size_t j = 0; j < m; ++j) {
      a[c * m + j] /= d;
      inv[c * m + j] /= d;
    }
    for (std::size_t r = 0; r < m; ++r) {
      const V f = a[r * m + c];
      if (r == c || std::abs(f) == 0)
        continue;
      for (std::size_t j = 0; j < m; ++j) {
        a[r * m + j] -= f * a[c * m + j];
        inv[r * m + j] -= f * inv[c * m + j];
      }
    }
  }
  std::copy(inv.begin(), inv.end(), a);
  return true;
}

} // namespace Tessaron

#endif
