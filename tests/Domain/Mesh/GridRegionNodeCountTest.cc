#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

// A strip of four unit squares, nodes 1-5 along y = 0 and 6-10 along y = 1;
// the squares alternate between regions "a" and "b", and two edges on y = 0
// form the line region "edge". Shared nodes count once per region.
TEST(GridRegionNodeCount, InterleavedRegionsCountSharedNodesOnce) {
  std::vector<std::vector<double>> coords;
  for (double y : {0.0, 1.0})
    for (double x = 0; x < 5; ++x)
      coords.push_back({x, y});
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < 4; ++k)
    elems.push_back({ET_QUAD4, static_cast<RegionIdType>(k % 2), {k + 1, k + 2, k + 7, k + 6}});
  elems.push_back({ET_LINE2, 2, {1, 2}});
  elems.push_back({ET_LINE2, 2, {2, 3}});
  auto grid = MakeGrid(2, {"a", "b", "edge"}, coords, elems);
  grid->FinishInit();

  // a: squares 1 and 3 cover columns 1-4; b: squares 2 and 4 columns 2-5.
  const struct {
    RegionIdType region;
    std::vector<UInt> nodes;
  } cases[] = {{0, {1, 2, 3, 4, 6, 7, 8, 9}}, {1, {2, 3, 4, 5, 7, 8, 9, 10}}, {2, {1, 2, 3}}};
  for (const auto& c : cases) {
    StdVector<UInt> nodes;
    grid->GetNodesByRegion(nodes, c.region);
    EXPECT_EQ(ToStd(nodes), c.nodes) << c.region;
    EXPECT_EQ(grid->GetNumNodes(c.region), c.nodes.size()) << c.region;
  }
  EXPECT_EQ(grid->GetNumElems(0), 2u);
  EXPECT_EQ(grid->GetNumElems(1), 2u);
  EXPECT_EQ(grid->GetNumSurfElems(2), 2u);
}

// A strip long enough for the completion's parallel walks: squares k = 0 ...
// n-1 (nodes k+1, k+2 along y = 0 and their partners n+2 ... along y = 1) in
// runs of 700 that cycle through regions "a", "b", "c", and every 97th
// bottom edge as an element of the line region "edge", placed between the
// squares. The lists keep element order and the node counts are those of a
// plain set of each region's nodes.
TEST(GridRegionNodeCount, LargeGridListsFollowElementOrder) {
  const UInt n = 50000;
  std::vector<std::vector<double>> coords;
  for (double y : {0.0, 1.0})
    for (UInt x = 0; x <= n; ++x)
      coords.push_back({static_cast<double>(x), y});
  std::vector<ElemSpec> elems;
  std::vector<std::vector<UInt>> expectedElems(4);
  std::vector<std::set<UInt>> expectedNodes(4);
  for (UInt k = 0; k < n; ++k) {
    const RegionIdType region = static_cast<RegionIdType>((k / 700) % 3);
    elems.push_back({ET_QUAD4, region, {k + 1, k + 2, n + k + 3, n + k + 2}});
    expectedElems[region].push_back(static_cast<UInt>(elems.size()));
    expectedNodes[region].insert(elems.back().connect.begin(), elems.back().connect.end());
    if (k % 97 == 0) {
      elems.push_back({ET_LINE2, 3, {k + 1, k + 2}});
      expectedElems[3].push_back(static_cast<UInt>(elems.size()));
      expectedNodes[3].insert({k + 1, k + 2});
    }
  }
  auto grid = MakeGrid(2, {"a", "b", "c", "edge"}, coords, elems);
  grid->FinishInit();

  for (RegionIdType region = 0; region < 4; ++region) {
    StdVector<UInt> elemNums;
    grid->GetElemNumsByRegion(elemNums, region);
    EXPECT_EQ(ToStd(elemNums), expectedElems[region]) << region;
    StdVector<UInt> nodes;
    grid->GetNodesByRegion(nodes, region);
    EXPECT_EQ(ToStd(nodes), std::vector<UInt>(expectedNodes[region].begin(),
                                              expectedNodes[region].end()))
        << region;
    EXPECT_EQ(grid->GetNumNodes(region), expectedNodes[region].size()) << region;
  }
  EXPECT_EQ(grid->GetNumSurfElems(3), expectedElems[3].size());
  EXPECT_EQ(grid->GetMaxNumNodesPerElem(), 4u);
}

// Mixed dimensions in one region of a large grid (a point moved into the
// region of lines after the fill): the element order decides, as for a
// small grid. A point before the lines passes (the region takes the lines'
// dimension); a point after them is refused, naming that element.
TEST(GridRegionNodeCount, LargeGridMixedDimensionsFollowElementOrder) {
  const UInt n = 40000;
  std::vector<std::vector<double>> coords;
  for (UInt x = 0; x <= n; ++x)
    coords.push_back({static_cast<double>(x), 0.0, 0.0});
  for (const bool pointFirst : {true, false}) {
    std::vector<ElemSpec> elems;
    if (pointFirst)
      elems.push_back({ET_POINT, Grid::NO_REGION, {1}});
    for (UInt k = 0; k < n; ++k)
      elems.push_back({ET_LINE2, 0, {k + 1, k + 2}});
    if (!pointFirst)
      elems.push_back({ET_POINT, Grid::NO_REGION, {1}});
    auto grid = MakeGrid(3, {"mixed"}, coords, elems);
    const UInt point = pointFirst ? 1 : n + 1;
    grid->SetElemRegion(point, 0);
    if (pointFirst) {
      grid->FinishInit();
      EXPECT_EQ(grid->GetNumElems(0), n + 1);
      EXPECT_EQ(grid->GetNumNodes(0), n + 1);
    } else {
      EXPECT_EQ(ErrorOf([&] { grid->FinishInit(); }),
                "Elements with different dimensions have been encountered in region "
                "'mixed'!\nThe error occurred while examining element " +
                    std::to_string(point) + ".\nPlease check your mesh file!");
    }
  }
}

} // namespace
} // namespace Tessaron::Test
