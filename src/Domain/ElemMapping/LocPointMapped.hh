#ifndef TESSARON_DOMAIN_ELEMMAPPING_LOCPOINTMAPPED_HH
#define TESSARON_DOMAIN_ELEMMAPPING_LOCPOINTMAPPED_HH

#include <memory>

#include "Domain/ElemMapping/LocPoint.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

class ElemShapeMap;
struct Elem;

//! A local point on a mapped element with its integration weight, Jacobian,
//! inverse Jacobian and determinant. Callers own these objects; a copy shares
//! the shape map and the volume point.
struct LocPointMapped {
  std::shared_ptr<ElemShapeMap> shapeMap;
  const Elem* elem = nullptr;
  LocPoint lp;
  double weight = 0.0;
  //! One row per global coordinate, one column per local direction.
  Matrix<double> jac;
  //! Inverse (volume elements) or left pseudo-inverse (J^T J)^-1 J^T: one row
  //! per local direction, one column per global coordinate.
  Matrix<double> jacInv;
  double jacDet = 0.0;
  bool useVolumePoint = false;
  Vector<double> normal;
  std::shared_ptr<LocPointMapped> volumePoint;

  // Mapping needs the grid, so these are defined with the shape maps in the
  // mesh library (LocPointMapping).
  //! Maps lp on the element of shapeMap with integration weight w.
  void Set(const LocPoint& lp, std::shared_ptr<ElemShapeMap> shapeMap, double w);
  //! Global coordinates of this point, or of lp, through the shape map.
  Vector<double>& GetGlobalCoord(Vector<double>& out, bool updatedGeo = false) const;
  Vector<double>& GetGlobalCoord(Vector<double>& out, const LocPoint& lp,
                                 bool updatedGeo = false) const;
};

} // namespace Tessaron

#endif
