// Volumes and Jacobians of bulged second-order elements against the map
// they use: the determinant of a finite-difference Jacobian of Local2Global,
// integrated with a tensor Gauss rule in collapsed coordinates.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

//! Gauss-Legendre points and weights on [-1, 1] (Newton on P_n).
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0.0);
  w.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double step = p1 / dp;
      z -= step;
      if (std::abs(step) < 1e-16)
        break;
    }
    x[i] = z;
    w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

//! Jacobian of the map by central differences of Local2Global.
void DifferenceJacobian(const ElemShapeMap& map, const Vector<double>& local, double J[3][3]) {
  const double h = 1e-6;
  for (int j = 0; j < 3; ++j) {
    Vector<double> plus = local, minus = local, a, b;
    plus[j] += h;
    minus[j] -= h;
    map.Local2Global(a, LocPoint(plus));
    map.Local2Global(b, LocPoint(minus));
    for (int i = 0; i < 3; ++i)
      J[i][j] = (a[i] - b[i]) / (2.0 * h);
  }
}

double Det3(const double J[3][3]) {
  return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
         J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

//! Reference points with the weights of a rule for the element's reference
//! volume: the cube maps onto it through the collapsed (Duffy) coordinates.
void CollapsedRule(FEType type, std::vector<Vector<double>>& points, std::vector<double>& weights) {
  std::vector<double> g, gw;
  GaussLegendre(8, g, gw);
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t j = 0; j < g.size(); ++j)
      for (std::size_t k = 0; k < g.size(); ++k) {
        Vector<double> p(3, 0.0);
        double w = gw[i] * gw[j] * gw[k];
        const double u = 0.5 * (g[i] + 1), v = 0.5 * (g[j] + 1), s = 0.5 * (g[k] + 1);
        switch (type) {
        case ET_HEXA20:
          p[0] = g[i], p[1] = g[j], p[2] = g[k];
          break;
        case ET_TET10: // unit simplex
          p[0] = u, p[1] = v * (1 - u), p[2] = s * (1 - u) * (1 - v);
          w *= 0.125 * (1 - u) * (1 - u) * (1 - v);
          break;
        default: // pyramid: base [-1, 1]^2 at zeta 0, apex at zeta 1
          p[2] = s, p[0] = g[i] * (1 - s), p[1] = g[j] * (1 - s);
          w *= 0.5 * (1 - s) * (1 - s);
        }
        points.push_back(p);
        weights.push_back(w);
      }
}

struct Bulge {
  FEType type;
  UInt node;        //!< local node (from 0) that is moved
  double move[3];   //!< by this
  double expected;  //!< volume the map encloses, by hand (0: not known in closed form)
};

class CurvedElementVolume : public testing::TestWithParam<Bulge> {};

TEST_P(CurvedElementVolume, VolumeAndJacobianAreThoseOfTheMap) {
  const Bulge bulge = GetParam();
  InitStartupTables();
  const ElemShape& shape = Elem::shapes.at(bulge.type);
  std::vector<std::vector<double>> coords;
  std::vector<UInt> connect;
  for (UInt n = 0; n < shape.numNodes; ++n) {
    std::vector<double> c(3, 0.0);
    for (UInt d = 0; d < 3; ++d)
      c[d] = shape.nodeCoords[n][d] + (n == bulge.node ? bulge.move[d] : 0.0);
    coords.push_back(c);
    connect.push_back(n + 1);
  }
  auto grid = MakeTestGrid(3, {"v"}, coords, {{bulge.type, 0, connect}});
  auto map = MapOf(*grid, 1);

  std::vector<Vector<double>> points;
  std::vector<double> weights;
  CollapsedRule(bulge.type, points, weights);
  double enclosed = 0.0, worst = 0.0;
  Matrix<double> jac;
  for (std::size_t q = 0; q < points.size(); ++q) {
    double J[3][3];
    DifferenceJacobian(*map, points[q], J);
    enclosed += weights[q] * Det3(J);
    map->CalcJacobian(jac, LocPoint(points[q]));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        worst = std::max(worst, std::abs(jac[i][j] - J[i][j]));
  }
  EXPECT_LT(worst, 1e-7) << "the Jacobian is not the derivative of the map";
  if (bulge.expected != 0.0) {
    EXPECT_NEAR(enclosed, bulge.expected, 1e-8);
  }
  EXPECT_NEAR(map->CalcVolume(false), enclosed, 1e-8);

  // The inversion finds interior points of the bulged element again.
  for (const Vector<double>& local : {points[0], points[points.size() / 2 + 3]}) {
    Vector<double> global, back;
    map->Local2Global(global, LocPoint(local));
    map->Global2Local(back, global);
    for (UInt d = 0; d < 3; ++d)
      EXPECT_NEAR(back[d], local[d], 1e-9) << d;
  }
}

// PYRA13 with its base mid-edge node (0, 1, 0) moved out to (0, 1.5, 0)
// encloses 3/2 (sympy, integrating the determinant of its map); the sheared
// PYRA5 keeps base 4 and gets height 1.4. The other cases are checked against
// the map alone.
INSTANTIATE_TEST_SUITE_P(, CurvedElementVolume,
                         testing::Values(Bulge{ET_PYRA13, 5, {0, 0.5, 0}, 1.5},
                                         Bulge{ET_PYRA14, 5, {0, 0.5, 0}, 0.0},
                                         Bulge{ET_PYRA13, 9, {0.2, 0.2, 0.1}, 0.0},
                                         Bulge{ET_PYRA14, 13, {0, 0, -0.3}, 0.0},
                                         Bulge{ET_PYRA5, 4, {0.3, -0.2, 0.4}, 4.0 / 3 * 1.4},
                                         Bulge{ET_HEXA20, 8, {0, -0.5, 0}, 0.0},
                                         Bulge{ET_TET10, 4, {0.1, 0.1, 0}, 0.0}),
                         [](const auto& info) {
                           return FETypeEnum.ToString(info.param.type) + "Node" +
                                  std::to_string(info.param.node);
                         });

} // namespace
} // namespace Tessaron::Test
