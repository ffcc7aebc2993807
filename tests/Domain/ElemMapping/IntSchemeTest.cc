#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "support/TestSupport.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

IntegOrder Aniso(UInt a, UInt b, UInt c) {
  IntegOrder o;
  o.SetAnisoOrder(StdVector<UInt>{a, b, c});
  return o;
}

//! One scheme for the read-only tests: building it is the expensive part.
IntScheme& SharedScheme() {
  static IntScheme scheme;
  return scheme;
}

//! Exact monomial integrals of the reference domains (closed forms computed
//! in rational arithmetic, see make_monomial_integrals.py).
class Moments {
public:
  Moments() {
    std::ifstream in(Tessaron::Test::DataFile("ElemMapping/monomial_integrals.txt"));
    std::string shape;
    int a, b, c;
    double num, den;
    while (in >> shape >> a >> b >> c >> num >> den)
      table_[{shape, a, b, c}] = num / den;
    EXPECT_GT(table_.size(), 600u);
  }
  double Get(const std::string& shape, int a, int b = 0, int c = 0) const {
    auto it = table_.find({shape, a, b, c});
    return it == table_.end() ? 0.0 : it->second;
  }
  //! Integral over the reference domain of a shape.
  double Exact(ShapeType s, int a, int b, int c) const {
    switch (s) {
    case ST_LINE: return Get("line", a);
    case ST_QUAD: return Get("line", a) * Get("line", b);
    case ST_HEX: return Get("line", a) * Get("line", b) * Get("line", c);
    case ST_TRIA: return Get("tria", a, b);
    case ST_TET: return Get("tet", a, b, c);
    case ST_WEDGE: return Get("tria", a, b) * Get("line", c);
    case ST_PYRA: return Get("pyra", a, b, c);
    default: return 0.0;
    }
  }

private:
  std::map<std::tuple<std::string, int, int, int>, double> table_;
};

//! Highest polynomial degree in one variable that an n-point Gauss rule
//! integrates exactly, n = floor(order / 2) + 1.
int GaussDeg(UInt order) { return 2 * static_cast<int>(order / 2 + 1) - 1; }

//! Whether the rule (shape, method, single order s) must integrate x^a y^b z^c
//! exactly, from the construction of the rule.
bool MustBeExact(ShapeType shape, IntScheme::IntegMethod m, int s, int a, int b, int c) {
  const int tot = a + b + c;
  const int tabTet[] = {0, 1, 2, 3, 5, 5, 6};
  auto collapsedTria = [&](int a, int b) { return a <= GaussDeg(s) && a + b + 1 <= GaussDeg(s + 1); };
  switch (shape) {
  case ST_LINE:
    return m == IntScheme::LOBATTO ? a <= 2 * s - 1 : a <= GaussDeg(s);
  case ST_QUAD:
  case ST_HEX: {
    const bool eco = m == IntScheme::GAUSS_ECO && !(shape == ST_HEX && (s == 2 || s == 3));
    if (eco)
      return tot <= (s == 1 ? 1 : 2 * (s / 2) + 1);
    const int d = m == IntScheme::LOBATTO ? 2 * s - 1 : GaussDeg(s);
    return a <= d && b <= d && c <= d;
  }
  case ST_TRIA:
    return s <= 6 ? tot <= s : collapsedTria(a, b);
  case ST_TET:
    return s <= 6 ? tot <= tabTet[s]
                  : a <= GaussDeg(s) && a + b + 1 <= GaussDeg(s + 1) && tot + 2 <= GaussDeg(s + 2);
  case ST_WEDGE:
    return c <= GaussDeg(s) && (s <= 6 ? a + b <= s : collapsedTria(a, b));
  case ST_PYRA:
    return a <= GaussDeg(s) && b <= GaussDeg(s) && tot + 2 <= GaussDeg(s + 2);
  default:
    return false;
  }
}

//! Absolute tolerance per rule, from the digits its stored values carry.
double Tolerance(ShapeType shape, int s) {
  // The tabulated tetrahedron rules and the two-point line of the order-2 wedge
  // carry full double precision; a value stored with 12 digits errs by ~1e-14
  // in these moments, so the bound sits below that.
  if (shape == ST_TET && s <= 6)
    return 1e-15;
  if (shape == ST_WEDGE && s == 2)
    return 1e-14;
  return 1e-12;
}

} // namespace

TEST(IntScheme, CountersAfterConstruction) {
  IntScheme scheme;
  const std::pair<ShapeType, UInt> expected[] = {{ST_LINE, 135}, {ST_TRIA, 288},  {ST_QUAD, 764},
                                                 {ST_TET, 1490}, {ST_HEX, 5314}, {ST_PYRA, 1620},
                                                 {ST_WEDGE, 1346}};
  for (const auto& [shape, count] : expected)
    EXPECT_EQ(scheme.GetPointCounter(shape), count) << ShapeTypeEnum.ToString(shape);

  // A new rule continues the numbers of its shape type.
  StdVector<LocPoint> p;
  StdVector<double> w;
  scheme.GetIntPoints(ST_LINE, IntScheme::GAUSS, IntegOrder(11), p, w);
  ASSERT_EQ(p.GetSize(), 6u);
  for (UInt i = 0; i < 6; ++i)
    EXPECT_EQ(p[i].number, static_cast<int>(135 + i));
  // Asking again hands out no new numbers.
  scheme.GetIntPoints(ST_LINE, IntScheme::GAUSS, IntegOrder(11), p, w);
  EXPECT_EQ(p[0].number, 135);
  EXPECT_EQ(scheme.GetPointCounter(ST_LINE), 141u);
}

TEST(IntScheme, PrecomputedRulesIntegrateMonomialsExactly) {
  Moments moments;
  IntScheme& scheme = SharedScheme();
  const std::pair<ShapeType, std::vector<IntScheme::IntegMethod>> plan[] = {
      {ST_LINE, {IntScheme::GAUSS, IntScheme::GAUSS_ECO, IntScheme::LOBATTO}},
      {ST_TRIA, {IntScheme::GAUSS, IntScheme::GAUSS_ECO}},
      {ST_QUAD, {IntScheme::GAUSS, IntScheme::GAUSS_ECO, IntScheme::LOBATTO}},
      {ST_TET, {IntScheme::GAUSS, IntScheme::GAUSS_ECO}},
      {ST_HEX, {IntScheme::GAUSS, IntScheme::GAUSS_ECO, IntScheme::LOBATTO}},
      {ST_PYRA, {IntScheme::GAUSS, IntScheme::GAUSS_ECO}},
      {ST_WEDGE, {IntScheme::GAUSS, IntScheme::GAUSS_ECO}}};
  const int dims[] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
  for (const auto& [shape, methods] : plan) {
    const int dim = dims[shape];
    for (IntScheme::IntegMethod m : methods) {
      // Every tabulated economical rule, the other methods up to order 10.
      const int maxOrder = m != IntScheme::GAUSS_ECO ? 10 : shape == ST_QUAD ? 15 : shape == ST_HEX ? 11 : 10;
      for (int s = 1; s <= maxOrder; ++s) {
        auto rule = scheme.FindIntPoints(shape, m, IntegOrder(s));
        const StdVector<LocPoint>& p = rule.first;
        const StdVector<double>& w = rule.second;
        ASSERT_EQ(p.GetSize(), w.GetSize());
        const double tol = Tolerance(shape, s);
        int checked = 0;
        const int maxDeg = dim == 1 ? 21 : (dim == 2 && shape == ST_QUAD) || shape == ST_HEX ? 21 : 12;
        for (int a = 0; a <= maxDeg; ++a)
          for (int b = 0; b <= (dim > 1 ? maxDeg : 0); ++b)
            for (int c = 0; c <= (dim > 2 ? maxDeg : 0); ++c) {
              if (!MustBeExact(shape, m, s, a, b, c))
                continue;
              double sum = 0.0;
              for (UInt i = 0; i < p.GetSize(); ++i) {
                ASSERT_EQ(p[i].coords.GetSize(), static_cast<UInt>(dim));
                double v = w[i] * std::pow(p[i].coords[0], a);
                if (dim > 1)
                  v *= std::pow(p[i].coords[1], b);
                if (dim > 2)
                  v *= std::pow(p[i].coords[2], c);
                sum += v;
              }
              ++checked;
              ASSERT_NEAR(sum, moments.Exact(shape, a, b, c), tol)
                  << ShapeTypeEnum.ToString(shape) << " " << IntegMethodEnum.ToString(m)
                  << " order " << s << " monomial " << a << " " << b << " " << c;
            }
        EXPECT_GT(checked, 0) << ShapeTypeEnum.ToString(shape) << " order " << s;
      }
    }
  }
}

namespace {

//! The highest total degree up to which a rule integrates every monomial
//! exactly, searched up to cap; cap when it is still exact there.
int ExactDegree(ShapeType shape, const StdVector<LocPoint>& p, const StdVector<double>& w,
                const Moments& moments, int cap) {
  const UInt dim = p.GetSize() == 0 ? 0 : p[0].coords.GetSize();
  // Powers of each coordinate of each point up to the cap.
  std::vector<std::vector<double>> powers(p.GetSize() * 3, std::vector<double>(cap + 1, 1.0));
  for (UInt i = 0; i < p.GetSize(); ++i)
    for (UInt d = 0; d < dim; ++d)
      for (int k = 1; k <= cap; ++k)
        powers[3 * i + d][k] = powers[3 * i + d][k - 1] * p[i].coords[d];
  for (int deg = 0; deg <= cap; ++deg)
    for (int a = 0; a <= deg; ++a)
      for (int b = 0; b <= (dim > 1 ? deg - a : 0); ++b) {
        const int c = deg - a - b;
        if ((dim == 1 && a != deg) || (dim == 2 && c != 0))
          continue;
        double sum = 0.0;
        for (UInt i = 0; i < p.GetSize(); ++i)
          sum += w[i] * powers[3 * i][a] * powers[3 * i + 1][b] * powers[3 * i + 2][c];
        if (std::fabs(sum - moments.Exact(shape, a, b, c)) > 1e-12)
          return deg - 1;
      }
  return cap;
}

} // namespace

// A rule of order s integrates every polynomial of total degree up to s
// exactly, whatever the shape; the table gives the highest such degree of
// each rule for the orders 0 to 10 (-1: no rule of that order). The
// collapsed rules take zeta from the 1-D rule of order s + 2 because the
// collapse's (1 - zeta)^2 adds two degrees there.
TEST(IntScheme, EveryRuleIntegratesTheDegreeOfItsOrder) {
  Moments moments;
  IntScheme& scheme = SharedScheme();
  using IS = IntScheme;
  struct Row {
    ShapeType shape;
    std::vector<IS::IntegMethod> methods;
    int degree[11];
  };
  const Row rows[] = {
      {ST_LINE, {IS::GAUSS, IS::GAUSS_ECO}, {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_LINE, {IS::LOBATTO}, {-1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {ST_TRIA, {IS::GAUSS, IS::GAUSS_ECO}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {ST_QUAD, {IS::GAUSS}, {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_QUAD, {IS::GAUSS_ECO}, {-1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_QUAD, {IS::LOBATTO}, {-1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {ST_TET, {IS::GAUSS, IS::GAUSS_ECO}, {0, 1, 2, 3, 5, 5, 6, 7, 8, 9, 10}},
      {ST_HEX, {IS::GAUSS}, {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_HEX, {IS::GAUSS_ECO}, {-1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_HEX, {IS::LOBATTO}, {-1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {ST_PYRA, {IS::GAUSS, IS::GAUSS_ECO, IS::LOBATTO, IS::CHEBYSHEV, IS::UNDEFINED},
       {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11}},
      {ST_WEDGE, {IS::GAUSS, IS::GAUSS_ECO}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Row& row : rows)
    for (IS::IntegMethod m : row.methods)
      for (int s = 0; s <= 10; ++s) {
        const int expected = row.degree[s];
        if (expected < 0)
          continue;
        SCOPED_TRACE(ShapeTypeEnum.ToString(row.shape) + " " + IntegMethodEnum.ToString(m) +
                     " order " + std::to_string(s));
        auto rule = scheme.FindIntPoints(row.shape, m, IntegOrder(s));
        // The exact moments are tabulated up to degree 21 in one variable
        // and degree 12 on triangles, tetrahedra and pyramids.
        const bool simplexLike = row.shape == ST_TRIA || row.shape == ST_TET || row.shape == ST_PYRA ||
                                 row.shape == ST_WEDGE;
        const int cap = simplexLike ? 12 : 21;
        ASSERT_LT(expected, cap);
        EXPECT_EQ(ExactDegree(row.shape, rule.first, rule.second, moments, cap), expected);
        EXPECT_GE(expected, s);
      }
}

// The pyramid's weights sum to its volume 4/3 at every order; order 1 with
// any method: two points on the axis, zeta from the two-point Gauss rule,
// weight 4 w_zeta (1 - z)^2 / 2.
TEST(IntScheme, PyramidRuleCarriesTheVolume) {
  IntScheme& scheme = SharedScheme();
  for (IntScheme::IntegMethod m : {IntScheme::GAUSS, IntScheme::LOBATTO, IntScheme::CHEBYSHEV}) {
    StdVector<LocPoint> p;
    StdVector<double> w;
    scheme.GetIntPoints(ST_PYRA, m, IntegOrder(1), p, w);
    ASSERT_EQ(p.GetSize(), 2u);
    const double z[2] = {(1.0 - 1.0 / std::sqrt(3.0)) / 2.0, (1.0 + 1.0 / std::sqrt(3.0)) / 2.0};
    for (UInt i = 0; i < 2; ++i) {
      EXPECT_EQ(p[i].coords[0], 0.0);
      EXPECT_EQ(p[i].coords[1], 0.0);
      EXPECT_NEAR(p[i].coords[2], z[i], 1e-15);
      EXPECT_NEAR(w[i], 2.0 * (1.0 - z[i]) * (1.0 - z[i]), 1e-15);
    }
  }
  for (UInt s : {0u, 1u, 2u, 5u, 11u, 12u, 30u}) {
    StdVector<LocPoint> p;
    StdVector<double> w;
    scheme.GetIntPoints(ST_PYRA, IntScheme::GAUSS, IntegOrder(s), p, w);
    double sum = 0.0;
    for (UInt i = 0; i < w.GetSize(); ++i)
      sum += w[i];
    EXPECT_NEAR(sum, 4.0 / 3.0, 1e-14) << "order " << s;
  }
  // Order 0 of the tetrahedron: one point in xi and eta, two in zeta.
  StdVector<LocPoint> p;
  StdVector<double> w;
  scheme.GetIntPoints(ST_TET, IntScheme::GAUSS, IntegOrder(0), p, w);
  ASSERT_EQ(p.GetSize(), 2u);
  EXPECT_NEAR(w[0] + w[1], 1.0 / 6.0, 1e-16);
}

// The tabulated moments of the pyramid against sympy's integration over
// |x|, |y| <= 1 - z, 0 <= z <= 1.
TEST(IntScheme, PyramidMomentsMatchSympy) {
  Moments moments;
  std::string out;
  const std::string script =
      "import sympy as s\n"
      "x, y, z = s.symbols('x y z')\n"
      "for a in range(5):\n"
      "  for b in range(5 - a):\n"
      "    for c in range(5 - a - b):\n"
      "      v = s.integrate(x**a * y**b * z**c, (x, z - 1, 1 - z), (y, z - 1, 1 - z), (z, 0, 1))\n"
      "      print(a, b, c, s.numer(v), s.denom(v))\n";
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " -c \"" + script + "\"", &out), 0) << out;
  std::istringstream in(out);
  int a, b, c, count = 0;
  double num, den;
  while (in >> a >> b >> c >> num >> den) {
    EXPECT_DOUBLE_EQ(moments.Exact(ST_PYRA, a, b, c), num / den) << a << " " << b << " " << c;
    ++count;
  }
  EXPECT_EQ(count, 35);
}

TEST(IntScheme, GaussLegendreMatchesNumpy) {
  // Every stored point count, and 21 points (Newton iteration) next to the
  // stored 20, against numpy's Gauss-Legendre rules.
  const UInt counts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 32, 33, 64, 96, 100, 128, 256, 512, 1024};
  Tessaron::Test::TempDir dir;
  const std::string file = dir.File("leggauss.txt");
  std::ostringstream cmd;
  cmd << Tessaron::Test::Python() << " -c \"import numpy\nwith open('" << file << "', 'w') as f:\n";
  for (UInt n : counts)
    cmd << "  x, w = numpy.polynomial.legendre.leggauss(" << n << "); numpy.savetxt(f, numpy.column_stack([x, w]), fmt='%.17g')\n";
  cmd << "\"";
  ASSERT_EQ(Tessaron::Test::RunCommand(cmd.str()), 0);
  std::ifstream in(file);
  for (UInt n : counts) {
    for (UInt order : {2 * n - 2, 2 * n - 1}) {
      StdVector<double> x, w;
      IntScheme::CalcGaussLegendre1D(order, x, w);
      ASSERT_EQ(x.GetSize(), n);
      if (order % 2 == 1)
        continue; // both orders give the same rule; the reference is read once
      for (UInt i = 0; i < n; ++i) {
        double xr, wr;
        ASSERT_TRUE(in >> xr >> wr);
        EXPECT_NEAR(x[i], xr, n == 21 ? 1e-10 : 1e-13) << "n " << n << " i " << i;
        EXPECT_NEAR(w[i], wr, n == 21 ? 1e-10 : 1e-13) << "n " << n << " i " << i;
      }
    }
  }
}

TEST(IntScheme, OneDimensionalRules) {
  StdVector<double> x, w;
  const std::pair<UInt, UInt> counts[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {10, 6}};
  for (auto [order, n] : counts) {
    IntScheme::CalcGaussLegendre1D(order, x, w);
    EXPECT_EQ(x.GetSize(), n) << "order " << order;
  }
  IntScheme::CalcGaussLegendre1D(1, x, w);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(w[0], 2.0);

  IntScheme::CalcGaussLobatto1D(1, x, w);
  ASSERT_EQ(x.GetSize(), 2u);
  EXPECT_EQ(x[0], -1.0);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  EXPECT_DOUBLE_EQ(w[1], 1.0);
  IntScheme::CalcGaussLobatto1D(2, x, w);
  ASSERT_EQ(x.GetSize(), 3u);
  EXPECT_EQ(x[0], -1.0);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_NEAR(x[2], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(w[0], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(w[1], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(w[2], 4.0 / 3.0);
  // Interior nodes ascend after the two end points; a high order converges.
  IntScheme::CalcGaussLobatto1D(60, x, w);
  for (UInt i = 3; i < x.GetSize(); ++i)
    EXPECT_LT(x[i - 1], x[i]);
  double sum = 0.0;
  for (UInt i = 0; i < w.GetSize(); ++i)
    sum += w[i];
  EXPECT_NEAR(sum, 2.0, 1e-12);
  EXPECT_EQ(MessageOf([&] { IntScheme::CalcGaussLobatto1D(0, x, w); }),
            "Gauss-Lobatto points are defined for orders of at least 1, not for order 0");
}

TEST(IntScheme, RuleShapesAndPoints) {
  IntScheme& scheme = SharedScheme();
  StdVector<LocPoint> p;
  StdVector<double> w;

  scheme.GetIntPoints(ST_QUAD, IntScheme::LOBATTO, IntegOrder(1), p, w);
  ASSERT_EQ(p.GetSize(), 4u);
  const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (UInt i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].coords[0], corners[i][0]);
    EXPECT_EQ(p[i].coords[1], corners[i][1]);
    EXPECT_DOUBLE_EQ(w[i], 1.0);
  }

  // Anisotropic (4, 2, 6): Gauss product 3 x 2 with the first coordinate
  // outermost; the triangle takes the third order.
  scheme.GetIntPoints(ST_QUAD, IntScheme::GAUSS, Aniso(4, 2, 6), p, w);
  ASSERT_EQ(p.GetSize(), 6u);
  EXPECT_EQ(p[0].coords[0], p[1].coords[0]);
  EXPECT_NE(p[0].coords[1], p[1].coords[1]);
  scheme.GetIntPoints(ST_TRIA, IntScheme::GAUSS, Aniso(4, 2, 6), p, w);
  EXPECT_EQ(p.GetSize(), 12u);

  struct Single {
    ShapeType shape;
    IntScheme::IntegMethod method;
    UInt order;
    std::vector<double> point;
    double weight;
  };
  const Single singles[] = {
      {ST_TRIA, IntScheme::GAUSS, 0, {0.25, 0.5}, 0.5},
  };
  for (const Single& c : singles) {
    scheme.GetIntPoints(c.shape, c.method, IntegOrder(c.order), p, w);
    ASSERT_EQ(p.GetSize(), 1u) << ShapeTypeEnum.ToString(c.shape);
    for (UInt d = 0; d < c.point.size(); ++d)
      EXPECT_DOUBLE_EQ(p[0].coords[d], c.point[d]);
    EXPECT_DOUBLE_EQ(w[0], c.weight);
  }

  const std::tuple<ShapeType, IntScheme::IntegMethod, UInt, UInt> counts[] = {
      {ST_TRIA, IntScheme::GAUSS, 7, 20},      {ST_TET, IntScheme::GAUSS, 7, 100},
      {ST_TET, IntScheme::GAUSS, 8, 150},      {ST_TET, IntScheme::GAUSS, 10, 252},
      {ST_TET, IntScheme::GAUSS, 0, 2},        {ST_PYRA, IntScheme::GAUSS, 2, 12},
      {ST_WEDGE, IntScheme::GAUSS, 7, 80},     {ST_HEX, IntScheme::GAUSS_ECO, 2, 8},
      {ST_HEX, IntScheme::GAUSS_ECO, 3, 8},    {ST_QUAD, IntScheme::GAUSS_ECO, 12, 36},
      {ST_QUAD, IntScheme::GAUSS_ECO, 15, 45}, {ST_HEX, IntScheme::GAUSS_ECO, 11, 89},
      {ST_WEDGE, IntScheme::GAUSS, 0, 1},
  };
  for (const auto& [shape, method, order, n] : counts) {
    scheme.GetIntPoints(shape, method, IntegOrder(order), p, w);
    EXPECT_EQ(p.GetSize(), n) << ShapeTypeEnum.ToString(shape) << " order " << order;
  }

  // The stored 36-point rule sums to 4 only to about 1e-7; the 45-point rule is exact.
  scheme.GetIntPoints(ST_QUAD, IntScheme::GAUSS_ECO, IntegOrder(14), p, w);
  double sum = 0.0;
  for (UInt i = 0; i < w.GetSize(); ++i)
    sum += w[i];
  EXPECT_NEAR(sum, 4.0, 1e-12);
}

TEST(IntScheme, KeysDifferInFlags) {
  IntScheme scheme;
  IntegOrder notSet;
  notSet.SetAnisoOrder(StdVector<UInt>{3, 3, 3});
  IntegOrder isoNotSet; // orders 3, 3, 3 without the set flag
  isoNotSet += 3;
  auto a = scheme.FindIntPoints(ST_LINE, IntScheme::GAUSS, IntegOrder(3));
  auto b = scheme.FindIntPoints(ST_LINE, IntScheme::GAUSS, notSet);
  auto c = scheme.FindIntPoints(ST_LINE, IntScheme::GAUSS, isoNotSet);
  EXPECT_NE(a.first[0].number, b.first[0].number);
  EXPECT_NE(b.first[0].number, c.first[0].number);
  EXPECT_NE(&a.first, &b.first);
  EXPECT_EQ(a.first[0].coords[0], b.first[0].coords[0]);
  EXPECT_EQ(scheme.GetPointCounter(ST_LINE), 135u + 4u);
}

TEST(IntScheme, Refusals) {
  IntScheme scheme;
  StdVector<LocPoint> p;
  StdVector<double> w;
  auto get = [&](ShapeType s, IntScheme::IntegMethod m, const IntegOrder& o) {
    return MessageOf([&] { scheme.GetIntPoints(s, m, o, p, w); });
  };
  const UInt before = scheme.GetPointCounter(ST_HEX);
  struct Case {
    ShapeType shape;
    IntScheme::IntegMethod method;
    UInt order;
    const char* message;
  };
  const Case cases[] = {
      {ST_LINE, IntScheme::CHEBYSHEV, 2, "Integration points of method Chebyshev not defined for 1D line elements"},
      {ST_TRIA, IntScheme::LOBATTO, 2, "Integration points of method Lobatto not defined for 2D triangular elements"},
      {ST_QUAD, IntScheme::GAUSS_ECO, 0, "Integration points of method GaussEco only defined up to order 15 for quad elements"},
      {ST_QUAD, IntScheme::GAUSS_ECO, 16, "Integration points of method GaussEco only defined up to order 15 for quad elements"},
      {ST_QUAD, IntScheme::UNDEFINED, 2, "Integration points of method Undefined not defined for 2D quad elements"},
      {ST_TET, IntScheme::LOBATTO, 2, "Integration points of method Lobatto not defined for 3D tet elements"},
      {ST_HEX, IntScheme::GAUSS_ECO, 12, "Integration points of method GaussEco only defined up to order 11 for 3D hex elements"},
      {ST_HEX, IntScheme::GAUSS_ECO, 0, "Integration points of method GaussEco only defined up to order 11 for 3D hex elements"},
      {ST_HEX, IntScheme::CHEBYSHEV, 2, "Integration points of method Chebyshev not defined for 3D hex elements"},
      {ST_WEDGE, IntScheme::LOBATTO, 2, "Integration points of method Lobatto not defined for 3D wedge elements"},
      {ST_POINT, IntScheme::GAUSS, 2, "Shape type POINTnot known"},
      {ST_LINE, IntScheme::LOBATTO, 0, "Gauss-Lobatto points are defined for orders of at least 1, not for order 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get(c.shape, c.method, IntegOrder(c.order)), c.message);
  // Nothing was stored or numbered; the scheme is still usable.
  EXPECT_EQ(scheme.GetPointCounter(ST_HEX), before);
  EXPECT_EQ(get(ST_HEX, IntScheme::GAUSS_ECO, IntegOrder(11)), "<no exception>");

  std::map<int, LocPoint> byNumber;
  EXPECT_EQ(MessageOf([&] { scheme.GetIntPointsByNumber(byNumber, ST_LINE, IntScheme::GAUSS, IntegOrder(11)); }),
            "No integration points defined for  order '11 (isotropic)' !");
  EXPECT_EQ(MessageOf([&] { scheme.GetIntPointsByNumber(byNumber, ST_TRIA, IntScheme::LOBATTO, IntegOrder(3)); }),
            "No integration points defined for element of type 'TRIA' and order 3 (isotropic)!");
  EXPECT_EQ(MessageOf([&] { scheme.GetIntPointsByNumber(byNumber, ST_LINE, IntScheme::CHEBYSHEV, IntegOrder(1)); }),
            "No integration points defined for  'Chebyshev' integration!");
  // A pyramid rule requested with Chebyshev makes the method known.
  scheme.GetIntPoints(ST_PYRA, IntScheme::CHEBYSHEV, IntegOrder(2), p, w);
  EXPECT_EQ(MessageOf([&] { scheme.GetIntPointsByNumber(byNumber, ST_LINE, IntScheme::CHEBYSHEV, IntegOrder(2)); }),
            "No integration points defined for element of type 'LINE' and order 2 (isotropic)!");

  scheme.GetIntPointsByNumber(byNumber, ST_HEX, IntScheme::GAUSS, IntegOrder(1));
  ASSERT_EQ(byNumber.size(), 1u);
  EXPECT_EQ(byNumber.begin()->first, byNumber.begin()->second.number);
}

// The order comes from user settings: a rule beyond the bounds of points per
// element and per direction is refused before anything is built or
// numbered; rules within them are built with their full point counts,
// (floor(p/2) + 1) Gauss points and p + 1 Lobatto points per direction.
TEST(IntScheme, OversizedRulesAreRefusedBeforeTheyAreBuilt) {
  IntScheme scheme;
  StdVector<LocPoint> p;
  StdVector<double> w;
  struct Case {
    ShapeType shape;
    IntScheme::IntegMethod method;
    IntegOrder order;
    UInt points;         // the rule's points when it is built
    const char* refusal; // or its refusal
  };
  const Case cases[] = {
      {ST_HEX, IntScheme::GAUSS, IntegOrder(2), 8, nullptr},
      {ST_HEX, IntScheme::GAUSS, IntegOrder(12), 343, nullptr},
      {ST_HEX, IntScheme::GAUSS, IntegOrder(20), 1331, nullptr},
      {ST_HEX, IntScheme::LOBATTO, IntegOrder(20), 9261, nullptr},
      {ST_TET, IntScheme::GAUSS, IntegOrder(20), 11 * 11 * 12, nullptr},
      {ST_PYRA, IntScheme::GAUSS, IntegOrder(20), 11 * 11 * 12, nullptr},
      {ST_WEDGE, IntScheme::GAUSS_ECO, IntegOrder(20), 1331, nullptr},
      {ST_LINE, IntScheme::GAUSS, IntegOrder(2047), 1024, nullptr},
      {ST_LINE, IntScheme::GAUSS, IntegOrder(2048),  0,
       "Integration order 2048 (isotropic) with method Gauss needs 1025 points along one "
       "direction of a LINE element, more than the 1024 allowed"},
      {ST_HEX, IntScheme::GAUSS, IntegOrder(200), 0,
       "Integration order 200 (isotropic) with method Gauss needs 1030301 points per HEX "
       "element, more than the 1000000 allowed"},
      // zeta takes the rule of order s + 2: order 198 needs 100 x 100 x 101 points.
      {ST_TET, IntScheme::GAUSS, IntegOrder(198), 0,
       "Integration order 198 (isotropic) with method Gauss needs 1010000 points per TET "
       "element, more than the 1000000 allowed"},
      {ST_PYRA, IntScheme::GAUSS, IntegOrder(198), 0,
       "Integration order 198 (isotropic) with method Gauss needs 1010000 points per PYRA "
       "element, more than the 1000000 allowed"},
      {ST_HEX, IntScheme::GAUSS, IntegOrder(1000), 0,
       "Integration order 1000 (isotropic) with method Gauss needs 125751501 points per HEX "
       "element, more than the 1000000 allowed"},
      {ST_HEX, IntScheme::GAUSS, IntegOrder(65535), 0,
       "Integration order 65535 (isotropic) with method Gauss needs 32768 points along one "
       "direction of a HEX element, more than the 1024 allowed"},
      {ST_PYRA, IntScheme::UNDEFINED, IntegOrder(2147483648u), 0,
       "Integration order 2147483648 (isotropic) with method Undefined needs 1073741825 points "
       "along one direction of a PYRA element, more than the 1024 allowed"},
      {ST_LINE, IntScheme::LOBATTO, IntegOrder(4294967295u), 0,
       "Integration order 4294967295 (isotropic) with method Lobatto needs 4294967296 points "
       "along one direction of a LINE element, more than the 1024 allowed"},
      {ST_TRIA, IntScheme::GAUSS, IntegOrder(4000), 0,
       "Integration order 4000 (isotropic) with method Gauss needs 2001 points along one "
       "direction of a TRIA element, more than the 1024 allowed"},
      {ST_QUAD, IntScheme::GAUSS, Aniso(2, 4000, 0), 0,
       "Integration order 2, 4000, 0 (anisotropic) with method Gauss needs 2001 points along "
       "one direction of a QUAD element, more than the 1024 allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ShapeTypeEnum.ToString(c.shape) + " " + c.order.ToString());
    const UInt before = scheme.GetPointCounter(c.shape);
    const std::string message = MessageOf([&] { scheme.GetIntPoints(c.shape, c.method, c.order, p, w); });
    if (c.refusal) {
      EXPECT_EQ(message, c.refusal);
      EXPECT_EQ(MessageOf([&] { IntScheme::CheckRuleSize(c.shape, c.method, c.order); }),
                c.refusal);
      EXPECT_EQ(scheme.GetPointCounter(c.shape), before);
    } else {
      EXPECT_EQ(message, "<no exception>");
      EXPECT_EQ(p.GetSize(), c.points);
    }
  }
  // The highest orders within the bound (99 x 100 x 100 and 99 x 99 x 100
  // points) pass the check without being built here.
  EXPECT_EQ(MessageOf([] { IntScheme::CheckRuleSize(ST_TET, IntScheme::GAUSS, IntegOrder(197)); }),
            "<no exception>");
  EXPECT_EQ(MessageOf([] { IntScheme::CheckRuleSize(ST_PYRA, IntScheme::GAUSS, IntegOrder(197)); }),
            "<no exception>");
}

TEST(IntegOrder, ValueRecord) {
  IntegOrder d;
  EXPECT_FALSE(d.IsSet());
  EXPECT_TRUE(d.IsIsotropic());
  EXPECT_EQ(d.ToString(), "0 (isotropic)");
  EXPECT_EQ(IntegOrder(3).ToString(), "3 (isotropic)");
  EXPECT_EQ(Aniso(1, 2, 3).ToString(), "1, 2, 3 (anisotropic)");
  EXPECT_EQ(Aniso(1, 2, 3).GetSingleOrder(), 3u);

  IntegOrder sum = Aniso(1, 2, 3);
  sum += IntegOrder(2);
  EXPECT_EQ(sum.ToString(), "3, 4, 5 (anisotropic)");
  EXPECT_TRUE((d + 2).IsSet());
  EXPECT_EQ((Aniso(1, 2, 3) * 2).ToString(), "2, 4, 6 (anisotropic)");
  EXPECT_EQ((IntegOrder(4) - 1).ToString(), "3 (isotropic)");
  EXPECT_EQ(MessageOf([] { (void)(IntegOrder(0) - 1); }), "Integration order -1 is out of range");

  // Equality sees the flags, the hash only the orders.
  IntegOrder iso3(3), aniso3 = Aniso(3, 3, 3), unset3;
  unset3 += 3;
  EXPECT_FALSE(iso3 == aniso3);
  EXPECT_FALSE(iso3 == unset3);
  EXPECT_EQ(iso3.Hash(), aniso3.Hash());
}

TEST(IntegOrder, HashIsTheSpecifiedMix) {
  // Reference values from an independent Python evaluation of the mix:
  // x = h + 0x9e3779b9 + o; x ^= x >> 32; x *= 0xe9846af9b1a615d;
  // x ^= x >> 32; x *= 0xe9846af9b1a615d; x ^= x >> 28; h = x (mod 2^64).
  std::ostringstream cmd;
  cmd << Tessaron::Test::Python() << " -c \""
      << "M=(1<<64)-1\n"
         "def h(os):\n"
         "  r=0\n"
         "  for o in os:\n"
         "    x=(r+0x9e3779b9+o)&M; x^=x>>32; x=(x*0xe9846af9b1a615d)&M; x^=x>>32; "
         "x=(x*0xe9846af9b1a615d)&M; x^=x>>28; r=x\n"
         "  return r\n"
         "print(h([0,0,0]), h([3,3,3]), h([1,2,3]), h([10,0,7]))\"";
  std::string out;
  ASSERT_EQ(Tessaron::Test::RunCommand(cmd.str(), &out), 0);
  std::istringstream in(out);
  unsigned long long ref[4];
  for (auto& r : ref)
    ASSERT_TRUE(in >> r);
  EXPECT_EQ(IntegOrder().Hash(), ref[0]);
  EXPECT_EQ(IntegOrder(3).Hash(), ref[1]);
  EXPECT_EQ(Aniso(1, 2, 3).Hash(), ref[2]);
  EXPECT_EQ(Aniso(10, 0, 7).Hash(), ref[3]);
}
