#ifndef TESSARON_DATAINOUT_RESULTHANDLER_ENTITYPOINTS_HH
#define TESSARON_DATAINOUT_RESULTHANDLER_ENTITYPOINTS_HH

#include "Domain/Mesh/EntityList.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! One global point per entity of the list, in list order, in the
//! undisplaced geometry: node coordinates, element and surface-element
//! midpoints; entities without a point (regions, names) get NaN.
void GetEntityPoints(const EntityList& list, StdVector<Vector<double>>& points);

} // namespace Tessaron

#endif
