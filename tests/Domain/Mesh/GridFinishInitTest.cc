/*
 * Checks what FinishInit accepts and what a GridVRT can answer once it has run. Each test builds a
 * small grid with MakeGrid, where an element spec gives type, region id and 1-based node numbers,
 * and then compares an error text caught by ErrorOf or queries the finished grid. Neighbour pairs
 * are read only after FinishInit and MapElemNeighbours have run, in that order.
 */
#include <gtest/gtest.h>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

TEST(GridFinishInit, EveryRegionNeedsElements) {
  auto grid = MakeGrid(2, {"a", "empty"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }),
            "Region has neither volume nor surface elements: empty");
  EXPECT_FALSE(grid->IsInitialized());
}

TEST(GridFinishInit, RegionIdsSetLaterMustNameARegion) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  // The move to region 3 raises nothing here; the bad id is reported only when FinishInit runs.
  grid->SetElemRegion(1, 3);
  EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }),
            "Element #1 has the region id 3, but the grid has 1 regions");
}

TEST(GridFinishInit, ClassifiesByDimensionBelowTheGrid) {
  // In a 3-D grid a line lies two dimensions below: it forms a volume region;
  // a triangle without a containing tetrahedron is a surface element without
  // neighbours; elements of no region join no list.
  auto grid = MakeGrid(3, {"lines", "tris"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                       {{ET_LINE2, 0, {1, 2}}, {ET_TRIA3, 1, {1, 2, 3}}, {ET_TET4, -1, {1, 2, 3, 4}},
                        {ET_TRIA3, -1, {2, 3, 4}}});
  grid->FinishInit();
  EXPECT_TRUE(grid->IsInitialized());
  StdVector<RegionIdType> ids;
  grid->GetVolRegionIds(ids);
  ASSERT_EQ(ids.GetSize(), 1u);
  EXPECT_EQ(ids[0], 0);
  grid->GetSurfRegionIds(ids);
  ASSERT_EQ(ids.GetSize(), 1u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(grid->GetMaxNumNodesPerElem(), 4u) << "elements of no region count too";
  auto* tri = dynamic_cast<SurfElem*>(grid->GetElem(2));
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->volElems[0], nullptr) << "the tetrahedron belongs to no volume region";
  EXPECT_NE(dynamic_cast<SurfElem*>(grid->GetElem(4)), nullptr);
  // -2 stands for all regions. The total takes in the two elements of region -1, while the volume
  // and surface counts see just the line and the first triangle.
  EXPECT_EQ(grid->GetNumElems(-2), 4u);
  EXPECT_EQ(grid->GetNumVolElems(-2), 1u);
  EXPECT_EQ(grid->GetNumSurfElems(-2), 1u);
}

TEST(GridFinishInit, NeighboursShareNodesAndSurfacesFindTheirVolumes) {
  // Tetrahedra 1 and 2 share a face, 1 and 3 an edge, 2 and 3 a node (5);
  // triangles 4 (face of 1 and 2) and 5 (outer face of 1) form "skin".
  auto grid = MakeGrid(3, {"vol", "skin"},
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {-1, 0, 0}, {0, -1, 0}},
                       {{ET_TET4, 0, {1, 2, 3, 4}},
                        {ET_TET4, 0, {2, 3, 4, 5}},
                        {ET_TET4, 0, {1, 4, 6, 7}},
                        {ET_TRIA3, 1, {2, 3, 4}},
                        {ET_TRIA3, 1, {1, 2, 3}}});
  grid->FinishInit();
  grid->MapElemNeighbours();
  auto neighbours = [&](UInt elem) {
    std::vector<std::pair<UInt, UInt>> pairs;
    for (const auto& pair : *grid->GetElem(elem)->Extended()->neighbours)
      pairs.emplace_back(pair.first->elemNum, pair.second);
    return pairs;
  };
  // Each pair is a neighbour's number and the count of shared nodes: element 1 shares nodes 1 and
  // 4 with element 3, and 2, 3 and 4 with element 2. The order of the pairs is checked too.
  EXPECT_EQ(neighbours(1), (std::vector<std::pair<UInt, UInt>>{{3, 2}, {2, 3}}));
  EXPECT_EQ(neighbours(2), (std::vector<std::pair<UInt, UInt>>{{1, 3}, {3, 1}}));
  EXPECT_EQ(grid->GetElem(4)->Extended()->neighbours, nullptr) << "surface elements take no part";

  StdVector<SurfElem*> touching;
  grid->GetSurfElemsNextToElem(1, touching, 1);
  ASSERT_EQ(touching.GetSize(), 2u);
  EXPECT_EQ(touching[0]->elemNum, 4u);
  EXPECT_EQ(touching[1]->elemNum, 5u);
  // Tetrahedron 3 has one node in common with each triangle (4 and 1), which is not enough. The
  // two entries left from the call above must be gone.
  grid->GetSurfElemsNextToElem(3, touching, 1);
  EXPECT_EQ(touching.GetSize(), 0u);
  EXPECT_EQ(ErrorOf([&] { grid->GetSurfElemsNextToElem(1, touching, 0); }),
            "GridVRT: The surface region with id '0' was not found in the grid!");
}

} // namespace
} // namespace Tessaron::Test
