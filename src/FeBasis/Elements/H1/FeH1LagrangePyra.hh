/*
 * Declares the pyramids with 5, 13 and 14 nodes, whose functions contain rational terms in 1 / (1
 * - zeta). The formulas treat zeta equal to 1, the apex, as a separate case, and the inside test
 * comes from the shape class.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEPYRA_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEPYRA_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The first-order pyramid, PYRA5.
class FeH1LagrangePyra1 : public FeH1LagrangePyra {
public:
  FeH1LagrangePyra1();
  FeH1LagrangePyra1* Clone() const override { return new FeH1LagrangePyra1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  // At the apex the terms with 1 / (1 - zeta) are set to 0, which keeps the result finite.
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  // Two tetrahedra that share the apex and the base diagonal from node 0 to node 2.
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
};

//! The second-order pyramid, PYRA13.
class FeH1LagrangePyra2 : public FeH1LagrangePyra {
public:
  FeH1LagrangePyra2();
  FeH1LagrangePyra2* Clone() const override { return new FeH1LagrangePyra2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

//! The second-order pyramid with base centre, PYRA14.
class FeH1LagrangePyra14 : public FeH1LagrangePyra {
public:
  FeH1LagrangePyra14();
  FeH1LagrangePyra14* Clone() const override { return new FeH1LagrangePyra14(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  // Uses the same collapsed coordinates as CalcShFnc; the row of the apex function is set apart,
  // with 4 zeta - 1 in the last column.
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
