/*
 * Checks the default Cartesian system on its own, then as a source of variable names for the math
 * parser, and finally the Domain that registers grids, coordinate systems, PDEs and timers.
 * Triangle supplies one-element meshes whose coordinates are easy to follow by hand. Constructing
 * a Domain sets the global pointer domain and the shared parser, and destroying it clears both.
 * Tests that create one therefore rely on no other Domain being alive.
 */
#include <complex>

#include <gtest/gtest.h>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/ShapeMap/LocPointMapping.hh"
#include "GeometryTestSupport.hh"
#include "Utils/Timer.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron::Test {
namespace {

// For dim 3 the single element is a tetrahedron. In both cases node 1 is the origin and node 2
// lies at distance 1 on the x axis.
std::unique_ptr<TestGrid> Triangle(UInt dim) {
  if (dim == 2)
    return MakeTestGrid(2, {"t"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  return MakeTestGrid(3, {"t"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{ET_TET4, 0, {1, 2, 3, 4}}});
}

TEST(DefaultCoordSystem, ComponentNamesAndNumbers) {
  auto plane = Triangle(2), space = Triangle(3);
  // The systems hold raw pointers, so the grids are declared first and outlive them. A system
  // without a grid falls back to dimension 3.
  DefaultCoordSystem cs2(plane.get()), cs3(space.get()), none(nullptr);
  EXPECT_EQ(cs2.GetName(), "default");
  EXPECT_EQ(cs2.GetDim(), 2u);
  EXPECT_EQ(none.GetDim(), 3u);
  // Component numbers count from 1, so 0 is refused just like a number above the dimension.
  EXPECT_EQ(cs3.GetDofName(3), "z");
  EXPECT_EQ(cs2.GetDofName(1), "x");
  EXPECT_EQ(ErrorOf([&] { cs2.GetDofName(3); }),
            "DefaultCoordSystem::GetDofName:\nThe component number 3 does not exist in a global "
            "Cartesian coordinate system of dimension 2!");
  EXPECT_EQ(ErrorOf([&] { cs3.GetDofName(0); }),
            "DefaultCoordSystem::GetDofName:\nThe component number 0 does not exist in a global "
            "Cartesian coordinate system of dimension 3!");

  struct Case {
    const CoordSystem* cs;
    bool axi;
    const char* name;
    UInt component; // 0: refused
  };
  // The axisymmetric setting matters in 2-D, where r and z then name components 1 and 2 and are
  // refused otherwise. In 3-D, z stays component 3 even with the setting on.
  const Case cases[] = {{&cs2, false, "x", 1}, {&cs2, false, "y", 2}, {&cs2, false, "z", 0},
                        {&cs2, false, "r", 0}, {&cs2, true, "r", 1},  {&cs2, true, "z", 2},
                        {&cs3, true, "z", 3},  {&cs3, false, "z", 3}, {&none, false, "z", 3},
                        {&none, false, "r", 0}, {&cs3, false, "xx", 0}};
  for (const Case& c : cases) {
    // Both grids are set for every case, so nothing carries over from the case before. The systems
    // were built earlier, which means they must look up the setting at the time of the query.
    plane->SetAxi(c.axi);
    space->SetAxi(c.axi);
    if (c.component) {
      EXPECT_EQ(c.cs->GetVecComponent(c.name, false), c.component) << c.name;
    } else {
      // The second argument decides how an unknown name is reported: true returns the number
      // 123456, false throws. A caller passing true has to compare with that number before using
      // the result as an index.
      EXPECT_EQ(c.cs->GetVecComponent(c.name, true), 123456u) << c.name;
      EXPECT_EQ(ErrorOf([&] { c.cs->GetVecComponent(c.name, false); }),
                std::string("DefaultCoordSystem:GetVecComponent: invalid dof '") + c.name +
                    "' for dimension " + std::to_string(c.cs->GetDim()));
    }
  }
}

TEST(DefaultCoordSystem, IdentityMappingsAndRotations) {
  auto plane = Triangle(2);
  DefaultCoordSystem cs2(plane.get()), none(nullptr);
  Matrix<double> rot;
  cs2.GetFullGlobRotationMatrix(rot);
  // The full matrix is 3 x 3 even for a plane, but its last diagonal entry is 0, not 1, so a third
  // component would be dropped. The system without a grid, checked further down, has 1 there.
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      EXPECT_EQ(rot[i][j], i == j && i < 2 ? 1.0 : 0.0);
  Vector<double> p(2, 0.0);
  p[0] = 4;
  // Asked for at a point, the matrix has the size of the dimension, here 2 x 2. Reusing rot also
  // shows that the call resizes a matrix that was 3 x 3.
  cs2.GetGlobRotationMatrix(rot, p);
  ASSERT_EQ(rot.GetNumRows(), 2u);
  // Determinant 1 together with a zero off-diagonal entry means the two diagonal entries multiply
  // to 1. Exact comparison is fine because no rounding is involved in an identity.
  EXPECT_EQ(rot[0][0] * rot[1][1] - rot[0][1] * rot[1][0], 1.0);
  EXPECT_EQ(rot[0][1], 0.0);
  none.GetFullGlobRotationMatrix(rot);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_EQ(rot[i][i], 1.0);

  // Through a mapped point of an element.
  LocPointMapped lpm;
  LocPointMapping::Set(lpm, Point({0.2, 0.2}), MapOf(*plane, 1), 1.0);
  cs2.GetGlobRotationMatrix(rot, lpm);
  EXPECT_EQ(rot.GetNumRows(), 2u);

  Vector<double> out;
  // p is now (4, -3). Both directions must return it unchanged, since local and global axes
  // coincide.
  p[1] = -3;
  cs2.Global2LocalCoord(out, p);
  EXPECT_EQ(out.ToString(2), "[4, -3]");
  cs2.Local2GlobalCoord(out, p);
  EXPECT_EQ(out.ToString(2), "[4, -3]");
  // cout starts out empty and is indexed right after the call, so the transformation has to size
  // its output itself.
  Vector<std::complex<double>> c(2, std::complex<double>(1, 2)), cout;
  cs2.Local2GlobalVector(cout, c);
  EXPECT_EQ(cout[1], std::complex<double>(1, 2));
}

TEST(DefaultCoordSystem, ParserTakesTheComponentNames) {
  auto plane = Triangle(2);
  DefaultCoordSystem cs2(plane.get());
  MathParser parser;
  const auto h = parser.GetNewHandle(true);
  Vector<double> p(3, 0.0);
  // The point has three components although the system is 2-D. With x = 2 and y = 5 the expression
  // gives 10 * 2 + 5 = 25.
  p[0] = 2;
  p[1] = 5;
  parser.SetCoordinates(h, cs2, p);
  parser.SetExpr(h, "10*x + y");
  EXPECT_EQ(parser.Eval(h), 25.0);
  EXPECT_FALSE(parser.IsVariableUsed(h, "z"));
}

TEST(Domain, GridsCoordinateSystemsAndTheSharedParser) {
  // Precondition for the whole test: a Domain still alive from elsewhere would make the
  // construction below throw.
  EXPECT_EQ(domain, nullptr);
  EXPECT_EQ(GetDomainMathParser(), nullptr);
  {
    // The enclosing block ends the lifetime of dom early, so that the reset of both globals can be
    // checked after it.
    Domain dom(std::make_shared<ParamNode>());
    EXPECT_EQ(domain, &dom);
    EXPECT_EQ(GetDomainMathParser(), dom.GetMathParser());
    EXPECT_NE(dom.GetInfoRoot(), nullptr);
    EXPECT_EQ(ErrorOf([] { Domain second(nullptr); }),
              "A domain exists already; only one domain can be created");

    // b is the 3-D grid and is added first, a is the 2-D one. A dimension of 2 therefore shows
    // that the order of the ids counts, not the order of insertion.
    std::shared_ptr<Grid> b = Triangle(3), a = Triangle(2);
    dom.AddGrid("b", b);
    dom.AddGrid("a", a);
    EXPECT_EQ(dom.GetDim(), 2u) << "the smallest id wins";
    EXPECT_EQ(dom.GetGrid("b"), b.get());
    EXPECT_EQ(ErrorOf([&] { dom.GetGrid("c"); }), "Grid with id 'c' is not defined");
    EXPECT_EQ(ErrorOf([&] { dom.AddGrid("a", a); }), "Grid with id 'a' is already defined");

    auto cs = std::make_shared<DefaultCoordSystem>(a.get());
    dom.AddCoordSystem(cs);
    EXPECT_EQ(dom.GetCoordSystem("default"), cs.get());
    EXPECT_EQ(ErrorOf([&] { dom.GetCoordSystem("cyl"); }),
              "A coordinate system with name 'cyl' is not registered!");

    // Node coordinates of a point without shape map come from the first grid.
    LocPointMapped bare;
    // Node 2 of grid "a" is (1, 0). Two components in the result confirm the choice, as grid "b"
    // would give three.
    bare.lp.number = 2;
    Vector<double> out;
    LocPointMapping::GetGlobalCoord(bare, out);
    EXPECT_EQ(out.ToString(2), "[1, 0]");
  }
  EXPECT_EQ(domain, nullptr);
  EXPECT_EQ(GetDomainMathParser(), nullptr);
}

TEST(Domain, PDEAndRunningTimer) {
  Domain dom(nullptr);
  // The PDE kinds are not part of this program: distinct addresses stand in.
  int storage[3];
  // These pointers may only be compared. No BasePDE object lives at the addresses, so
  // dereferencing one would be undefined behaviour.
  BasePDE* single = reinterpret_cast<BasePDE*>(&storage[0]);
  BasePDE* other = reinterpret_cast<BasePDE*>(&storage[1]);
  BasePDE* coupled = reinterpret_cast<BasePDE*>(&storage[2]);
  EXPECT_EQ(dom.GetPDE(), nullptr);
  // The three calls fix the precedence: an entry of the first list wins even over a coupled PDE,
  // the coupled PDE wins over the second list, and the second list serves when both others are
  // absent.
  dom.SetPDEs(StdVector<BasePDE*>{single}, StdVector<BasePDE*>{other}, coupled);
  EXPECT_EQ(dom.GetPDE(), single);
  dom.SetPDEs(StdVector<BasePDE*>{}, StdVector<BasePDE*>{other}, nullptr);
  EXPECT_EQ(dom.GetPDE(), other);
  dom.SetPDEs(StdVector<BasePDE*>{}, StdVector<BasePDE*>{other}, coupled);
  EXPECT_EQ(dom.GetPDE(), coupled);

  Timer first("first", false, false), second("second", false, false);
  dom.SetPhaseTimers(&first, &second);
  EXPECT_EQ(dom.GetRunningTimer(), nullptr);
  first.Start();
  EXPECT_EQ(dom.GetRunningTimer(), &first);
  // Both timers run from here on, and the second one is reported. Phases may thus overlap without
  // the answer falling back to the first.
  second.Start();
  EXPECT_EQ(dom.GetRunningTimer(), &second);
  second.Stop();
  first.Stop();
}

} // namespace
} // namespace Tessaron::Test
