#ifndef TESSARON_DOMAIN_MESH_SHAPEMAP_LOCPOINTMAPPING_HH
#define TESSARON_DOMAIN_MESH_SHAPEMAP_LOCPOINTMAPPING_HH

#include <memory>

#include "Domain/ElemMapping/LocPointMapped.hh"

namespace Tessaron {

//! Fills mapped local points from their shape maps: Jacobian, inverse (or
//! left pseudo-inverse of a surface element), determinant with the model
//! depth and, in axisymmetric grids, the factor 2 pi r.
class LocPointMapping {
public:
  //! Maps lp on the element of shapeMap with integration weight weight into
  //! lpm. A determinant that is not positive is refused after the values are
  //! written; normal and volumePoint are left as they are.
  static void Set(LocPointMapped& lpm, const LocPoint& lp, std::shared_ptr<ElemShapeMap> shapeMap,
                  double weight);

  //! Global coordinates of lp (of lpm's own point by default) through lpm's
  //! shape map; without one, the coordinates of the node whose number is
  //! the point's number in the domain's first grid.
  static Vector<double>& GetGlobalCoord(const LocPointMapped& lpm, Vector<double>& out,
                                        bool updatedGeo = false);
  static Vector<double>& GetGlobalCoord(const LocPointMapped& lpm, Vector<double>& out,
                                        const LocPoint& lp, bool updatedGeo = false);
};

} // namespace Tessaron

#endif
