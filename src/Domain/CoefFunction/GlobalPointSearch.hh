#ifndef TESSARON_DOMAIN_COEFFUNCTION_GLOBALPOINTSEARCH_HH
#define TESSARON_DOMAIN_COEFFUNCTION_GLOBALPOINTSEARCH_HH

#include <memory>

#include "Domain/ElemMapping/LocPoint.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class EntityList;
class Grid;
struct Elem;

//! The element and the local point of each global point: elems[i] is null
//! when no element of the searched regions (those of the lists, all volume
//! regions when lists is empty) contains point i within insideTol. An
//! element that contains the point exactly wins over one that contains it
//! only within the tolerance. With warn every point without element raises
//! the warning "No element found for location <point>".
//!
//! This is the one place the coefficient functions locate points; it has the
//! arguments of the grid's own element search, so it can hand over to that
//! search unchanged. Until then it tests every element of the searched
//! regions by the inverse of its shape map (Newton iteration), after a
//! bounding-box test widened by searchTol times the box size.
void FindElemsAtGlobalCoords(Grid* grid, const StdVector<Vector<double>>& points,
                             StdVector<LocPoint>& locals, StdVector<const Elem*>& elems,
                             const StdVector<std::shared_ptr<EntityList>>& lists,
                             double searchTol, double insideTol, bool warn, bool updatedGeo);

} // namespace Tessaron

#endif
