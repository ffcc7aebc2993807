#ifndef TESSARON_DOMAIN_ELEMMAPPING_LOCPOINT_HH
#define TESSARON_DOMAIN_ELEMMAPPING_LOCPOINT_HH

#include "MatVec/Vector.hh"

namespace Tessaron {

//! A point in the local coordinates of a reference shape. Integration points
//! carry a number unique per shape type within their IntScheme; other points
//! have -1.
struct LocPoint {
  LocPoint() = default;
  //! Number -1, coordinates copied.
  explicit LocPoint(const Vector<double>& c) : coords(c) {}
  LocPoint(int num, const Vector<double>& c) : number(num), coords(c) {}

  int number = -1;
  Vector<double> coords;
};

} // namespace Tessaron

#endif
