/*
 * Evaluates the three-node and six-node triangle functions in closed form from barycentric
 * coordinates. Values and local derivatives use the same node order, vertices first and then edge
 * midpoints, so entry i of one result belongs to row i of the other. For the quadratic element
 * both methods read one vertex-pair table, which fixes the order of the edge nodes.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"

namespace Tessaron {

namespace {
// Barycentric coordinates L0 = 1 - xi - eta, L1 = xi, L2 = eta and their
// derivatives with respect to (xi, eta).
const double dL[3][2] = {{-1.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}};
// TRIA6 edge nodes 3, 4, 5 between the vertex pairs.
const int triaEdge[3][2] = {{0, 1}, {1, 2}, {2, 0}};
} // namespace

FeH1LagrangeTria1::FeH1LagrangeTria1() : FeH1LagrangeTria(ET_TRIA3, 3, 1, 1) {}

void FeH1LagrangeTria1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(3);
  out[0] = 1.0 - c[0] - c[1];
  out[1] = c[0];
  out[2] = c[1];
}

void FeH1LagrangeTria1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>&, const Elem*, UInt) {
  out.Resize(3, 2);
  // The functions are linear, so the gradient is constant and the point is not read.
  for (UInt i = 0; i < 3; ++i)
    for (UInt k = 0; k < 2; ++k)
      out[i][k] = dL[i][k];
}

void FeH1LagrangeTria1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(1);
  subElems[0] = StdVector<UInt>{0, 1, 2};
}

void FeH1LagrangeTria1::ComputeMonomialCoefficients(Matrix<UInt>&, Matrix<double>&) {}

FeH1LagrangeTria2::FeH1LagrangeTria2() : FeH1LagrangeTria(ET_TRIA6, 6, 2, 0) {}

void FeH1LagrangeTria2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double L[3] = {1.0 - c[0] - c[1], c[0], c[1]};
  out.Resize(6);
  // L(2L - 1) is 1 at L = 1 and vanishes at L = 0 and L = 1/2, which covers the other five nodes.
  for (UInt i = 0; i < 3; ++i)
    out[i] = L[i] * (2.0 * L[i] - 1.0);
  for (UInt e = 0; e < 3; ++e)
    out[3 + e] = 4.0 * L[triaEdge[e][0]] * L[triaEdge[e][1]];
}

void FeH1LagrangeTria2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double L[3] = {1.0 - c[0] - c[1], c[0], c[1]};
  out.Resize(6, 2);
  for (UInt k = 0; k < 2; ++k) {
    // The chain rule on L(2L - 1) gives 4L - 1 times the constant slope of L.
    for (UInt i = 0; i < 3; ++i)
      out[i][k] = (4.0 * L[i] - 1.0) * dL[i][k];
    for (UInt e = 0; e < 3; ++e) {
      const int a = triaEdge[e][0], b = triaEdge[e][1];
      out[3 + e][k] = 4.0 * (dL[a][k] * L[b] + L[a] * dL[b][k]);
    }
  }
}

void FeH1LagrangeTria2::ComputeMonomialCoefficients(Matrix<UInt>&, Matrix<double>&) {}

} // namespace Tessaron
