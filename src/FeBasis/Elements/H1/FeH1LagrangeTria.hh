#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGETRIA_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGETRIA_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The first-order triangle, TRIA3.
class FeH1LagrangeTria1 : public FeH1LagrangeTria {
public:
  FeH1LagrangeTria1();
  FeH1LagrangeTria1* Clone() const override { return new FeH1LagrangeTria1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
  //! A triangle basis gives no monomial form: both matrices stay as they are.
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;
};

//! The second-order triangle, TRIA6.
class FeH1LagrangeTria2 : public FeH1LagrangeTria {
public:
  FeH1LagrangeTria2();
  FeH1LagrangeTria2* Clone() const override { return new FeH1LagrangeTria2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  //! A triangle basis gives no monomial form: both matrices stay as they are.
  void ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) override;
};

} // namespace Tessaron

#endif
