#ifndef TESSARON_FEBASIS_ELEMENTS_SURFACEPOINTMAP_HH
#define TESSARON_FEBASIS_ELEMENTS_SURFACEPOINTMAP_HH

#include <map>

#include "Domain/ElemMapping/LocPoint.hh"
#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Places points of a surface element (an edge of a plane element, a face
//! of a solid element) into the local coordinates of the volume element it
//! bounds, from the node numbers alone: the shared corners identify the
//! face, and the surface element's first two nodes fix how its own local
//! coordinates lie on that face. Only corner nodes are compared, so one
//! mapping serves every order of a shape.
class SurfacePointMap {
public:
  //! volPoint's coordinates become the point in the volume element's local
  //! coordinates, normal the outward unit normal of the touched face in
  //! local coordinates (both of the volume shape's dimension). volPoint's
  //! number is not touched.
  static void Map(ShapeType volShape, const StdVector<UInt>& surfConnect,
                  const StdVector<UInt>& volConnect, const LocPoint& surfPoint,
                  LocPoint& volPoint, Vector<double>& normal);

  //! Face coordinates (u, v) of a point of a quadrilateral surface element;
  //! faceCorners maps a volume corner to its corner of the face frame,
  //! matched lists the volume corners of the surface nodes 1, 2, ...
  static void MapQuadSurfOrientation(const std::map<UInt, UInt>& faceCorners,
                                     const StdVector<UInt>& matched, const LocPoint& surfPoint,
                                     double uv[2]);
  //! The same for a triangular surface element, in the standard frame or
  //! the equilateral frame (corners (-1, 0), (1, 0), (0, sqrt 3)).
  static void MapTriaSurfOrientation(const std::map<UInt, UInt>& faceCorners,
                                     const StdVector<UInt>& matched, const LocPoint& surfPoint,
                                     double uv[2], bool equilateral);
};

} // namespace Tessaron

#endif
