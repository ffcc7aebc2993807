#ifndef TESSARON_DOMAIN_MESH_SHAPEMAP_LAGRANGEELEMSHAPEMAP_HH
#define TESSARON_DOMAIN_MESH_SHAPEMAP_LAGRANGEELEMSHAPEMAP_HH

#include <memory>

#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"

namespace Tessaron {

class FeH1;
class FeTypeElemStore;
class IntScheme;

//! Isoparametric mapping: a local point's global position is the sum of the
//! element's node coordinates weighted by the Lagrange shape functions of
//! the element's own type. The reference elements come from the calling
//! thread's slot of one process-wide store.
//!
//! Sources: LagrangeElemShapeMap.cc (binding, coordinates, Jacobians,
//! volume), LagrangeElemShapeMapGeometry.cc (midpoints, extents, edge
//! lengths, normals, local directions).
class LagrangeElemShapeMap : public ElemShapeMap {
public:
  explicit LagrangeElemShapeMap(const Grid* grid);
  ~LagrangeElemShapeMap() override = default;

  void SetElem(const Elem* elem, bool updatedGeo) override;

  void Local2Global(Vector<double>& global, const LocPoint& lp) const override;
  void CalcMidPoint(Vector<double>& midPoint) const override;
  double CalcVolume(bool withDepth) override;
  void CalcNormal(Vector<double>& normal, const LocPoint& lp) override;
  void CalcLocalNormal(Vector<double>& normal, const LocPoint& lp, const Elem* volElem,
                       const Elem* surfElem) override;
  void GetLocalIntPoints4Surface(const StdVector<UInt>& surfConnect, const LocPoint& surfPoint,
                                 LocPoint& volPoint, Vector<double>& locNormal) override;
  void GetSurfElemLocalDirs(const Elem* surfElem, StdVector<int>& dirs) const override;
  bool CoordIsInsideElem(const Vector<double>& local, double tol) override;
  void CalcExtent(Vector<double>& extent) const override;
  void CalcBarycenter(Vector<double>& out) const override;
  void CalcMaxMinEdgeLength(double& longest, double& shortest) const override;
  void CalcBoxEdgeLengths(StdVector<double>& lengths) const override;
  void CalcMinEdgeLengthPerDir(Vector<double>& lengths) const override;
  void CalcLocalGradient(Matrix<double>& grad, const LocPoint& lp,
                         const Matrix<double>& nodalValues) override;
  void CalcJacobian(Matrix<double>& jac, const LocPoint& lp) override;
  double CalcJ(Matrix<double>& jac, const LocPoint& lp, bool withDepth) override;
  void SetDepth(double depth) override;
  double GetDepth() const override { return depth_; }
  BaseFE* GetBaseFE() const override;
  //! The base text, then " co=" and the node coordinate matrix.
  std::string ToString() const override;

  //! Node coordinates: one row per grid coordinate, one column per node.
  const Matrix<double>& GetCoords() const { return coords_; }

  //! Determinant measure of a Jacobian with r rows and c columns: the
  //! determinant when square, the column length (c = 1) or the length of
  //! the cross product of the columns (r = 3, c = 2); 0 otherwise.
  static double JacobianMeasure(const Matrix<double>& jac);

  //! The process-wide store of reference elements, made on first use with
  //! the 18 Lagrange elements in every slot.
  static FeTypeElemStore& GetRefElemStore();

private:
  //! The reference element of the bound element; refuses types that have
  //! none (points, polygons, polyhedra, undefined).
  FeH1& RefElem(const char* operation) const;
  //! Jacobian of the first five nodes with the rational pyramid functions.
  void CalcPyramidJacobian(Matrix<double>& jac, const Vector<double>& local) const;
  //! Euclidean distance of two local nodes (1-based) over the first n rows.
  double NodeDistance(UInt a, UInt b, UInt n) const;

  BaseFE* refElem_ = nullptr;
  FeH1* h1Elem_ = nullptr;
  Matrix<double> coords_;
  const ElemShape* shape_ = nullptr;
  //! The type shape_ was looked up for.
  FEType shapeType_ = ET_UNDEF;
  std::shared_ptr<IntScheme> intScheme_;
  FeTypeElemStore* elemStore_ = nullptr;
  mutable Matrix<double> derivWork_;
  mutable Vector<double> shapeWork_;
};

} // namespace Tessaron

#endif
