#include <gtest/gtest.h>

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

} // namespace
} // namespace Tessaron::Test
