#include "FeBasis/Elements/H1/FeH1LagrangePyra.hh"

namespace Tessaron {

namespace {
// Base vertices counter-clockwise from (1, 1), then the apex; the nodes of
// the quadratic pyramids follow.
const double node[14][3] = {{1, 1, 0},   {-1, 1, 0},       {-1, -1, 0},     {1, -1, 0},    {0, 0, 1},
                            {0, 1, 0},   {-1, 0, 0},       {0, -1, 0},      {1, 0, 0},     {0.5, 0.5, 0.5},
                            {-0.5, 0.5, 0.5}, {-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {0, 0, 0}};
} // namespace

// ---------------------------------------------------------------------------
// First order: the rational term xi eta zeta / (1 - zeta) is left out at the
// apex (zeta exactly 1).

FeH1LagrangePyra1::FeH1LagrangePyra1() : FeH1LagrangePyra(ET_PYRA5, 5, 1, 1) {}

void FeH1LagrangePyra1::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1], z = c[2];
  const double rational = z == 1.0 ? 0.0 : x * y * z / (1.0 - z);
  out.Resize(5);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i] = 0.25 * ((1.0 + xi * x) * (1.0 + yi * y) - z) + 0.25 * xi * yi * rational;
  }
  out[4] = z;
}

void FeH1LagrangePyra1::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1], z = c[2];
  const bool apex = z == 1.0;
  const double r = apex ? 0.0 : 1.0 / (1.0 - z);
  out.Resize(5, 3);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1], q = 0.25 * xi * yi;
    out[i][0] = 0.25 * xi * (1.0 + yi * y) + q * y * z * r;
    out[i][1] = 0.25 * yi * (1.0 + xi * x) + q * x * z * r;
    out[i][2] = -0.25 + q * x * y * r * r;
  }
  out[4][0] = 0.0;
  out[4][1] = 0.0;
  out[4][2] = 1.0;
}

void FeH1LagrangePyra1::Triangulate(StdVector<StdVector<UInt>>& subElems) const {
  subElems.Resize(2);
  subElems[0] = StdVector<UInt>{0, 1, 2, 4};
  subElems[1] = StdVector<UInt>{0, 2, 3, 4};
}

// ---------------------------------------------------------------------------
// 13 nodes, with m = xi eta zeta / (1 - zeta); at the apex only the
// polynomial parts remain.

FeH1LagrangePyra2::FeH1LagrangePyra2() : FeH1LagrangePyra(ET_PYRA13, 13, 2, 0) {}

void FeH1LagrangePyra2::CalcShFnc(Vector<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1], z = c[2];
  const bool apex = z == 1.0;
  const double r = apex ? 0.0 : 1.0 / (1.0 - z);
  const double m = x * y * z * r;
  out.Resize(13);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i] = 0.25 * ((1.0 + xi * x) * (1.0 + yi * y) - z + xi * yi * m) * (xi * x + yi * y - 1.0);
  }
  out[4] = z * (2.0 * z - 1.0);
  for (UInt i = 5; i < 9; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    out[i] = xi == 0.0 ? 0.5 * ((1.0 - z) * (1.0 - z) - x * x) * (1.0 + yi * y - z) * r
                       : 0.5 * ((1.0 - z) * (1.0 - z) - y * y) * (1.0 + xi * x - z) * r;
  }
  for (UInt i = 9; i < 13; ++i) {
    const double* v = node[i - 9];
    out[i] = z * (1.0 + v[0] * x - z) * (1.0 + v[1] * y - z) * r;
  }
}

void FeH1LagrangePyra2::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& c, const Elem*, UInt) {
  const double x = c[0], y = c[1], z = c[2];
  const bool apex = z == 1.0;
  const double r = apex ? 0.0 : 1.0 / (1.0 - z);
  const double m = x * y * z * r;
  const double dm[3] = {y * z * r, x * z * r, x * y * r * r};
  out.Resize(13, 3);
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    const double A = (1.0 + xi * x) * (1.0 + yi * y) - z + xi * yi * m;
    const double B = xi * x + yi * y - 1.0;
    const double dA[3] = {xi * (1.0 + yi * y) + xi * yi * dm[0], yi * (1.0 + xi * x) + xi * yi * dm[1],
                          -1.0 + xi * yi * dm[2]};
    const double dB[3] = {xi, yi, 0.0};
    for (UInt k = 0; k < 3; ++k)
      out[i][k] = 0.25 * (dA[k] * B + A * dB[k]);
  }
  out[4][0] = 0.0;
  out[4][1] = 0.0;
  out[4][2] = 4.0 * z - 1.0;
  for (UInt i = 5; i < 9; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    // f = g(t) R / (2 (1 - z)) with g = (1 - z)^2 - t^2, t the coordinate
    // along the node's base edge, R = 1 + (node coordinate) s - z across it.
    const bool alongX = xi == 0.0;
    const double t = alongX ? x : y, s = alongX ? y : x, n = alongX ? yi : xi;
    const double g = (1.0 - z) * (1.0 - z) - t * t, R = 1.0 + n * s - z;
    const double dt = -t * R * r;
    const double ds = 0.5 * g * n * r;
    const double dz = -R - 0.5 * g * r + 0.5 * g * R * r * r;
    out[i][0] = alongX ? dt : ds;
    out[i][1] = alongX ? ds : dt;
    out[i][2] = apex ? 0.0 : dz;
  }
  for (UInt i = 9; i < 13; ++i) {
    const double* v = node[i - 9];
    const double U = 1.0 + v[0] * x - z, V = 1.0 + v[1] * y - z;
    out[i][0] = z * v[0] * V * r;
    out[i][1] = z * U * v[1] * r;
    out[i][2] = apex ? 0.0 : U * V * r - z * (U + V) * r + z * U * V * r * r;
  }
}

// ---------------------------------------------------------------------------
// 14 nodes: the quadratics and the rational functions xy/t, x^2 y/t, x y^2/t
// and x^2 y^2/t^2 (t = 1 - zeta). Their traces are quadratic on the four
// triangles and biquadratic on the base, so the element is conforming with
// TET10, HEXA27 and WEDGE18 neighbours. In the collapsed coordinates
// a = xi/t and c = eta/t, which stay within [-1, 1] inside the element, every
// function but the apex's is t G(a, c, t) with G a polynomial; at t = 0 the
// values and derivatives are the limits along the axis (a = c = 0).

FeH1LagrangePyra14::FeH1LagrangePyra14() : FeH1LagrangePyra(ET_PYRA14, 14, 2, 1) {}

namespace {

//! G of the 13 functions other than the apex's (N = t G) and its partial
//! derivatives in a, c and t.
struct Pyra14Reduced {
  double g[14], ga[14], gc[14], gt[14];
};

void Pyra14Collapsed(double a, double c, double t, Pyra14Reduced& r) {
  for (UInt i = 0; i < 4; ++i) {
    // Vertex: (1 + xi_i a)(1 + eta_i c)(xi_i eta_i a c t - zeta) / 4.
    const double xi = node[i][0], yi = node[i][1], si = xi * yi;
    const double P = 1.0 + xi * a, Q = 1.0 + yi * c, R = si * a * c * t - 1.0 + t;
    r.g[i] = 0.25 * P * Q * R;
    r.ga[i] = 0.25 * Q * (xi * R + P * si * c * t);
    r.gc[i] = 0.25 * P * (yi * R + Q * si * a * t);
    r.gt[i] = 0.25 * P * Q * (si * a * c + 1.0);
  }
  for (UInt i = 5; i < 9; ++i) {
    // Base mid-side: t (1 - u^2)(v^2 + n v) / 2, u along the node's base edge,
    // v across it towards the node's coordinate n.
    const bool alongA = node[i][0] == 0.0;
    const double u = alongA ? a : c, v = alongA ? c : a, n = alongA ? node[i][1] : node[i][0];
    const double bubble = 1.0 - u * u, across = v * v + n * v;
    const double gu = -t * u * across, gv = 0.5 * t * bubble * (2.0 * v + n);
    r.g[i] = 0.5 * t * bubble * across;
    r.ga[i] = alongA ? gu : gv;
    r.gc[i] = alongA ? gv : gu;
    r.gt[i] = 0.5 * bubble * across;
  }
  for (UInt i = 9; i < 13; ++i) {
    // Edge from base vertex v to the apex: zeta (1 + xi_v a)(1 + eta_v c).
    const double* vt = node[i - 9];
    const double P = 1.0 + vt[0] * a, Q = 1.0 + vt[1] * c;
    r.g[i] = (1.0 - t) * P * Q;
    r.ga[i] = (1.0 - t) * vt[0] * Q;
    r.gc[i] = (1.0 - t) * P * vt[1];
    r.gt[i] = -P * Q;
  }
  // Base centre: t (1 - a^2)(1 - c^2).
  const double A = 1.0 - a * a, C = 1.0 - c * c;
  r.g[13] = t * A * C;
  r.ga[13] = -2.0 * a * t * C;
  r.gc[13] = -2.0 * c * t * A;
  r.gt[13] = A * C;
  r.g[4] = r.ga[4] = r.gc[4] = r.gt[4] = 0.0;
}

//! Collapsed coordinates of a local point: t = 1 - zeta, a = xi / t and
//! c = eta / t, with a = c = 0 at t = 0.
void Collapse(const Vector<double>& coord, double& a, double& c, double& t) {
  t = 1.0 - coord[2];
  a = t == 0.0 ? 0.0 : coord[0] / t;
  c = t == 0.0 ? 0.0 : coord[1] / t;
}

} // namespace

void FeH1LagrangePyra14::CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem*, UInt) {
  double a, c, t;
  Collapse(coord, a, c, t);
  Pyra14Reduced r;
  Pyra14Collapsed(a, c, t, r);
  out.Resize(14);
  for (UInt i = 0; i < 14; ++i)
    out[i] = t * r.g[i];
  const double z = coord[2];
  out[4] = z * (2.0 * z - 1.0);
}

void FeH1LagrangePyra14::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem*,
                                           UInt) {
  double a, c, t;
  Collapse(coord, a, c, t);
  Pyra14Reduced r;
  Pyra14Collapsed(a, c, t, r);
  out.Resize(14, 3);
  // N = t G(xi / t, eta / t, t): dN/dxi = G_a, dN/deta = G_c and
  // dN/dzeta = a G_a + c G_c - G - t G_t.
  for (UInt i = 0; i < 14; ++i) {
    out[i][0] = r.ga[i];
    out[i][1] = r.gc[i];
    out[i][2] = a * r.ga[i] + c * r.gc[i] - r.g[i] - t * r.gt[i];
  }
  out[4][2] = 4.0 * coord[2] - 1.0;
}

} // namespace Tessaron
