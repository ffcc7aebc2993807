// Values of coefficient functions on hierarchical spaces: straight onto the
// vertices for constants, else the local L2 projection, with its cache.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"
#include "HiSpaceFixtures.hh"
#include "VELAX/AlgebraicSysFixtures.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

//! Two unit quadrilaterals (regions a and b) on the process's domain, with
//! a hierarchical H1 space of order p and a function of numDofs dofs.
struct QuadSetup {
  // Members are destroyed in reverse order of declaration, so the domain goes last, after the
  // function, space and lists built on its grid. Keep it first.
  ScopedDomain scope;
  std::shared_ptr<GridVRT> grid;
  std::shared_ptr<FeSpaceH1Hi> space;
  std::shared_ptr<FeFunction<double>> fn;
  std::shared_ptr<EntityList> a, b;
  MathParser* mp;

  // The regions get their approximation before the function is attached, and Finalize comes last
  // because the tests look up equations in the finished space. p is the order in both directions
  // and on both regions.
  QuadSetup(UInt p, UInt numDofs) {
    grid = TwoQuadsWithBottom();
    scope.dom.AddGrid("default", grid);
    scope.dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
    mp = scope.dom.GetMathParser();
    space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, p));
    MapRegion(*space, *grid, "b", Iso(2, p));
    a = RegionElems(*grid, "a");
    b = RegionElems(*grid, "b");
    fn = AttachFunction(space, *grid, numDofs, {a, b});
    fn->SetFctId(0);
    space->Finalize();
  }
  std::shared_ptr<CoefFunction> Scalar(const std::string& expr) {
    return CoefFunction::GenerateScalar(mp, REAL_PART, expr, "0");
  }
  // Goes from the grid node to its first carrier and from there to the equation of the zero-based
  // dof. The at() calls throw for a node without an entry, so a wrong node number fails the test.
  int VertexEqn(UInt node, UInt dof) { return space->GetCarrierEqns().at(space->GetNodeCarriers().at(node)[0])[dof]; }
  Vector<double> Coord(UInt node) {
    Vector<double> x;
    grid->GetNodeCoordinate(x, node, false);
    return x;
  }
};

// Must stay the same polynomial as the string given to Scalar in the first test. Its terms all lie
// in Q_2, so order 2 reproduces it exactly; at node 5, (1, 1), it is 1 + 2 - 1 + 3 = 5.
double F(double x, double y) { return x * x + 2 * x * y - y + 3; }

TEST(FeSpaceHiProjection, APolynomialOfTheSpaceIsReproduced) {
  QuadSetup s(2, 1);
  std::map<int, double> vals;
  // The fifth argument selects whether the projection system is kept for reuse. With false no
  // context is left behind; the tests that pass true for a non-constant function find one
  // afterwards.
  s.space->MapCoefFctToSpace({s.a, s.b}, s.Scalar("x*x+2*x*y-y+3"), s.fn, vals, false, {0}, false);
  EXPECT_TRUE(s.space->GetMapContexts().empty());
  // Vertex coefficients are nodal values: the higher functions vanish there.
  for (UInt node = 1; node <= 6; ++node) {
    const Vector<double> x = s.Coord(node);
    EXPECT_NEAR(vals.at(s.VertexEqn(node, 0)), F(x[0], x[1]), 1e-12) << "node " << node;
  }
  // Inside the first element the expansion equals f.
  const Elem* elem = s.grid->GetElem(1);
  auto* fe = dynamic_cast<FeH1Hi*>(s.space->GetFe(1));
  StdVector<int> eqns;
  s.space->GetElemEqns(eqns, elem);
  // The midpoint tells which reference square the element uses: 0 gives lo = -1 and 0.5 gives lo =
  // 0, so u = 0.1 becomes -0.8 or 0.1. Element 1 covers the unit square with its axes along x and
  // y, so (u, v) are also global coordinates and can be put into F.
  const double lo = 2 * fe->GetShape().midPointCoord[0] - 1; // reference square [lo, 1]^2
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0.1, 0.2}, {0.5, 0.5}, {0.9, 0.3}, {0.33, 0.77}}) {
    Vector<double> xi(2), phi;
    xi[0] = lo + u * (1 - lo);
    xi[1] = lo + v * (1 - lo);
    fe->CalcShFnc(phi, xi, elem);
    ASSERT_EQ(phi.GetSize(), eqns.GetSize());
    double sum = 0;
    for (UInt i = 0; i < eqns.GetSize(); ++i)
      sum += vals.at(eqns[i]) * phi[i];
    EXPECT_NEAR(sum, F(u, v), 1e-12) << u << " " << v;
  }
}

// On one rectangle a polynomial of degree p + 2 is not in Q_p: the
// projection gives the best approximation in the discrete L2 norm of the
// element's Gauss rule (order 2p + 1, so p + 1 points per direction), which
// numpy finds by weighted least squares in a Legendre basis of its own.
TEST(FeSpaceHiProjection, BestApproximationInQpMatchesNumpy) {
  const double x0 = 0.5, x1 = 2.0, y0 = -1.0, y1 = 0.25;
  for (UInt p : {1u, 2u, 3u}) {
    TempDir dir;
    const std::string out = dir.File("reference.txt");
    std::ostringstream cmd;
    // The single quotes keep paths with blanks whole in the shell. The script has to use the same
    // p + 1 points per direction as the space, since another rule means another discrete norm and
    // another best approximation.
    cmd << Python() << " '" << DataFile("../FeBasis/FeSpace/qp_best_approximation.py") << "' '" << out << "' " << p
        << " " << p + 1 << " " << x0 << " " << x1 << " " << y0 << " " << y1 << " " << 11 + p;
    ASSERT_EQ(RunCommand(cmd.str()), 0);
    std::ifstream in(out);
    // The file opens with a label, the expression, a second label and the number of points.
    // Extraction stops at white space, so the expression must be written without blanks.
    std::string word, expr;
    UInt numPoints = 0;
    in >> word >> expr >> word >> numPoints;
    // With no points the comparison loop below would check nothing and the test would pass, so an
    // empty or unreadable file has to stop it here.
    ASSERT_TRUE(in && numPoints > 0) << out;

    ScopedDomain scope;
    std::shared_ptr<GridVRT> grid =
        MakeGrid(2, {"a"}, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
    grid->FinishInit();
    scope.dom.AddGrid("default", grid);
    scope.dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, p));
    auto a = RegionElems(*grid, "a");
    auto fn = AttachFunction(space, *grid, 1, {a});
    fn->SetFctId(0);
    space->Finalize();
    std::map<int, double> vals;
    space->MapCoefFctToSpace({a}, CoefFunction::GenerateScalar(scope.dom.GetMathParser(), REAL_PART, expr, "0"), fn,
                             vals, false, {0}, false);

    const Elem* elem = grid->GetElem(1);
    auto* fe = dynamic_cast<FeH1Hi*>(space->GetFe(1));
    ASSERT_NE(fe, nullptr);
    StdVector<int> eqns;
    space->GetElemEqns(eqns, elem);
    ASSERT_EQ(vals.size(), eqns.GetSize()) << "p = " << p;
    auto map = grid->GetElemShapeMap(elem, false);
    for (UInt k = 0; k < numPoints; ++k) {
      Vector<double> x(2), xi, phi;
      double expected = 0;
      in >> x[0] >> x[1] >> expected;
      map->Global2Local(xi, x);
      fe->CalcShFnc(phi, xi, elem);
      ASSERT_EQ(phi.GetSize(), eqns.GetSize());
      double sum = 0;
      for (UInt i = 0; i < eqns.GetSize(); ++i)
        sum += vals.at(eqns[i]) * phi[i];
      EXPECT_NEAR(sum, expected, 1e-10) << "p = " << p << " at (" << x[0] << ", " << x[1] << ")";
    }
  }
}

// Order 3 has edge and face functions besides the vertex ones. The vertex functions sum to one, so
// 2.5 on each vertex and 0 elsewhere represents the constant without solving. Hence the exact
// comparison, and no context although the call asks to keep a system.
TEST(FeSpaceHiProjection, ConstantsGoStraightOntoTheVertices) {
  QuadSetup s(3, 1);
  std::map<int, double> vals;
  s.space->MapCoefFctToSpace({s.a}, s.Scalar("2.5"), s.fn, vals, true, {0}, false);
  EXPECT_TRUE(s.space->GetMapContexts().empty()) << "no system for a constant";
  StdVector<int> all, vertices;
  s.space->GetListEqns(all, s.a, 0, FeSpace::ALL);
  s.space->GetListEqns(vertices, s.a, 0, FeSpace::VERTEX);
  EXPECT_EQ(vals.size(), all.GetSize());
  const std::set<int> isVertex(vertices.begin(), vertices.end());
  for (const auto& [eqn, value] : vals)
    EXPECT_EQ(value, isVertex.count(eqn) ? 2.5 : 0.0) << eqn;
  // No dof asked for: nothing is written.
  std::map<int, double> none;
  s.space->MapCoefFctToSpace({s.a}, s.Scalar("2.5"), s.fn, none, true, {}, false);
  EXPECT_TRUE(none.empty());
}

TEST(FeSpaceHiProjection, TwoConditionsOnOneListKeepTheirOwnSystems) {
  QuadSetup s(1, 2);
  std::map<int, double> first, second;
  auto vector = [&](const std::string& a, const std::string& b) {
    return CoefFunction::GenerateVector(s.mp, REAL_PART, StdVector<std::string>{a, b}, StdVector<std::string>());
  };
  s.space->MapCoefFctToSpace({s.a, s.b}, vector("x+y", "0"), s.fn, first, true, {0}, false);
  s.space->MapCoefFctToSpace({s.a, s.b}, vector("0", "3*x-y"), s.fn, second, true, {1}, false);
  // Both calls use the same lists, and both contexts bear the same name, as checked below. The
  // name therefore cannot tell the two systems apart; the key of the context map has to.
  ASSERT_EQ(s.space->GetMapContexts().size(), 2u);
  for (const auto& [key, ctx] : s.space->GetMapContexts())
    EXPECT_EQ(ctx->params_->GetName(), "IDBC-a, b");
  // Both functions are linear, so order 1 reproduces them. Node 6 at (2, 1) gives 2 + 1 = 3 for
  // dof 0 and 3 * 2 - 1 = 5 for dof 1.
  for (UInt node = 1; node <= 6; ++node) {
    const Vector<double> x = s.Coord(node);
    EXPECT_NEAR(first.at(s.VertexEqn(node, 0)), x[0] + x[1], 1e-12) << node;
    EXPECT_NEAR(second.at(s.VertexEqn(node, 1)), 3 * x[0] - x[1], 1e-12) << node;
  }
  s.space->ReleaseElems();
  EXPECT_TRUE(s.space->GetMapContexts().empty());
}

TEST(FeSpaceHiProjection, AReusedSystemFollowsTheFunctionsTime) {
  QuadSetup s(1, 1);
  s.mp->RegisterVariable(MathParser::GLOBAL, "t", 0.5);
  auto f = s.Scalar("sin(t)*x");
  std::map<int, double> vals;
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, vals, true, {0}, false);
  ASSERT_EQ(s.space->GetMapContexts().size(), 1u);
  const FeSpaceHi::MapContext* ctx = s.space->GetMapContexts().begin()->second;
  EXPECT_EQ(ctx->params_->GetName(), "IDBC-b");
  EXPECT_NEAR(vals.at(s.VertexEqn(3, 0)), std::sin(0.5) * 2, 1e-12);
  // Registering t again changes its value while f stays the same object, so the second call has to
  // evaluate f anew although the matrix is kept. At node 3, where x = 2, the result moves from
  // about 0.959 to about 1.898.
  s.mp->RegisterVariable(MathParser::GLOBAL, "t", 1.25);
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, vals, true, {0}, false);
  ASSERT_EQ(s.space->GetMapContexts().size(), 1u);
  EXPECT_EQ(s.space->GetMapContexts().begin()->second, ctx) << "the system is not built again";
  const auto* solver = dynamic_cast<const PardisoSolver<double>*>(ctx->algSys_->GetSolver());
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver->GetCall().numericTimer.GetCalls(), 1) << "the matrix is factorised once";
  EXPECT_NEAR(vals.at(s.VertexEqn(3, 0)), std::sin(1.25) * 2, 1e-12);
  EXPECT_NEAR(vals.at(s.VertexEqn(2, 0)), std::sin(1.25) * 1, 1e-12);
}

TEST(FeSpaceHiProjection, AReusedSystemGivesWhatAFreshOneGives) {
  // Order 3: edge and face unknowns too. The values go into maps that hold
  // other keys already (between, below and above the list's): those stay.
  QuadSetup s(3, 1);
  s.mp->RegisterVariable(MathParser::GLOBAL, "t", 0.5);
  auto f = s.Scalar("sin(t)*x*x*y+cos(3*x)");
  std::map<int, double> before;
  for (int k = -3; k < 60; k += 2)
    before[k] = 99.0;
  std::map<int, double> reused = before, fresh = before, projected;
  // Builds the kept system at t = 0.5; the second call at t = 1.25 must overwrite all values of
  // this one. The two uncached calls follow at the same t, and projected starts empty so that its
  // keys are exactly those one projection writes.
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, reused, true, {0}, false);
  s.mp->RegisterVariable(MathParser::GLOBAL, "t", 1.25);
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, reused, true, {0}, false);
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, fresh, false, {0}, false);
  s.space->MapCoefFctToSpace({s.b}, f, s.fn, projected, false, {0}, false);
  EXPECT_EQ(reused, fresh);
  ASSERT_GT(projected.size(), 12u);
  for (const auto& [k, value] : before) {
    if (projected.count(k) == 0) {
      EXPECT_EQ(fresh.at(k), value) << k;
    }
  }
  for (const auto& [k, value] : projected)
    EXPECT_EQ(fresh.at(k), value) << k;
  // The merged map has the size of a union. With the 32 earlier keys and, say, 16 projected ones
  // of which 8 were there already, it holds 32 + 16 - 8 = 40.
  EXPECT_EQ(fresh.size(), before.size() + projected.size() - [&] {
    std::size_t shared = 0;
    for (const auto& entry : projected)
      shared += before.count(entry.first);
    return shared;
  }());
}

TEST(FeSpaceHiProjection, ConstantsAreProjectedOnEdgeElements) {
  ScopedDomain scope;
  std::shared_ptr<GridVRT> grid = TwoHexes();
  scope.dom.AddGrid("default", grid);
  scope.dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid.get()));
  auto space = NewSpace<FeSpaceHCurlHi>(*grid);
  auto a = RegionElems(*grid, "a");
  auto fn = AttachFunction(space, *grid, 1, {a});
  fn->SetFctId(0);
  space->Finalize();
  auto field = CoefFunction::GenerateVector(scope.dom.GetMathParser(), REAL_PART, StdVector<std::string>{"1", "0", "0"},
                                            StdVector<std::string>());
  std::map<int, double> vals;
  // An empty dof list writes nothing for the constant on the H1 space above, but here the
  // projection still runs. The lowest-order hexahedron has one unknown per edge, hence 12 values.
  space->MapCoefFctToSpace({a}, field, fn, vals, true, {}, false);
  EXPECT_EQ(space->GetMapContexts().size(), 1u) << "edge elements always project";
  EXPECT_EQ(vals.size(), 12u);
  // The x edges carry the field, the others nothing.
  UInt along = 0;
  // The magnitude is tested because the sign of an edge coefficient follows the edge's direction.
  // The field (1, 0, 0) has no tangential part on the y and z edges, which leaves the 4 edges
  // parallel to x.
  for (const auto& [eqn, value] : vals)
    along += std::abs(value) > 1e-12 ? 1 : 0;
  EXPECT_EQ(along, 4u);
}

// Three inputs leave nothing to project onto: no list, a list of nodes without elements, and an
// element list without entries. Each has its own message, and the last check shows that a refused
// call leaves vals untouched.
TEST(FeSpaceHiProjection, Refusals) {
  QuadSetup s(1, 1);
  std::map<int, double> vals;
  auto f = s.Scalar("x");
  EXPECT_EQ(MessageOf([&] { s.space->MapCoefFctToSpace({}, f, s.fn, vals, false, {0}, false); }),
            "FeSpaceHi: a coefficient function is to be mapped onto no entity list");
  auto nodes = std::make_shared<NodeList>(s.grid.get());
  nodes->SetNodes(StdVector<UInt>(1, 1));
  EXPECT_EQ(MessageOf([&] { s.space->MapCoefFctToSpace({nodes}, f, s.fn, vals, false, {0}, false); }),
            "FeSpaceHi: the lists '" + nodes->GetName() +
                "' give no element or surface-element unknowns to project onto");
  s.grid->AddNamedElems("none", StdVector<UInt>());
  auto empty = std::make_shared<ElemList>(s.grid.get());
  empty->SetNamedElems("none");
  EXPECT_EQ(MessageOf([&] { s.space->MapCoefFctToSpace({empty}, f, s.fn, vals, false, {0}, false); }),
            "FeSpaceHi: the entity list 'none' of a coefficient function to project holds no element");
  EXPECT_TRUE(vals.empty());
}

} // namespace
} // namespace Tessaron::Test
