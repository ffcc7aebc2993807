/*
 * Declares the first-order and second-order Lagrange tetrahedra, both evaluated through the same
 * pair of calls for shape functions and their local derivatives. Results go into the caller's
 * vector or matrix. The first-order class also overrides the split into sub-elements and the
 * monomial form, which the second-order class leaves to its base.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGETET_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGETET_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The first-order tetrahedron, TET4.
class FeH1LagrangeTet1 : public FeH1LagrangeTet {
public:
  FeH1LagrangeTet1();
  // The caller owns the returned heap copy.
  FeH1LagrangeTet1* Clone() const override { return new FeH1LagrangeTet1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;
};

//! The second-order tetrahedron, TET10.
class FeH1LagrangeTet2 : public FeH1LagrangeTet {
public:
  FeH1LagrangeTet2();
  FeH1LagrangeTet2* Clone() const override { return new FeH1LagrangeTet2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
