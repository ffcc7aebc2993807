// Quadrature nodes and weights of the search contours. Every weight is
// (1/2 pi i) z'(t) times the rule's weight in the parameter t, so that the
// sum of w_e / (z_e - z0) over a closed contour is 1 for z0 inside and 0
// outside.

#include <cmath>
#include <numbers>
#include <vector>

#include "VELAX/external/feast/FeastLayer.hh"

namespace Tessaron::FeastLayer {

namespace {

constexpr double PI = std::numbers::pi;
const Cx TWO_PI_I(0.0, 2.0 * PI);

//! Gauss-Legendre nodes and weights of order n on [-1, 1] (Newton on P_n).
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double t = std::cos(PI * (i + 0.75) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double step = p1 / dp;
      t -= step;
      if (std::abs(step) < 1e-16)
        break;
    }
    x[i] = -t;
    w[i] = 2.0 / ((1.0 - t * t) * dp * dp);
  }
}

void Store(double* Zne, double* Wne, int e, Cx z, Cx w) {
  Zne[2 * e] = z.real();
  Zne[2 * e + 1] = z.imag();
  Wne[2 * e] = w.real();
  Wne[2 * e + 1] = w.imag();
}

//! count nodes of the parameter interval [t0, t1] by Gauss (rule 0) or the
//! midpoint trapezoidal rule (1), each with its weight.
std::vector<std::pair<double, double>> Rule(int count, int rule, double t0, double t1) {
  std::vector<std::pair<double, double>> nodes;
  if (rule == 1) {
    for (int e = 0; e < count; ++e)
      nodes.push_back({t0 + (t1 - t0) * (e + 0.5) / count, (t1 - t0) / count});
    return nodes;
  }
  std::vector<double> x, w;
  GaussLegendre(count, x, w);
  for (int e = 0; e < count; ++e)
    nodes.push_back({t0 + 0.5 * (t1 - t0) * (x[e] + 1.0), 0.5 * (t1 - t0) * w[e]});
  return nodes;
}

} // namespace

void feastinit(int* fpm) {
  for (int i = 0; i < 64; ++i)
    fpm[i] = -111;
}

void zfeast_contour(const double* Emin, const double* Emax, const int* fpm2, const int* fpm16,
                    const int* fpm18, double* Zne, double* Wne) {
  const double c = 0.5 * (*Emin + *Emax), r = 0.5 * (*Emax - *Emin), a = *fpm18 / 100.0;
  int e = 0;
  for (const auto& [t, dt] : Rule(*fpm2, *fpm16, 0.0, PI)) {
    const Cx z(c + r * std::cos(t), a * r * std::sin(t));
    const Cx dz(-r * std::sin(t), a * r * std::cos(t));
    Store(Zne, Wne, e++, z, dz * dt / TWO_PI_I);
  }
}

void zfeast_gcontour(const double* Emid, const double* r, const int* fpm8, const int* fpm16,
                     const int* fpm18, const int* fpm19, double* Zne, double* Wne) {
  const Cx mid(Emid[0], Emid[1]);
  const Cx rot = std::polar(1.0, *fpm19 * PI / 180.0);
  const double a = *fpm18 / 100.0;
  std::vector<std::pair<double, double>> nodes;
  if (*fpm16 == 1) {
    nodes = Rule(*fpm8, 1, 0.0, 2.0 * PI);
  } else {
    // Gauss on each half, the larger share on the upper one.
    const int upper = (*fpm8 + 1) / 2;
    nodes = Rule(upper, 0, 0.0, PI);
    for (const auto& node : Rule(*fpm8 - upper, 0, PI, 2.0 * PI))
      nodes.push_back(node);
  }
  int e = 0;
  for (const auto& [t, dt] : nodes) {
    const Cx z = mid + rot * *r * Cx(std::cos(t), a * std::sin(t));
    const Cx dz = rot * *r * Cx(-std::sin(t), a * std::cos(t));
    Store(Zne, Wne, e++, z, dz * dt / TWO_PI_I);
  }
}

void zfeast_customcontour(const int* ne, const int* nedge, const int* Nedge, const int* Tedge,
                          const double* Zedge, double* Zne, double* Wne) {
  int e = 0;
  for (int i = 0; i < *nedge; ++i) {
    const int prev = i == 0 ? *nedge - 1 : i - 1;
    const Cx s(Zedge[2 * prev], Zedge[2 * prev + 1]), f(Zedge[2 * i], Zedge[2 * i + 1]);
    if (Tedge[i] == 0) {
      for (const auto& [t, dt] : Rule(Nedge[i], 0, 0.0, 1.0))
        if (e < *ne)
          Store(Zne, Wne, e++, s + (f - s) * t, (f - s) * dt / TWO_PI_I);
      continue;
    }
    // Half ellipse over the chord, bulging to the right of the direction.
    const Cx m = 0.5 * (s + f), h = 0.5 * (f - s);
    const double rho = Tedge[i] / 100.0;
    for (const auto& [t, dt] : Rule(Nedge[i], 0, 0.0, PI))
      if (e < *ne) {
        const Cx z = m - h * Cx(std::cos(t), rho * std::sin(t));
        const Cx dz = h * Cx(std::sin(t), -rho * std::cos(t));
        Store(Zne, Wne, e++, z, dz * dt / TWO_PI_I);
      }
  }
}

} // namespace Tessaron::FeastLayer
