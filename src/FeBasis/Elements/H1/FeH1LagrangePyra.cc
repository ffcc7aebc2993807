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
// 14 nodes: a collapsed hexahedron. The small constant keeps the collapsed
// coordinates finite at the apex.

FeH1LagrangePyra14::FeH1LagrangePyra14() : FeH1LagrangePyra(ET_PYRA14, 14, 2, 1) {}

namespace {

//! Values and partial derivatives with respect to the collapsed coordinates
//! a = xi s, c = eta s and d = 2 zeta - 1 of the 13 functions other than the
//! apex (nodes 0-3, 5-13).
void Pyra14Collapsed(double a, double c, double d, double f[14], double fa[14], double fc[14],
                     double fd[14]) {
  const double B = 0.5 * (1.0 - a * a) * (1.0 - c * c) * (1.0 - d);
  const double Ba = -a * (1.0 - c * c) * (1.0 - d);
  const double Bc = -c * (1.0 - a * a) * (1.0 - d);
  const double Bd = -0.5 * (1.0 - a * a) * (1.0 - c * c);
  f[13] = B, fa[13] = Ba, fc[13] = Bc, fd[13] = Bd;
  for (UInt i = 0; i < 4; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    const double ai = xi * a, ci = yi * c;
    const double H = 4.0 - 3.0 * ai - 3.0 * ci + 2.0 * ai * ci + 2.0 * d - d * ai - d * ci + 2.0 * ai * ci * d;
    const double Hai = -3.0 + 2.0 * ci - d + 2.0 * ci * d;
    const double Hci = -3.0 + 2.0 * ai - d + 2.0 * ai * d;
    const double Hd = 2.0 - ai - ci + 2.0 * ai * ci;
    const double P = (1.0 + ai) * (1.0 + ci) * (1.0 - d);
    const double G = P * H;
    const double Gai = (1.0 + ci) * (1.0 - d) * H + P * Hai;
    const double Gci = (1.0 + ai) * (1.0 - d) * H + P * Hci;
    const double Gd = -(1.0 + ai) * (1.0 + ci) * H + P * Hd;
    f[i] = 0.25 * B - G / 16.0;
    fa[i] = 0.25 * Ba - xi * Gai / 16.0;
    fc[i] = 0.25 * Bc - yi * Gci / 16.0;
    fd[i] = 0.25 * Bd - Gd / 16.0;
  }
  for (UInt i = 5; i < 9; ++i) {
    const double xi = node[i][0], yi = node[i][1];
    // Along the base edge through the node the bubble is in u (a or c),
    // across it the node's coordinate n multiplies v (c or a).
    const bool alongA = xi == 0.0;
    const double u = alongA ? a : c, v = alongA ? c : a, n = alongA ? yi : xi;
    const double vi = n * v, K = 2.0 - vi - d * vi;
    const double h = 0.125 * (1.0 - u * u) * (1.0 + vi) * (1.0 - d) * K;
    const double hu = 0.125 * (-2.0 * u) * (1.0 + vi) * (1.0 - d) * K;
    const double hv = n * 0.125 * (1.0 - u * u) * (1.0 - d) * (K + (1.0 + vi) * (-1.0 - d));
    const double hd = 0.125 * (1.0 - u * u) * (1.0 + vi) * (-K - (1.0 - d) * vi);
    f[i] = h - 0.5 * B;
    fa[i] = (alongA ? hu : hv) - 0.5 * Ba;
    fc[i] = (alongA ? hv : hu) - 0.5 * Bc;
    fd[i] = hd - 0.5 * Bd;
  }
  for (UInt i = 9; i < 13; ++i) {
    const double* vt = node[i - 9];
    const double p = 1.0 + vt[0] * a, q = 1.0 + vt[1] * c, e = 1.0 - d * d;
    f[i] = 0.25 * p * q * e;
    fa[i] = 0.25 * vt[0] * q * e;
    fc[i] = 0.25 * p * vt[1] * e;
    fd[i] = 0.25 * p * q * (-2.0 * d);
  }
}

} // namespace

void FeH1LagrangePyra14::CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem*, UInt) {
  const double s = 1.0 / (1.0 - coord[2] + 1e-10);
  const double a = coord[0] * s, c = coord[1] * s, d = 2.0 * coord[2] - 1.0;
  out.Resize(14);
  out.Init();
  out[4] = 0.5 * d * (d + 1.0);
  if (d >= 1.0)
    return;
  double f[14], fa[14], fc[14], fd[14];
  Pyra14Collapsed(a, c, d, f, fa, fc, fd);
  for (UInt i = 0; i < 14; ++i)
    if (i != 4)
      out[i] = f[i];
}

void FeH1LagrangePyra14::CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem*,
                                           UInt) {
  const double x = coord[0], y = coord[1];
  const double s = 1.0 / (1.0 - coord[2] + 1e-10);
  const double a = x * s, c = y * s, d = 2.0 * coord[2] - 1.0;
  out.Resize(14, 3);
  out.Init();
  out[4][2] = 2.0 * d + 1.0; // d/dzeta of d (d + 1) / 2
  if (d >= 1.0)
    return;
  double f[14], fa[14], fc[14], fd[14];
  Pyra14Collapsed(a, c, d, f, fa, fc, fd);
  for (UInt i = 0; i < 14; ++i) {
    if (i == 4)
      continue;
    out[i][0] = fa[i] * s;
    out[i][1] = fc[i] * s;
    out[i][2] = fa[i] * x * s * s + fc[i] * y * s * s + 2.0 * fd[i];
  }
}

} // namespace Tessaron
