#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEVAR_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEVAR_HH

#include <array>

#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/Elements/FeNodal.hh"

namespace Tessaron {

//! Nodal H1 elements of any isotropic order p on lines, quadrilaterals and
//! hexahedra: tensor products of one-dimensional Lagrange polynomials through
//! the Gauss-Lobatto points of order p. Functions are numbered vertex by
//! vertex, then edge by edge, face by face and last the interior, so spaces
//! can share edge and face functions between neighbours. Order 0 is one
//! constant function at the centre, counted as an interior function.
class FeH1LagrangeVar : public FeH1, public FeNodal {
public:
  FeH1LagrangeVar(const FeH1LagrangeVar& other) = default;
  ~FeH1LagrangeVar() override = default;

  //! Sets the order and the number of functions, (p + 1)^dim; refuses a
  //! count beyond 32 bits. Caches computed for an earlier order are kept,
  //! so the order is set before the element is evaluated.
  void SetIsoOrder(UInt p);
  void SetOrder(UInt p) { SetIsoOrder(p); }

  bool IsIsotropic() const override { return true; }
  UInt GetIsoOrder() const override { return order; }
  UInt GetMaxOrder() const override { return order; }
  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof = 1) override;
  bool NeedsNodalPermutation() const override { return true; }
  //! Position of each inner node of an edge or face in the element's own
  //! numbering of it, from the element's signed edge numbers and face flags.
  void GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type,
                           UInt entity) override;

  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;

  void PrecomputeShapeFncs(const std::map<int, LocPoint>& points) override { CachePoints(points); }
  void PrecomputeShapeFncs(const StdVector<LocPoint>& points) override { CachePoints(points); }
  //! numFncs rows and 3 columns (zero beyond the element's directions).
  void GetLocalDOFCoordinates(Matrix<double>& coords) override;
  //! Exponent rows (a, b, c), c fastest; coefficient row i gives function i.
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;

  //! Same element type and the same order.
  bool operator==(const BaseFE& other) const;

protected:
  FeH1LagrangeVar(FEType type, UInt initialOrder);

private:
  //! One-dimensional node indices (a, b, c) of every node, in function order.
  void BuildNodeIndices();

  StdVector<std::array<UInt, 3>> nodeIndices;
  std::array<Vector<double>, 3> values1D, derivs1D;
};

class FeH1LagrangeLineVar : public FeH1LagrangeVar {
public:
  FeH1LagrangeLineVar();
  FeH1LagrangeLineVar* Clone() const override { return new FeH1LagrangeLineVar(*this); }
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

class FeH1LagrangeQuadVar : public FeH1LagrangeVar {
public:
  FeH1LagrangeQuadVar();
  FeH1LagrangeQuadVar* Clone() const override { return new FeH1LagrangeQuadVar(*this); }
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
  //! The bilinear element's two incompatible modes at order 1, none above.
  UInt GetNumIcModes() const override { return order == 1 ? 2 : 0; }
  void CalcIcModesShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
};

class FeH1LagrangeHexVar : public FeH1LagrangeVar {
public:
  FeH1LagrangeHexVar();
  FeH1LagrangeHexVar* Clone() const override { return new FeH1LagrangeHexVar(*this); }
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
};

} // namespace Tessaron

#endif
