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
//! lengths, normals, local directions), LagrangeElemShapeMapInverse.cc
//! (global-to-local mapping and projections onto surface elements).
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
  void Global2Local(Vector<double>& local, const Vector<double>& global) override;
  void ProjectOntoSurfElem(const Vector<double>& dir, Vector<double>& point) override;
  void ProjectCakePiece(const Vector<double>& offset, const Vector<double>& centre, double& angle,
                        Vector<double>& point) override;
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

  //! Newton step delta = -J^-1 r by explicit formulas for 2 x 2, 3 x 3 and
  //! 3 x 2 (a surface in space: the normal part of r is dropped); returns
  //! the determinant used. Other shapes are refused.
  static double CalcNewtonStep(const Matrix<double>& jac, const double* residual, double* delta);

  //! The process-wide store of reference elements, made on first use with
  //! the 18 Lagrange elements in every slot.
  static FeTypeElemStore& GetRefElemStore();

private:
  //! The reference element of the bound element; refuses types that have
  //! none (points, polygons, polyhedra, undefined).
  FeH1& RefElem(const char* operation) const;
  //! Jacobian of the linear pyramid with its rational shape functions.
  void CalcPyramidJacobian(Matrix<double>& jac, const Vector<double>& local) const;
  // Inversion steps (LagrangeElemShapeMapInverse.cc).
  //! Local coordinates of the first node whose image lies within 1e-10 of x.
  bool FindCoincidentNode(Vector<double>& local, const Vector<double>& x);
  void Global2LocalLine(Vector<double>& local, const Vector<double>& x);
  void Global2LocalSimplex(Vector<double>& local, const Vector<double>& x);
  void Global2LocalQuad2D(Vector<double>& local, const Vector<double>& x);
  //! Newton-Raphson with step halving from the best of the origin and the
  //! given start, or without one of the origin and the corners of the
  //! cubes ±0.5 and ±1.
  void Global2LocalNewton(Vector<double>& local, const Vector<double>& x,
                          const Vector<double>* start = nullptr);
  //! Continues with Newton from local unless it already meets the tolerance.
  void RefineWithNewton(Vector<double>& local, const Vector<double>& x);
  //! Golden-section line search along normalised Newton directions, to a
  //! scaled residual of 1e-5; false (and 99s) when it found no point.
  bool Global2LocalLineSearch(Vector<double>& local, const Vector<double>& x);
  //! r = X(xi) - x over the grid's coordinates; returns |r|. xi has the
  //! reference dimension's entries.
  double Residual(const Vector<double>& xi, const Vector<double>& x, double* r) const;
  //! Global image of local node k (0-based).
  void NodeImage(UInt k, double* out) const;
  //! Euclidean distance of local node k's image from x.
  double DistanceToNode(UInt k, const Vector<double>& x) const;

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
  mutable Vector<double> globalWork_;
  Matrix<double> jacWork_;
};

} // namespace Tessaron

#endif
