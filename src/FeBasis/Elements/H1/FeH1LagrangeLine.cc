/*
 * Evaluates the two and three node line elements on [-1, 1], with the end nodes first and the
 * midpoint last.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"

namespace Tessaron {

FeH1LagrangeLine1::FeH1LagrangeLine1() : FeH1LagrangeLine(ET_LINE2, 2, 1, 1) {}

void FeH1LagrangeLine1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(2);
  out[0] = 0.5 * (1.0 - c[0]);
  out[1] = 0.5 * (1.0 + c[0]);
}

// The functions are linear, so the derivatives are constant and the point is not read.
void FeH1LagrangeLine1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>&, const Elem*, UInt) {
  out.Resize(2, 1);
  out[0][0] = -0.5;
  out[1][0] = 0.5;
}

FeH1LagrangeLine2::FeH1LagrangeLine2() : FeH1LagrangeLine(ET_LINE3, 3, 2, 1) {}

// At x = 0.5 the values are -0.125, 0.375 and 0.75, which sum to 1; an end function can be
// negative inside the element.
void FeH1LagrangeLine2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0];
  out.Resize(3);
  out[0] = 0.5 * x * (x - 1.0);
  out[1] = 0.5 * x * (x + 1.0);
  out[2] = 1.0 - x * x;
}

void FeH1LagrangeLine2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0];
  out.Resize(3, 1);
  out[0][0] = x - 0.5;
  out[1][0] = x + 0.5;
  out[2][0] = -2.0 * x;
}

} // namespace Tessaron
