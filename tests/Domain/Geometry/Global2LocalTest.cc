/*
 * Checks the inverse of the element map: global points are turned back into local coordinates and
 * compared with the values they came from or with values worked out by hand. Random round trips
 * over many element types come first, built from DistortedElem and RandomLocal. Hand-made grids
 * then cover nodes, points outside the element, a point off a surface, the single Newton step and
 * the projections onto lines and planes. WarningRecorder shows whether the iteration reported
 * trouble, and ErrorOf yields the text of a refused call.
 */
#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A random point well inside the reference shape of the type.
Vector<double> RandomLocal(const ElemShape& shape, FEType type, std::mt19937& rng) {
  // The symmetric range serves directions that run from -1 to 1, the positive one the simplex
  // directions. Its lower end of 0.02 keeps the sum of the simplex draws away from zero, since
  // that sum is a divisor below.
  std::uniform_real_distribution<double> sym(-0.9, 0.9), unit(0.02, 0.9);
  Vector<double> p(shape.dim, 0.0);
  switch (Elem::GetShapeType(type)) {
  case ST_TRIA:
  case ST_TET:
  case ST_WEDGE: {
    // Barycentric weights scaled into the simplex part.
    const UInt simplexDims = Elem::GetShapeType(type) == ST_TET ? 3 : 2;
    double sum = 0.0;
    for (UInt i = 0; i < simplexDims; ++i)
      sum += (p[i] = unit(rng));
    // After scaling, the coordinates add up to the number drawn here, which is below 1, so the
    // point stays short of the slanted side. Draws 0.6 and 0.2 with a target of 0.4 give the scale
    // 0.5 and the point (0.3, 0.1).
    const double scale = std::uniform_real_distribution<double>(0.05, 0.95)(rng) / sum;
    for (UInt i = 0; i < simplexDims; ++i)
      p[i] *= scale;
    if (Elem::GetShapeType(type) == ST_WEDGE)
      p[2] = sym(rng);
    break;
  }
  case ST_PYRA: {
    // The height has to be drawn first, because the cross-section shrinks with it: at height 0.5
    // the other two coordinates stay within 0.45 of the axis.
    p[2] = std::uniform_real_distribution<double>(0.05, 0.85)(rng);
    p[0] = sym(rng) * (1.0 - p[2]);
    p[1] = sym(rng) * (1.0 - p[2]);
    break;
  }
  default:
    for (UInt i = 0; i < shape.dim; ++i)
      p[i] = sym(rng);
  }
  return p;
}

//! One element of the type in a grid of the given dimension: the reference
//! nodes mapped by a skewed affine map; with curved, the higher-order
//! nodes are moved off their straight places.
std::unique_ptr<TestGrid> DistortedElem(FEType type, UInt gridDim, bool curved) {
  InitStartupTables();
  const ElemShape& shape = Elem::shapes.at(type);
  const double a[3][3] = {{1.3, 0.2, 0.1}, {-0.15, 0.9, 0.25}, {0.05, -0.2, 1.1}};
  std::vector<std::vector<double>> nodes;
  std::vector<UInt> connect;
  for (UInt k = 0; k < shape.numNodes; ++k) {
    std::vector<double> x(gridDim, 0.0);
    for (UInt i = 0; i < gridDim; ++i) {
      // Only the first shape.dim columns of the matrix take part, so a line or surface element can
      // lie obliquely in a grid of higher dimension. A line in the plane, for example, runs along
      // (1.3, -0.15).
      for (UInt j = 0; j < shape.dim; ++j)
        x[i] += a[i][j] * shape.nodeCoords[k][j];
      // The shift differs per axis (0.5, 1.5, 2.5), so swapped coordinates would not go unnoticed.
      x[i] += 0.5 + i;
    }
    // Vertices stay where the affine map puts them. The shift is at most 0.04 and varies with node
    // and axis, which bends the element without folding it; a type that has only vertices is left
    // unchanged by the flag.
    if (curved && k >= shape.numVertices)
      for (UInt i = 0; i < gridDim; ++i)
        x[i] += 0.04 * std::sin(1.0 + 2.0 * k + i);
    nodes.push_back(x);
    connect.push_back(k + 1);
  }
  // Node numbers count from 1, hence k + 1 in the connectivity, and the single element is fetched
  // as number 1.
  return MakeTestGrid(gridDim, {"r"}, nodes, {{type, 0, connect}});
}

TEST(Global2Local, RandomPointsOfEveryElementTypeMapBack) {
  struct Case {
    FEType type;
    UInt gridDim;
    bool curved;
    double tol;
  };
  // Lines are inverted as straight segments; the PYRA14 line search stops
  // at a scaled residual of 1e-5.
  const Case cases[] = {
      {ET_LINE2, 2, false, 1e-10},  {ET_LINE3, 3, false, 1e-10},  {ET_TRIA3, 2, false, 1e-10},
      {ET_TRIA3, 3, false, 1e-10},  {ET_TRIA6, 2, true, 1e-10},   {ET_QUAD4, 2, false, 1e-10},
      {ET_QUAD8, 2, true, 1e-10},   {ET_QUAD9, 2, true, 1e-10},   {ET_QUAD4, 3, false, 1e-10},
      {ET_TET4, 3, false, 1e-10},   {ET_TET10, 3, true, 1e-10},   {ET_HEXA8, 3, false, 1e-10},
      {ET_HEXA20, 3, true, 1e-10},  {ET_HEXA27, 3, true, 1e-10},  {ET_WEDGE6, 3, false, 1e-10},
      {ET_WEDGE15, 3, true, 1e-10}, {ET_WEDGE18, 3, true, 1e-10}, {ET_PYRA5, 3, false, 1e-10},
      {ET_PYRA13, 3, true, 1e-10},  {ET_PYRA14, 3, true, 1e-10}};
  // The fixed seed repeats the same points on each run, so a failure can be reproduced.
  std::mt19937 rng(42);
  WarningRecorder warnings;
  for (const Case& c : cases) {
    auto grid = DistortedElem(c.type, c.gridDim, c.curved);
    auto map = MapOf(*grid, 1);
    const ElemShape& shape = Elem::shapes.at(c.type);
    for (int n = 0; n < 25; ++n) {
      const Vector<double> local = RandomLocal(shape, c.type, rng);
      Vector<double> global, back;
      map->Local2Global(global, LocPoint(local));
      map->Global2Local(back, global);
      // The result may have more components than the element has dimensions: a line in the plane
      // returns two, the second being 0. Only the first shape.dim are compared.
      ASSERT_GE(back.GetSize(), shape.dim) << FETypeEnum.ToString(c.type);
      for (UInt i = 0; i < shape.dim; ++i)
        EXPECT_NEAR(back[i], local[i], c.tol) << FETypeEnum.ToString(c.type) << " " << local;
      // A tolerance of 0 is enough here, because RandomLocal keeps its points off the boundary by
      // far more than the 1e-10 allowed for the round trip.
      EXPECT_TRUE(map->CoordIsInsideElem(back, 0.0)) << FETypeEnum.ToString(c.type) << " " << local;
    }
  }
  // The streamed text is evaluated only if the expectation fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(warnings.messages.empty()) << warnings.messages.front();
}

TEST(Global2Local, NodesReturnTheirReferenceCoordinatesExactly) {
  InitStartupTables();
  for (FEType type : {ET_HEXA8, ET_TET10, ET_WEDGE15, ET_PYRA14, ET_QUAD9}) {
    // The elements are curved where they have nodes beyond the vertices, so a node's coordinates
    // cannot be recovered by undoing the affine map alone.
    auto grid = DistortedElem(type, Elem::shapes.at(type).dim, true);
    auto map = MapOf(*grid, 1);
    const ElemShape& shape = Elem::shapes.at(type);
    for (UInt k = 0; k < shape.numNodes; ++k) {
      Vector<double> global, local;
      grid->GetNodeCoordinate(global, k + 1, false);
      map->Global2Local(local, global);
      // Compared without a tolerance: a node has to give back its reference coordinates to the
      // last bit, not merely a converged approximation.
      for (UInt i = 0; i < shape.dim; ++i)
        EXPECT_EQ(local[i], shape.nodeCoords[k][i]) << FETypeEnum.ToString(type) << " node " << k + 1;
    }
  }
  // Node 7 of the unit-cube hexahedron.
  auto cube = MakeTestGrid(3, {"c"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                           {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  Vector<double> local;
  MapOf(*cube, 1)->Global2Local(local, Point({1, 1, 1}).coords);
  EXPECT_EQ(local.ToString(), "[1, 1, 1]");
}

TEST(Global2Local, PointCasesAndTheInsideTest) {
  // The line's midpoint (1, 1) is local 0 and its ends are -1 and 1, so a global point (s, s) has
  // the local coordinate s - 1. Both triangles are the unit triangle, whose local coordinates
  // equal the global x and y.
  auto line = MakeTestGrid(2, {"l"}, {{0, 0}, {2, 2}}, {{ET_LINE2, 0, {1, 2}}});
  auto tria = MakeTestGrid(3, {"t"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  auto plane = MakeTestGrid(2, {"t"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  struct Case {
    const Grid* grid;
    Vector<double> global;
    const char* expected; // local coordinates
    bool inside;
  };
  // Points outside still get their true local coordinates, with no clamping to the element; only
  // the inside test tells them apart. For (0.75, 0.75) the sum 1.5 exceeds 1, although each
  // coordinate alone is within range.
  const Case cases[] = {
      {line.get(), Point({1, 1}).coords, "[0, 0]", true},
      {line.get(), Point({1.5, 1.5}).coords, "[0.5, 0]", true},
      {line.get(), Point({3, 3}).coords, "[2, 0]", false},      // beyond the end
      {line.get(), Point({-0.5, -0.5}).coords, "[-1.5, 0]", false},
      {tria.get(), Point({0.25, 0.25, 0}).coords, "[0.25, 0.25]", true},
      {tria.get(), Point({0.75, 0.75, 0}).coords, "[0.75, 0.75]", false}, // beyond the hypotenuse
      {tria.get(), Point({-0.25, 0.5, 0}).coords, "[-0.25, 0.5]", false},
      {plane.get(), Point({0.5, -0.25}).coords, "[0.5, -0.25]", false},
  };
  for (const Case& c : cases) {
    auto map = MapOf(*c.grid, 1);
    Vector<double> local;
    map->Global2Local(local, c.global);
    EXPECT_EQ(local.ToString(), c.expected) << c.global;
    EXPECT_EQ(map->CoordIsInsideElem(local, 0.0), c.inside) << c.global;
  }
}

TEST(Global2Local, ParallelogramHasExactClosedFormCoordinates) {
  auto grid = MakeTestGrid(2, {"q"}, {{0, 0}, {2, 0}, {3, 1}, {1, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  Vector<double> local;
  // The map is affine: x = (1.5 + ξ + η/2, 0.5 + η/2).
  MapOf(*grid, 1)->Global2Local(local, Point({1.75, 0.25}).coords);
  // From 0.25 = 0.5 + η/2 follows η = -0.5, and then 1.75 = 1.5 + ξ - 0.25 gives ξ = 0.5.
  EXPECT_NEAR(local[0], 0.5, 1e-14);
  EXPECT_NEAR(local[1], -0.5, 1e-14);
}

TEST(Global2Local, SurfaceQuadInSpaceSettlesOnTheProjectionAndWarns) {
  auto grid = MakeTestGrid(3, {"q"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  WarningRecorder warnings;
  Vector<double> local;
  // The point hovers 0.1 above the unit square. Its foot (0.75, 0.25) has the local coordinates 2
  // * 0.75 - 1 = 0.5 and 2 * 0.25 - 1 = -0.5, but the height cannot be removed by moving within
  // the surface.
  MapOf(*grid, 1)->Global2Local(local, Point({0.75, 0.25, 0.1}).coords);
  EXPECT_NEAR(local[0], 0.5, 1e-12);
  EXPECT_NEAR(local[1], -0.5, 1e-12);
  ASSERT_EQ(warnings.messages.size(), 1u);
  // Searching backwards from position 0 tests for a prefix. The expected text stops after -0.5 so
  // that further digits or components may follow.
  EXPECT_EQ(warnings.messages[0].rfind("Newton-Raphson algorithm did not converge for global to "
                                       "local conversion in point[0.75, 0.25, 0.1]. The determined "
                                       "local coordinates are [0.5, -0.5",
                                       0),
            0u)
      << warnings.messages[0];
  // The residual that remains is the distance from the surface, 0.1.
  EXPECT_NE(warnings.messages[0].find("The remaining f_test is 0.1"), std::string::npos);
}

TEST(Global2Local, NewtonStepShapes) {
  Matrix<double> jac(2, 1);
  double r[3] = {1, 1, 1}, delta[3];
  // A Jacobian with a single column is refused, with two rows as well as with three.
  EXPECT_EQ(ErrorOf([&] { LagrangeElemShapeMap::CalcNewtonStep(jac, r, delta); }), "Not implemented yet");
  jac.Resize(3, 1);
  EXPECT_EQ(ErrorOf([&] { LagrangeElemShapeMap::CalcNewtonStep(jac, r, delta); }), "Not implemented yet");
  // 3 x 2: the normal part of the residual is dropped.
  jac.Resize(3, 2);
  jac.Init();
  jac[0][0] = 2.0;
  jac[1][1] = 4.0;
  const double residual[3] = {2.0, -4.0, 7.0};
  // The columns (2, 0, 0) and (0, 4, 0) span an area of 8, which is the value returned. The step
  // carries the opposite sign of the residual: -(2/2) = -1 and -(-4/4) = 1. The third residual, 7,
  // is normal to both columns and has no influence.
  EXPECT_DOUBLE_EQ(LagrangeElemShapeMap::CalcNewtonStep(jac, residual, delta), 8.0);
  EXPECT_DOUBLE_EQ(delta[0], -1.0);
  EXPECT_DOUBLE_EQ(delta[1], 1.0);
}

TEST(Global2Local, Projections) {
  auto line = MakeTestGrid(2, {"l"}, {{0, 0}, {1, 0}}, {{ET_LINE2, 0, {1, 2}}});
  auto map = MapOf(*line, 1);
  Vector<double> p = Point({0.5, 3}).coords;
  // The vector is both input and output: p is overwritten with its projection along the given
  // direction.
  map->ProjectOntoSurfElem(Point({0, 1}).coords, p);
  EXPECT_EQ(p.ToString(), "[0.5, 0]");
  // Along an oblique direction onto the plane z = 1 of a triangle.
  auto tria = MakeTestGrid(3, {"t"}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  // Reaching z = 1 from z = 3 takes -2 times the direction (1, 0, 1), so x becomes 0.2 - 2 = -1.8.
  // That lies outside the triangle: the target is its plane, not its area.
  p = Point({0.2, 0.2, 3}).coords;
  MapOf(*tria, 1)->ProjectOntoSurfElem(Point({1, 0, 1}).coords, p);
  EXPECT_NEAR(p[0], -1.8, 1e-14);
  EXPECT_NEAR(p[2], 1.0, 1e-14);

  double angle = std::numbers::pi / 2;
  const Vector<double> zero = Point({0, 0}).coords;
  // A quarter turn about the origin takes (0, 1) to (-1, 0). The point (0.5, 0), tried next,
  // already lies on the line and comes back unchanged.
  p = Point({0, 1}).coords;
  map->ProjectCakePiece(zero, zero, angle, p);
  EXPECT_NEAR(p[0], -1.0, 1e-15);
  EXPECT_NEAR(p[1], 0.0, 1e-15);
  p = Point({0.5, 0}).coords;
  map->ProjectCakePiece(zero, zero, angle, p);
  EXPECT_EQ(p.ToString(), "[0.5, 0]");
  // The two branches undo each other.
  const Vector<double> offset = Point({0.1, -0.3}).coords, centre = Point({0.2, 0.1}).coords;
  p = Point({0.3, 0.8}).coords;
  // The first call's result is the second call's input, and the pair must lead back to the
  // starting point even with an offset and a centre away from the origin.
  map->ProjectCakePiece(offset, centre, angle, p);
  map->ProjectCakePiece(offset, centre, angle, p);
  EXPECT_NEAR(p[0], 0.3, 1e-14);
  EXPECT_NEAR(p[1], 0.8, 1e-14);

  auto quad = MakeTestGrid(2, {"q"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  p = Point({0.5, 3}).coords;
  EXPECT_EQ(ErrorOf([&] { MapOf(*quad, 1)->ProjectOntoSurfElem(Point({0, 1}).coords, p); }),
            "It is possible to project onto a surface element only.");
  EXPECT_EQ(ErrorOf([&] { MapOf(*quad, 1)->ProjectCakePiece(zero, zero, angle, p); }),
            "It is possible to project onto a surface element only.");
  // A triangle in space passes the surface test that stopped the quadrilateral, and is then
  // refused for its dimension.
  EXPECT_EQ(ErrorOf([&] { MapOf(*tria, 1)->ProjectCakePiece(zero, zero, angle, p); }),
            "Cake-piece projection only implemented in 2D so far!");
  // None of the three refused calls may have altered the point.
  EXPECT_EQ(p.ToString(), "[0.5, 3]");
}

} // namespace
} // namespace Tessaron::Test
