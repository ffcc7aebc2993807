/*
 * Tests the search for the element that contains a global point, and for the nearest node or
 * element. The fixture compares thousands of points in a tetrahedral box with answers computed by
 * a script, while the other tests use hand-made grids to pin down tolerances, shared faces,
 * candidate lists and refusals. Search wraps GetElemsAtGlobalCoords and gathers local points,
 * elements and warnings, the first two indexed like the input points. The nearest-neighbour
 * queries need their tree built by InitKDTrees first, with true for nodes and false for elements.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using nlohmann::json;

// Each point keeps the number of coordinates it was given, so one list may mix plane and spatial
// points, and a point of the wrong dimension can be passed on purpose.
StdVector<Vector<double>> Points(const std::vector<std::vector<double>>& coords) {
  StdVector<Vector<double>> points;
  for (const auto& c : coords) {
    Vector<double> p(static_cast<UInt>(c.size()), 0.0);
    for (UInt d = 0; d < c.size(); ++d)
      p[d] = c[d];
    points.Push_back(p);
  }
  return points;
}

struct SearchResult {
  StdVector<LocPoint> locs;
  StdVector<const Elem*> elems;
  std::vector<std::string> warnings;
};

// An empty list of entity lists places no restriction on the candidates. The recorder is created
// before the search so that it sees the warnings raised there.
SearchResult Search(Grid& grid, const StdVector<Vector<double>>& points, double boxTol = 0.001,
                    double insideTol = 0.01, bool warn = true,
                    const StdVector<std::shared_ptr<EntityList>>& lists = {}) {
  SearchResult result;
  WarningRecorder recorder;
  grid.GetElemsAtGlobalCoords(points, result.locs, result.elems, lists, boxTol, insideTol, warn,
                              false);
  result.warnings = recorder.messages;
  return result;
}

// A gmsh-made box of tetrahedra with numpy and scipy answers
// (search_reference.py, run here into the test's folder).
class SearchReference : public ::testing::Test {
protected:
  // The script runs once for all tests of the fixture. If it fails, ASSERT leaves before ref_ is
  // set, and the check in SetUp then stops each test before its body. The answers are parsed into
  // memory, so the folder is not needed later.
  static void SetUpTestSuite() {
    TempDir dir;
    std::string output;
    const int status = RunCommand(Python() + " '" + std::string(VRT_MESH_TEST_DIR) +
                                      "/search_reference.py' '" + dir.File("ref.json") + "' 2>&1",
                                  &output);
    ASSERT_EQ(status, 0) << output;
    ref_ = new json(json::parse(ReadFile(dir.File("ref.json"))));
  }
  static void TearDownTestSuite() {
    delete ref_;
    ref_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(ref_, nullptr);
    std::vector<ElemSpec> elems;
    for (const auto& tet : (*ref_)["tets"])
      elems.push_back({ET_TET4, 0, tet.get<std::vector<UInt>>()});
    grid_ = MakeGrid(3, {"box"}, (*ref_)["nodes"].get<std::vector<std::vector<double>>>(), elems);
    grid_->FinishInit();
    points_ = Points((*ref_)["points"].get<std::vector<std::vector<double>>>());
  }

  static json* ref_;
  std::unique_ptr<GridVRT> grid_;
  StdVector<Vector<double>> points_;
};

json* SearchReference::ref_ = nullptr;

// The script gives an element number for a point inside, 0 for a point outside and a negative
// value for a point on a shared face.
TEST_F(SearchReference, ElementsEqualTheBruteForceBarycentricTest) {
  const SearchResult found = Search(*grid_, points_);
  const std::vector<int> expected = (*ref_)["elem"].get<std::vector<int>>();
  UInt outside = 0, compared = 0;
  for (UInt i = 0; i < points_.GetSize(); ++i) {
    if (expected[i] < 0)
      continue; // on a shared face: either element is right
    if (expected[i] == 0) {
      ++outside;
      EXPECT_EQ(found.elems[i], nullptr) << points_[i];
      continue;
    }
    ++compared;
    ASSERT_NE(found.elems[i], nullptr) << points_[i];
    EXPECT_EQ(found.elems[i]->elemNum, UInt(expected[i])) << points_[i];
    Vector<double> back;
    // Mapping the local point back to global coordinates checks the location as well as the choice
    // of element.
    grid_->GetElemShapeMap(found.elems[i], false)->Local2Global(back, found.locs[i]);
    for (UInt d = 0; d < 3; ++d)
      EXPECT_NEAR(back[d], points_[i][d], 1e-12);
  }
  // These counts make sure that the loop has not skipped its way to success: nearly all points
  // inside must really have been compared.
  EXPECT_GT(compared, 8900u);
  EXPECT_EQ(outside, 1000u);
  // One warning per point without element.
  ASSERT_EQ(found.warnings.size(), outside);
  EXPECT_EQ(found.warnings[0].rfind("No element found for location [", 0), 0u);
}

TEST_F(SearchReference, NearestNodeAndElementEqualCKDTree) {
  // The midpoints of all regions are computed before the element tree is built. The cast keeps the
  // comparison signed, as region numbers are.
  for (RegionIdType region = 0; region < RegionIdType(grid_->GetNumRegions()); ++region)
    grid_->ComputeElemMidPoints(region, false);
  grid_->InitKDTrees(true);
  grid_->InitKDTrees(false);
  const auto nodes = (*ref_)["nearestNode"].get<std::vector<UInt>>();
  const auto elems = (*ref_)["nearestElem"].get<std::vector<UInt>>();
  for (UInt i = 0; i < points_.GetSize(); ++i) {
    EXPECT_EQ(grid_->SearchKDTree(true, points_[i], 1e-9), nodes[i]) << points_[i];
    EXPECT_EQ(grid_->SearchKDTree(false, points_[i], 1e-9), elems[i]) << points_[i];
  }
}

// The numbering runs against the position: the right cube is element 1 and the left one element 2,
// though "left" is region 0. A result can thus show whether number or position decided.
std::unique_ptr<GridVRT> TwoCubes() {
  // Unit cubes [0,1] and [1,2] along x, sharing the face x = 1; a surface
  // quadrilateral on the face x = 0.
  auto grid = MakeGrid(3, {"left", "right", "wall"},
                       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                        {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}},
                       {{ET_HEXA8, 1, {2, 9, 10, 3, 6, 11, 12, 7}},
                        {ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                        {ET_QUAD4, 2, {1, 4, 8, 5}}});
  grid->FinishInit();
  return grid;
}

// All cases run on one grid, so the switch of the box tolerance from 0.001 to 0.1 and back shows
// that boxes of an earlier search are not reused. In the right cube the first local coordinate is
// 2(x - 1) - 1. For x = 2.003 it is 1.006, which is within 1.01, but the box ends at 2.001 and
// admits the point only with the larger tolerance.
TEST(ElemSearch, HexahedronToleranceCasesAndBoxRebuilds) {
  auto grid = TwoCubes();
  struct Case {
    std::vector<double> point;
    double boxTol;
    UInt elem; // 0: none
    double xi; // first local coordinate when found
  };
  // The box grows by boxTol per side, the inside test by 0.01 in local
  // coordinates (0.005 in x).
  const Case cases[] = {
      {{2.0005, 0.5, 0.5}, 0.001, 1, 1.001},  // candidate, found through the tolerant test
      {{2.003, 0.5, 0.5}, 0.001, 0, 0.0},     // within the inside tolerance, outside the box
      {{2.003, 0.5, 0.5}, 0.1, 1, 1.006},     // other tolerance: boxes rebuilt
      {{2.003, 0.5, 0.5}, 0.001, 0, 0.0},     // and rebuilt again
      {{1.0, 0.5, 0.5}, 0.001, 1, -1.0},      // shared face: the lower element number
      {{0.5, 0.5, 0.5}, 0.001, 2, 0.0},
      {{0.0, 0.25, 0.5}, 0.001, 2, -1.0},     // on the wall: the volume element comes first
      {{0.0, 0.25, 3.5}, 0.001, 0, 0.0},      // above the wall: z counts for flat boxes too
  };
  for (const Case& c : cases) {
    const SearchResult found = Search(*grid, Points({c.point}), c.boxTol);
    if (c.elem == 0) {
      EXPECT_EQ(found.elems[0], nullptr);
      EXPECT_EQ(found.warnings.size(), 1u);
      continue;
    }
    ASSERT_NE(found.elems[0], nullptr) << c.point[0];
    EXPECT_EQ(found.elems[0]->elemNum, c.elem) << c.point[0];
    EXPECT_NEAR(found.locs[0].coords[0], c.xi, 1e-12) << c.point[0];
    EXPECT_EQ(found.locs[0].number, -1);
    EXPECT_TRUE(found.warnings.empty());
  }
  // Without warnings the point stays unfound, its local point untouched.
  SearchResult quiet;
  // The preset number 7 serves as a marker: a found point would get number -1, as in the cases
  // above.
  quiet.locs.Push_back(LocPoint(7, Vector<double>(3, 0.25)));
  grid->GetElemsAtGlobalCoords(Points({{5, 5, 5}}), quiet.locs, quiet.elems, {}, 0.001, 0.01,
                               false, false);
  EXPECT_EQ(quiet.elems[0], nullptr);
  EXPECT_EQ(quiet.locs[0].number, 7);
}

// On the shared face x = 1 an unrestricted search returns element 1. With only element 2 as
// candidate, the same point belongs to element 2, and x = 1.5 has no element left, which gives the
// single warning.
TEST(ElemSearch, EntityListsRestrictTheCandidates) {
  auto grid = TwoCubes();
  grid->AddNamedElems("second", StdVector<UInt>{2});
  const auto points = Points({{1.0, 0.5, 0.5}, {0.0, 0.5, 0.5}, {1.5, 0.5, 0.5}});
  StdVector<std::shared_ptr<EntityList>> lists{grid->GetEntityList(EntityList::ELEM_LIST, "second")};
  const SearchResult second = Search(*grid, points, 0.001, 0.01, true, lists);
  ASSERT_NE(second.elems[0], nullptr);
  EXPECT_EQ(second.elems[0]->elemNum, 2u);
  EXPECT_EQ(second.elems[1]->elemNum, 2u);
  EXPECT_EQ(second.elems[2], nullptr);
  EXPECT_EQ(second.warnings.size(), 1u);

  // A surface element can be found when it is the candidate. Without a list the same point on x =
  // 0 goes to the volume element.
  lists = {grid->GetEntityList(EntityList::SURF_ELEM_LIST, "wall")};
  const SearchResult wall = Search(*grid, points, 0.001, 0.01, false, lists);
  EXPECT_EQ(wall.elems[0], nullptr);
  ASSERT_NE(wall.elems[1], nullptr);
  EXPECT_EQ(wall.elems[1]->elemNum, 3u);

  // A list of another grid names a group this grid does not know.
  auto other = TwoCubes();
  other->AddNamedElems("elsewhere", StdVector<UInt>{1});
  lists = {other->GetEntityList(EntityList::ELEM_LIST, "elsewhere")};
  EXPECT_EQ(ErrorOf([&] { Search(*grid, points, 0.001, 0.01, false, lists); }),
            "No entities with name 'elsewhere' are defined in the grid");
}

// The diagonal from (0, 0) to (1, 1) separates the triangles, with (0.75, 0.25) below it in
// element 1 and (0.25, 0.75) above it in element 2. The third coordinate 3.0 must not prevent the
// second hit, unlike in a spatial grid.
TEST(ElemSearch, PlaneGridIgnoresZ) {
  auto grid = MakeGrid(2, {"plane"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 3, 4}}});
  grid->FinishInit();
  const SearchResult found = Search(*grid, Points({{0.75, 0.25}, {0.25, 0.75, 3.0}, {1.5, 0.5}}));
  ASSERT_NE(found.elems[0], nullptr);
  EXPECT_EQ(found.elems[0]->elemNum, 1u);
  ASSERT_NE(found.elems[1], nullptr);
  EXPECT_EQ(found.elems[1]->elemNum, 2u);
  EXPECT_EQ(found.elems[2], nullptr);
}

TEST(KDTrees, SurfaceElementsAreNeverTheNearestAndEmptyTreesAreRefused) {
  auto grid = TwoCubes();
  for (RegionIdType region = 0; region < 3; ++region)
    grid->ComputeElemMidPoints(region, false);
  // Computing midpoints does not build the tree; a query before InitKDTrees is refused.
  EXPECT_EQ(ErrorOf([&] { grid->SearchKDTree(false, Points({{0, 0, 0}})[0], 1e-9); }),
            "SearchKDTree: the element tree of grid 'default' has not been built");
  // Building twice must leave a tree that still answers correctly.
  grid->InitKDTrees(false);
  grid->InitKDTrees(false);
  // Nearest to the wall's midpoint (0, 0.5, 0.5): the left cube, not the wall.
  EXPECT_EQ(grid->SearchKDTree(false, Points({{0, 0.5, 0.5}})[0], 1e-9), 2u);
  // The midpoint of the right cube, at x = 1.5, is 0.4 away and that of the left cube 1.4.
  EXPECT_EQ(grid->SearchKDTree(false, Points({{1.9, 0.5, 0.5}})[0], 1e-9), 1u);
  grid->InitKDTrees(true);
  // Node 11 at (2, 0, 1) differs from the point by 0.1 in each direction.
  EXPECT_EQ(grid->SearchKDTree(true, Points({{1.9, 0.1, 0.9}})[0], 1e-9), 11u);
  EXPECT_EQ(ErrorOf([&] { grid->SearchKDTree(true, Points({{1.9, 0.1}})[0], 1e-9); }),
            "SearchKDTree: a point of 2 coordinates in a grid of dimension 3");

  // A tree without nodes may be built, but a query has no possible answer and is refused.
  auto empty = MakeGrid(2, {}, {}, {});
  empty->InitKDTrees(true);
  EXPECT_EQ(ErrorOf([&] { empty->SearchKDTree(true, Points({{0, 0}})[0], 1e-9); }),
            "SearchKDTree: the node tree of grid 'default' is empty");
}

} // namespace
} // namespace Tessaron::Test
