// The ALE velocity of a rotating mortar interface: a vector function made
// through the coefficient-function library, -2 pi (rpm / 60) times the
// distance from the axis in its angular component.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "CoefGridSupport.hh"
#include "Domain/Mesh/NcInterfaces/MortarInterface.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/CapturedOutput.hh"

namespace Tessaron::Test {
namespace {

//! Two unit hexahedra stacked at z = 0 with their shared face as the
//! interface sides "primary" (lower) and "secondary" (upper), each side with
//! its own nodes.
std::unique_ptr<GridVRT> StackedHexahedra(std::shared_ptr<ParamNode> param) {
  std::vector<std::vector<double>> coords;
  for (double z : {-1.0, 0.0, 0.0, 1.0})
    for (const auto& xy : {std::vector<double>{0, 0}, {1, 0}, {1, 1}, {0, 1}})
      coords.push_back({xy[0], xy[1], z});
  auto grid = MakeGrid(3, {"lower", "upper", "primary", "secondary"}, coords,
                       {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                        {ET_HEXA8, 1, {9, 10, 11, 12, 13, 14, 15, 16}},
                        {ET_QUAD4, 2, {5, 6, 7, 8}},
                        {ET_QUAD4, 3, {9, 10, 11, 12}}},
                       nullptr, param);
  CapturedStdout([&] { grid->FinishInit(); });
  return grid;
}

std::shared_ptr<ParamNode> RotatingInterface(const std::string& ale) {
  return Xerces::ParseString(
      "<sim><domain><ncInterfaceList><ncInterface><name>iface</name><primarySide>primary</primarySide>"
      "<secondarySide>secondary</secondarySide><forceXValue></forceXValue><forceYValue></forceYValue>"
      "<forceZValue></forceZValue><tolAbs>1e-10</tolAbs><tolRel>1e-8</tolRel>"
      "<minRelSideLength>1e-8</minRelSideLength><coincidenceRadius>0</coincidenceRadius>"
      "<tolBbox>0</tolBbox><passiveGeomUpdate>no</passiveGeomUpdate><rotation><coordSysId>cyl</coordSysId>"
      "<movingSide>secondary</movingSide><ALESystem>" + ale + "</ALESystem><rpm>30</rpm></rotation>"
      "</ncInterface></ncInterfaceList></domain></sim>");
}

TEST(MortarAleVelocity, AngularComponentIsMinusTwoPiOmegaTimesTheAxisDistance) {
  // The domain owns the grid, so the interface's function goes before the parser.
  Domain dom(nullptr);
  std::shared_ptr<GridVRT> grid = StackedHexahedra(RotatingInterface("yes"));
  dom.AddGrid("default", grid);
  // Axis through (0.5, 0.25) along z, frame turned by 30 degrees about z.
  Vector<double> origin(3, 0.0);
  origin[0] = 0.5, origin[1] = 0.25;
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  Matrix<double> rotation(3, 3);
  rotation.Init();
  rotation[0][0] = c, rotation[0][1] = s, rotation[1][0] = -s, rotation[1][1] = c, rotation[2][2] = 1;
  auto cyl = std::make_shared<CylindricCoordSystem>("cyl", grid.get(), origin, rotation);
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  dom.AddCoordSystem(cyl);
  CapturedStdout([&] { grid->ReadNcInterfaces(); });
  auto& iface = dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]);
  std::shared_ptr<CoefFunction> velocity = iface.GetAleVelocity();
  ASSERT_TRUE(velocity);
  EXPECT_EQ(velocity->GetVecSize(), 3u);
  EXPECT_EQ(velocity->GetCoordinateSystem(), cyl.get());

  // The angular expression, evaluated by the parser at points, is -pi r
  // (rpm 30: w = 0.5) with r the distance from the axis; the others are 0.
  const std::string text = velocity->ToString();
  const std::size_t start = text.find("-2*pi*");
  ASSERT_NE(start, std::string::npos) << text;
  std::string expression = text.substr(start);
  expression = expression.substr(0, expression.rfind(')') + 1);
  MathParser* parser = dom.GetMathParser();
  const MathParser::Handle h = parser->GetNewHandle(false);
  double xyz[3] = {0, 0, 0};
  parser->RegisterExternalVariable(h, "x", &xyz[0]);
  parser->RegisterExternalVariable(h, "y", &xyz[1]);
  parser->RegisterExternalVariable(h, "z", &xyz[2]);
  parser->SetExpr(h, expression);
  for (const auto& p : {std::vector<double>{0.9, 0.5, 0.5}, {0.1, 0.8, -0.3}, {0.5, 0.25, 0.7}}) {
    xyz[0] = p[0], xyz[1] = p[1], xyz[2] = p[2];
    const double r = std::hypot(p[0] - 0.5, p[1] - 0.25);
    EXPECT_NEAR(parser->Eval(h), -M_PI * r, 1e-12) << expression;
  }
  parser->ReleaseHandle(h);
}

//! A rotating interface at 30 rpm about the third axis of a cylindrical
//! frame, with its ALE velocity.
struct RotatingSetup {
  RotatingSetup(const Vector<double>& origin, const Matrix<double>& rotation) : dom(nullptr) {
    grid = StackedHexahedra(RotatingInterface("yes"));
    dom.AddGrid("default", grid);
    dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
    dom.AddCoordSystem(std::make_shared<CylindricCoordSystem>("cyl", grid.get(), origin, rotation));
    CapturedStdout([&] { grid->ReadNcInterfaces(); });
    velocity = dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]).GetAleVelocity();
  }
  // The domain owns the grid, so the interface's function goes before the parser.
  Domain dom;
  std::shared_ptr<GridVRT> grid;
  std::shared_ptr<CoefFunction> velocity;
};

//! Rows: the frame's axes; rotation about x by ax, then about z by az.
Matrix<double> Frame(double ax, double az) {
  const double cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
  const double axes[3][3] = {{cz, sz, 0.0}, {-sz * cx, cz * cx, sx}, {sz * sx, -cz * sx, cx}};
  Matrix<double> rot(3, 3);
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      rot[i][j] = axes[i][j];
  return rot;
}

//! -omega a x (p - o): the frame's velocity at p for a turn at omega about
//! the axis a through o, with the sign of the interface's ALE velocity.
std::array<double, 3> MinusOmegaCrossR(double omega, const Matrix<double>& rot, const Vector<double>& o,
                                       const Vector<double>& p) {
  const double a[3] = {rot[2][0], rot[2][1], rot[2][2]};
  const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  return {-omega * (a[1] * d[2] - a[2] * d[1]), -omega * (a[2] * d[0] - a[0] * d[2]),
          -omega * (a[0] * d[1] - a[1] * d[0])};
}

TEST(MortarAleVelocity, GetVectorGivesTheGlobalVelocityMinusOmegaCrossR) {
  struct Case {
    std::vector<double> origin;
    double ax, az;
  };
  const Case cases[] = {{{0.5, 0.25, 0.0}, 0.0, M_PI / 6}, // axis along z off the centre
                        {{0.0, 0.0, 0.0}, 0.0, 0.0},
                        {{0.3, 0.6, -0.4}, 0.5, -1.2}};   // tilted axis
  const double omega = 2.0 * M_PI * 30.0 / 60.0;
  for (const Case& c : cases) {
    Vector<double> origin(3, 0.0);
    for (UInt i = 0; i < 3; ++i)
      origin[i] = c.origin[i];
    const Matrix<double> rot = Frame(c.ax, c.az);
    RotatingSetup setup(origin, rot);
    ASSERT_TRUE(setup.velocity);
    CoefFunction::Points points;
    for (UInt elem : {1u, 2u})
      for (const auto& xi : {std::vector<double>{0.3, -0.6, 0.2}, {-0.9, 0.8, -0.5}, {0, 0, 0}}) {
        Vector<double> local(3, 0.0), p;
        for (UInt i = 0; i < 3; ++i)
          local[i] = xi[i];
        const LocPointMapped lpm = MappedPoint(*setup.grid, elem, local);
        lpm.GetGlobalCoord(p);
        Vector<double> v;
        setup.velocity->GetVector(v, lpm);
        const auto want = MinusOmegaCrossR(omega, rot, origin, p);
        ASSERT_EQ(v.GetSize(), 3u);
        for (UInt i = 0; i < 3; ++i)
          EXPECT_NEAR(v[i], want[i], 1e-12) << "element " << elem << " at " << p.ToString() << ", entry " << i;
        points.Push_back(p);
      }
    // The same values at global coordinates.
    StdVector<Vector<double>> values;
    setup.velocity->GetVectorValuesAtCoords(points, values, setup.grid.get(), CoefFunction::EntityLists(), false);
    ASSERT_EQ(values.GetSize(), points.GetSize());
    for (UInt k = 0; k < points.GetSize(); ++k) {
      const auto want = MinusOmegaCrossR(omega, rot, origin, points[k]);
      for (UInt i = 0; i < 3; ++i)
        EXPECT_NEAR(values[k][i], want[i], 1e-12) << "point " << points[k].ToString();
    }
  }
}

TEST(MortarAleVelocity, PolarSystemOfAPlaneGridGivesMinusOmegaCrossR) {
  // Two unit squares stacked at y = 0, each with its own interface line.
  auto grid = MakeGrid(2, {"lower", "upper", "primary", "secondary"},
                       {{0, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{ET_QUAD4, 0, {1, 2, 3, 4}},
                        {ET_QUAD4, 1, {5, 6, 7, 8}},
                        {ET_LINE2, 2, {3, 4}},
                        {ET_LINE2, 3, {5, 6}}},
                       nullptr, RotatingInterface("yes"));
  CapturedStdout([&] { grid->FinishInit(); });
  // The domain owns the grid, so the interface's function goes before the parser.
  Domain dom(nullptr);
  std::shared_ptr<GridVRT> shared(std::move(grid));
  dom.AddGrid("default", shared);
  Vector<double> origin(2, 0.0);
  origin[0] = 0.4, origin[1] = -0.3;
  const double c = std::cos(0.9), s = std::sin(0.9);
  Matrix<double> rotation(2, 2);
  rotation[0][0] = c, rotation[0][1] = s, rotation[1][0] = -s, rotation[1][1] = c;
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(shared.get()));
  dom.AddCoordSystem(std::make_shared<CylindricCoordSystem>("cyl", shared.get(), origin, rotation));
  CapturedStdout([&] { shared->ReadNcInterfaces(); });
  std::shared_ptr<CoefFunction> velocity =
      dynamic_cast<MortarInterface&>(*shared->GetNcInterfaces()[0]).GetAleVelocity();
  ASSERT_TRUE(velocity);
  EXPECT_EQ(velocity->GetVecSize(), 2u);
  // omega about +z: -omega z x (p - o) = omega (y - o1, -(x - o0)).
  const double omega = 2.0 * M_PI * 30.0 / 60.0;
  for (UInt elem : {1u, 2u})
    for (const auto& xi : {std::vector<double>{0.3, -0.6}, {-0.9, 0.8}}) {
      Vector<double> local(2, 0.0), p, v;
      local[0] = xi[0], local[1] = xi[1];
      const LocPointMapped lpm = MappedPoint(*shared, elem, local);
      lpm.GetGlobalCoord(p);
      velocity->GetVector(v, lpm);
      ASSERT_EQ(v.GetSize(), 2u);
      EXPECT_NEAR(v[0], omega * (p[1] - origin[1]), 1e-12) << p.ToString();
      EXPECT_NEAR(v[1], -omega * (p[0] - origin[0]), 1e-12) << p.ToString();
    }
}

TEST(MortarAleVelocity, NoVelocityWithoutTheAleSystem) {
  Domain dom(nullptr);
  std::shared_ptr<GridVRT> grid = StackedHexahedra(RotatingInterface("no"));
  dom.AddGrid("default", grid);
  dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  Matrix<double> identity(3, 3);
  identity.Init();
  for (UInt i = 0; i < 3; ++i)
    identity[i][i] = 1.0;
  dom.AddCoordSystem(std::make_shared<CylindricCoordSystem>("cyl", grid.get(), Vector<double>(3, 0.0), identity));
  CapturedStdout([&] { grid->ReadNcInterfaces(); });
  EXPECT_FALSE(dynamic_cast<MortarInterface&>(*grid->GetNcInterfaces()[0]).GetAleVelocity());
}

} // namespace
} // namespace Tessaron::Test
