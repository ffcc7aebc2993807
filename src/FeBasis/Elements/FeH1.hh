#ifndef TESSARON_FEBASIS_ELEMENTS_FEH1_HH
#define TESSARON_FEBASIS_ELEMENTS_FEH1_HH

#include <map>

#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "FeBasis/Elements/BaseFE.hh"
#include "FeBasis/Elements/PointKeptValues.hh"

namespace Tessaron {

//! Base of the continuous scalar elements: values and local derivatives of
//! the shape functions through two kernels each element implements, cached
//! per integration point (number and coordinates), and global derivatives through the inverse
//! Jacobian of a mapped point. Not safe for concurrent use (caches, scratch).
class FeH1 : public BaseFE {
public:
  FeH1() = default;
  //! Copies the caches only when the source caches; the scratch matrix keeps
  //! its shape with zero entries.
  FeH1(const FeH1& other);
  ~FeH1() override = default;

  std::string GetSpaceName() const override { return "H1"; }
  FeH1* AsH1() override { return this; }

  //! Values of all shape functions at lp, one per function. With comp 1 a
  //! cached entry of lp (its number at its coordinates) is returned; points
  //! numbered -1 are never cached.
  virtual void GetShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);
  //! Vector-valued form; H1 elements refuse it.
  virtual void GetShFnc(Matrix<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);
  virtual UInt GetNumIcModes() const { return 0; }
  //! Incompatible-mode values at lp, cached like GetShFnc.
  virtual void GetIcModesShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);

  //! Kernels: values (numFncs entries) and local derivatives (numFncs rows,
  //! one column per local direction) at local coordinates.
  virtual void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) = 0;
  virtual void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                                 UInt comp = 1) = 0;
  virtual void CalcIcModesShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem,
                                UInt comp = 1);
  virtual void CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                                   UInt comp = 1);
  //! Whether local coordinates lie in the reference element widened by tol.
  virtual bool CoordIsInsideElem(const Vector<double>& coord, double tol) = 0;

  //! Local derivatives at lp; a cached entry of lp is returned whatever
  //! comp is.
  void GetLocDerivShFnc(Matrix<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1);
  //! Global derivatives: local derivatives times the point's inverse
  //! Jacobian (one row per function, one column per global coordinate).
  void GetGlobDerivShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1);

  //! Number of cached entries (values, local derivatives).
  std::size_t GetNumCachedShFncs() const { return shFncCache.size(); }
  std::size_t GetNumCachedLocDerivs() const { return locDerivCache.size(); }

protected:
  //! Fill the value and local-derivative caches at the points; the map form
  //! whatever useCache says, the vector form only when caching is on. Points
  //! numbered -1 are skipped: such points are never cached.
  void CachePoints(const std::map<int, LocPoint>& points);
  void CachePoints(const StdVector<LocPoint>& points);
  void CachePoint(const LocPoint& lp);

  //! 1 when the element carries the full Lagrange node pattern on
  //! quadrilateral faces and in the interior.
  int fullNodeSet = 0;
  PointKeptValues<Vector<double>> shFncCache;
  PointKeptValues<Matrix<double>> locDerivCache;
  bool hasIcModes = false;
  PointKeptValues<Vector<double>> icModesCache;
  PointKeptValues<Matrix<double>> icModesDerivCache;
  Matrix<double> derivWork;
};

} // namespace Tessaron

#endif
