#ifndef TESSARON_FEBASIS_FESPACE_LAGRANGEELEMS_HH
#define TESSARON_FEBASIS_FESPACE_LAGRANGEELEMS_HH

#include <memory>

#include "FeBasis/Elements/BaseFE.hh"

namespace Tessaron {

class EntityList;
class FeSpace;

//! The element families a nodal space maps a region to.
enum LagrangeFamily { GRID_ORDER, FIRST, SERENDIPITY2, TENSOR2, TENSOR_HIGH };

//! The element types the nodal Lagrange spaces give elements.
constexpr FEType lagrangeTypes[] = {ET_LINE2, ET_LINE3,  ET_TRIA3,  ET_TRIA6,  ET_QUAD4,  ET_QUAD8,
                                    ET_QUAD9, ET_TET4,   ET_TET10,  ET_HEXA8,  ET_HEXA20, ET_HEXA27,
                                    ET_PYRA5, ET_PYRA13, ET_PYRA14, ET_WEDGE6, ET_WEDGE15, ET_WEDGE18};

//! A new element of a family for a grid element type, owned by the caller;
//! null where the family has none for it. The variable-order tensor
//! elements (lines, quadrilaterals, hexahedra of TENSOR2 and TENSOR_HIGH)
//! get order p.
BaseFE* NewLagrangeElement(FEType type, LagrangeFamily family, UInt p);

//! Whether two reference elements are the same nodal element.
bool SameLagrangeElement(const BaseFE* a, const BaseFE* b);

//! Whether a nodal Lagrange space and another space approximate alike on a
//! list: same space kind and hierarchy, and on element lists the same nodal
//! element for every element.
bool SameLagrangeApprox(FeSpace& space, std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other);

} // namespace Tessaron

#endif
