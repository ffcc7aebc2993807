/*
 * Exercises the mesh storage of GridVRT: nodes, elements, regions, node offsets and extension
 * records, judged by values read back, counts and exact error texts. Grids are built by hand with
 * InitStartupTables, AddNodes, AddElems and a fill call, or through MakeGrid, and FinishInit comes
 * before a test reads region lists. Node and element numbers start at 1 while region ids start at
 * 0; id -2 addresses all regions and id -1 marks an element without one. Two tests fill one grid
 * item by item and a second one in bulk, and require the same state from both, even after a
 * refusal.
 */
#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

// Gives three entries whatever the grid's dimension, so a plane grid is handed a z value too and
// has to accept or refuse it.
Vector<double> Coord(double x, double y, double z) {
  Vector<double> c(3, 0.0);
  c[0] = x;
  c[1] = y;
  c[2] = z;
  return c;
}

TEST(GridStorage, NewNodesLieAtTheOriginAndNumbersAreChecked) {
  InitStartupTables();
  GridVRT grid(2, nullptr, nullptr, "default");
  grid.AddNodes(3);
  Vector<double> out;
  // The vector starts empty and has two entries afterwards: the getter sizes its output to the
  // dimension of the grid.
  grid.GetNodeCoordinate(out, 3, false);
  ASSERT_EQ(out.GetSize(), 2u);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
  const std::string msg = "GridVRT: There are only 3 nodes in the grid. You requested coordinates "
                          "for node number 4. Go check your mesh file!";
  EXPECT_EQ(ErrorOf([&] { grid.GetNodeCoordinate(out, 4, false); }), msg);
  EXPECT_EQ(ErrorOf([&] { grid.GetNodeCoordinate3D(out, 4, false); }), msg);
  StdVector<Vector<double>> outs;
  // Node 1 exists and node 4 does not; one bad number in the list refuses the request, with the
  // same text as the single-node getters.
  EXPECT_EQ(ErrorOf([&] { grid.GetNodeCoordinates(outs, StdVector<UInt>{1, 4}, false); }), msg);
  EXPECT_EQ(ErrorOf([&] { grid.SetNodeCoordinate(4, Coord(1, 1, 0)); }),
            "GridVRT: There are only 3 nodes in the grid. You wanted to set coordinates for node "
            "number 4");
  // Numbers start at 1, so 0 is as invalid as 4. A check against the upper bound alone would let
  // it through, because 0 is below 3.
  EXPECT_EQ(ErrorOf([&] { grid.SetNodeCoordinate(0, Coord(1, 1, 0)); }),
            "GridVRT: There are only 3 nodes in the grid. You wanted to set coordinates for node "
            "number 0");
}

TEST(GridStorage, TwoDimensionalGridToleratesOnlyRoundOffInZ) {
  InitStartupTables();
  GridVRT grid(2, nullptr, nullptr, "default");
  grid.AddNodes(1);
  // A z of 1e-16 passes and 1e-14 below is refused, so the tolerance lies between these two. A
  // change of the limit has to stay inside that range to keep both results.
  grid.SetNodeCoordinate(1, Coord(1, 2, 1e-16));
  Vector<double> out;
  grid.GetNodeCoordinate(out, 1, false);
  ASSERT_EQ(out.GetSize(), 2u);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 2.0);
  EXPECT_EQ(ErrorOf([&] { grid.SetNodeCoordinate(1, Coord(1, 2, 1e-14)); }),
            "GridVRT: Dimension of grid is 2D. But you wanted to set the 3D coordinate (1, 2, "
            "1e-14) for node number 1");
  // The three-entry getter works on a plane grid as well and fills z with exactly 0, so the
  // accepted 1e-16 does not come back.
  grid.GetNodeCoordinate3D(out, 1, false);
  ASSERT_EQ(out.GetSize(), 3u);
  EXPECT_EQ(out[2], 0.0);
  // One entry is less than the two a plane grid needs; the length is refused with a message of its
  // own.
  Vector<double> shortCoord(1, 5.0);
  EXPECT_EQ(ErrorOf([&] { grid.SetNodeCoordinate(1, shortCoord); }),
            "GridVRT: The coordinate for node number 1 has 1 entries, but the grid has dimension 2");
}

TEST(GridStorage, ElementDataErrors) {
  InitStartupTables();
  // One refused SetElemData call. The values are chosen so that each row breaks the rule it is
  // named after: the TET4 row repeats node 3 to reach four existing nodes, which leaves its
  // dimension as the reason for the refusal.
  struct Case {
    const char* what;
    UInt dim;
    // Number of records made before the call. With 0 even element 1 is out of range; with 1
    // element 0 still is.
    UInt numElems;
    UInt elem;
    FEType type;
    std::vector<UInt> connect;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"element of an empty grid", 3, 0, 1, ET_TRIA3, {1, 2, 3},
       "Element numbers are not contiguous: Element number 1 is out of allowed range. Either you "
       "forgot to write out some elements or you need to compress the element numbering. Please "
       "check your mesh!"},
      {"element number 0", 3, 1, 0, ET_TRIA3, {1, 2, 3},
       "Element numbers are not contiguous: Element number 0 is out of allowed range. Either you "
       "forgot to write out some elements or you need to compress the element numbering. Please "
       "check your mesh!"},
      {"node beyond the count", 3, 1, 1, ET_TRIA3, {1, 2, 4},
       "Element #1 with connectivity (1, 2, 4) has node number(s) larger than number of nodes in "
       "grid (3)"},
      {"node number 0", 3, 1, 1, ET_TRIA3, {1, 0, 3},
       "Element #1 with connectivity (1, 0, 3) has node number(s) larger than number of nodes in "
       "grid (3)"},
      {"TET4 in a 2-D grid", 2, 1, 1, ET_TET4, {1, 2, 3, 3},
       "GridVRT: Cannot add 3D element type TET4 to 2D grid."},
      {"WEDGE6 in a 2-D grid", 2, 1, 1, ET_WEDGE6, {1, 2, 3, 1, 2, 3},
       "GridVRT: Cannot add 3D element type WEDGE6 to 2D grid."},
      {"short connectivity", 3, 1, 1, ET_QUAD4, {1, 2, 3},
       "Element #1 with connectivity (1, 2, 3) has 3 node number(s), but its type QUAD4 needs 4"},
  };
  for (const Case& c : cases) {
    GridVRT grid(c.dim, nullptr, nullptr, "default");
    grid.RegisterRegion("r", false);
    // Three nodes in each case, so node 4 is the first number past the end.
    grid.AddNodes(3);
    grid.AddElems(c.numElems);
    StdVector<UInt> connect(c.connect.begin(), c.connect.end());
    EXPECT_EQ(ErrorOf([&] { grid.SetElemData(c.elem, c.type, 0, connect); }), c.message) << c.what;
    // The check must come before the counting: a refused element that had already raised its
    // type's count would leave a wrong total behind.
    EXPECT_EQ(grid.GetNumElemsOfType(c.type), 0u) << c.what << ": a refused element is not counted";
  }
}

TEST(GridStorage, RegionKeepsOneElementDimension) {
  InitStartupTables();
  GridVRT grid(3, nullptr, nullptr, "default");
  grid.RegisterRegion("r", false);
  grid.AddNodes(5);
  grid.AddElems(3);
  grid.SetElemData(1, ET_TRIA3, 0, StdVector<UInt>{1, 2, 3});
  // A triangle and a quadrilateral differ in type but are both two-dimensional, so they may share
  // region 0. The tetrahedron that follows would bring in dimension 3.
  grid.SetElemData(2, ET_QUAD4, 0, StdVector<UInt>{1, 2, 3, 4});
  EXPECT_EQ(ErrorOf([&] { grid.SetElemData(3, ET_TET4, 0, StdVector<UInt>{1, 2, 3, 5}); }),
            "Region 'r' contains elements of different dimensions!");
  // Element 3 can be tried again after the refusal above. With one region registered, 0 is the
  // only valid id, so 4 is refused.
  EXPECT_EQ(ErrorOf([&] { grid.SetElemData(3, ET_TRIA3, 4, StdVector<UInt>{1, 2, 3}); }),
            "Element #3 has the region id 4, but the grid has 1 regions");
  // Neither refused call has changed the region's dimension, which is still that of the first two
  // elements.
  EXPECT_EQ(grid.GetEntityDim("r"), 2u);
}

TEST(GridStorage, CountsPerTypeAndDimension) {
  InitStartupTables();
  GridVRT g(3, nullptr, nullptr, "default");
  g.RegisterRegion("v", false);
  g.AddNodes(18);
  g.AddElems(3);
  // WEDGE18 needs 18 nodes, which is why the grid gets 18; the connectivity is simply 1 to 18.
  StdVector<UInt> wedge(18);
  for (UInt i = 0; i < 18; ++i)
    wedge[i] = i + 1;
  g.SetElemData(1, ET_WEDGE18, 0, wedge);
  g.SetElemData(2, ET_TET4, 0, StdVector<UInt>{1, 2, 3, 4});
  // Filling element 2 again replaces its type, region and nodes, as GetElemData shows further
  // down, while the counts stay with the first fill: TET4 remains at 1 and TET10 at 0.
  g.SetElemData(2, ET_TET10, 0, StdVector<UInt>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(g.GetNumElemsOfType(ET_WEDGE18), 1u);
  EXPECT_EQ(g.GetNumElemsOfType(ET_TET4), 1u) << "a second call keeps the first type's count";
  EXPECT_EQ(g.GetNumElemsOfType(ET_TET10), 0u);
  EXPECT_EQ(g.GetNumElemsOfDim(3), 1u) << "WEDGE18 counts for no dimension";
  EXPECT_TRUE(g.IsQuadratic());
  EXPECT_EQ(ErrorOf([&] { g.GetNumElemsOfDim(4); }), "Grid can only have dimension up to 3!");
  EXPECT_EQ(ErrorOf([&] { g.GetNumElemsOfDim(0); }), "Grid can only have dimension up to 3!")
      << "points are counted for no dimension";
  FEType type = ET_UNDEF;
  RegionIdType region = -1;
  // Ten slots, one for each node of the TET10 that element 2 has become; index 9 is the last of
  // them.
  UInt connect[10] = {};
  g.GetElemData(2, type, region, connect);
  EXPECT_EQ(type, ET_TET10);
  EXPECT_EQ(region, 0);
  EXPECT_EQ(connect[9], 10u);
}

TEST(GridStorage, RegionListsAfterCompletion) {
  // Two tetrahedra sharing face (2, 3, 4), a boundary triangle on face (1, 2, 3)
  // and an inner triangle on the shared face.
  auto grid = MakeGrid(3, {"vol", "outer", "inner"},
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
                       {{ET_TET4, 0, {1, 2, 3, 4}},
                        {ET_TRIA3, 1, {1, 2, 3}},
                        {ET_TET4, 0, {2, 3, 4, 5}},
                        {ET_TRIA3, 2, {2, 3, 4}}});
  // Completion sorts the elements into region lists and links each surface element to the volume
  // elements beside it. The rest of the test depends on both.
  grid->FinishInit();
  EXPECT_EQ(grid->GetNumElems(0), 2u);
  EXPECT_EQ(grid->GetNumElems(1), 1u);
  // The tetrahedra use nodes 1 to 4 and 2 to 5. The shared nodes 2, 3 and 4 count once, which
  // gives 5 and not 8.
  EXPECT_EQ(grid->GetNumNodes(0), 5u);
  EXPECT_EQ(grid->GetNumNodes(1), 3u);
  EXPECT_EQ(grid->GetNumVolElems(-2), 2u);
  EXPECT_EQ(grid->GetNumSurfElems(-2), 2u);
  EXPECT_EQ(grid->GetNumElems(StdVector<RegionIdType>{0, 1, 2}), 4u);
  EXPECT_EQ(grid->GetMaxNumNodesPerElem(), 4u);
  EXPECT_EQ(ErrorOf([&] { grid->GetNumNodes(5); }), "The region with id '5' is unknown");

  StdVector<SurfElem*> surfs;
  grid->GetSurfElems(surfs, 1);
  ASSERT_EQ(surfs.GetSize(), 1u);
  EXPECT_EQ(surfs[0]->elemNum, 2u);
  EXPECT_EQ(grid->GetElem(2), surfs[0]) << "the surface element took its place";
  // Face (1, 2, 3) belongs to element 1 alone, so the first slot is filled and the second stays
  // null. Code that walks volElems has to expect a null second entry on the boundary.
  ASSERT_NE(surfs[0]->volElems[0], nullptr);
  EXPECT_EQ(surfs[0]->volElems[0]->elemNum, 1u);
  EXPECT_EQ(surfs[0]->volElems[1], nullptr);
  grid->GetSurfElems(surfs, 2);
  ASSERT_EQ(surfs.GetSize(), 1u);
  // The inner triangle lies on the face shared by elements 1 and 3 and therefore has both slots
  // filled, the lower element number first.
  EXPECT_EQ(surfs[0]->volElems[0]->elemNum, 1u);
  ASSERT_NE(surfs[0]->volElems[1], nullptr);
  EXPECT_EQ(surfs[0]->volElems[1]->elemNum, 3u);

  StdVector<UInt> nums;
  grid->GetElemNumsByRegion(nums, 0);
  EXPECT_EQ(ToStd(nums), (std::vector<UInt>{1, 3}));
  StdVector<UInt> nodes;
  grid->GetNodesByRegion(nodes, 2);
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{2, 3, 4}));
  StdVector<RegionIdType> vols;
  // Both tetrahedra beside the inner triangle are in region 0; the id is listed once, not once per
  // neighbour.
  grid->GetVolRegionsOfRegion(2, vols);
  ASSERT_EQ(vols.GetSize(), 1u);
  EXPECT_EQ(vols[0], 0);

  // One call that must fail. The lambdas hold references to the grid and the output lists of this
  // test, so those have to outlive the loop that runs them.
  struct Refusal {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  StdVector<Elem*> elems;
  // The counting calls above take -2 as all regions, but GetNodesByRegion refuses it. Volume and
  // surface regions are also kept apart: each getter refuses an id of the other kind.
  const std::vector<Refusal> refusals = {
      {"GetNodesByRegion(all)", [&] { grid->GetNodesByRegion(nodes, -2); },
       "GridVRT: The region with id '-2' was not found in the grid!"},
      {"GetElemNumsByRegion(9)", [&] { grid->GetElemNumsByRegion(nums, 9); },
       "GridVRT: The region with id '9' was not found in the grid!"},
      {"GetElems(9)", [&] { grid->GetElems(elems, 9); },
       "GridVRT: The region with id '9' was not found in the grid!"},
      {"GetVolElems(surface)", [&] { grid->GetVolElems(elems, 1); },
       "GridVRT: The volume region with id '1' was not found in the grid!"},
      {"GetSurfElems(volume)", [&] { grid->GetSurfElems(surfs, 0); },
       "GridVRT: The surface region with id '0' (vol) was not found in the grid!"},
      {"GetElemNodes(5)", [&] { grid->GetElemNodes(nodes, 5); },
       "GridVRT: There are only 4 elements in the grid! You requested element number 5. Go check "
       "your mesh file!"},
      {"GetVolRegionsOfRegion(9)", [&] { grid->GetVolRegionsOfRegion(9, vols); },
       "GridVRT: The region with id '9' was not found in the grid!"},
  };
  for (const Refusal& r : refusals)
    EXPECT_EQ(ErrorOf(r.call), r.message) << r.what;
}

TEST(GridStorage, VolElemsOfAllAppendsAndNodesOfElemsAreDistinct) {
  auto grid = MakeGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 1, {2, 5, 3}}, {ET_TRIA3, 0, {1, 3, 4}}});
  grid->FinishInit();
  // The list already holds element 2, to show that GetVolElems with -2 keeps what is there. It
  // then appends region 0 (elements 1 and 3) and region 1 (element 2), which gives 2, 1, 3, 2.
  StdVector<Elem*> elems{grid->GetElem(2)};
  grid->GetVolElems(elems, -2);
  std::vector<UInt> nums;
  for (const Elem* e : elems)
    nums.push_back(e->elemNum);
  EXPECT_EQ(nums, (std::vector<UInt>{2, 1, 3, 2}));
  StdVector<UInt> nodes;
  // Element 2 is in the list twice and nodes 1, 2 and 3 occur in several elements, yet each node
  // comes out once, in ascending order.
  grid->GetNodesOfElems(nodes, elems, true);
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{1, 2, 3, 4, 5}));
  // Unlike the append above, this call replaces the content: five nodes go in, and the four of
  // elements 1 and 3 come out.
  grid->GetNodesByRegion(nodes, 0);
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{1, 2, 3, 4}));
}

TEST(GridStorage, NodeOffsetsAreAddedOnlyWhenAsked) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {1, 1}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  EXPECT_FALSE(grid->HasNodeOffsets());
  Vector<double> values(2, 0.0);
  values[0] = 0.5;
  values[1] = -0.25;
  // The values lie flat, one per dimension for each listed node. Node 2 at (1, 0) with the offset
  // (0.5, -0.25) reads as (1.5, -0.25); these numbers are exact in binary, so plain equality
  // works.
  grid->SetNodeOffsets(StdVector<UInt>{2}, values);
  EXPECT_TRUE(grid->HasNodeOffsets());
  Vector<double> out;
  grid->GetNodeCoordinate(out, 2, true);
  EXPECT_EQ(out[0], 1.5);
  EXPECT_EQ(out[1], -0.25);
  // The same node without offsets gives 1 again: the offset is kept beside the coordinate and not
  // added into it.
  grid->GetNodeCoordinate(out, 2, false);
  EXPECT_EQ(out[0], 1.0);
  Matrix<double> m;
  // Rows are the dimensions and columns follow the order of the request. So m[0][1] is x of node
  // 2, 1 + 0.5, and m[1][0] is y of node 3, which has no offset.
  grid->GetNodeCoordMatrix(m, StdVector<UInt>{3, 2}, true);
  ASSERT_EQ(m.GetNumRows(), 2u);
  EXPECT_EQ(m[0][1], 1.5);
  EXPECT_EQ(m[1][0], 1.0);
  // The grid already has offsets here, so their storage must grow with the nodes; otherwise
  // reading node 5 would reach past its end.
  grid->AddNodes(2);
  grid->GetNodeCoordinate(out, 5, true);
  EXPECT_EQ(out[0], 0.0) << "nodes added later get a zero offset";
  EXPECT_EQ(ErrorOf([&] { grid->SetNodeOffsets(StdVector<UInt>{9}, values); }),
            "GridVRT: There are only 5 nodes in the grid. You wanted to set an offset for node "
            "number 9");
  // Two nodes in a plane grid need 2 * 2 = 4 values, and two are given.
  EXPECT_EQ(ErrorOf([&] { grid->SetNodeOffsets(StdVector<UInt>{1, 2}, values); }),
            "GridVRT: 2 offset values given for 2 nodes of a 2D grid");
}

TEST(GridStorage, AdditionsToAFinishedGrid) {
  auto grid = MakeGrid(2, {"a", "b"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_LINE2, 1, {1, 2}}});
  UInt num = 0;
  Vector<double> c(2, 0.0);
  StdVector<Vector<double>> coords{c};
  StdVector<UInt> nums;
  StdVector<SurfElem*> noSurfs;
  StdVector<Elem*> noVols;
  // Until FinishInit has run, each of the four calls is refused, even when the list of elements is
  // empty.
  EXPECT_EQ(ErrorOf([&] { grid->AddNode(c, num); }), "Cannot add node to uninitialized grid!");
  EXPECT_EQ(ErrorOf([&] { grid->AddNodes(coords, nums); }), "Cannot add nodes to uninitialized grid!");
  EXPECT_EQ(ErrorOf([&] { grid->AddSurfElems(1, noSurfs, nums); }),
            "Cannot add surface elements to uninitialized grid!");
  EXPECT_EQ(ErrorOf([&] { grid->AddVolElems(0, noVols, nums); }),
            "Cannot add volume elements to uninitialized grid!");
  grid->FinishInit();
  Vector<double> c4(4, 0.0);
  EXPECT_EQ(ErrorOf([&] { grid->AddNode(c4, num); }), "Node to be added has wrong dimension!");
  // In this plane grid the triangle makes region 0 a volume region and the line makes region 1 a
  // surface region. Each call is given the region of the other kind.
  EXPECT_EQ(ErrorOf([&] { grid->AddSurfElems(0, noSurfs, nums); }), "Surface regionid not found!");
  EXPECT_EQ(ErrorOf([&] { grid->AddVolElems(1, noVols, nums); }), "Volume regionid not found!");

  grid->AddNode(c, num);
  EXPECT_EQ(num, 5u);
  // Two new lines sharing node 3 with each other and node 2 with the region.
  auto* s1 = new SurfElem();
  s1->type = ET_LINE2;
  s1->connect = StdVector<UInt>{2, 3};
  auto* s2 = new SurfElem();
  s2->type = ET_LINE2;
  s2->connect = StdVector<UInt>{3, 4};
  EXPECT_EQ(grid->GetNumNodes(1), 2u);
  // The grid stores the pointers themselves, as GetElem(4) returning s2 shows, so this test does
  // not delete the elements. Numbers continue after the two existing ones, hence 3 and 4.
  grid->AddSurfElems(1, StdVector<SurfElem*>{s1, s2}, nums);
  EXPECT_EQ(ToStd(nums), (std::vector<UInt>{3, 4}));
  EXPECT_EQ(grid->GetNumNodes(1), 4u) << "nodes 3 and 4 are new, node 2 was there";
  EXPECT_EQ(grid->GetNumElems(-2), 4u);
  EXPECT_EQ(grid->GetElem(4), s2);
  ASSERT_NE(s2->Extended(), nullptr);
}

// A grid of one volume region: elements added after the completion, then
// the region deleted. The region's list keeps every element in order while
// the element array grows (the sanitizers see a list left on freed storage).
TEST(GridStorage, SingleVolumeRegionFollowsAdditionsAndDeletion) {
  auto grid = MakeGrid(2, {"body"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 3, 4}}});
  grid->FinishInit();
  StdVector<UInt> nums;
  // One element per call makes the element array grow again and again, which a single call with 40
  // elements would not do. The first new number is 0 + 3, after the two existing elements, and the
  // last is 39 + 3 = 42.
  for (UInt k = 0; k < 40; ++k) {
    auto* elem = new Elem();
    elem->type = ET_TRIA3;
    elem->connect = StdVector<UInt>{2, 5, 3};
    grid->AddVolElems(0, StdVector<Elem*>{elem}, nums);
    ASSERT_EQ(ToStd(nums), (std::vector<UInt>{k + 3}));
  }
  StdVector<UInt> elemNums;
  grid->GetElemNumsByRegion(elemNums, 0);
  std::vector<UInt> expected(42);
  for (UInt k = 0; k < 42; ++k)
    expected[k] = k + 1;
  EXPECT_EQ(ToStd(elemNums), expected);
  // The 40 new triangles all use nodes 2, 5 and 3, so together they add just node 5 to the four
  // the region had.
  EXPECT_EQ(grid->GetNumNodes(0), 5u);
  EXPECT_EQ(grid->GetElem(42)->connect[1], 5u);

  grid->DeleteElemsOfRegion(0);
  EXPECT_EQ(grid->GetNumElems(), 0u);
  // The region itself survives the loss of its elements: its id is still accepted and the count is
  // 0.
  EXPECT_EQ(grid->GetNumElems(0), 0u);
}

TEST(GridStorage, NodesAddedWithTheOtherLengthReadBackSafely) {
  auto grid = MakeGrid(3, {"a"}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ET_TRIA3, 0, {1, 2, 3}}});
  grid->FinishInit();
  Vector<double> values(3, 0.5);
  // Offsets are set first, so that the reads below combine a node of two entries with offsets of
  // three.
  grid->SetNodeOffsets(StdVector<UInt>{1}, values);
  Vector<double> flat(2, 0.0);
  flat[0] = 4.0;
  flat[1] = 5.0;
  UInt num = 0;
  // The grid is three-dimensional and this node has two entries. AddNode accepts it, so each later
  // read must cope with the missing third one.
  grid->AddNode(flat, num);
  Vector<double> out;
  grid->GetNodeCoordinate3D(out, num, true);
  EXPECT_EQ(out[0], 4.0);
  EXPECT_EQ(out[1], 5.0);
  EXPECT_EQ(out[2], 0.0) << "the missing entry reads as 0";
  Matrix<double> m;
  // Column 0 is the short node, whose z is 0. Column 1 is node 1, whose z is 0 plus the offset
  // 0.5.
  grid->GetNodeCoordMatrix(m, StdVector<UInt>{num, 1}, true);
  EXPECT_EQ(m[2][0], 0.0);
  EXPECT_EQ(m[2][1], 0.5);
}

TEST(GridStorage, DeletingARegionRenumbersTheRest) {
  auto grid = MakeGrid(2, {"first", "second"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 1, {1, 3, 4}}, {ET_TRIA3, 0, {2, 3, 4}}});
  grid->FinishInit();
  StdVector<const Elem*> around;
  // Asked once before the deletion, so that an index built now and kept unchanged would give wrong
  // elements in the second query.
  grid->GetElemsNextToNode(around, 3);
  EXPECT_EQ(ElemNums(around), (std::vector<UInt>{1, 2, 3}));
  grid->DeleteElemsOfRegion(0);
  EXPECT_EQ(grid->GetNumElems(-2), 1u);
  // Elements 1 and 3 go and the old element 2 moves up to number 1. Element numbers held from
  // before the deletion are no longer valid.
  EXPECT_EQ(grid->GetElem(1)->elemNum, 1u);
  // Region ids are not renumbered: the remaining element stays in region 1, and region 0 is left
  // empty.
  EXPECT_EQ(grid->GetElem(1)->regionId, 1);
  EXPECT_EQ(grid->GetNumElems(0), 0u);
  EXPECT_EQ(grid->GetNumNodes(0), 0u);
  grid->GetElemsNextToNode(around, 3);
  EXPECT_EQ(ElemNums(around), (std::vector<UInt>{1})) << "the index follows the new numbering";
  EXPECT_EQ(ErrorOf([&] { grid->DeleteElemsOfRegion(7); }),
            "GridVRT: The region with id '7' was not found in the grid!");
}

TEST(GridStorage, AddElemsMakesFreshRecords) {
  InitStartupTables();
  GridVRT grid(3, nullptr, nullptr, "default");
  // Adding zero elements is allowed and changes nothing: the next call still ends with element
  // number 2.
  grid.AddElems(0);
  grid.AddElems(2);
  // The new elements have region id -1, yet the count for -2 includes them.
  EXPECT_EQ(grid.GetNumElems(-2), 2u);
  EXPECT_EQ(grid.GetElem(2)->elemNum, 2u);
  EXPECT_EQ(grid.GetElem(2)->type, ET_UNDEF);
  EXPECT_EQ(grid.GetElem(2)->regionId, -1);
  ASSERT_NE(grid.GetElem(2)->Extended(), nullptr);
  EXPECT_TRUE(grid.GetElem(2)->ExtendedPending()) << "the record waits for its first use";
}

// The bulk fill keeps the one-element fill's meaning: the same records and
// counts, and the refusal of the first bad element with its message after
// the elements before it were set. One case is larger than the threshold
// of the parallel checks.
TEST(GridStorage, BulkFillMatchesTheOneElementFill) {
  InitStartupTables();
  struct Case {
    const char* what;
    UInt dim;
    std::vector<int> types;
    std::vector<RegionIdType> regions;
    // Each element has four slots whatever its type. A triangle uses three and a line two, and the
    // slots behind them are filler. A HEXA8 needs eight, so its row is too short.
    std::vector<UInt> rows; // width 4
  };
  std::vector<Case> cases = {
      {"valid", 2, {ET_QUAD4, ET_TRIA3, ET_LINE2}, {0, 0, 1}, {1, 2, 3, 4, 2, 3, 4, 0, 1, 2, 0, 0}},
      {"node beyond the grid", 2, {ET_QUAD4, ET_TRIA3, ET_TRIA3}, {0, 0, 0},
       {1, 2, 3, 4, 2, 3, 4, 0, 1, 9, 3, 0}},
      {"region id", 2, {ET_TRIA3, ET_TRIA3}, {0, 5}, {1, 2, 3, 0, 2, 3, 4, 0}},
      {"mixed dimensions", 2, {ET_TRIA3, ET_LINE2}, {0, 0}, {1, 2, 3, 0, 2, 3, 0, 0}},
      {"3-D in a plane grid", 2, {ET_TRIA3, ET_TET4}, {-1, 1}, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"short rows", 3, {ET_HEXA8}, {0}, {1, 2, 3, 4}},
  };
  Case large{"large", 2, {}, {}, {}};
  for (UInt e = 0; e < 20000; ++e) {
    large.types.push_back(ET_LINE2);
    large.regions.push_back(1);
    // The nodes run through (1, 2), (2, 3) and (3, 4), all within the eight nodes of the grid.
    large.rows.insert(large.rows.end(), {1 + e % 3, 2 + e % 3, 0, 0});
  }
  // Slot 1 of row 15000, which is element 15001. Node 77 does not exist, so the 15000 elements
  // before it must be set and the ones after it left untouched.
  large.rows[4 * 15000 + 1] = 77;
  cases.push_back(large);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UInt n = static_cast<UInt>(c.types.size());
    // Both fills start from the same state: eight nodes, regions 0 and 1, and n blank elements.
    auto fresh = [&c, n] {
      auto grid = std::make_unique<GridVRT>(c.dim, nullptr, nullptr, "default");
      grid->RegisterRegion("a", false);
      grid->RegisterRegion("b", false);
      grid->AddNodes(8);
      grid->AddElems(n);
      return grid;
    };
    auto one = fresh();
    const std::string oneError = MessageOf([&] {
      // The loop ends at the first element that is refused, which defines the state the bulk fill
      // has to reproduce.
      for (UInt i = 0; i < n; ++i)
        one->SetElemData(i + 1, static_cast<FEType>(c.types[i]), c.regions[i],
                         StdVector<UInt>(c.rows.begin() + 4 * i, c.rows.begin() + 4 * i + 4));
    });
    auto bulk = fresh();
    StdVector<UInt> rows(c.rows.begin(), c.rows.end());
    const std::string bulkError = MessageOf([&] {
      // The first argument is the number of the first element to fill. The rows are moved in, so
      // they must not be read after this call.
      bulk->SetElemsData(1, StdVector<int>(c.types.begin(), c.types.end()),
                         StdVector<RegionIdType>(c.regions.begin(), c.regions.end()),
                         std::move(rows), 4);
    });
    EXPECT_EQ(bulkError, oneError);
    // Runs over all n elements, also after a refusal, so those behind the bad one are compared as
    // well. ASSERT ends the test at the first difference instead of reporting thousands.
    for (UInt e = 1; e <= n; ++e) {
      ASSERT_EQ(bulk->GetElem(e)->type, one->GetElem(e)->type) << e;
      ASSERT_EQ(bulk->GetElem(e)->regionId, one->GetElem(e)->regionId) << e;
      ASSERT_EQ(ToStd(bulk->GetElem(e)->connect), ToStd(one->GetElem(e)->connect)) << e;
    }
    for (int t = ET_POINT; t <= ET_POLYHEDRON; ++t)
      EXPECT_EQ(bulk->GetNumElemsOfType(static_cast<FEType>(t)),
                one->GetNumElemsOfType(static_cast<FEType>(t)));
    EXPECT_EQ(bulk->IsQuadratic(), one->IsQuadratic());
    // Region b has no elements in some cases, such as the one with node 9, where all ids are 0.
    // The outcome is therefore compared as a message.
    EXPECT_EQ(MessageOf([&] { bulk->GetEntityDim("b"); }), MessageOf([&] { one->GetEntityDim("b"); }));
  }
}

// Nodes added with their coordinates in one array end as the node-by-node
// fill leaves them, refusals included; a grid may take the array over.
TEST(GridStorage, NodesWithCoordinatesMatchTheNodeByNodeFill) {
  InitStartupTables();
  struct Case {
    const char* what;
    UInt dim;
    UInt existing; // nodes the grid holds already
    // Three values per node, for plane grids too, where z must be zero within round-off.
    std::vector<double> xyz;
  };
  std::vector<Case> cases = {
      {"3-D", 3, 0, {1, 2, 3, -4, 5.5, 6, 7, 8, -9}},
      {"plane, round-off in z", 2, 0, {1, 2, 1e-16, 3, 4, -1e-16, 5, 6, 0}},
      {"plane, z beyond round-off", 2, 0, {1, 2, 0, 3, 4, 1e-14, 5, 6, 0}},
      {"appended to nodes", 3, 2, {1, 2, 3, 4, 5, 6}},
      {"no nodes", 3, 0, {}},
  };
  Case large{"plane, large, z beyond round-off late", 2, 0, {}};
  for (UInt k = 0; k < 40000; ++k)
    large.xyz.insert(large.xyz.end(), {double(k), -double(k), k % 7 == 0 ? 1e-16 : 0.0});
  // The z of node 30001. A plane grid must refuse it after 30000 good nodes, while the 3-D case
  // below takes the same array as ordinary coordinates.
  large.xyz[3 * 30000 + 2] = 0.5;
  cases.push_back(large);
  Case large3{"3-D, large", 3, 0, large.xyz};
  cases.push_back(large3);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UInt n = static_cast<UInt>(c.xyz.size() / 3);
    GridVRT one(c.dim, nullptr, nullptr, "default");
    GridVRT bulk(c.dim, nullptr, nullptr, "default");
    for (GridVRT* grid : {&one, &bulk}) {
      grid->AddNodes(c.existing);
      // Node 2 becomes (-2, 2, 4) in 3-D. None of the appended nodes has such values, so a bulk
      // fill that overwrote existing nodes or started at the wrong one would show.
      for (UInt k = 1; k <= c.existing; ++k)
        grid->SetNodeCoordinate(k, Coord(-double(k), k, c.dim == 3 ? 2.0 * k : 0.0));
    }
    const std::string oneError = MessageOf([&] {
      // All n nodes exist before the first coordinate is set. When node 2 of 3 is refused, the
      // grid still has three nodes and node 3 lies at the origin, not at (5, 6); the bulk call
      // must end the same way.
      one.AddNodes(n);
      for (UInt k = 0; k < n; ++k)
        one.SetNodeCoordinate(c.existing + k + 1,
                              Coord(c.xyz[3 * k], c.xyz[3 * k + 1], c.xyz[3 * k + 2]));
    });
    // A copy, because the call may take the array over and c.xyz is still needed.
    std::vector<double> xyz = c.xyz;
    const std::string bulkError = MessageOf([&] { bulk.AddNodesWithCoordinates(std::move(xyz)); });
    EXPECT_EQ(bulkError, oneError);
    ASSERT_EQ(bulk.GetNumNodes(), one.GetNumNodes());
    Vector<double> a, b;
    for (UInt k = 1; k <= one.GetNumNodes(); ++k) {
      bulk.GetNodeCoordinate(a, k, false);
      one.GetNodeCoordinate(b, k, false);
      ASSERT_EQ(a.GetSize(), b.GetSize()) << k;
      bulk.GetNodeCoordinate3D(a, k, false);
      one.GetNodeCoordinate3D(b, k, false);
      for (UInt d = 0; d < 3; ++d)
        ASSERT_EQ(a[d], b[d]) << "node " << k << ", coordinate " << d;
    }
  }
}

// Volume lists in ascending region id with the elements in grid order, also
// when the regions' elements are interleaved and the grid is completed again.
TEST(GridStorage, VolumeListsOfInterleavedRegions) {
  // Lines in a 3-D grid form volume regions of their own.
  std::vector<std::vector<double>> coords;
  for (UInt k = 0; k < 11; ++k)
    coords.push_back({double(k), double(k % 2), 0.0});
  // The names are registered as c, a, b, so a list sorted by name would differ from one sorted by
  // id. Element 3 has no region.
  auto grid = MakeGrid(3, {"c", "a", "b"}, coords,
                       {{ET_LINE2, 2, {1, 2}},
                        {ET_LINE2, 0, {2, 3}},
                        {ET_LINE2, -1, {3, 4}},
                        {ET_LINE2, 2, {5, 6}},
                        {ET_LINE2, 1, {7, 8}},
                        {ET_LINE2, 0, {9, 10}},
                        {ET_LINE2, 2, {10, 11}}});
  // The second completion must rebuild the lists. If it appended to them, region 0 would read 2,
  // 6, 2, 6.
  for (int completion = 1; completion <= 2; ++completion) {
    SCOPED_TRACE(completion);
    grid->FinishInit();
    StdVector<RegionIdType> ids;
    grid->GetVolRegionIds(ids);
    ASSERT_EQ(ids.GetSize(), 3u);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 2);
    const std::vector<std::vector<UInt>> expected = {{2, 6}, {5}, {1, 4, 7}};
    // Region 2 has the lines (1, 2), (5, 6) and (10, 11), six nodes. Nodes 2 and 10 are also used
    // by region 0 and count in both regions.
    const std::vector<UInt> nodeCounts = {4, 2, 6};
    for (RegionIdType r = 0; r < 3; ++r) {
      StdVector<UInt> nums;
      grid->GetElemNumsByRegion(nums, r);
      EXPECT_EQ(ToStd(nums), expected[r]) << "region " << r;
      EXPECT_EQ(grid->GetNumNodes(r), nodeCounts[r]) << "region " << r;
    }
    EXPECT_EQ(grid->GetNumVolElems(-2), 6u) << "the element without region is in no list";
  }
}

// Extension records: a completed grid's elements all read the shared empty
// record; the first request for edges, faces, neighbours or midpoints gives
// every element its own, and later requests keep what earlier ones stored.
TEST(GridStorage, ExtensionRecordsAppearOnFirstUse) {
  // Two hexahedra sharing the face x = 1, and a quadrilateral on it.
  const std::vector<std::vector<double>> coords = {
      {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
      {1, 1, 1}, {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  const std::vector<ElemSpec> elems = {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                                       {ET_HEXA8, 0, {2, 9, 10, 3, 6, 11, 12, 7}},
                                       {ET_QUAD4, 1, {2, 3, 7, 6}}};
  struct Request {
    const char* what;
    std::function<void(GridVRT&)> ask;
  };
  const std::vector<Request> requests = {
      {"edges", [](GridVRT& g) { g.MapEdges(); }},
      {"faces", [](GridVRT& g) { g.MapFaces(); }},
      {"neighbours", [](GridVRT& g) { g.MapElemNeighbours(); }},
      {"midpoint", [](GridVRT& g) { Vector<double> mid; g.GetElemMidPoint(mid, 2, false); }}};
  // A new grid for each request, because records made by one would hide that another fails to make
  // them.
  for (const Request& request : requests) {
    SCOPED_TRACE(request.what);
    auto grid = MakeGrid(3, {"h", "s"}, coords, elems);
    grid->FinishInit();
    for (UInt n = 1; n <= 3; ++n) {
      const Elem* elem = grid->GetElem(n);
      ASSERT_EQ(elem->Extended(), &ElemExtendedInfo::Empty()) << n;
      EXPECT_EQ(elem->Extended()->edges.GetSize(), 0u);
      EXPECT_EQ(elem->Extended()->faces.GetSize(), 0u);
      EXPECT_EQ(elem->Extended()->neighbours, nullptr);
      const Vector<double>& mid = elem->Extended()->midPoint;
      ASSERT_EQ(mid.GetSize(), 3u);
      EXPECT_TRUE(mid[0] == 0.0 && mid[1] == 0.0 && mid[2] == 0.0);
    }
    // The edge list in the shared record is empty, so looking up edge 1 before the edges are
    // mapped ends in an error.
    EXPECT_EQ(ErrorOf([&] { StdVector<UInt> nodes; grid->GetElem(1)->GetEdgeNodes(1, nodes); }),
              "Could not find edge 1 for element #1");
    // The midpoint request names element 2 alone, yet afterwards all three elements must have
    // records of their own.
    request.ask(*grid);
    std::set<const ElemExtendedInfo*> records;
    for (UInt n = 1; n <= 3; ++n) {
      EXPECT_FALSE(grid->GetElem(n)->ExtendedPending()) << n;
      records.insert(grid->GetElem(n)->Extended());
    }
    EXPECT_EQ(records.size(), 3u) << "one record per element";
  }

  auto grid = MakeGrid(3, {"h", "s"}, coords, elems);
  grid->FinishInit();
  grid->MapEdges();
  const ElemExtendedInfo* first = grid->GetElem(1)->Extended();
  // A copy and not a reference: a reference would be compared with itself below and could never
  // show a change.
  const StdVector<int> edges = first->edges;
  ASSERT_EQ(edges.GetSize(), 12u);
  grid->MapFaces();
  grid->MapElemNeighbours();
  Vector<double> mid;
  grid->GetElemMidPoint(mid, 1, false);
  ASSERT_EQ(grid->GetElem(1)->Extended(), first) << "records are made once";
  EXPECT_EQ(first->edges.ToString(0), edges.ToString(0));
  EXPECT_EQ(first->faces.GetSize(), 6u);
  ASSERT_NE(first->neighbours, nullptr);
  // The quadrilateral also lies on the shared face but is not listed; the one neighbour is the
  // other hexahedron.
  ASSERT_EQ(first->neighbours->GetSize(), 1u);
  EXPECT_EQ((*first->neighbours)[0].first, grid->GetElem(2));
  EXPECT_EQ((*first->neighbours)[0].second, 4u) << "the shared face has four nodes";
  ASSERT_EQ(mid.GetSize(), 3u);
  for (UInt d = 0; d < 3; ++d)
    EXPECT_DOUBLE_EQ(mid[d], 0.5) << d;
  EXPECT_DOUBLE_EQ(first->midPoint[0], 0.5) << "the stored midpoint";
}

// Above the size where the records are made in parallel, each element still
// gets its own record: the midpoints stored are those of its own cell.
TEST(GridStorage, ExtensionRecordsOfALargeGridBelongToTheirElements) {
  const UInt cells = 33; // 35 937 hexahedra
  const UInt side = cells + 1;
  std::vector<std::vector<double>> coords;
  for (UInt k = 0; k < side; ++k)
    for (UInt j = 0; j < side; ++j)
      for (UInt i = 0; i < side; ++i)
        coords.push_back({double(i), double(j), double(k)});
  // x runs fastest, in the order the coordinates were added. With side 34, node(1, 0, 0) is 2,
  // node(0, 1, 0) is 35 and node(0, 0, 1) is 1157. If the two orders differed, the cells would be
  // built from the wrong points.
  auto node = [side](UInt i, UInt j, UInt k) { return 1 + i + side * (j + side * k); };
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < cells; ++k)
    for (UInt j = 0; j < cells; ++j)
      for (UInt i = 0; i < cells; ++i)
        elems.push_back({ET_HEXA8, 0,
                         {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                          node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                          node(i, j + 1, k + 1)}});
  auto grid = MakeGrid(3, {"box"}, coords, elems);
  grid->FinishInit();
  ASSERT_EQ(grid->ComputeElemMidPoints(0, false), cells * cells * cells);
  // Differences are summed up rather than reported one by one, as there are more than 100000
  // values to compare.
  UInt wrong = 0;
  std::set<const ElemExtendedInfo*> records;
  for (UInt n = 1; n <= grid->GetNumElems(); ++n) {
    const UInt c = n - 1;
    // Integer division undoes the cell numbering, and 0.5 leads to the centre. For element 35, c
    // is 34, so i = 34 % 33 = 1, j = 34 / 33 = 1 and k = 0, and the midpoint is (1.5, 1.5, 0.5).
    const double expected[3] = {c % cells + 0.5, c / cells % cells + 0.5, c / (cells * cells) + 0.5};
    const ElemExtendedInfo* ext = grid->GetElem(n)->Extended();
    records.insert(ext);
    for (UInt d = 0; d < 3; ++d)
      wrong += std::abs(ext->midPoint[d] - expected[d]) > 1e-12;
  }
  EXPECT_EQ(wrong, 0u);
  // As many distinct addresses as elements means that no two elements share a record, which
  // matching midpoints alone would not prove.
  EXPECT_EQ(records.size(), grid->GetNumElems());
  EXPECT_EQ(records.count(&ElemExtendedInfo::Empty()), 0u);
}

} // namespace
} // namespace Tessaron::Test
