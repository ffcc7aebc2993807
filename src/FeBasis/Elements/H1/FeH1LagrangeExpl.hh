#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEEXPL_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEEXPL_HH

#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/Elements/FeNodal.hh"

namespace Tessaron {

//! Nodal H1 elements of fixed first or second order: one shape function per
//! node of the reference shape, written out per element class. Function i is
//! 1 at node i and 0 at the others; the functions sum to 1.
class FeH1LagrangeExpl : public FeH1, public FeNodal {
public:
  //! Copies the caches only when the source caches.
  FeH1LagrangeExpl(const FeH1LagrangeExpl& other) = default;
  ~FeH1LagrangeExpl() override = default;

  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof = 1) override;
  void GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type,
                           UInt entity) override;
  UInt GetIsoOrder() const override { return order; }
  UInt GetMaxOrder() const override { return order; }
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;

  void PrecomputeShapeFncs(const std::map<int, LocPoint>& points) override { CachePoints(points); }
  void PrecomputeShapeFncs(const StdVector<LocPoint>& points) override { CachePoints(points); }
  //! numFncs rows, one column per local direction.
  void GetLocalDOFCoordinates(Matrix<double>& coords) override;

  //! Same element type and the same nodal order (also against the
  //! variable-order Lagrange elements, which keep their order in FeNodal).
  bool operator==(const BaseFE& other) const;

protected:
  //! Takes the reference shape of the type from the global table.
  FeH1LagrangeExpl(FEType type, UInt numFunctions, UInt isoOrder, int fullNodes);
};

//! Shape classes: the inside test of their reference shape.
class FeH1LagrangeLine : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeTria : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeQuad : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeTet : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeHex : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeWedge : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangePyra : public FeH1LagrangeExpl {
public:
  using FeH1LagrangeExpl::FeH1LagrangeExpl;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

} // namespace Tessaron

#endif
