#ifndef TESSARON_FEBASIS_ELEMENTS_POLY_DUALNUMBER_HH
#define TESSARON_FEBASIS_ELEMENTS_POLY_DUALNUMBER_HH

#include "Utils/StdVector.hh"

namespace Tessaron {

//! A value with its D partial derivatives with respect to the local
//! coordinates, carried through sums and products by the first-order rules.
//! Running a shape-function kernel on this type gives values and local
//! derivatives from the same code. A default entry is all zero.
template <UInt D>
struct DualNumber {
  double v = 0.0;
  double d[D] = {};

  DualNumber() = default;
  //! A constant: zero derivatives.
  DualNumber(double c) : v(c) {}
  //! Local coordinate number m with value x.
  static DualNumber Coordinate(double x, UInt m) {
    DualNumber r(x);
    r.d[m] = 1.0;
    return r;
  }

  DualNumber& operator+=(const DualNumber& b) {
    v += b.v;
    for (UInt k = 0; k < D; ++k)
      d[k] += b.d[k];
    return *this;
  }
  DualNumber& operator-=(const DualNumber& b) {
    v -= b.v;
    for (UInt k = 0; k < D; ++k)
      d[k] -= b.d[k];
    return *this;
  }
  DualNumber& operator*=(double s) {
    v *= s;
    for (UInt k = 0; k < D; ++k)
      d[k] *= s;
    return *this;
  }

  friend DualNumber operator+(DualNumber a, const DualNumber& b) { return a += b; }
  friend DualNumber operator-(DualNumber a, const DualNumber& b) { return a -= b; }
  friend DualNumber operator-(const DualNumber& a) { return DualNumber(0.0) -= a; }
  friend DualNumber operator*(const DualNumber& a, const DualNumber& b) {
    DualNumber r(a.v * b.v);
    for (UInt k = 0; k < D; ++k)
      r.d[k] = a.d[k] * b.v + a.v * b.d[k];
    return r;
  }
  friend DualNumber operator*(double s, DualNumber a) { return a *= s; }
  friend DualNumber operator*(DualNumber a, double s) { return a *= s; }
  friend DualNumber operator+(double s, DualNumber a) {
    a.v += s;
    return a;
  }
  friend DualNumber operator+(DualNumber a, double s) { return s + a; }
  friend DualNumber operator-(DualNumber a, double s) {
    a.v -= s;
    return a;
  }
  friend DualNumber operator-(double s, const DualNumber& a) {
    DualNumber r(s - a.v);
    for (UInt k = 0; k < D; ++k)
      r.d[k] = -a.d[k];
    return r;
  }
};

} // namespace Tessaron

#endif
