/*
 * Checks the index that leads from a node to the elements containing it, as used by the grid's
 * neighbour queries. The first query builds the index and later ones reuse it until
 * ClearNodeElemMap drops it. The tests cover element order, region filters, repeated entries,
 * stale contents, concurrent first use and the size limits.
 */
#include <thread>

#include <gtest/gtest.h>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

// Two triangles (1, 2, 3) and (2, 4, 3) of region "a", a line (4, 5) of
// region "b" and node 6 of no element.
std::unique_ptr<GridVRT> TwoTriangles() {
  // Elements are numbered from 1 in list order, so the line is element 3. Region ids count from 0:
  // "a" is 0 and "b" is 1.
  return MakeGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 3}},
                  {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {2, 4, 3}}, {ET_LINE2, 1, {4, 5}}});
}

TEST(NodeElemMap, ElementsOfEachNodeInNumberOrder) {
  auto grid = TwoTriangles();
  grid->FinishInit();
  struct Case {
    UInt node;
    std::vector<UInt> elems;
  };
  const std::vector<Case> cases = {
      {1, {1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {5, {3}}, {6, {}}};
  StdVector<const Elem*> elems;
  for (const Case& c : cases) {
    // The vector is reused, so each query has to replace its contents; node 6 must leave it empty.
    grid->GetElemsNextToNode(elems, c.node);
    EXPECT_EQ(ElemNums(elems), c.elems) << "node " << c.node;
    StdVector<Elem*> ofNode = grid->GetElemsOfNode(c.node);
    EXPECT_EQ(ofNode.GetSize(), c.elems.size()) << "node " << c.node;
  }
  EXPECT_EQ(ErrorOf([&] { grid->GetElemsNextToNode(elems, 7); }),
            "GridVRT: There are only 6 nodes in the grid. You requested the elements of node number 7");
  EXPECT_EQ(ErrorOf([&] { grid->GetElemsNextToNode(elems, 0); }),
            "GridVRT: There are only 6 nodes in the grid. You requested the elements of node number 0");
}

TEST(NodeElemMap, RegionFilterCountsEachListedEntry) {
  auto grid = TwoTriangles();
  grid->FinishInit();
  StdVector<const Elem*> elems;
  grid->GetElemsNextToNode(elems, 4, StdVector<RegionIdType>{1});
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{3}));
  // Region 0 is listed twice, so element 2 is returned once for each entry.
  grid->GetElemsNextToNode(elems, 4, StdVector<RegionIdType>{0, 0});
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{2, 2}));
  UInt count = 0;
  grid->GetNumElemsNextToNode(count, 2, StdVector<RegionIdType>{0, 0});
  // Node 2 touches two elements of region 0, and each counts twice.
  EXPECT_EQ(count, 4u);
  // With several nodes an element is returned once, although nodes 2 and 3 share both triangles.
  grid->GetElemsNextToNodes(elems, StdVector<UInt>{2, 3}, StdVector<RegionIdType>{0, 1});
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{1, 2}));
  // Elements keep the order in which they are first met: node 5 gives 3, node 3 gives 1 and 2, and
  // node 4 adds nothing new.
  grid->GetElemsNextToNodes(elems, StdVector<UInt>{5, 3, 4}, StdVector<RegionIdType>{0, 1});
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{3, 1, 2}));
}

TEST(NodeElemMap, IndexKeepsItsStateUntilCleared) {
  auto grid = TwoTriangles();
  grid->FinishInit();
  StdVector<const Elem*> elems;
  // This query builds the index before the new line exists; without it the next query would
  // already find element 4.
  grid->GetElemsNextToNode(elems, 5);
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{3}));
  auto* line = new SurfElem();
  line->type = ET_LINE2;
  line->connect = StdVector<UInt>{5, 6};
  StdVector<UInt> nums;
  grid->AddSurfElems(1, StdVector<SurfElem*>{line}, nums);
  grid->GetElemsNextToNode(elems, 5);
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{3})) << "the index is not updated";
  grid->ClearNodeElemMap();
  grid->GetElemsNextToNode(elems, 5);
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{3, 4}));
}

// Runs without FinishInit, which the index does not need here.
TEST(NodeElemMap, NodeListedTwiceIsEnteredTwice) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {0, 1}}, {{ET_TRIA3, 0, {1, 1, 3}}});
  StdVector<const Elem*> elems;
  grid->GetElemsNextToNode(elems, 1);
  EXPECT_EQ(ElemNums(elems), (std::vector<UInt>{1, 1}));
  grid->GetElemsNextToNode(elems, 2);
  EXPECT_EQ(elems.GetSize(), 0u);
}

TEST(NodeElemMap, ConcurrentFirstQueriesBuildOneIndex) {
  auto grid = TwoTriangles();
  grid->FinishInit();
  // One slot per thread, sized beforehand, lets the threads write without a lock.
  std::vector<std::vector<UInt>> seen(8);
  std::vector<std::thread> threads;
  for (UInt t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      StdVector<const Elem*> elems;
      grid->GetElemsNextToNode(elems, 4);
      seen[t] = ElemNums(elems);
    });
  for (auto& thread : threads)
    thread.join();
  for (const auto& nums : seen)
    EXPECT_EQ(nums, (std::vector<UInt>{2, 3}));
}

} // namespace
} // namespace Tessaron::Test

namespace Tessaron::Test {
namespace {

// The using declaration makes the check callable from the test, without building a grid of that
// size.
struct IndexSizeProbe : GridVRT {
  using GridVRT::NodeElemIndexSizeError;
};

TEST(NodeElemMap, SizesBeyondThe32BitOffsetsAreRefused) {
  // The 64-bit type keeps max + 1 from wrapping to 0. The largest accepted sizes are max - 2 nodes
  // and max entries.
  const unsigned long long max = 4294967295ull;
  EXPECT_EQ(IndexSizeProbe::NodeElemIndexSizeError(max - 2, max), "");
  EXPECT_EQ(IndexSizeProbe::NodeElemIndexSizeError(max - 1, 0),
            "GridVRT: 4294967294 nodes exceed the 32-bit range of the node-to-element index");
  EXPECT_EQ(IndexSizeProbe::NodeElemIndexSizeError(10, max + 1),
            "GridVRT: 4294967296 node-to-element entries exceed the 32-bit range of the "
            "node-to-element index");
}

} // namespace
} // namespace Tessaron::Test
