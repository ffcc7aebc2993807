/*
 * Declares the three quadrilateral elements. The constructors pass type, node count and order to
 * the base, the shape class holds the inside test, and the classes add formulas but no data
 * members. Beyond shape functions, the 4 node class alone overrides the mode, triangulation and
 * monomial methods.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEQUAD_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEQUAD_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The bilinear quadrilateral, QUAD4.
class FeH1LagrangeQuad1 : public FeH1LagrangeQuad {
public:
  FeH1LagrangeQuad1();
  // The caller owns the new object.
  FeH1LagrangeQuad1* Clone() const override { return new FeH1LagrangeQuad1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  // One row per node, columns for xi and eta.
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  // Matches the two rows written by the mode functions.
  UInt GetNumIcModes() const override { return 2; }
  //! Modes 1 - xi^2 and 1 - eta^2.
  void CalcIcModesShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  //! The two modes and their local derivatives (one row per mode).
  static void BilinearIcModes(Vector<double>& out, const Vector<double>& coord);
  // Static, so it can be called without an element object; CalcLocDerivIcModes forwards to it.
  static void BilinearIcModeDerivs(Matrix<double>& out, const Vector<double>& coord);
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
  // Fills three exponent columns, the last one zero, and a 4 by 4 coefficient matrix.
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;
};

//! The serendipity quadrilateral, QUAD8.
class FeH1LagrangeQuad2 : public FeH1LagrangeQuad {
public:
  // Eight functions of order 2, with no function for the centre.
  FeH1LagrangeQuad2();
  FeH1LagrangeQuad2* Clone() const override { return new FeH1LagrangeQuad2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

//! The biquadratic quadrilateral, QUAD9.
class FeH1LagrangeQuad9 : public FeH1LagrangeQuad {
public:
  // Nine functions of order 2; the ninth belongs to the centre and is 0 on the whole boundary.
  FeH1LagrangeQuad9();
  FeH1LagrangeQuad9* Clone() const override { return new FeH1LagrangeQuad9(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
