/*
 * Evaluates the 4 and 10 node tetrahedra through barycentric coordinates. Both elements first turn
 * the local point into L0 to L3, which sum to 1, and then combine these with the constant
 * derivative table dL by the product rule.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"

namespace Tessaron {

namespace {
// Barycentric coordinates L0 = 1 - xi - eta - zeta, L1 = xi, L2 = eta,
// L3 = zeta and their derivatives.
const double dL[4][3] = {{-1.0, -1.0, -1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
// TET10 edge nodes 4 ... 9 between the vertex pairs.
const int tetEdge[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};

// L must have room for four values.
void Barycentric(const Vector<double>& c, double L[4]) {
  L[0] = 1.0 - c[0] - c[1] - c[2];
  L[1] = c[0];
  L[2] = c[1];
  L[3] = c[2];
}
} // namespace

FeH1LagrangeTet1::FeH1LagrangeTet1() : FeH1LagrangeTet(ET_TET4, 4, 1, 1) {}

void FeH1LagrangeTet1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[4];
  Barycentric(c, L);
  out.Resize(4);
  for (UInt i = 0; i < 4; ++i)
    out[i] = L[i];
}

void FeH1LagrangeTet1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>&, const Elem*, UInt) {
  out.Resize(4, 3);
  for (UInt i = 0; i < 4; ++i)
    for (UInt k = 0; k < 3; ++k)
      out[i][k] = dL[i][k];
}

// The element is already a tetrahedron, so the split is the element itself.
void FeH1LagrangeTet1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(1);
  subElems[0] = StdVector<UInt>{0, 1, 2, 3};
}

void FeH1LagrangeTet1::ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) {
  exponents.Resize(4, 3);
  exponents.Init();
  coeffs.Resize(4, 4);
  coeffs.Init();
  // Monomials 1, xi, eta, zeta.
  for (UInt k = 1; k < 4; ++k)
    exponents[k][k - 1] = 1;
  // Function 0 is 1 - xi - eta - zeta, hence the row 1, -1, -1, -1; function k is the single
  // monomial k.
  coeffs[0][0] = 1.0;
  for (UInt k = 1; k < 4; ++k) {
    coeffs[0][k] = -1.0;
    coeffs[k][k] = 1.0;
  }
}

FeH1LagrangeTet2::FeH1LagrangeTet2() : FeH1LagrangeTet(ET_TET10, 10, 2, 0) {}

// At the centroid each L is 0.25, so the vertices give 4 * -0.125 and the edges 6 * 0.25, together
// 1.
void FeH1LagrangeTet2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[4];
  Barycentric(c, L);
  out.Resize(10);
  for (UInt i = 0; i < 4; ++i)
    out[i] = L[i] * (2.0 * L[i] - 1.0);
  for (UInt e = 0; e < 6; ++e)
    out[4 + e] = 4.0 * L[tetEdge[e][0]] * L[tetEdge[e][1]];
}

void FeH1LagrangeTet2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[4];
  Barycentric(c, L);
  out.Resize(10, 3);
  for (UInt k = 0; k < 3; ++k) {
    for (UInt i = 0; i < 4; ++i)
      out[i][k] = (4.0 * L[i] - 1.0) * dL[i][k];
    for (UInt e = 0; e < 6; ++e) {
      // The pair must come from the same table as in CalcShFnc, since its order fixes which edge
      // node 4 + e lies on.
      const int a = tetEdge[e][0], b = tetEdge[e][1];
      out[4 + e][k] = 4.0 * (dL[a][k] * L[b] + L[a] * dL[b][k]);
    }
  }
}

} // namespace Tessaron
