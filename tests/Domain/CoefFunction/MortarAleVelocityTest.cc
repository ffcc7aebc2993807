// The ALE velocity of a rotating mortar interface: a vector function made
// through the coefficient-function library, -2 pi (rpm / 60) times the
// distance from the axis in its angular component.
#include <cmath>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/CylindricCoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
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
