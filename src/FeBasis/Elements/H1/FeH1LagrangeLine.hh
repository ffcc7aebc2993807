/*
 * Declares the first and second order line elements. They add formulas to the shape class, which
 * holds the inside test, and store nothing of their own.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGELINE_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGELINE_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The first-order line, LINE2.
class FeH1LagrangeLine1 : public FeH1LagrangeLine {
public:
  FeH1LagrangeLine1();
  // The caller owns the returned copy.
  FeH1LagrangeLine1* Clone() const override { return new FeH1LagrangeLine1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  // One row per node and a single column, as the line has one local direction.
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

//! The second-order line, LINE3.
class FeH1LagrangeLine2 : public FeH1LagrangeLine {
public:
  // Three functions of order 2; the third belongs to the midpoint, after both ends.
  FeH1LagrangeLine2();
  FeH1LagrangeLine2* Clone() const override { return new FeH1LagrangeLine2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
