/*
 * Tests local coordinates with plain comparisons per shape, each bound loosened by tol. Only the
 * entries of c that the shape's dimension needs are read, so c must hold at least that many.
 */
#include "FeBasis/Elements/ReferenceShapeInside.hh"

namespace Tessaron {

namespace {
bool InInterval(double x, double lo, double hi, double tol) {
  return x >= lo - tol && x <= hi + tol;
}
} // namespace

bool IsInsideReferenceShape(ShapeType shape, const Vector<double>& c, double tol) {
  switch (shape) {
  case ST_LINE:
    return InInterval(c[0], -1.0, 1.0, tol);
  case ST_QUAD:
    return InInterval(c[0], -1.0, 1.0, tol) && InInterval(c[1], -1.0, 1.0, tol);
  case ST_HEX:
    return InInterval(c[0], -1.0, 1.0, tol) && InInterval(c[1], -1.0, 1.0, tol) &&
           InInterval(c[2], -1.0, 1.0, tol);
  case ST_TRIA:
    return c[0] >= -tol && c[1] >= -tol && c[0] + c[1] <= 1.0 + tol;
  case ST_TET:
    return c[0] >= -tol && c[1] >= -tol && c[2] >= -tol && c[0] + c[1] + c[2] <= 1.0 + tol;
  case ST_WEDGE:
    return c[0] >= -tol && c[1] >= -tol && c[0] + c[1] <= 1.0 + tol && InInterval(c[2], -1.0, 1.0, tol);
  case ST_PYRA: {
    // The square cross-section shrinks with height: at c[2] = 0.75 both other coordinates must lie
    // in [-0.25, 0.25], and at the apex only tol is left around 0.
    const double a = 1.0 - c[2];
    return InInterval(c[2], 0.0, 1.0, tol) && InInterval(c[0], -a, a, tol) && InInterval(c[1], -a, a, tol);
  }
  default:
    return false;
  }
}

} // namespace Tessaron
