/*
 * Evaluates three wedge elements from the triangle's barycentric coordinates and zeta, which runs
 * from -1 on the bottom triangle to 1 on the top one. The 6-node and 18-node elements are pure
 * products of a triangle function and a line function, while the 15-node element corrects its
 * corner functions for the nodes at mid-height. Numbering takes corners, then triangle edges, each
 * bottom before top, then the mid-height nodes, and the derivative methods keep that order.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeWedge.hh"

#include "FeBasis/Elements/H1/QuadraticLine.hh"

namespace Tessaron {

namespace {
// Barycentric coordinates of the triangle, L0 = 1 - xi - eta, L1 = xi,
// L2 = eta, with their derivatives in (xi, eta).
const double dL[3][2] = {{-1.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}};
// Vertex pairs of the triangle edges (1-2, 2-3, 3-1 of the wedge faces).
const int triEdge[3][2] = {{0, 1}, {1, 2}, {2, 0}};

void Barycentric(const Vector<double>& c, double L[3]) {
  L[0] = 1.0 - c[0] - c[1];
  L[1] = c[0];
  L[2] = c[1];
}

//! The six TRIA6 functions and their (xi, eta) derivatives.
void Tria6(const double L[3], double T[6], double dT[6][2]) {
  for (UInt j = 0; j < 3; ++j) {
    T[j] = L[j] * (2.0 * L[j] - 1.0);
    for (UInt k = 0; k < 2; ++k)
      dT[j][k] = (4.0 * L[j] - 1.0) * dL[j][k];
  }
  for (UInt e = 0; e < 3; ++e) {
    const int a = triEdge[e][0], b = triEdge[e][1];
    T[3 + e] = 4.0 * L[a] * L[b];
    for (UInt k = 0; k < 2; ++k)
      dT[3 + e][k] = 4.0 * (dL[a][k] * L[b] + L[a] * dL[b][k]);
  }
}
} // namespace

FeH1LagrangeWedge1::FeH1LagrangeWedge1() : FeH1LagrangeWedge(ET_WEDGE6, 6, 1, 1) {}

void FeH1LagrangeWedge1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3];
  Barycentric(c, L);
  out.Resize(6);
  for (UInt j = 0; j < 3; ++j) {
    // Function 3 + j belongs to the corner directly above corner j; the two share L[j] and differ
    // only in the sign of zeta.
    out[j] = 0.5 * L[j] * (1.0 - c[2]);
    out[3 + j] = 0.5 * L[j] * (1.0 + c[2]);
  }
}

void FeH1LagrangeWedge1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3];
  Barycentric(c, L);
  out.Resize(6, 3);
  for (UInt j = 0; j < 3; ++j) {
    for (UInt k = 0; k < 2; ++k) {
      out[j][k] = 0.5 * dL[j][k] * (1.0 - c[2]);
      out[3 + j][k] = 0.5 * dL[j][k] * (1.0 + c[2]);
    }
    out[j][2] = -0.5 * L[j];
    out[3 + j][2] = 0.5 * L[j];
  }
}

void FeH1LagrangeWedge1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(3);
  // The three tetrahedra have equal volume and fill the wedge. They agree on the diagonals 1-3,
  // 1-5 and 2-3 of the quadrilateral faces, so changing one tetrahedron alone would open gaps or
  // overlaps.
  subElems[0] = StdVector<UInt>{0, 2, 1, 3};
  subElems[1] = StdVector<UInt>{1, 3, 5, 4};
  subElems[2] = StdVector<UInt>{1, 2, 5, 3};
}

FeH1LagrangeWedge2::FeH1LagrangeWedge2() : FeH1LagrangeWedge(ET_WEDGE15, 15, 2, 0) {}

void FeH1LagrangeWedge2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3];
  Barycentric(c, L);
  const double z = c[2], bubble = 1.0 - z * z;
  out.Resize(15);
  for (UInt face = 0; face < 2; ++face) {
    const double s = face == 0 ? -1.0 : 1.0;
    for (UInt j = 0; j < 3; ++j) {
      // Subtracting the bubble makes the corner function vanish at mid-height. With L[j] = 1, zeta
      // = s gives 0.5 * (1 * 2 - 0) = 1, and zeta = 0 gives 0.5 * (1 - 1) = 0.
      out[3 * face + j] = 0.5 * L[j] * ((2.0 * L[j] - 1.0) * (1.0 + s * z) - bubble);
      out[6 + 3 * face + j] = 2.0 * L[triEdge[j][0]] * L[triEdge[j][1]] * (1.0 + s * z);
    }
  }
  for (UInt j = 0; j < 3; ++j)
    out[12 + j] = L[j] * bubble;
}

void FeH1LagrangeWedge2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3];
  Barycentric(c, L);
  const double z = c[2], bubble = 1.0 - z * z;
  out.Resize(15, 3);
  for (UInt face = 0; face < 2; ++face) {
    const double s = face == 0 ? -1.0 : 1.0;
    for (UInt j = 0; j < 3; ++j) {
      const UInt v = 3 * face + j, e = 6 + 3 * face + j;
      // g is the bracket of the corner function. It depends on L[j] as well, with slope 2(1 + s
      // z), hence the second term in the in-plane derivative below.
      const double g = (2.0 * L[j] - 1.0) * (1.0 + s * z) - bubble;
      const int a = triEdge[j][0], b = triEdge[j][1];
      for (UInt k = 0; k < 2; ++k) {
        out[v][k] = 0.5 * dL[j][k] * (g + 2.0 * L[j] * (1.0 + s * z));
        out[e][k] = 2.0 * (1.0 + s * z) * (dL[a][k] * L[b] + L[a] * dL[b][k]);
      }
      // The 2z is the zeta slope of the subtracted bubble, 1 - z * z.
      out[v][2] = 0.5 * L[j] * ((2.0 * L[j] - 1.0) * s + 2.0 * z);
      out[e][2] = 2.0 * L[a] * L[b] * s;
    }
  }
  for (UInt j = 0; j < 3; ++j) {
    for (UInt k = 0; k < 2; ++k)
      out[12 + j][k] = dL[j][k] * bubble;
    out[12 + j][2] = -2.0 * z * L[j];
  }
}

FeH1LagrangeWedge18::FeH1LagrangeWedge18() : FeH1LagrangeWedge(ET_WEDGE18, 18, 2, 1) {}

namespace {
// Node i of WEDGE18 = TRIA6 function triaFn[i] times the quadratic function
// of zeta at node level zLevel[i] (-1, 0, 1).
const UInt triaFn[18] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 0, 1, 2, 3, 4, 5};
// Both tables must be changed together. Node 10 has triaFn 4 and level 1, the midpoint of triangle
// edge 1-2 on the top; node 16 is the same midpoint at zeta = 0, a face centre. The first 15 nodes
// follow the WEDGE15 order.
const double zLevel[18] = {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
} // namespace

void FeH1LagrangeWedge18::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3], T[6], dT[6][2];
  Barycentric(c, L);
  // The values need only T, but the helper fills dT along with it.
  Tria6(L, T, dT);
  const QuadraticLine lz(c[2]);
  out.Resize(18);
  for (UInt i = 0; i < 18; ++i)
    out[i] = T[triaFn[i]] * lz.Value(zLevel[i]);
}

void FeH1LagrangeWedge18::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  double L[3], T[6], dT[6][2];
  Barycentric(c, L);
  Tria6(L, T, dT);
  const QuadraticLine lz(c[2]);
  out.Resize(18, 3);
  for (UInt i = 0; i < 18; ++i) {
    const UInt t = triaFn[i];
    out[i][0] = dT[t][0] * lz.Value(zLevel[i]);
    out[i][1] = dT[t][1] * lz.Value(zLevel[i]);
    // In zeta only the line factor varies, so the triangle value stays and the line derivative
    // enters.
    out[i][2] = T[t] * lz.Deriv(zLevel[i]);
  }
}

} // namespace Tessaron
