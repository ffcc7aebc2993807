#ifndef TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBSHAPES_HH
#define TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_CDBSHAPES_HH

#include "Domain/ElemMapping/Elem.hh"

namespace Tessaron {

//! Dimension of an element type's reference shape; 0 for a type without
//! one (the lookup inserts nothing into the shape table).
inline UInt ShapeDim(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.dim;
}

//! Node count of an element type's reference shape; 0 for a type without one.
inline UInt ShapeNodes(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.numNodes;
}

} // namespace Tessaron

#endif
