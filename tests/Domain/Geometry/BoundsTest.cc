/*
 * Builds small meshes in memory and checks what the grid derives from them: regularity, element
 * counts per axis, the volume of the enclosing hull, bounding boxes and region volumes. Structured
 * produces the plates and blocks, WithDomain supplies the "default" coordinate system, and
 * AddPlaneList names the nodes on an axis-normal plane so that ComputeBoundingPlanes can intersect
 * such planes. FinishInit runs on each mesh before its properties are queried. Expected sizes
 * follow by hand from the cell counts and the spacing.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "GeometryTestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A structured grid of axis-parallel quadrilaterals (2-D) or hexahedra
//! (3-D) over the cells that keep(i, j, k) accepts; node (i, j, k) has the
//! number 1 + i + (nx+1) (j + (ny+1) k).
std::unique_ptr<TestGrid> Structured(UInt nx, UInt ny, UInt nz, double h,
                                     const std::function<bool(UInt, UInt, UInt)>& keep) {
  // nz == 0 selects a plate. The node loop then still runs once with k = 0, and the element loop
  // needs max(nz, 1) to make its single pass.
  const UInt dim = nz == 0 ? 2 : 3;
  std::vector<std::vector<double>> nodes;
  for (UInt k = 0; k <= nz; ++k)
    for (UInt j = 0; j <= ny; ++j)
      for (UInt i = 0; i <= nx; ++i)
        nodes.push_back(dim == 2 ? std::vector<double>{i * h, j * h}
                                 : std::vector<double>{i * h, j * h, k * h});
  // Matches the push order above, i fastest and counted from 1: with nx = 10, node (3, 2, 0) is 1
  // + 3 + 11 * 2 = 26.
  auto num = [&](UInt i, UInt j, UInt k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < std::max(nz, 1u); ++k)
    for (UInt j = 0; j < ny; ++j)
      for (UInt i = 0; i < nx; ++i) {
        // A rejected cell drops out, but its nodes stay in the node list, so a grid with cut-out
        // cells can hold nodes that no element uses.
        if (!keep(i, j, k))
          continue;
        // The corners go round the cell, not row by row, as otherwise the quadrilateral would
        // cross itself.
        std::vector<UInt> c = {num(i, j, k), num(i + 1, j, k), num(i + 1, j + 1, k), num(i, j + 1, k)};
        // The upper face repeats the lower one a node layer further on, for nx = ny = 2 by 3 * 3 =
        // 9 numbers.
        if (dim == 3)
          for (UInt q = 0; q < 4; ++q)
            c.push_back(c[q] + (nx + 1) * (ny + 1));
        elems.push_back({dim == 2 ? ET_QUAD4 : ET_HEXA8, 0, c});
      }
  return MakeTestGrid(dim, {"body"}, nodes, elems);
}

bool All(UInt, UInt, UInt) { return true; }

//! A domain with the default system of the grid.
struct WithDomain {
  // Only one Domain may exist at a time, so a test creates a single WithDomain. It is declared
  // after the grid and is therefore destroyed before it, which keeps the raw grid pointer valid.
  explicit WithDomain(Grid* grid) : dom(nullptr) {
    dom.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));
  }
  Domain dom;
};

TEST(Bounds, RegularPlateAndItsElementCounts) {
  auto grid = Structured(10, 5, 0, 0.1, All);
  WithDomain withDomain(grid.get());
  grid->FinishInit();
  EXPECT_TRUE(grid->IsRegular());
  // A plate reports 1 for the missing third direction, so the product of the entries is still the
  // element count, 50.
  EXPECT_EQ(grid->GetNumElemsPerDim().ToString(0), "10 5 1");

  // One node moved by 1e-4: its elements no longer have the first one's extent.
  auto moved = Structured(10, 5, 0, 0.1, All);
  Vector<double> c(3, 0.0);
  c[0] = 0.3 + 1e-4;
  c[1] = 0.2;
  // This is node 26 at (0.3, 0.2), an interior node shared by four elements. The move must come
  // before FinishInit, after which regularity is queried.
  moved->SetNodeCoordinate(1 + 3 + 11 * 2, c);
  moved->FinishInit();
  EXPECT_FALSE(moved->IsRegular());
  // An irregular grid answers with an empty vector and not with an error.
  EXPECT_EQ(moved->GetNumElemsPerDim().GetSize(), 0u);
}

TEST(Bounds, RegularityNeedsTheBoxShapeOfTheDimension) {
  // A triangle in a 2-D volume region, and lines as a regular surface region.
  auto grid = MakeTestGrid(2, {"mixed", "edge"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_TRIA3, 0, {2, 5, 6}},
                            {ET_LINE2, 1, {1, 2}}, {ET_LINE2, 1, {2, 5}}});
  grid->FinishInit();
  EXPECT_FALSE(grid->CheckRegularRegion(0));
  EXPECT_TRUE(grid->CheckRegularRegion(1));
  // One region that fails the check is enough to make the whole grid irregular, although region 1
  // passes.
  EXPECT_FALSE(grid->IsRegular());
}

TEST(Bounds, FilledCubeIsItsOwnHull) {
  auto grid = Structured(3, 3, 3, 1.0 / 3, All);
  WithDomain withDomain(grid.get());
  grid->FinishInit();
  // No node lists are named here: the filled box yields its own volume as the hull. The tolerance
  // absorbs the rounding of 3 * (1.0 / 3).
  EXPECT_NEAR(grid->ComputeBoundingPlanes(false), 1.0, 1e-14);
  EXPECT_NEAR(grid->CalcStructureVolume(false), 1.0, 1e-14);
  EXPECT_EQ(grid->GetNumElemsPerDim().ToString(0), "3 3 3");
}

//! Named node lists of the nodes whose coordinate axis equals value.
void AddPlaneList(GridVRT& grid, const std::string& name, UInt axis, double value) {
  StdVector<UInt> nodes;
  Vector<double> c;
  StdVector<Elem*> elems;
  grid.GetElems(elems);
  // Going through the elements leaves out nodes that belong to no cell, such as node 9 at (2, 2)
  // of the L-shaped plate below.
  StdVector<UInt> used;
  grid.GetNodesOfElems(used, elems, false);
  for (UInt n : used) {
    grid.GetNodeCoordinate(c, n, false);
    if (std::abs(c[axis] - value) < 1e-12)
      nodes.Push_back(n);
  }
  grid.AddNamedNodes(name, nodes);
}

TEST(Bounds, HullOfAnLShapedPlate) {
  // [0,2] x [0,1] and [0,1] x [1,2]: area 3, enclosing rectangle 4.
  auto grid = Structured(2, 2, 0, 1.0, [](UInt i, UInt j, UInt) { return !(i == 1 && j == 1); });
  WithDomain withDomain(grid.get());
  grid->FinishInit();
  // The structure volume counts the three cells present, whereas the hull below also covers the
  // missing corner.
  EXPECT_NEAR(grid->CalcStructureVolume(false), 3.0, 1e-14);
  AddPlaneList(*grid, "left", 0, 0.0);
  AddPlaneList(*grid, "right", 0, 2.0);
  EXPECT_EQ(grid->ComputeBoundingPlanes(false), -1.0) << "two parallel lines meet nowhere";
  AddPlaneList(*grid, "bottom", 1, 0.0);
  EXPECT_EQ(grid->ComputeBoundingPlanes(false), -1.0) << "two intersections span no parallelogram";
  AddPlaneList(*grid, "top", 1, 2.0);
  // Four lines meet in the corners of a 2 x 2 square, hence 4. The lists accumulate on the grid,
  // so each step adds one line to those before.
  EXPECT_NEAR(grid->ComputeBoundingPlanes(false), 4.0, 1e-14);
}

TEST(Bounds, HullOfAnLShapedBlock) {
  auto grid = Structured(2, 2, 1, 1.0, [](UInt i, UInt j, UInt) { return !(i == 1 && j == 1); });
  WithDomain withDomain(grid.get());
  grid->FinishInit();
  EXPECT_NEAR(grid->CalcStructureVolume(false), 3.0, 1e-14);
  // In the layer z = 0 these are the nodes with x = 0 and x = 1 in all three rows. They are
  // coplanar, yet the list must not count as a bounding plane.
  StdVector<UInt> centre{1, 2, 4, 5, 7, 8};
  grid->AddNamedNodes("center", centre);
  AddPlaneList(*grid, "x0", 0, 0.0);
  AddPlaneList(*grid, "x2", 0, 2.0);
  EXPECT_EQ(grid->ComputeBoundingPlanes(false), -1.0) << "\"center\" is no plane";
  AddPlaneList(*grid, "y0", 1, 0.0);
  AddPlaneList(*grid, "y2", 1, 2.0);
  AddPlaneList(*grid, "z0", 2, 0.0);
  AddPlaneList(*grid, "z1", 2, 1.0);
  // Six planes, two per axis, enclose 2 * 2 * 1 = 4, and "center" is still registered without
  // disturbing the result.
  EXPECT_NEAR(grid->ComputeBoundingPlanes(false), 4.0, 1e-13);

  // Three nodes on a line define no plane.
  StdVector<UInt> line{1, 2, 3};
  // Nodes 1, 2 and 3 are (0, 0, 0), (1, 0, 0) and (2, 0, 0). The six valid planes are still there,
  // so this list alone causes the error, and the message names it.
  grid->AddNamedNodes("line", line);
  EXPECT_EQ(ErrorOf([&] { grid->ComputeBoundingPlanes(false); }),
            "Could not calculate normal of bounding plane. The nodes of line seem to lie on a "
            "straight line and thus do not define a plane.");
}

TEST(Bounds, BoundingBoxesAndVolumes) {
  auto grid = Structured(4, 2, 0, 0.5, All);
  // This has to run before withDomain exists, because the error depends on there being no domain
  // to supply the default system.
  EXPECT_EQ(ErrorOf([&] {
              grid->FinishInit();
              grid->GetBoundingBox();
            }),
            "CalcRegionBoundingBox: no coordinate system was given and no domain exists to provide "
            "the coordinate system 'default'");
  WithDomain withDomain(grid.get());
  // The plate measures 4 * 0.5 = 2 by 2 * 0.5 = 1. With the flag set, the 2-D box gets a third
  // row, which is 0 to 0; without it there are two rows.
  const Matrix<double>& three = grid->GetBoundingBox(nullptr, true);
  ASSERT_EQ(three.GetNumRows(), 3u);
  EXPECT_EQ(three[0][0], 0.0);
  EXPECT_EQ(three[0][1], 2.0);
  EXPECT_EQ(three[1][1], 1.0);
  EXPECT_EQ(three[2][0], 0.0);
  EXPECT_EQ(three[2][1], 0.0);
  EXPECT_EQ(grid->GetBoundingBox().GetNumRows(), 2u);

  // A region without elements yields an inverted box, minimum 1e33 above maximum -1e33, so callers
  // can recognise it by min > max.
  const RegionIdType empty = grid->AddRegion("empty", 1);
  Matrix<double> box;
  grid->CalcRegionBoundingBox(empty, box);
  for (UInt i = 0; i < 2; ++i) {
    EXPECT_EQ(box[i][0], 1e33);
    EXPECT_EQ(box[i][1], -1e33);
  }

  // The depth affects only one of the two calls: the region keeps its area of 2, while the element
  // list gives 2 * 3 = 6.
  grid->SetDepthValue(3.0);
  EXPECT_NEAR(grid->CalcVolumeOfRegion(0, false), 2.0, 1e-14);
  EXPECT_NEAR(grid->CalcVolumeOfEntityList(grid->GetEntityList(EntityList::ELEM_LIST, "body"), false),
              6.0, 1e-14) << "entity lists are scaled by the depth";
  EXPECT_EQ(ErrorOf([&] {
              grid->CalcVolumeOfEntityList(grid->GetEntityList(EntityList::NODE_LIST, "body"), false);
            }),
            "CalcVolumeOfEntityList only possible for element and surface element list");
}

// Contrast with the irregular plate, which gets an empty vector: here the lone quadrilateral is a
// surface in a 3-D grid, and asking for the counts throws.
TEST(Bounds, ElementCountsNeedVolumeElements) {
  // Only surface elements: the grid counts as regular but has nothing to count.
  auto grid = MakeTestGrid(3, {"skin"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  EXPECT_EQ(ErrorOf([&] { grid->GetNumElemsPerDim(); }),
            "no volume elements in grid found, maybe dimension mismatch with analysis");
}

} // namespace
} // namespace Tessaron::Test
