/*
 * Evaluates an element's shape map at a local point and stores the Jacobian, its inverse, the
 * determinant and the weight in a LocPointMapped. The methods of LocPointMapped only forward to
 * LocPointMapping, which works on the object passed in. Global coordinates come from the stored
 * shape map or, when none is set, from the node number looked up in the global domain's grid.
 */
#include "Domain/Mesh/ShapeMap/LocPointMapping.hh"

#include <utility>

#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"

namespace Tessaron {

void LocPointMapping::Set(LocPointMapped& lpm, const LocPoint& lp,
                          std::shared_ptr<ElemShapeMap> shapeMap, double weight) {
  if (!shapeMap)
    RaiseError("LocPointMapped::Set: no shape map given");
  lpm.shapeMap = shapeMap;
  lpm.lp = lp;
  lpm.weight = weight;
  lpm.elem = shapeMap->GetElem();
  lpm.useVolumePoint = false;
  lpm.jacDet = shapeMap->CalcJ(lpm.jac, lpm.lp, true);
  // A vanishing determinant gets the Jacobian message below, not the
  // division error of the inversion.
  if (lpm.jacDet != 0.0) {
    // A surface element in 3D has a 3x2 Jacobian, which has no ordinary inverse, so non-square
    // matrices get the pseudo-inverse.
    if (lpm.jac.GetNumRows() == lpm.jac.GetNumCols())
      lpm.jac.Invert(lpm.jacInv);
    else
      lpm.jac.PseudoInverse(lpm.jacInv);
  }
  if (lpm.jacDet <= 0.0) {
    const Elem* elem = lpm.elem;
    const Grid* grid = shapeMap->GetGrid();
    RaiseError("Jacobian determinant of element " << elem->elemNum << " with connectivity "
               << elem->connect.ToString(0) << " in region '"
               << grid->GetRegionEnum().ToString(elem->regionId) << "' is negative in local point "
               << lpm.lp.coords.ToString(2) << "!");
  }
  // The determinant is scaled by the circumference 2*pi*r, with r = global[0]: r = 0.5 and a
  // determinant of 2 give about 6.283. This must follow the sign check, since a point on the axis
  // (r = 0) ends with jacDet 0 without raising an error.
  if (shapeMap->IsAxi()) {
    Vector<double> global;
    shapeMap->Local2Global(global, lpm.lp);
    lpm.jacDet = global[0] * 6.283185307179586 * lpm.jacDet;
  }
}

Vector<double>& LocPointMapping::GetGlobalCoord(const LocPointMapped& lpm, Vector<double>& out,
                                                bool updatedGeo) {
  return GetGlobalCoord(lpm, out, lpm.lp, updatedGeo);
}

Vector<double>& LocPointMapping::GetGlobalCoord(const LocPointMapped& lpm, Vector<double>& out,
                                                const LocPoint& lp, bool updatedGeo) {
  // With a shape map, updatedGeo has no effect here; it only reaches the node lookup below.
  if (lpm.shapeMap) {
    lpm.shapeMap->Local2Global(out, lp);
    return out;
  }
  if (domain == nullptr || domain->GetGrids().empty())
    RaiseError("LocPointMapped::GetGlobalCoord: the point has no shape map, and no domain grid "
               "holds its node " << lp.number);
  // Node numbers start at 1. Testing before the cast keeps a number such as -1 from wrapping to a
  // huge unsigned index.
  if (lp.number < 1)
    RaiseError("LocPointMapped::GetGlobalCoord: the point has no shape map and no node number");
  domain->GetGrids().begin()->second->GetNodeCoordinate(out, static_cast<UInt>(lp.number),
                                                        updatedGeo);
  return out;
}

void LocPointMapped::Set(const LocPoint& point, std::shared_ptr<ElemShapeMap> map, double w) {
  LocPointMapping::Set(*this, point, std::move(map), w);
}

Vector<double>& LocPointMapped::GetGlobalCoord(Vector<double>& out, bool updatedGeo) const {
  return LocPointMapping::GetGlobalCoord(*this, out, updatedGeo);
}

Vector<double>& LocPointMapped::GetGlobalCoord(Vector<double>& out, const LocPoint& point,
                                               bool updatedGeo) const {
  return LocPointMapping::GetGlobalCoord(*this, out, point, updatedGeo);
}

} // namespace Tessaron
