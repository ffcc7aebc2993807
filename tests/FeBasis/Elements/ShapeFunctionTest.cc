/*
 * Checks the Lagrange shape functions against general properties, against an external numpy
 * computation and against hand-worked values. InsidePoints supplies repeatable sample points, and
 * Point turns coordinate lists into the vector type the elements take. The shared fixture fills
 * the shape table once, before the tests read node coordinates from it. Pyramids get examples of
 * their own, because their cross-section shrinks to nothing at the apex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "ElementFactory.hh"
#include "HiTestSupport.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;

namespace {

class ShapeFunctions : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

Vector<double> Point(std::initializer_list<double> c) {
  Vector<double> v(static_cast<UInt>(c.size()));
  UInt i = 0;
  for (double x : c)
    v[i++] = x;
  return v;
}

//! Points strictly inside the reference shape (away from the pyramid apex).
std::vector<Vector<double>> InsidePoints(ShapeType shape, UInt count) {
  // The seed depends only on the shape, so each call for a shape draws the same sequence: asking
  // for 8 points gives the first 8 of a set of 12.
  std::mt19937 rng(7 + shape);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<Vector<double>> pts;
  // Only a push ends this loop, so shape must be one of the cases below. Triangles, tetrahedra and
  // wedges drop a draw too near or beyond the slanted side: a = 0.6, b = 0.5 sums to 1.1 and is
  // drawn again.
  while (pts.size() < count) {
    const double a = u(rng), b = u(rng), c = u(rng);
    switch (shape) {
    case ST_LINE: pts.push_back(Point({2 * a - 1})); break;
    case ST_QUAD: pts.push_back(Point({2 * a - 1, 2 * b - 1})); break;
    case ST_HEX: pts.push_back(Point({2 * a - 1, 2 * b - 1, 2 * c - 1})); break;
    case ST_TRIA:
      if (a + b < 0.95)
        pts.push_back(Point({a, b}));
      break;
    case ST_TET:
      if (a + b + c < 0.95)
        pts.push_back(Point({a, b, c}));
      break;
    case ST_WEDGE:
      if (a + b < 0.95)
        pts.push_back(Point({a, b, 2 * c - 1}));
      break;
    case ST_PYRA: {
      // The square cross-section at height z has half-width 1 - z, so x and y are scaled by it.
      // With c = 0.5, z is 0.4 and x stays within 0.6 * 0.9 = 0.54 of the axis.
      const double z = 0.8 * c;
      pts.push_back(Point({(1 - z) * (2 * a - 1), (1 - z) * (2 * b - 1), z}));
      break;
    }
    default: break;
    }
  }
  return pts;
}

using Tessaron::Test::Json;

std::string Json(const Matrix<double>& m) {
  return Tessaron::Test::JsonMatrix(m);
}

} // namespace

TEST_F(ShapeFunctions, NodalContractOfAllElements) {
  for (auto& fe : Tessaron::Test::AllLagrangeElements()) {
    const ElemShape& shape = fe->GetShape();
    const FEType type = fe->GetFeType();
    SCOPED_TRACE(FETypeEnum.ToString(type));
    const UInt n = fe->GetNumFncs();
    ASSERT_EQ(n, shape.numNodes);
    Vector<double> N;
    Matrix<double> dN;
    // Identity at the element's own nodes.
    for (UInt j = 0; j < n; ++j) {
      fe->CalcShFnc(N, shape.nodeCoords[j], nullptr, 1);
      ASSERT_EQ(N.GetSize(), n);
      for (UInt i = 0; i < n; ++i)
        EXPECT_NEAR(N[i], i == j ? 1.0 : 0.0, 1e-14) << "function " << i << " at node " << j;
    }
    // Partition of unity, derivative columns summing to 0, and derivatives
    // equal to central differences of the values.
    const double h = 1e-6;
    for (const Vector<double>& p : InsidePoints(Elem::GetShapeType(type), 12)) {
      fe->CalcShFnc(N, p, nullptr, 1);
      fe->CalcLocDerivShFnc(dN, p, nullptr, 1);
      ASSERT_EQ(dN.GetNumRows(), n);
      ASSERT_EQ(dN.GetNumCols(), shape.dim);
      double sum = 0.0;
      for (UInt i = 0; i < n; ++i)
        sum += N[i];
      // Because the functions sum to the constant 1, each derivative column below has to sum to 0.
      EXPECT_NEAR(sum, 1.0, 1e-13);
      for (UInt k = 0; k < shape.dim; ++k) {
        double col = 0.0;
        for (UInt i = 0; i < n; ++i)
          col += dN[i][k];
        EXPECT_NEAR(col, 0.0, 1e-12);
        Vector<double> plus(p), minus(p), Np, Nm;
        plus[k] += h;
        minus[k] -= h;
        fe->CalcShFnc(Np, plus, nullptr, 1);
        fe->CalcShFnc(Nm, minus, nullptr, 1);
        // Truncation costs about h * h = 1e-12 and rounding about 1e-16 / 1e-6 = 1e-10, so 1e-7
        // leaves room for both. A much smaller h would raise the rounding part.
        for (UInt i = 0; i < n; ++i)
          EXPECT_NEAR(dN[i][k], (Np[i] - Nm[i]) / (2 * h), 1e-7)
              << "function " << i << " direction " << k << " at " << Json(p);
      }
    }
  }
}

TEST_F(ShapeFunctions, ValuesEqualVandermondeNodalBasis) {
  // numpy builds the nodal basis of each element's space (polynomials, for
  // the pyramids with rational terms) from the node coordinates of the shape
  // table and compares values and derivatives, for the pyramids also just
  // below the apex.
  Tessaron::Test::TempDir dir;
  std::ostringstream dump;
  dump << "{";
  bool first = true;
  for (auto& fe : Tessaron::Test::AllLagrangeElements()) {
    const ShapeType shape = Elem::GetShapeType(fe->GetFeType());
    std::vector<Vector<double>> points = InsidePoints(shape, 8);
    // PYRA13's derivatives lose digits like eps / (1 - zeta) there.
    if (shape == ST_PYRA && fe->GetFeType() != ET_PYRA13)
      for (double t : {1e-4, 1e-9})
        points.push_back(Point({-0.6 * t, 0.9 * t, 1.0 - t}));
    dump << (first ? "" : ",\n") << "\"" << FETypeEnum.ToString(fe->GetFeType()) << "\": [";
    first = false;
    bool firstPoint = true;
    for (const Vector<double>& p : points) {
      Vector<double> N;
      Matrix<double> dN;
      fe->CalcShFnc(N, p, nullptr, 1);
      fe->CalcLocDerivShFnc(dN, p, nullptr, 1);
      dump << (firstPoint ? "" : ", ") << "{\"point\": " << Json(p) << ", \"values\": " << Json(N)
           << ", \"derivs\": " << Json(dN) << "}";
      firstPoint = false;
    }
    dump << "]";
  }
  dump << "}\n";
  const std::string file = dir.File("values.json");
  Tessaron::Test::WriteFile(file, dump.str());
  std::string out;
  // The script judges the dump and answers through its exit code. Redirecting stderr puts its
  // error text into out as well, which is printed when the code is not 0.
  const int rc = Tessaron::Test::RunCommand(
      Tessaron::Test::Python() + " " + Tessaron::Test::DataFile("FeElements/check_vandermonde.py") + " values " +
          file + " " + Tessaron::Test::DataFile("ElemMapping/shape_table.json") + " 2>&1",
      &out);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(ShapeFunctions, PyramidExamples) {
  FeH1LagrangePyra1 p1;
  FeH1LagrangePyra2 p2;
  FeH1LagrangePyra14 p14;
  Vector<double> N;
  Matrix<double> dN;

  p1.CalcShFnc(N, Point({0.2, -0.3, 1.0}), nullptr);
  // The expected vertex values follow ((1 ± x)(1 ± y) - 1) / 4: the first is (1.2 * 0.7 - 1) / 4 =
  // -0.04, the second (0.8 * 0.7 - 1) / 4 = -0.11. The point has the apex's height but lies off
  // the axis, outside the element.
  const double expected1[5] = {-0.04, -0.11, 0.01, 0.14, 1.0};
  for (UInt i = 0; i < 5; ++i)
    EXPECT_NEAR(N[i], expected1[i], 1e-15) << i;

  // Apex derivative rows of the first and second order.
  p1.CalcLocDerivShFnc(dN, Point({0, 0, 1}), nullptr);
  EXPECT_EQ(Json(dN), "[[0.25, 0.25, -0.25], [-0.25, 0.25, -0.25], [-0.25, -0.25, -0.25], [0.25, -0.25, -0.25], [0, 0, 1]]");
  p2.CalcShFnc(N, Point({0, 0, 1}), nullptr);
  for (UInt i = 0; i < 13; ++i)
    EXPECT_EQ(N[i], i == 4 ? 1.0 : 0.0) << i;
  p2.CalcLocDerivShFnc(dN, Point({0, 0, 1}), nullptr);
  const double apex2[5][3] = {{-0.25, -0.25, 0.25}, {0.25, -0.25, 0.25}, {0.25, 0.25, 0.25}, {-0.25, 0.25, 0.25}, {0, 0, 3}};
  for (UInt i = 0; i < 13; ++i)
    for (UInt k = 0; k < 3; ++k)
      EXPECT_EQ(dN[i][k], i < 5 ? apex2[i][k] : 0.0) << i << " " << k;

  const std::pair<std::vector<double>, UInt> nodes2[] = {{{0, 1, 0}, 5}, {{-1, 0, 0}, 6}};
  for (const auto& [c, node] : nodes2) {
    p2.CalcShFnc(N, Point({c[0], c[1], c[2]}), nullptr);
    for (UInt i = 0; i < 13; ++i)
      EXPECT_NEAR(N[i], i == node ? 1.0 : 0.0, 1e-15) << "node " << node << " fn " << i;
  }

  // The 14-node pyramid at the apex: values exact, derivative rows the
  // limits along the axis (vertices (-xi_i, -eta_i, 1) / 4, apex (0, 0, 3),
  // edge nodes (xi_v, eta_v, -1), zero rows for the base's other nodes).
  p14.CalcShFnc(N, Point({0, 0, 1}), nullptr);
  for (UInt i = 0; i < 14; ++i)
    EXPECT_EQ(N[i], i == 4 ? 1.0 : 0.0) << i;
  p14.CalcLocDerivShFnc(dN, Point({0, 0, 1}), nullptr);
  // The columns sum to 0 here too: in zeta, 4 * 0.25 + 3 - 4 * 1 = 0.
  const double apex14[14][3] = {{-0.25, -0.25, 0.25}, {0.25, -0.25, 0.25}, {0.25, 0.25, 0.25}, {-0.25, 0.25, 0.25},
                                {0, 0, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, -1}, {1, -1, -1}, {0, 0, 0}};
  for (UInt i = 0; i < 14; ++i)
    for (UInt k = 0; k < 3; ++k)
      EXPECT_EQ(dN[i][k], apex14[i][k]) << i << " " << k;
  // Beyond the apex the same formulas hold: on the axis the vertices give
  // zeta (zeta - 1) / 4, the edge nodes zeta (1 - zeta), the base centre
  // (1 - zeta)^2 and the apex zeta (2 zeta - 1), summing to 1.
  p14.CalcShFnc(N, Point({0, 0, 1.2}), nullptr);
  // At zeta = 1.2 the terms are 1.2 * 0.2 / 4 = 0.06, 1.2 * -0.2 = -0.24, 0.2 * 0.2 = 0.04 and 1.2
  // * 1.4 = 1.68.
  const double beyond[14] = {0.06, 0.06, 0.06, 0.06, 1.68, 0, 0, 0, 0, -0.24, -0.24, -0.24, -0.24, 0.04};
  for (UInt i = 0; i < 14; ++i)
    EXPECT_NEAR(N[i], beyond[i], 1e-15) << i;
}

TEST_F(ShapeFunctions, IncompatibleModesAndMonomials) {
  FeH1LagrangeHex1 hex;
  FeH1LagrangeQuad1 quad;
  FeH1LagrangeTet1 tet;
  EXPECT_EQ(hex.GetNumIcModes(), 3u);
  EXPECT_EQ(quad.GetNumIcModes(), 2u);
  EXPECT_EQ(tet.GetNumIcModes(), 0u);
  Vector<double> modes;
  // The modes must vanish at the corners so that they leave the nodal values alone. The form 1 - x
  // * x does this and equals 1 at the centre.
  for (UInt j = 0; j < 8; ++j) {
    hex.CalcIcModesShFnc(modes, hex.GetShape().nodeCoords[j], nullptr);
    EXPECT_EQ(Json(modes), "[0, 0, 0]");
  }
  hex.CalcIcModesShFnc(modes, Point({0, 0, 0}), nullptr);
  EXPECT_EQ(Json(modes), "[1, 1, 1]");
  Matrix<double> dModes;
  // Rows are modes, columns directions. The slope of 1 - x * x is -2 x, so x = 0.5 gives -1 and y
  // = -0.25 gives 0.5, with no cross terms.
  quad.CalcLocDerivIcModes(dModes, Point({0.5, -0.25}), nullptr);
  EXPECT_EQ(Json(dModes), "[[-1, 0], [0, 0.5]]");

  // The monomial form reproduces the values.
  FeH1* withMonomials[] = {&hex, &quad, &tet};
  for (FeH1* fe : withMonomials) {
    Matrix<UInt> e;
    Matrix<double> coef;
    fe->ComputeMonomialCoefficients(e, coef);
    const UInt n = fe->GetNumFncs();
    ASSERT_EQ(e.GetNumRows(), n);
    ASSERT_EQ(e.GetNumCols(), 3u);
    const ShapeType shape = Elem::GetShapeType(fe->GetFeType());
    for (const Vector<double>& p : InsidePoints(shape, 5)) {
      Vector<double> N;
      fe->CalcShFnc(N, p, nullptr);
      for (UInt i = 0; i < n; ++i) {
        double v = 0.0;
        // coef[i][k] weighs monomial k in function i, and e[k] holds that monomial's exponents.
        // The exponent table has three columns in 2D too, so the inner loop follows the point's
        // size and leaves the third unread there.
        for (UInt k = 0; k < n; ++k) {
          double m = coef[i][k];
          for (UInt d = 0; d < p.GetSize(); ++d)
            m *= std::pow(p[d], e[k][d]);
          v += m;
        }
        EXPECT_NEAR(v, N[i], 1e-14);
      }
    }
  }
  Matrix<double> quadCoef;
  Matrix<UInt> quadExp;
  quad.ComputeMonomialCoefficients(quadExp, quadCoef);
  // The 28 characters are the first row with its brackets and comma. They fit (1 - x)(1 - y) / 4 =
  // 0.25 - 0.25 x - 0.25 y + 0.25 x y.
  EXPECT_EQ(Json(Matrix<double>(quadCoef)).substr(0, 28), "[[0.25, -0.25, -0.25, 0.25],");
}
