// Vector coefficient functions in a cylindrical coordinate system: their
// values are given in (r, phi, z) components and come out in global
// Cartesian components at the evaluation point. The reference builds e_r,
// e_phi = a x e_r and e_z = a from the geometry.
#include <array>
#include <cmath>
#include <functional>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;
using Local = std::function<std::array<double, 3>(const Vector<double>& p)>;

//! Axis along the y direction through (1, 0, 0.5): the frame's axes are
//! z, x and y of the grid.
std::shared_ptr<CylindricCoordSystem> AxisAlongY(Grid* grid) {
  // The rows of rot are the frame's axes in grid coordinates: row 0 is z, row 1 is x and row 2,
  // the cylinder axis, is y. This cyclic order is right-handed; swapping two rows would make the
  // frame left-handed.
  Matrix<double> rot(3, 3);
  rot.Init();
  rot[0][2] = 1.0, rot[1][0] = 1.0, rot[2][1] = 1.0;
  return std::make_shared<CylindricCoordSystem>("cyl", grid, Pt({1, 0, 0.5}), rot);
}

//! v_r e_r + v_phi e_phi + v_z e_z at p for the axis of AxisAlongY.
std::array<double, 3> Reference(const std::array<double, 3>& local, const Vector<double>& p) {
  // Repeats the axis and origin of AxisAlongY by hand, so that the expected values do not come
  // from the coordinate system under test. Change both together.
  const double a[3] = {0, 1, 0};
  // The y entry is zero because a shift along the axis leaves the radial direction as it is.
  // Points on the axis itself must not be passed, since r would be 0 in the division.
  double er[3] = {p[0] - 1.0, 0.0, p[2] - 0.5};
  const double r = std::hypot(er[0], er[2]);
  er[0] /= r, er[2] /= r;
  // With a = y this reduces to (er_z, 0, -er_x). At p = (2, 0, 0.5), e_r is (1, 0, 0) and e_phi is
  // (0, 0, -1), so local components (2, -1, 0.5) come out as (2, 0.5, 1).
  const double ephi[3] = {a[1] * er[2] - a[2] * er[1], a[2] * er[0] - a[0] * er[2], a[0] * er[1] - a[1] * er[0]};
  std::array<double, 3> out{};
  for (UInt i = 0; i < 3; ++i)
    out[i] = local[0] * er[i] + local[1] * ephi[i] + local[2] * a[i];
  return out;
}

TEST(CoefFunctionCylindric, EveryVectorKindTurnsItsComponentsAtThePoint) {
  auto grid = TwoHexGrid();
  auto cyl = AxisAlongY(grid.get());
  MathParser mp;
  // With t at 0.5 the time-dependent vector (t, 4*t, -t) has the local components (0.5, 2, -0.5)
  // listed in the table below.
  mp.RegisterVariable(MathParser::GLOBAL, "t", 0.5);

  auto constant = CoefFunction::GenerateVector(&mp, REAL_PART, Strs({"2", "-1", "0.5"}), StdVector<std::string>());
  auto timeFreq = CoefFunction::GenerateVector(&mp, REAL_PART, Strs({"t", "4*t", "-t"}), StdVector<std::string>());
  auto expression = std::make_shared<CoefFunctionExpression<double>>(&mp);
  expression->SetVector({Strs({"x", "y*z", "1"})});
  auto compound = std::make_shared<CoefFunctionCompound<double>>(&mp);
  // The operand k is the constant 3, so k_R and 2*k_R give 3 and 6, while the third entry x still
  // follows the point.
  auto inner = CoefFunction::GenerateScalar(&mp, REAL_PART, "3", "");
  compound->SetVector(Strs({"k_R", "2*k_R", "x"}), {{"k", inner}});

  // Pairs a function with its local (r, phi, z) components in closed form. Even constant
  // components give a different Cartesian vector at each angle around the axis.
  struct Case {
    const char* kind;
    std::shared_ptr<CoefFunction> f;
    Local local;
  };
  const Case cases[] = {
      {"constant", constant, [](const Vector<double>&) { return std::array<double, 3>{2, -1, 0.5}; }},
      {"time", timeFreq, [](const Vector<double>&) { return std::array<double, 3>{0.5, 2, -0.5}; }},
      {"expression", expression,
       [](const Vector<double>& p) { return std::array<double, 3>{p[0], p[1] * p[2], 1}; }},
      {"compound", compound, [](const Vector<double>& p) { return std::array<double, 3>{3, 6, p[0]}; }}};
  // Makes sure the factory really delivered the two classes this test means to cover.
  EXPECT_EQ(constant->GetName(), "CoefFunctionConst");
  EXPECT_EQ(timeFreq->GetName(), "CoefFunctionTimeFreq<double>");
  for (const Case& c : cases) {
    c.f->SetCoordinateSystem(cyl.get());
    CoefFunction::Points points;
    for (UInt elem : {1u, 2u})
      for (const Vector<double>& xi : {Pt({0.3, -0.6, 0.2}), Pt({-0.9, 0.8, -0.5})}) {
        const LocPointMapped lpm = MappedPoint(*grid, elem, xi);
        Vector<double> p, v;
        lpm.GetGlobalCoord(p);
        c.f->GetVector(v, lpm);
        const auto want = Reference(c.local(p), p);
        ASSERT_EQ(v.GetSize(), 3u) << c.kind;
        for (UInt i = 0; i < 3; ++i)
          EXPECT_NEAR(v[i], want[i], 1e-13) << c.kind << " at " << p.ToString() << ", entry " << i;
        points.Push_back(p);
      }
    // The same four points again, now as bare coordinates instead of mapped element points; this
    // second route has to turn the components too.
    StdVector<Vector<double>> values;
    c.f->GetVectorValuesAtCoords(points, values, grid.get(), CoefFunction::EntityLists(), false);
    ASSERT_EQ(values.GetSize(), points.GetSize()) << c.kind;
    for (UInt k = 0; k < points.GetSize(); ++k) {
      const auto want = Reference(c.local(points[k]), points[k]);
      for (UInt i = 0; i < 3; ++i)
        EXPECT_NEAR(values[k][i], want[i], 1e-13) << c.kind << " at coordinates " << points[k].ToString();
    }
  }
}

TEST(CoefFunctionCylindric, ComplexVectorsTurnBothParts) {
  auto grid = TwoHexGrid();
  auto cyl = AxisAlongY(grid.get());
  MathParser mp;
  auto f = CoefFunction::GenerateVector(&mp, COMPLEX_PART, Strs({"1", "0", "2"}), Strs({"0", "-3", "1"}));
  f->SetCoordinateSystem(cyl.get());
  const LocPointMapped lpm = MappedPoint(*grid, 2, Pt({0.1, 0.4, -0.7}));
  Vector<double> p;
  lpm.GetGlobalCoord(p);
  Vector<Complex> v;
  f->GetVector(v, lpm);
  // The turn is real and linear, so the real and imaginary parts can be checked as two separate
  // vectors: (1, -3j, 2+1j) splits into (1, 0, 2) and (0, -3, 1).
  const auto re = Reference({1, 0, 2}, p), im = Reference({0, -3, 1}, p);
  ASSERT_EQ(v.GetSize(), 3u);
  for (UInt i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i].real(), re[i], 1e-13) << i;
    EXPECT_NEAR(v[i].imag(), im[i], 1e-13) << i;
  }
}

} // namespace
} // namespace Tessaron::Test
