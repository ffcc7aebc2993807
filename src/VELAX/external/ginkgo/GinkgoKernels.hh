#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOKERNELS_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOKERNELS_HH

// Vector kernels of the solver layer on raw arrays: parallel above
// PARALLEL_ROWS entries, reductions summed in a fixed order (the same
// result with any number of threads). Used only inside the layer.

#include <cmath>
#include <complex>

#include "MatVec/BlockedSum.hh"
#include "VELAX/external/ginkgo/GinkgoLayer.hh"

namespace Tessaron::gko::kernels {

inline constexpr size_type PARALLEL_ROWS = size_type(1) << 14;

template <class V> V Conj(const V& v) {
  if constexpr (is_complex_v<V>)
    return std::conj(v);
  else
    return v;
}

//! sum conj(x_i) y_i.
template <class V> V Dot(size_type n, const V* x, const V* y) {
  return ReduceSum<V>(UInt(n), [&](UInt i) { return Conj(x[i]) * y[i]; });
}

template <class V> remove_complex<V> Norm2(size_type n, const V* x) {
  using R = remove_complex<V>;
  return std::sqrt(ReduceSum<R>(UInt(n), [&](UInt i) { return R(std::norm(x[i])); }));
}

//! y = a x + b y.
template <class V> void Axpby(size_type n, V a, const V* x, V b, V* y) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    y[i] = a * x[i] + b * y[i];
}

template <class V> void Copy(size_type n, const V* x, V* y) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    y[i] = x[i];
}

template <class V> void Fill(size_type n, V value, V* y) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i)
    y[i] = value;
}

//! r = b - A x of the n-row compressed-row arrays.
template <class V, class I>
void Residual(size_type n, const I* ptr, const I* col, const V* val, const V* b, const V* x, V* r) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i) {
    V s = b[i];
    for (I k = ptr[i]; k < ptr[i + 1]; ++k)
      s -= val[k] * x[col[k]];
    r[i] = s;
  }
}

template <class V, class I>
void Residual(const matrix::Csr<V, I>& A, const V* b, const V* x, V* r) {
  Residual(A.get_size().rows, A.get_const_row_ptrs(), A.get_const_col_idxs(), A.get_const_values(), b, x, r);
}

//! ||b - A x|| with every product and sum in double precision, so that a
//! single-precision solve is judged by its solution, not by rounding in the
//! check.
template <class V, class I> double WideResidualNorm(const matrix::Csr<V, I>& A, const V* b, const V* x) {
  using W = std::conditional_t<is_complex_v<V>, std::complex<double>, double>;
  const I* ptr = A.get_const_row_ptrs();
  const I* col = A.get_const_col_idxs();
  const V* val = A.get_const_values();
  return std::sqrt(ReduceSum<double>(UInt(A.get_size().rows), [&](UInt i) {
    W s = W(b[i]);
    for (I k = ptr[i]; k < ptr[i + 1]; ++k)
      s -= W(val[k]) * W(x[col[k]]);
    return std::norm(s);
  }));
}

//! y = A x of the n-row compressed-row arrays.
template <class V, class I>
void Multiply(size_type n, const I* ptr, const I* col, const V* val, const V* x, V* y) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_ROWS)
  for (size_type i = 0; i < n; ++i) {
    V s = V(0);
    for (I k = ptr[i]; k < ptr[i + 1]; ++k)
      s += val[k] * x[col[k]];
    y[i] = s;
  }
}

} // namespace Tessaron::gko::kernels

#endif
