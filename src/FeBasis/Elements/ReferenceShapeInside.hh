#ifndef TESSARON_FEBASIS_ELEMENTS_REFERENCESHAPEINSIDE_HH
#define TESSARON_FEBASIS_ELEMENTS_REFERENCESHAPEINSIDE_HH

#include "General/ElementTypes.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! Whether local coordinates lie in the reference element of a shape
//! widened by tol. Every comparison with a not-a-number fails; shapes
//! without a reference element answer false.
bool IsInsideReferenceShape(ShapeType shape, const Vector<double>& c, double tol);

} // namespace Tessaron

#endif
