/*
 * Declares three Lagrange wedges with 6, 15 and 18 nodes that share one interface for values and
 * local derivatives, written to the caller's containers. The two second-order classes differ in
 * their function sets: the larger one adds nodes at the centres of the quadrilateral faces, so its
 * functions are full products of triangle and line functions. Neither of them overrides the split
 * into sub-elements.
 */
#ifndef TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEWEDGE_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_FEH1LAGRANGEWEDGE_HH

#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"

namespace Tessaron {

//! The first-order wedge, WEDGE6.
class FeH1LagrangeWedge1 : public FeH1LagrangeWedge {
public:
  FeH1LagrangeWedge1();
  // The copy is made with new and belongs to the caller.
  FeH1LagrangeWedge1* Clone() const override { return new FeH1LagrangeWedge1(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  // Gives three sub-elements of four corner indices each, counted from 0.
  void Triangulate(StdVector<StdVector<UInt>>& subElems) const override;
};

//! The second-order wedge, WEDGE15.
class FeH1LagrangeWedge2 : public FeH1LagrangeWedge {
public:
  FeH1LagrangeWedge2();
  FeH1LagrangeWedge2* Clone() const override { return new FeH1LagrangeWedge2(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

//! The second-order wedge with face centres, WEDGE18.
class FeH1LagrangeWedge18 : public FeH1LagrangeWedge {
public:
  FeH1LagrangeWedge18();
  FeH1LagrangeWedge18* Clone() const override { return new FeH1LagrangeWedge18(*this); }
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
};

} // namespace Tessaron

#endif
