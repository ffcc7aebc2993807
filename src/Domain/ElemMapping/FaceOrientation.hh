#ifndef TESSARON_DOMAIN_ELEMMAPPING_FACEORIENTATION_HH
#define TESSARON_DOMAIN_ELEMMAPPING_FACEORIENTATION_HH

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Puts the vertex numbers of a triangular or quadrilateral face into a
//! canonical order and sets the orientation flag that leads there: a
//! quadrilateral starts at its smallest vertex number and continues towards
//! the smaller of that vertex's two neighbours; a triangle ends up sorted.
//! Other vertex counts are sorted and leave the flag unchanged.
void SortFaceVertices(int& flag, StdVector<UInt>& vertices);

//! The canonical order of SortFaceVertices again, from the face's vertex
//! numbers and its flag, as 0-based numbers (vertex number minus 1).
void OrientFaceVertices(StdVector<UInt>& out, const StdVector<UInt>& vertices, UInt numVertices,
                        int flag);
//! The same into out[0 ... 2] or out[0 ... 3], without allocating.
void OrientFaceVertices(UInt* out, const StdVector<UInt>& vertices, UInt numVertices, int flag);

} // namespace Tessaron

#endif
