#ifndef TESSARON_FEBASIS_ELEMENTS_FENODAL_HH
#define TESSARON_FEBASIS_ELEMENTS_FENODAL_HH

#include <map>

#include "Domain/ElemMapping/LocPoint.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The part every nodal (Lagrange) reference element shares: its isotropic
//! order and a cache of one-dimensional Gauss-Lobatto-Legendre point sets
//! with the Lagrange polynomials through them.
class FeNodal {
public:
  FeNodal() = default;
  FeNodal(const FeNodal& other) = default;
  FeNodal& operator=(const FeNodal&) = delete;
  virtual ~FeNodal() = default;

  //! Fill the element's value and local-derivative caches at the points
  //! (by point number).
  virtual void PrecomputeShapeFncs(const std::map<int, LocPoint>& points) = 0;
  virtual void PrecomputeShapeFncs(const StdVector<LocPoint>& points) = 0;
  void PrecomputeShFncs(const std::map<int, LocPoint>& points) { PrecomputeShapeFncs(points); }
  void PrecomputeShFncs(const StdVector<LocPoint>& points) { PrecomputeShapeFncs(points); }

  //! Local coordinates of the element's nodes, one row per node.
  virtual void GetLocalDOFCoordinates(Matrix<double>& coords);
  virtual void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs);

  //! The N + 1 Gauss-Lobatto-Legendre points of order N >= 1, ascending.
  static StdVector<double> CalcLobattoPoints(UInt N);
  //! Computes and stores the points of the orders 1 ... maxOrder.
  void FillLobattoPointCache(UInt maxOrder);
  //! Values at x of the N + 1 Lagrange polynomials on the points of order N.
  void CalcLagrangeShFnc1D(Vector<double>& values, double x, UInt N);
  //! Their first derivatives at x.
  void CalcLagrangeDerivShFnc1D(Vector<double>& derivatives, double x, UInt N);

  UInt GetOrder() const { return order; }

protected:
  //! The cached points of order N, computed on first use.
  const StdVector<double>& LobattoPoints(UInt N);

  std::map<UInt, StdVector<double>> lobattoPoints;
  //! Isotropic polynomial order, set by the element classes.
  UInt order = 0;
};

} // namespace Tessaron

#endif
