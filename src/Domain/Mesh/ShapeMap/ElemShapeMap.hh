#ifndef TESSARON_DOMAIN_MESH_SHAPEMAP_ELEMSHAPEMAP_HH
#define TESSARON_DOMAIN_MESH_SHAPEMAP_ELEMSHAPEMAP_HH

#include <string>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/LocPoint.hh"
#include "General/ElementTypes.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
class BaseFE;

//! Geometric mapping between the local coordinates of one grid element and
//! global coordinates. A map is bound to one element at a time (SetElem) and
//! may be bound again to another element of the same grid. It keeps work
//! storage, so one map object serves one thread at a time.
class ElemShapeMap {
public:
  virtual ~ElemShapeMap() = default;

  //! Binds the map to elem; with updatedGeo the node offsets are added.
  virtual void SetElem(const Elem* elem, bool updatedGeo);
  virtual const Elem* GetElem() const { return elem_; }
  //! The bound element as a surface element when its reference dimension is
  //! one below the grid's, else null.
  virtual const SurfElem* GetSurfElem() const { return surfElem_; }

  //! Global coordinates of a local point.
  virtual void Local2Global(Vector<double>& global, const LocPoint& lp) const = 0;
  //! Global image of the reference midpoint.
  virtual void CalcMidPoint(Vector<double>& midPoint) const = 0;
  //! Length, area or volume of the element; with withDepth scaled by the
  //! model depth. Signs of the determinants are kept.
  virtual double CalcVolume(bool withDepth) = 0;
  //! Outward unit normal of the bound surface element with respect to its
  //! first volume neighbour.
  virtual void CalcNormal(Vector<double>& normal, const LocPoint& lp) = 0;
  //! Local normal of the face of volElem (the bound element) on which
  //! surfElem lies, scaled by (lp - reference midpoint) · normal.
  virtual void CalcLocalNormal(Vector<double>& normal, const LocPoint& lp, const Elem* volElem,
                               const Elem* surfElem) = 0;
  //! The local point of the bound volume element at which a point of a
  //! surface element lies, and the outward normal of that face in local
  //! coordinates.
  virtual void GetLocalIntPoints4Surface(const StdVector<UInt>& surfConnect,
                                         const LocPoint& surfPoint, LocPoint& volPoint,
                                         Vector<double>& locNormal) = 0;
  //! Local axes (0, 1, 2) along which the surface element runs inside the
  //! bound volume element.
  virtual void GetSurfElemLocalDirs(const Elem* surfElem, StdVector<int>& dirs) const = 0;
  virtual bool CoordIsInsideElem(const Vector<double>& local, double tol) = 0;
  //! Local coordinates of a global point (the inverse of Local2Global). The
  //! point need not lie in the element: callers test the result with
  //! CoordIsInsideElem.
  virtual void Global2Local(Vector<double>& local, const Vector<double>& global) = 0;
  //! Moves the point along dir onto the line (2-D grid) or plane (3-D grid)
  //! of the bound surface element.
  virtual void ProjectOntoSurfElem(const Vector<double>& dir, Vector<double>& point) = 0;
  //! 2-D sector models: maps the point across the sector boundary that the
  //! bound line element represents, by rotating it about centre by ±angle
  //! (radians) with the offset.
  virtual void ProjectCakePiece(const Vector<double>& offset, const Vector<double>& centre,
                                double& angle, Vector<double>& point) = 0;
  //! Per reference direction: largest minus smallest node coordinate.
  virtual void CalcExtent(Vector<double>& extent) const = 0;
  //! Mean of all node coordinates into the existing entries of out.
  virtual void CalcBarycenter(Vector<double>& out) const = 0;
  virtual void CalcMaxMinEdgeLength(double& longest, double& shortest) const = 0;
  virtual void CalcBoxEdgeLengths(StdVector<double>& lengths) const = 0;
  virtual void CalcMinEdgeLengthPerDir(Vector<double>& lengths) const = 0;
  //! Local gradient of nodal values (one column per element node).
  virtual void CalcLocalGradient(Matrix<double>& grad, const LocPoint& lp,
                                 const Matrix<double>& nodalValues) = 0;
  //! Jacobian: one row per grid coordinate, one column per local direction.
  virtual void CalcJacobian(Matrix<double>& jac, const LocPoint& lp) = 0;
  //! Jacobian into jac; returns its determinant (times the depth with
  //! withDepth). Not made absolute.
  virtual double CalcJ(Matrix<double>& jac, const LocPoint& lp, bool withDepth) = 0;
  //! Refuses a depth that is not greater than zero.
  virtual void SetDepth(double depth) = 0;
  virtual double GetDepth() const = 0;
  virtual BaseFE* GetBaseFE() const = 0;
  //! "e=<num> c=<connectivity> bc=(<stored midpoint>)".
  virtual std::string ToString() const;

  ShapeMapType GetMapType() const { return mapType_; }
  const Grid* GetGrid() const { return grid_; }
  bool IsAxi() const { return isAxi_; }
  bool IsUpdatedGeo() const { return updatedGeo_; }

protected:
  explicit ElemShapeMap(const Grid* grid) : grid_(grid) {}
  ElemShapeMap(const ElemShapeMap&) = default;
  ElemShapeMap& operator=(const ElemShapeMap&) = delete;

  //! Refuses evaluations of a map that is not bound to an element.
  void CheckBound(const char* operation) const;

  ShapeMapType mapType_ = NO_TYPE;
  const Grid* grid_;
  bool isAxi_ = false;
  bool updatedGeo_ = false;
  double depth_ = 1.0;
  const Elem* elem_ = nullptr;
  const SurfElem* surfElem_ = nullptr;
};

//! "(x,y,z)" of the first three entries; "()" for an empty vector.
std::string PointToString(const Vector<double>& point);

} // namespace Tessaron

#endif
