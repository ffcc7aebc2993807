#ifndef TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLFIELD_HH
#define TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLFIELD_HH

#include "FeBasis/Elements/Poly/DualNumber.hh"

namespace Tessaron {

//! Scalars of the HCurl kernels: a value with its gradient in the local
//! coordinates. Two-dimensional shapes use the same type with a zero third
//! derivative, so the third component of a curl is the scalar curl.
using HScalar = DualNumber<3>;

//! A vector field at one point together with its curl, both in local
//! coordinates. Built from gradients and products with scalars, so every
//! function carries its exact curl by the product rules:
//! curl(grad f) = 0 and curl(f W) = grad f x W + f curl W.
struct HField {
  double v[3] = {0, 0, 0};
  double c[3] = {0, 0, 0};
};

inline void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

//! grad f, curl 0.
inline HField Grad(const HScalar& f) {
  HField r;
  for (int k = 0; k < 3; ++k)
    r.v[k] = f.d[k];
  return r;
}

inline HField operator*(const HScalar& f, const HField& w) {
  HField r;
  Cross(f.d, w.v, r.c);
  for (int k = 0; k < 3; ++k) {
    r.v[k] = f.v * w.v[k];
    r.c[k] += f.v * w.c[k];
  }
  return r;
}

inline HField operator*(double s, const HField& w) {
  HField r;
  for (int k = 0; k < 3; ++k) {
    r.v[k] = s * w.v[k];
    r.c[k] = s * w.c[k];
  }
  return r;
}

inline HField operator+(const HField& a, const HField& b) {
  HField r;
  for (int k = 0; k < 3; ++k) {
    r.v[k] = a.v[k] + b.v[k];
    r.c[k] = a.c[k] + b.c[k];
  }
  return r;
}

inline HField operator-(const HField& a, const HField& b) {
  return a + (-1.0) * b;
}

//! a grad b - b grad a, curl 2 grad a x grad b: the lowest-order edge
//! function of two barycentric-like coordinates.
inline HField Whitney(const HScalar& a, const HScalar& b) {
  return a * Grad(b) - b * Grad(a);
}

} // namespace Tessaron

#endif
