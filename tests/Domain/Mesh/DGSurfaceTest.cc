/*
 * Checks how surface elements are derived from the elements of small grids. Two tests let
 * GenerateDGSurfaceElemes split a region into interior and boundary faces and inspect numbering,
 * neighbour links, orientation and the volume element behind each face. Two more turn the edges of
 * plane regions into new line regions and compare them with known node pairs. Each grid is
 * finished with FinishInit before it is used. The generation prints its progress, so it runs
 * inside a stdout capture, which must be read back before the next capture may start.
 */
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using nlohmann::json;
using NcList = StdVector<std::shared_ptr<NcSurfElem>>;

//! The two output lists of one DG generation; frees the neighbour links.
struct DGLists {
  NcList interior, boundary;
  // The two sides of an interior face hold shared pointers to each other, a cycle that would keep
  // both alive after the lists are gone. Doing the release in a destructor also covers tests that
  // an ASSERT leaves early.
  ~DGLists() {
    GridVRT::ReleaseFaceNeighbours(interior);
    GridVRT::ReleaseFaceNeighbours(boundary);
  }
};

// Unit cubes side by side along x. They share the face x = 1 with the nodes 2, 3, 6, 7, and a
// quadrilateral of region 1 lies on x = 0. With three elements in the grid, generated faces are
// numbered from 4.
std::unique_ptr<GridVRT> TwoHexes() {
  auto grid = MakeGrid(3, {"h", "wall"},
                       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                        {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}},
                       {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                        {ET_HEXA8, 0, {2, 9, 10, 3, 6, 11, 12, 7}},
                        {ET_QUAD4, 1, {1, 4, 8, 5}}});
  grid->FinishInit();
  return grid;
}

std::unique_ptr<GridVRT> TwoQuads() {
  auto grid = MakeGrid(2, {"q", "line"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}},
                       {{ET_QUAD4, 0, {1, 2, 3, 4}}, {ET_QUAD4, 0, {2, 5, 6, 3}}, {ET_LINE2, 1, {5, 6}}});
  grid->FinishInit();
  return grid;
}

// Each hexahedron contributes its six faces, so the shared face appears twice, once per side, in
// the interior list. That gives 2 interior and 10 boundary elements. The wall quadrilateral does
// not make the face x = 0 interior.
TEST(DGSurface, TwoHexahedraGiveTwelveFacesTwoOfThemInterior) {
  auto grid = TwoHexes();
  DGLists lists;
  testing::internal::CaptureStdout();
  grid->GenerateDGSurfaceElemes({0}, lists.interior, lists.boundary);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "   ++ Generating Surface Elements for DG-Methods ...done\n");
  ASSERT_EQ(lists.interior.GetSize(), 2u);
  EXPECT_EQ(lists.boundary.GetSize(), 10u);
  // A set drops duplicates, so 12 entries running from 4 to 15 prove that the numbers are unique
  // and without gaps across both lists.
  std::set<UInt> numbers;
  for (const NcList* list : {&lists.interior, &lists.boundary})
    for (const auto& surf : *list) {
      numbers.insert(surf->elemNum);
      EXPECT_EQ(surf->type, ET_QUAD4);
      EXPECT_EQ(surf->connect.GetSize(), 4u);
      EXPECT_EQ(surf->Extended()->edges.GetSize(), 4u);
      EXPECT_EQ(surf->regionId, 0);
      EXPECT_EQ(surf->volElems[1], nullptr);
    }
  EXPECT_EQ(*numbers.begin(), 4u); // after the grid's three elements
  EXPECT_EQ(*numbers.rbegin(), 15u);
  EXPECT_EQ(numbers.size(), 12u);
  // The interior pair is one geometric face seen from both hexahedra: the face number is the same,
  // the volume elements differ, and each side is the other's only neighbour.
  const auto& a = lists.interior[0];
  const auto& b = lists.interior[1];
  ASSERT_EQ(a->neighbours.GetSize(), 1u);
  EXPECT_EQ(a->neighbours[0], b);
  EXPECT_EQ(b->neighbours[0], a);
  EXPECT_EQ(a->Extended()->faces[0], b->Extended()->faces[0]);
  EXPECT_NE(a->volElems[0], b->volElems[0]);
  EXPECT_EQ(std::set<UInt>(a->connect.begin(), a->connect.end()), (std::set<UInt>{2, 3, 6, 7}));

  // A second generation numbers on; volume and surface regions do not mix.
  DGLists second;
  testing::internal::CaptureStdout();
  grid->GenerateDGSurfaceElemes({0}, second.interior, second.boundary);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(second.boundary[0]->elemNum >= 16, true);
  // Region 0 holds volumes and region 1 a surface. The refusal has to come before anything is
  // appended, so both lists are still empty afterwards.
  DGLists mixed;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ErrorOf([&] { grid->GenerateDGSurfaceElemes({0, 1}, mixed.interior, mixed.boundary); }),
            "Supplied an invlid SufelemList: Edge and facemaps have entries. This is not allowed "
            "rigth now");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(mixed.interior.GetSize() + mixed.boundary.GetSize(), 0u);
}

// A generated line must follow the global direction of its edge, not the direction in which its
// volume element passes it. The sign of the edge number in the volume element tells whether the
// two agree.
TEST(DGSurface, TwoQuadrilateralsGiveEightEdgesInTheirGlobalDirection) {
  auto grid = TwoQuads();
  DGLists lists;
  testing::internal::CaptureStdout();
  grid->GenerateDGSurfaceElemes({0}, lists.interior, lists.boundary);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lists.interior.GetSize(), 2u);
  EXPECT_EQ(lists.boundary.GetSize(), 6u);
  const ElemShape& quad = Elem::shapes.at(ET_QUAD4);
  // Counts the edges that an element passes against their global direction. The two quadrilaterals
  // pass the shared edge in opposite senses, so at least one edge must have a negative number;
  // otherwise the swapped case would go untested.
  UInt reversed = 0;
  for (const NcList* list : {&lists.interior, &lists.boundary})
    for (const auto& surf : *list) {
      ASSERT_EQ(surf->type, ET_LINE2);
      const Elem* vol = surf->volElems[0];
      // Find the local edge of the volume element that the line lies on.
      for (UInt c = 0; c < 4; ++c) {
        // The entries of edgeVertices are local node numbers counted from 1, hence the - 1 before
        // they index connect or nodeCoords.
        const UInt a = vol->connect[quad.edgeVertices[c][0] - 1], b = vol->connect[quad.edgeVertices[c][1] - 1];
        // Sets compare the end nodes without regard to direction, since the direction is what is
        // checked below.
        if (std::set<UInt>{a, b} != std::set<UInt>(surf->connect.begin(), surf->connect.end()))
          continue;
        const int edge = vol->Extended()->edges[c];
        EXPECT_EQ(surf->Extended()->edges[0], std::abs(edge));
        // With a positive number the line starts at the local start node a, with a negative one at
        // b. For the edge 3 -> 2 of element 2 a negative number means that the line starts at node
        // 2. The local coordinates of its first point have to switch ends in the same way.
        EXPECT_EQ(surf->connect[0], edge > 0 ? a : b);
        reversed += edge < 0;
        const Vector<double>& first = quad.nodeCoords[quad.edgeVertices[c][edge > 0 ? 0 : 1] - 1];
        EXPECT_EQ(surf->locCoords[0].ToString(), first.ToString());
      }
    }
  EXPECT_GT(reversed, 0u); // the shared edge runs 3 -> 2 in the second quadrilateral

  // An empty input list is accepted and leaves both outputs empty, while false as last argument is
  // refused.
  NcList none, in, out;
  GridVRT& vrt = *grid;
  vrt.MapFaceNeighbours(none, in, out, true);
  EXPECT_EQ(in.GetSize() + out.GetSize(), 0u);
  EXPECT_EQ(ErrorOf([&] { vrt.MapFaceNeighbours(lists.interior, in, out, false); }),
            "The nonconforming case is not implemented for the calculation of surf elem neighbors");
  DGLists lines;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ErrorOf([&] { grid->GenerateDGSurfaceElemes({1}, lines.interior, lines.boundary); }),
            "surfelem creation for one dimensional shapes not implemented");
  testing::internal::GetCapturedStdout();
}

// End nodes of the lines in a region, smaller number first and the pairs sorted, so that results
// can be compared whatever the direction or order of the elements. For a three-node line the mid
// node is left out. The size check is an EXPECT because ASSERT only works in functions returning
// void.
std::vector<std::pair<UInt, UInt>> LinesOf(const GridVRT& grid, const std::string& region,
                                           UInt nodesPerLine) {
  StdVector<SurfElem*> elems;
  grid.GetSurfElems(elems, grid.GetRegionId(region, false));
  std::vector<std::pair<UInt, UInt>> lines;
  for (const SurfElem* elem : elems) {
    EXPECT_EQ(elem->connect.GetSize(), nodesPerLine);
    lines.push_back(std::minmax(elem->connect[0], elem->connect[1]));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The script writes triangles of two regions and the edges they share. Its shared pairs are
// compared as they stand, so it has to deliver them sorted and with the smaller node first, as
// LinesOf does.
TEST(SurfRegions, SharedEdgesOfTwoGmshRegionsEqualNumpy) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(RunCommand(Python() + " '" + std::string(VRT_MESH_TEST_DIR) + "/topology_reference.py' '" +
                           dir.File("ref.json") + "' 2>&1",
                       &output),
            0)
      << output;
  const json plane = json::parse(ReadFile(dir.File("ref.json")))["plane"];
  std::vector<ElemSpec> elems;
  for (const auto& tri : plane["left"])
    elems.push_back({ET_TRIA3, 0, tri.get<std::vector<UInt>>()});
  for (const auto& tri : plane["right"])
    elems.push_back({ET_TRIA3, 1, tri.get<std::vector<UInt>>()});
  auto grid = MakeGrid(2, {"left", "right"}, plane["nodes"].get<std::vector<std::vector<double>>>(), elems);
  grid->FinishInit();
  grid->SurfRegionFromVolRegions("interface", "left", "right");
  std::vector<std::pair<UInt, UInt>> expected;
  for (const auto& pair : plane["shared"])
    expected.emplace_back(pair[0].get<UInt>(), pair[1].get<UInt>());
  EXPECT_EQ(LinesOf(*grid, "interface", 2), expected);

  // "NO_REGION" as second name: the boundary, as from one region.
  grid->SurfRegionFromVolRegions("rim", "right", "NO_REGION");
  grid->SurfRegionFromVolRegion("rim2", "right");
  EXPECT_EQ(LinesOf(*grid, "rim", 2), LinesOf(*grid, "rim2", 2));
  EXPECT_GT(LinesOf(*grid, "rim", 2).size(), expected.size());
  EXPECT_EQ(ErrorOf([&] { grid->SurfRegionFromVolRegion("rim", "right"); }),
            "Entities with name rim are already defined");
  EXPECT_EQ(ErrorOf([&] { grid->SurfRegionFromVolRegion("x", "middle"); }),
            "There is no enum key 'middle' for 'Grid::region'");
}

TEST(SurfRegions, SingleTrianglesAndRegionsThatDoNotTouch) {
  auto tria3 = MakeGrid(2, {"t", "far"}, {{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}},
                        {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 1, {4, 5, 6}}});
  tria3->FinishInit();
  tria3->SurfRegionFromVolRegion("edges", "t");
  EXPECT_EQ(LinesOf(*tria3, "edges", 2), (std::vector<std::pair<UInt, UInt>>{{1, 2}, {1, 3}, {2, 3}}));
  // Read after "edges" was added. Two regions without a common edge must not leave an empty region
  // behind, so the count stays the same.
  const UInt regions = tria3->GetNumRegions();
  tria3->SurfRegionFromVolRegions("touch", "t", "far");
  EXPECT_EQ(tria3->GetNumRegions(), regions);

  // Nodes 4, 5, 6 are the mid nodes of the edges 1-2, 2-3 and 3-1. Each line must list its two
  // ends first and then the mid node of its own edge: 1 and 2 go with node 4 at (0.5, 0), whereas
  // node 5 at (0.5, 0.5) would fail in y.
  auto tria6 = MakeGrid(2, {"t"}, {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}},
                        {{ET_TRIA6, 0, {1, 2, 3, 4, 5, 6}}});
  tria6->FinishInit();
  tria6->SurfRegionFromVolRegion("edges", "t");
  StdVector<SurfElem*> lines;
  tria6->GetSurfElems(lines, tria6->GetRegionId("edges", false));
  ASSERT_EQ(lines.GetSize(), 3u);
  for (const SurfElem* line : lines) {
    EXPECT_EQ(line->type, ET_LINE3);
    // The mid node lies halfway between the ends.
    Vector<double> a, b, m;
    tria6->GetNodeCoordinate(a, line->connect[0], false);
    tria6->GetNodeCoordinate(b, line->connect[1], false);
    tria6->GetNodeCoordinate(m, line->connect[2], false);
    EXPECT_DOUBLE_EQ(m[0], (a[0] + b[0]) / 2);
    EXPECT_DOUBLE_EQ(m[1], (a[1] + b[1]) / 2);
  }

  // The region names exist here, so it is the dimension of the grid that causes the refusal.
  auto space = TwoHexes();
  EXPECT_EQ(ErrorOf([&] { space->SurfRegionFromVolRegions("s", "h", "wall"); }),
            "SurfRegionFromVolRegions is only implemented for 2D!");
  EXPECT_EQ(ErrorOf([&] { space->SurfRegionFromVolRegion("s", "h"); }),
            "SurfRegionFromVolRegion is only implemented for 2D!");
}

} // namespace
} // namespace Tessaron::Test
