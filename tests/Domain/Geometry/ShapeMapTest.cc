/*
 * Checks the forward side of the element maps: Jacobians, determinants, volumes, gradients and
 * global coordinates, each against values that can be worked out by hand. A test builds a grid,
 * sets depth or axisymmetry if needed, requests the map through MapOf, and then queries the map
 * directly or fills a LocPointMapped through Set. Other tests pin down the refusals, such as a
 * negative determinant, a depth that is not positive or a map with no element, by comparing the
 * error text. The last ones cover the shared store of reference elements, its limit on threads,
 * and the text forms.
 */
#include <cmath>
#include <limits>

#include <omp.h>

#include <gtest/gtest.h>

#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "Domain/Mesh/ShapeMap/LocPointMapping.hh"
#include "FeBasis/Elements/BaseFE.hh"
#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

// Nodes run round the bottom face and then round the top face in the same sense, the order the
// hexahedra below use with connectivity 1 to 8.
const std::vector<std::vector<double>> unitCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

TEST(ShapeMap, VolumeOfTheUnitCubeWithAndWithoutDepth) {
  auto grid = MakeTestGrid(3, {"v"}, unitCube, {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  EXPECT_NEAR(MapOf(*grid, 1)->CalcVolume(false), 1.0, 1e-14);
  grid->SetDepthValue(2.0);
  // The map is requested again after the depth has changed, so that it carries the new value.
  auto map = MapOf(*grid, 1);
  EXPECT_DOUBLE_EQ(map->GetDepth(), 2.0);
  // The flag decides whether the depth is multiplied in: 1 * 2 = 2 with it, the bare volume 1
  // without. It has this effect on a three-dimensional grid too.
  EXPECT_NEAR(map->CalcVolume(true), 2.0, 1e-14);
  EXPECT_NEAR(map->CalcVolume(false), 1.0, 1e-14);
}

TEST(ShapeMap, DeterminantMeasuresOfSurfacesAndLinesInSpace) {
  // Triangle in space: J columns (2,0,1) and (0,3,0), |cross| = sqrt(45);
  // the pseudo-inverse (J^T J)^-1 J^T is diag(1/5, 1/9) J^T.
  auto grid = MakeTestGrid(3, {"s"}, {{0, 0, 0}, {2, 0, 1}, {0, 3, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  grid->FinishInit();
  auto map = MapOf(*grid, 1);
  EXPECT_NE(map->GetSurfElem(), nullptr);
  Matrix<double> jac;
  // The map of a straight triangle is affine, so the measure must be the same at a corner, in the
  // interior and on the slanted side.
  for (const LocPoint& lp : {Point({0, 0}), Point({0.2, 0.7}), Point({1.0 / 3, 1.0 / 3})})
    EXPECT_NEAR(map->CalcJ(jac, lp, false), std::sqrt(45.0), 1e-13);
  LocPointMapped lpm;
  lpm.Set(Point({0.25, 0.25}), map, 0.5);
  // The rows are the scaled columns of J: (2, 0, 1) / 5 = (0.4, 0, 0.2) and (0, 3, 0) / 9 = (0,
  // 1/3, 0). The inverse is 2 x 3, local directions by global coordinates.
  const double expected[2][3] = {{0.4, 0, 0.2}, {0, 1.0 / 3, 0}};
  ASSERT_EQ(lpm.jacInv.GetNumRows(), 2u);
  ASSERT_EQ(lpm.jacInv.GetNumCols(), 3u);
  for (UInt i = 0; i < 2; ++i)
    for (UInt j = 0; j < 3; ++j)
      EXPECT_NEAR(lpm.jacInv[i][j], expected[i][j], 1e-14);
  EXPECT_EQ(lpm.elem, grid->GetElem(1));
  EXPECT_DOUBLE_EQ(lpm.weight, 0.5);

  // A line of length 4 in the plane: column length over the reference length 2.
  auto plane = MakeTestGrid(2, {"l"}, {{1, 1}, {1 + 4 * 0.6, 1 + 4 * 0.8}}, {{ET_LINE2, 0, {1, 2}}});
  for (const LocPoint& lp : {Point({-1}), Point({0.3}), Point({1})})
    EXPECT_NEAR(MapOf(*plane, 1)->CalcJ(jac, lp, false), 2.0, 1e-14);
}

TEST(ShapeMap, ClockwiseQuadrilateralHasANegativeDeterminant) {
  auto grid = MakeTestGrid(2, {"plate"}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  auto map = MapOf(*grid, 1);
  Matrix<double> jac;
  // Half the side in each direction gives 0.5 * 0.5 = 0.25, negative because the nodes run
  // clockwise. CalcJ and CalcVolume report the sign rather than refuse it: over the reference area
  // of 4 the volume is -1.
  EXPECT_NEAR(map->CalcJ(jac, Point({0.3, -0.2}), false), -0.25, 1e-15);
  EXPECT_NEAR(map->CalcVolume(false), -1.0, 1e-14);
  LocPointMapped lpm;
  // Set, unlike CalcJ, throws on the negative determinant, and its message names element, nodes,
  // region and local point.
  EXPECT_EQ(ErrorOf([&] { LocPointMapping::Set(lpm, Point({0, 0.5}), map, 1.0); }),
            "Jacobian determinant of element 1 with connectivity 1 2 3 4 in region 'plate' is "
            "negative in local point [0, 0.5]!");
  EXPECT_NEAR(lpm.jacDet, -0.25, 1e-15) << "values written before the test stay";
}

TEST(ShapeMap, DegenerateElementGetsTheJacobianMessage) {
  // The three nodes lie on one line, so the determinant is 0 rather than below it; it is refused
  // with the same message.
  auto grid = MakeTestGrid(2, {"flat"}, {{0, 0}, {1, 0}, {2, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  LocPointMapped lpm;
  EXPECT_EQ(ErrorOf([&] { LocPointMapping::Set(lpm, Point({0.25, 0.25}), MapOf(*grid, 1), 1.0); }),
            "Jacobian determinant of element 1 with connectivity 1 2 3 in region 'flat' is "
            "negative in local point [0.25, 0.25]!");
}

TEST(ShapeMap, AxisymmetricFactorComesAfterTheSignTest) {
  // Quadrilateral [0,2] x [0,1]: det 0.5; r = x of the point.
  auto grid = MakeTestGrid(2, {"axi"}, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->SetAxi(true);
  auto map = MapOf(*grid, 1);
  LocPointMapped lpm;
  // At this edge r is 0, so the factor 2 * pi * r makes the final value 0. Set accepts it because
  // the plain determinant, 0.5, is what gets tested; with the factor applied first, a point on the
  // axis would be refused like the degenerate triangle.
  LocPointMapping::Set(lpm, Point({-1, 0}), map, 1.0);
  EXPECT_EQ(lpm.jacDet, 0.0);
  LocPointMapping::Set(lpm, Point({0.5, 0}), map, 1.0);
  // The local coordinate 0.5 lies at x = 1 + 0.5 = 1.5, which is the radius in the factor.
  EXPECT_NEAR(lpm.jacDet, 1.5 * 2 * M_PI * 0.5, 1e-13);
}

TEST(ShapeMap, DepthMustBePositive) {
  auto grid = MakeTestGrid(2, {"p"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  auto map = MapOf(*grid, 1);
  // NaN makes every ordered comparison false, so a test for depth <= 0 would let it pass. The
  // condition has to demand depth > 0.
  for (double depth : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(ErrorOf([&] { map->SetDepth(depth); }), "Depth of model must be > 0.") << depth;
  map->SetDepth(0.5);
  EXPECT_EQ(map->GetDepth(), 0.5);
  // A depth of 0 in the grid is noticed when a map is requested, not when it is stored.
  grid->SetDepthValue(0.0);
  EXPECT_EQ(ErrorOf([&] { MapOf(*grid, 1); }), "Depth of model must be > 0.");
}

TEST(ShapeMap, PyramidJacobianStaysFiniteAtTheApex) {
  // The reference pyramid maps onto itself: J is the identity everywhere,
  // at the apex too, where 1/(1 - zeta) is replaced by 1e12.
  auto grid = MakeTestGrid(3, {"p"}, {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 0, 1}},
                           {{ET_PYRA5, 0, {1, 2, 3, 4, 5}}});
  auto map = MapOf(*grid, 1);
  Matrix<double> jac;
  // The points are the apex itself, an ordinary interior point, and one so close to the apex that
  // 1/(1 - zeta) is about 1e13.
  for (const LocPoint& lp : {Point({0, 0, 1}), Point({0.2, -0.1, 0.5}), Point({0, 0, 1 - 1e-13})}) {
    const double det = map->CalcJ(jac, lp, false);
    EXPECT_TRUE(std::isfinite(det));
    for (UInt i = 0; i < 3; ++i)
      for (UInt j = 0; j < 3; ++j)
        EXPECT_NEAR(jac[i][j], i == j ? 1.0 : 0.0, 1e-12) << i << j;
  }
  // Volume of the pyramid of base 4 and height 1.
  EXPECT_NEAR(map->CalcVolume(false), 4.0 / 3, 1e-12);
}

TEST(ShapeMap, LocalGradientOfALinearFieldIsItsGradientTimesJ) {
  // f = 2x + 3y on a parallelogram: local gradient = grad(f)^T J.
  auto grid = MakeTestGrid(2, {"p"}, {{0, 0}, {2, 0.5}, {2.5, 2}, {0.5, 1.5}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  auto map = MapOf(*grid, 1);
  // One row per field component, one column per node; a scalar field on four nodes is 1 x 4.
  Matrix<double> values(1, 4), grad, jac;
  const double xy[4][2] = {{0, 0}, {2, 0.5}, {2.5, 2}, {0.5, 1.5}};
  // The nodal values of f are 0, 5.5, 11 and 5.5.
  for (UInt k = 0; k < 4; ++k)
    values[0][k] = 2 * xy[k][0] + 3 * xy[k][1];
  const LocPoint lp = Point({0.3, -0.6});
  map->CalcLocalGradient(grad, lp, values);
  map->CalcJacobian(jac, lp);
  // Rows of J are global coordinates and columns local directions. With the columns (1, 0.25) and
  // (0.25, 0.75), both entries of the gradient come to 2.75.
  for (UInt j = 0; j < 2; ++j)
    EXPECT_NEAR(grad[0][j], 2 * jac[0][j] + 3 * jac[1][j], 1e-14);
  Vector<double> global;
  // The local origin maps to the mean of the four nodes: (0 + 2 + 2.5 + 0.5) / 4 = 1.25 and (0 +
  // 0.5 + 2 + 1.5) / 4 = 1.
  map->Local2Global(global, Point({0, 0}));
  EXPECT_NEAR(global[0], 1.25, 1e-15);
  EXPECT_NEAR(global[1], 1.0, 1e-15);
}

TEST(ShapeMap, ElementsWithoutReferenceElementAreRefusedClearly) {
  auto grid = MakeTestGrid(2, {"p"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  // The polygon is a local object that is not part of the grid; it only borrows the grid's node
  // numbers. Its number 9 reappears in the message.
  Elem polygon;
  polygon.elemNum = 9;
  polygon.type = ET_POLYGON;
  polygon.connect = StdVector<UInt>{1, 2, 3};
  // Binding succeeds and leaves the base element null. The refusal comes only when a Jacobian is
  // asked for.
  auto map = grid->GetElemShapeMap(&polygon, false);
  EXPECT_EQ(map->GetBaseFE(), nullptr);
  Matrix<double> jac;
  EXPECT_EQ(ErrorOf([&] { map->CalcJ(jac, Point({0, 0}), false); }),
            "LagrangeElemShapeMap::CalcJacobian: element #9 of type POLYGON has no reference "
            "element for a shape map");
  // Built from a grid alone, the map has no element yet, and CalcVolume must say so.
  LagrangeElemShapeMap unbound(grid.get());
  EXPECT_EQ(ErrorOf([&] { unbound.CalcVolume(false); }),
            "ElemShapeMap::CalcVolume: the shape map is not bound to an element");
}

TEST(ShapeMap, GlobalCoordinatesOfMappedPoints) {
  auto grid = MakeTestGrid(3, {"v"}, unitCube, {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}});
  LocPointMapped lpm;
  LocPointMapping::Set(lpm, Point({0.5, -0.5, 0}), MapOf(*grid, 1), 1.0);
  Vector<double> out;
  LocPointMapping::GetGlobalCoord(lpm, out);
  // On the unit cube a global coordinate is (1 + local) / 2, so 0.5 gives 0.75, -0.5 gives 0.25
  // and 0 gives 0.5.
  EXPECT_NEAR(out[0], 0.75, 1e-15);
  EXPECT_NEAR(out[1], 0.25, 1e-15);
  EXPECT_NEAR(out[2], 0.5, 1e-15);
  // Without a shape map the point's number names a node of the domain's first
  // grid, and there is no domain here.
  LocPointMapped bare;
  bare.lp.number = 7;
  EXPECT_EQ(ErrorOf([&] { LocPointMapping::GetGlobalCoord(bare, out); }),
            "LocPointMapped::GetGlobalCoord: the point has no shape map, and no domain grid holds "
            "its node 7");
}

TEST(ShapeMap, ReferenceElementsPerThreadSlot) {
  FeTypeElemStore& store = LagrangeElemShapeMap::GetRefElemStore();
  const FEType types[] = {ET_LINE2, ET_LINE3, ET_TRIA3, ET_TRIA6, ET_QUAD4, ET_QUAD8,
                          ET_QUAD9, ET_TET4, ET_TET10, ET_HEXA8, ET_HEXA20, ET_HEXA27,
                          ET_WEDGE6, ET_WEDGE15, ET_WEDGE18, ET_PYRA5, ET_PYRA13, ET_PYRA14};
  for (FEType type : types) {
    BaseFE* fe = store.GetElem(type);
    ASSERT_NE(fe, nullptr) << FETypeEnum.ToString(type);
    EXPECT_EQ(fe->GetFeType(), type);
  }
  // Types without a reference element yield a null pointer rather than an exception, so callers
  // have to test for it.
  for (FEType type : {ET_POINT, ET_POLYGON, ET_POLYHEDRON, ET_UNDEF})
    EXPECT_EQ(store.GetElem(type), nullptr);

  // The program has one thread slot: a second OpenMP thread cannot bind a map.
  auto grid = MakeTestGrid(2, {"p"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  WarningRecorder warnings;
  // Each thread writes only to the string of its own index, so no lock is needed.
  std::string errors[2];
#pragma omp parallel num_threads(2)
  {
    // An exception must be caught by the thread that threw it, inside the parallel region; one
    // that left the region would end the program.
    try {
      MapOf(*grid, 1);
    } catch (const Exception& ex) {
      errors[omp_get_thread_num()] = ex.GetMsg();
    }
  }
  // The runtime may supply a single thread despite the request for two. The second string would
  // then stay empty, and the check is skipped unless two threads are available or the second one
  // did report an error.
  if (omp_get_max_threads() >= 2 || !errors[1].empty()) {
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "ThreadLocalStorage: thread index out of bounds - see warning above for details");
  }
}

TEST(ShapeMap, TextForm) {
  std::vector<std::vector<double>> nodes = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Seven elements share the same four nodes, so that the element number in the text, 7, differs
  // from every node number.
  std::vector<ElemSpec> elems(7, ElemSpec{ET_QUAD4, 0, {1, 2, 3, 4}});
  auto grid = MakeTestGrid(2, {"p"}, nodes, elems);
  const std::string text = MapOf(*grid, 7)->ToString();
  const std::string head = "e=7 c=1 2 3 4 bc=(0,0,0) co=";
  // Only the part up to "co=" is fixed; of what follows, the test asks merely that it is not
  // empty.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_GT(text.size(), head.size());
  // An empty vector still gets its parentheses. Components are joined by commas without spaces,
  // unlike the bracketed form of Vector::ToString.
  EXPECT_EQ(PointToString(Vector<double>()), "()");
  Vector<double> p(3, 0.5);
  p[2] = -2;
  EXPECT_EQ(PointToString(p), "(0.5,0.5,-2)");
}

} // namespace
} // namespace Tessaron::Test
