/*
 * Declares three hexahedral elements that differ in node count and order. Their constructors hand
 * these numbers to the common base, the shape class supplies the inside test, and the classes here
 * add the formulas without data members of their own.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEHEX_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEHEX_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The trilinear hexahedron, HEXA8.
class FeH1LagrangeHex1 : public FeH1LagrangeHex {
public:
  FeH1LagrangeHex1();
  // The copy is allocated with new, so the caller takes ownership.
  FeH1LagrangeHex1* Clone() const override { return new FeH1LagrangeHex1(*this); }
  // The definition ignores elem and comp; the result depends on coord alone.
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  // Must equal the row count that the two mode functions below produce.
  UInt GetNumIcModes() const override { return 3; }
  //! Modes 1 - xi^2, 1 - eta^2 and 1 - zeta^2.
  void CalcIcModesShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
  // One row of exponents per monomial; coeffs has one row per shape function.
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;
};

//! The serendipity hexahedron, HEXA20.
class FeH1LagrangeHex2 : public FeH1LagrangeHex {
public:
  // Triangulate is not overridden here or in the 27 node class, so both use the FeH1LagrangeExpl
  // version.
  FeH1LagrangeHex2();
  FeH1LagrangeHex2* Clone() const override { return new FeH1LagrangeHex2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

//! The triquadratic hexahedron, HEXA27.
class FeH1LagrangeHex27 : public FeH1LagrangeHex {
public:
  FeH1LagrangeHex27();
  FeH1LagrangeHex27* Clone() const override { return new FeH1LagrangeHex27(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
