/*
 * Evaluates shape functions and local derivatives of the 8, 20 and 27 node hexahedra on the cube
 * [-1, 1]^3. The three elements read leading rows of one node table, so function i belongs to row
 * i, and reordering the first rows changes all of them. The first two multiply factors 1 + (node
 * coordinate)(local coordinate); the third multiplies one-dimensional QuadraticLine values.
 * Results go into the caller's container, which is resized first.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"

#include "FeBasis/Elements/H1/QuadraticLine.hh"

namespace Tessaron {

namespace {
// Local node coordinates of HEXA27 (HEXA8 and HEXA20 are its leading nodes).
const double node[27][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},
    {-1, 1, 1},   {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1}, {0, -1, 1}, {1, 0, 1},
    {0, 1, 1},    {-1, 0, 1},  {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},   {-1, 1, 0}, {0, -1, 0},
    {1, 0, 0},    {0, 1, 0},   {-1, 0, 0},  {0, 0, -1}, {0, 0, 1},   {0, 0, 0}};
} // namespace

FeH1LagrangeHex1::FeH1LagrangeHex1() : FeH1LagrangeHex(ET_HEXA8, 8, 1, 1) {
  hasIcModes = true;
}

// At node i the three factors are 2, and 0.125 * 8 gives 1. At another vertex at least one factor
// is 0.
void FeH1LagrangeHex1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(8);
  for (UInt i = 0; i < 8; ++i)
    out[i] = 0.125 * (1.0 + node[i][0] * c[0]) * (1.0 + node[i][1] * c[1]) * (1.0 + node[i][2] * c[2]);
}

void FeH1LagrangeHex1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(8, 3);
  for (UInt i = 0; i < 8; ++i) {
    const double a = 1.0 + node[i][0] * c[0], b = 1.0 + node[i][1] * c[1], d = 1.0 + node[i][2] * c[2];
    out[i][0] = 0.125 * node[i][0] * b * d;
    out[i][1] = 0.125 * node[i][1] * a * d;
    out[i][2] = 0.125 * node[i][2] * a * b;
  }
}

// The modes vanish at the eight vertices, so adding them leaves the nodal values unchanged. They
// do not vanish on whole faces: 1 - xi^2 is 1 at (0, 1, 0).
void FeH1LagrangeHex1::CalcIcModesShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(3);
  for (UInt k = 0; k < 3; ++k)
    out[k] = 1.0 - c[k] * c[k];
}

void FeH1LagrangeHex1::CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(3, 3);
  // The loop writes just the diagonal, since mode k varies with coordinate k alone; the other
  // entries rely on this reset.
  out.Init();
  for (UInt k = 0; k < 3; ++k)
    out[k][k] = -2.0 * c[k];
}

// Six tetrahedra of equal volume. Five ring the diagonal from node 2 to node 4, and the one at
// index 4 fills the corner at node 7. They share the orientation of the reference tetrahedron;
// swapping two nodes in a list flips it.
void FeH1LagrangeHex1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(6);
  subElems[0] = StdVector<UInt>{0, 4, 1, 2};
  subElems[1] = StdVector<UInt>{1, 5, 2, 4};
  subElems[2] = StdVector<UInt>{0, 4, 2, 3};
  subElems[3] = StdVector<UInt>{2, 6, 3, 4};
  subElems[4] = StdVector<UInt>{3, 7, 4, 6};
  subElems[5] = StdVector<UInt>{2, 6, 4, 5};
}

void FeH1LagrangeHex1::ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) {
  exponents.Resize(8, 3);
  coeffs.Resize(8, 8);
  // Monomial k has the exponents of the bits of k: (zeta is the lowest bit)
  // 1, zeta, eta, eta zeta, xi, xi zeta, xi eta, xi eta zeta.
  for (UInt k = 0; k < 8; ++k) {
    const UInt e[3] = {(k >> 2) & 1u, (k >> 1) & 1u, k & 1u};
    for (UInt d = 0; d < 3; ++d)
      exponents[k][d] = e[d];
    // Row i is the shape function, column k the monomial. For k = 5, e is {1, 0, 1}, so node 1 at
    // (1, -1, -1) gets 0.125 * 1 * -1 = -0.125.
    for (UInt i = 0; i < 8; ++i) {
      double v = 0.125;
      for (UInt d = 0; d < 3; ++d)
        v *= e[d] ? node[i][d] : 1.0;
      coeffs[i][k] = v;
    }
  }
}

FeH1LagrangeHex2::FeH1LagrangeHex2() : FeH1LagrangeHex(ET_HEXA20, 20, 2, 0) {}

void FeH1LagrangeHex2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(20);
  for (UInt i = 0; i < 20; ++i) {
    const double* n = node[i];
    const double f[3] = {1.0 + n[0] * c[0], 1.0 + n[1] * c[1], 1.0 + n[2] * c[2]};
    if (i < 8) {
      // The last bracket is 1 at the node itself and 0 at the midpoints of its three edges, where
      // the other factors do not vanish.
      out[i] = 0.125 * f[0] * f[1] * f[2] * (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] - 2.0);
      continue;
    }
    // Edge node: quadratic bubble along the axis where its coordinate is 0.
    const UInt k = n[0] == 0.0 ? 0 : n[1] == 0.0 ? 1 : 2;
    // Node 9 at (1, 0, -1) has k = 1, p = 2, q = 0, giving 0.25 (1 - eta^2)(1 - zeta)(1 + xi).
    const UInt p = (k + 1) % 3, q = (k + 2) % 3;
    out[i] = 0.25 * (1.0 - c[k] * c[k]) * f[p] * f[q];
  }
}

void FeH1LagrangeHex2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(20, 3);
  for (UInt i = 0; i < 20; ++i) {
    const double* n = node[i];
    const double f[3] = {1.0 + n[0] * c[0], 1.0 + n[1] * c[1], 1.0 + n[2] * c[2]};
    if (i < 8) {
      const double s = n[0] * c[0] + n[1] * c[1] + n[2] * c[2] - 2.0;
      for (UInt d = 0; d < 3; ++d) {
        const UInt p = (d + 1) % 3, q = (d + 2) % 3;
        // Both f[d] and s have slope n[d] along d, so the product rule factors n[d] f[p] f[q] out
        // and leaves s + f[d].
        out[i][d] = 0.125 * n[d] * f[p] * f[q] * (s + f[d]);
      }
      continue;
    }
    // The axis choice must match CalcShFnc, or values and derivatives would belong to different
    // functions.
    const UInt k = n[0] == 0.0 ? 0 : n[1] == 0.0 ? 1 : 2;
    const UInt p = (k + 1) % 3, q = (k + 2) % 3;
    const double bubble = 1.0 - c[k] * c[k];
    out[i][k] = -0.5 * c[k] * f[p] * f[q];
    out[i][p] = 0.25 * bubble * n[p] * f[q];
    out[i][q] = 0.25 * bubble * f[p] * n[q];
  }
}

FeH1LagrangeHex27::FeH1LagrangeHex27() : FeH1LagrangeHex(ET_HEXA27, 27, 2, 1) {}

void FeH1LagrangeHex27::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  // One line object per axis serves the 27 nodes; the node coordinate -1, 0 or 1 passed to Value
  // selects the one-dimensional function.
  const QuadraticLine l[3] = {QuadraticLine(c[0]), QuadraticLine(c[1]), QuadraticLine(c[2])};
  out.Resize(27);
  for (UInt i = 0; i < 27; ++i)
    out[i] = l[0].Value(node[i][0]) * l[1].Value(node[i][1]) * l[2].Value(node[i][2]);
}

void FeH1LagrangeHex27::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const QuadraticLine l[3] = {QuadraticLine(c[0]), QuadraticLine(c[1]), QuadraticLine(c[2])};
  out.Resize(27, 3);
  for (UInt i = 0; i < 27; ++i) {
    const double v[3] = {l[0].Value(node[i][0]), l[1].Value(node[i][1]), l[2].Value(node[i][2])};
    out[i][0] = l[0].Deriv(node[i][0]) * v[1] * v[2];
    out[i][1] = v[0] * l[1].Deriv(node[i][1]) * v[2];
    out[i][2] = v[0] * v[1] * l[2].Deriv(node[i][2]);
  }
}

} // namespace Tessaron
