#ifndef TESSARON_MATVEC_SPARSEKERNELS_HH
#define TESSARON_MATVEC_SPARSEKERNELS_HH

#include "General/Exception.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

//! sum += a * x for the entry and vector types of the sparse products. The
//! complex product is written out: std::complex's operator* guards against
//! infinities and NaNs through a library call, which costs a factor of two
//! in the products; finite inputs give the same result.
inline void MulAdd(Double& sum, const Double& a, const Double& x) { sum += a * x; }

inline void MulAdd(Complex& sum, const Double& a, const Complex& x) {
  sum = Complex(sum.real() + a * x.real(), sum.imag() + a * x.imag());
}

inline void MulAdd(Complex& sum, const Complex& a, const Complex& x) {
  sum = Complex(sum.real() + (a.real() * x.real() - a.imag() * x.imag()),
                sum.imag() + (a.real() * x.imag() + a.imag() * x.real()));
}

//! Multiplies the n stored values by a real factor.
template <class T> void ScaleValues(T* data, UInt n, Double factor) {
  for (UInt k = 0; k < n; ++k)
    data[k] *= factor;
}

//! Multiplies the n stored values by a complex factor; real matrices refuse.
template <class T> void ScaleValues(T* data, UInt n, const Complex& factor) {
  if constexpr (IsComplexV<T>) {
    for (UInt k = 0; k < n; ++k)
      data[k] *= factor;
  } else {
    (void)data, (void)n, (void)factor;
    RaiseError("CRS: Matrix is Double; you can't multiply be a complex value");
  }
}

} // namespace Tessaron

#endif
