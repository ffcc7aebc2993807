/*
 * Evaluates the 4, 8 and 9 node quadrilaterals on the square [-1, 1]^2. Function i follows row i
 * of the shared node table, in which the vertices come first, then the mid-sides, then the centre.
 * The 4 node element also provides two extra modes, a split into triangles and its monomial form,
 * while the 9 node element is a product of QuadraticLine values.
 */
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"

#include "FeBasis/Elements/H1/QuadraticLine.hh"

namespace Tessaron {

namespace {
// Local node coordinates of QUAD9 (QUAD4 and QUAD8 are its leading nodes).
const double node[9][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}};
} // namespace

FeH1LagrangeQuad1::FeH1LagrangeQuad1() : FeH1LagrangeQuad(ET_QUAD4, 4, 1, 1) {
  hasIcModes = true;
}

// The signs are written out here but read from the node table in the derivatives, so a change of
// node order has to be made in both places.
void FeH1LagrangeQuad1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1];
  out.Resize(4);
  out[0] = 0.25 * (1.0 - x) * (1.0 - y);
  out[1] = 0.25 * (1.0 + x) * (1.0 - y);
  out[2] = 0.25 * (1.0 + x) * (1.0 + y);
  out[3] = 0.25 * (1.0 - x) * (1.0 + y);
}

void FeH1LagrangeQuad1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  out.Resize(4, 2);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i][0] = 0.25 * xi * (1.0 + yi * c[1]);
    out[i][1] = 0.25 * yi * (1.0 + xi * c[0]);
  }
}

void FeH1LagrangeQuad1::CalcIcModesShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  BilinearIcModes(out, c);
}

void FeH1LagrangeQuad1::CalcLocDerivIcModes(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  BilinearIcModeDerivs(out, c);
}

// Both modes are 0 at the four vertices, so they do not disturb the nodal values.
void FeH1LagrangeQuad1::BilinearIcModes(Vector<double>& out, const Vector<double>& c) {
  out.Resize(2);
  out[0] = 1.0 - c[0] * c[0];
  out[1] = 1.0 - c[1] * c[1];
}

void FeH1LagrangeQuad1::BilinearIcModeDerivs(Matrix<double>& out, const Vector<double>& c) {
  out.Resize(2, 2);
  // Each mode depends on one coordinate; the off-diagonal zeros come from this call.
  out.Init();
  out[0][0] = -2.0 * c[0];
  out[1][1] = -2.0 * c[1];
}

// The cut runs along the diagonal from node 1 to node 3, and both triangles are listed
// counter-clockwise.
void FeH1LagrangeQuad1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(2);
  subElems[0] = StdVector<UInt>{3, 0, 1};
  subElems[1] = StdVector<UInt>{1, 2, 3};
}

// The monomials are 1, xi, eta, xi eta. Node 1 at (1, -1) gets the row 0.25, 0.25, -0.25, -0.25,
// which is 0.25 (1 + xi)(1 - eta) multiplied out.
void FeH1LagrangeQuad1::ComputeMonomialCoefficients(Matrix<UInt>& exponents, Matrix<double>& coeffs) {
  const UInt e[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  exponents.Resize(4, 3);
  // The exponents have three columns although the element is plane; the third is not assigned
  // below and stays as set here.
  exponents.Init();
  coeffs.Resize(4, 4);
  coeffs.Init();
  for (UInt k = 0; k < 4; ++k) {
    exponents[k][0] = e[k][0];
    exponents[k][1] = e[k][1];
    for (UInt i = 0; i < 4; ++i)
      coeffs[i][k] = 0.25 * (e[k][0] ? node[i][0] : 1.0) * (e[k][1] ? node[i][1] : 1.0);
  }
}

FeH1LagrangeQuad2::FeH1LagrangeQuad2() : FeH1LagrangeQuad(ET_QUAD8, 8, 2, 0) {}

// At the centre each vertex function is -0.25 and each mid-side function 0.5, so the sum is -1 + 2
// = 1.
void FeH1LagrangeQuad2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1];
  out.Resize(8);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i] = 0.25 * (1.0 + xi * x) * (1.0 + yi * y) * (xi * x + yi * y - 1.0);
  }
  for (UInt i = 4; i < 8; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i] = xi == 0.0 ? 0.5 * (1.0 - x * x) * (1.0 + yi * y) : 0.5 * (1.0 - y * y) * (1.0 + xi * x);
  }
}

void FeH1LagrangeQuad2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1];
  out.Resize(8, 2);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    const double a = 1.0 + xi * x, b = 1.0 + yi * y, s = xi * x + yi * y - 1.0;
    // The factor a and the bracket s both have slope xi along x, hence s + a; the next line does
    // the same with b.
    out[i][0] = 0.25 * xi * b * (s + a);
    out[i][1] = 0.25 * yi * a * (s + b);
  }
  for (UInt i = 4; i < 8; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    // A zero first coordinate marks a node on a side parallel to x, so the quadratic factor is in
    // x and the linear one in y.
    if (xi == 0.0) {
      out[i][0] = -x * (1.0 + yi * y);
      out[i][1] = 0.5 * (1.0 - x * x) * yi;
    } else {
      out[i][0] = 0.5 * (1.0 - y * y) * xi;
      out[i][1] = -y * (1.0 + xi * x);
    }
  }
}

FeH1LagrangeQuad9::FeH1LagrangeQuad9() : FeH1LagrangeQuad(ET_QUAD9, 9, 2, 1) {}

void FeH1LagrangeQuad9::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  QuadraticLine lx(c[0]), ly(c[1]);
  out.Resize(9);
  for (UInt i = 0; i < 9; ++i)
    out[i] = lx.Value(node[i][0]) * ly.Value(node[i][1]);
}

void FeH1LagrangeQuad9::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  QuadraticLine lx(c[0]), ly(c[1]);
  out.Resize(9, 2);
  for (UInt i = 0; i < 9; ++i) {
    // Each column differentiates the factor of its own axis and keeps the value of the other.
    out[i][0] = lx.Deriv(node[i][0]) * ly.Value(node[i][1]);
    out[i][1] = lx.Value(node[i][0]) * ly.Deriv(node[i][1]);
  }
}

} // namespace Tessaron
