/*
 * Loads a stored box mesh from JSON into a GridVRT and checks what the grid reports about it. Each
 * test gets a freshly built grid: regions are registered first, then nodes and elements are added
 * and filled, and FinishInit closes the setup before any query. One test compares counts with
 * those stored in the fixture and looks at the volume neighbours of the surface elements. The
 * other writes the grid's answers to a file and lets a Python script judge them by its exit
 * status.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

using nlohmann::json;

// The gmsh-made unit box (tests/Domain/Mesh/make_box_fixture.py): tetrahedra
// in "box", boundary triangles in "bottom", "top" and "sides".
class GridBoxFixture : public ::testing::Test {
protected:
  void SetUp() override {
    InitStartupTables();
    std::ifstream in(DataFile("Mesh/box_tet4.json"));
    // A failed assertion here ends SetUp, and googletest then skips the test body, so nothing runs
    // on a missing grid.
    ASSERT_TRUE(in.good());
    fixture_ = json::parse(in);
    grid_ = std::make_unique<GridVRT>(fixture_["dim"].get<UInt>(), nullptr, nullptr, "default");
    // The elements are counted while the regions are registered, because AddElems below takes the
    // total in one call.
    UInt numElems = 0;
    for (const json& region : fixture_["regions"]) {
      grid_->RegisterRegion(region["name"].get<std::string>(), false);
      numElems += static_cast<UInt>(region["elems"].size());
    }
    const json& nodes = fixture_["nodes"];
    grid_->AddNodes(static_cast<UInt>(nodes.size()));
    for (UInt i = 0; i < nodes.size(); ++i) {
      Vector<double> c(3, 0.0);
      for (UInt d = 0; d < 3; ++d)
        c[d] = nodes[i][d].get<double>();
      // Grid nodes are numbered from 1, so row 0 of the JSON array becomes node 1.
      grid_->SetNodeCoordinate(i + 1, c);
    }
    grid_->AddElems(numElems);
    UInt elem = 0;
    // Counts along with the regions in file order, which relies on ids being given from 0 in the
    // order of registration.
    RegionIdType id = 0;
    for (const json& region : fixture_["regions"]) {
      const FEType type = FETypeEnum.Parse(region["type"].get<std::string>());
      for (const json& conn : region["elems"]) {
        const std::vector<UInt> c = conn.get<std::vector<UInt>>();
        // Elements are numbered from 1 across all regions. The connectivity is passed on
        // unchanged, so the file must hold node numbers that start at 1 too.
        grid_->SetElemData(++elem, type, id, StdVector<UInt>(c.begin(), c.end()));
      }
      ++id;
    }
    grid_->FinishInit();
  }

  json fixture_;
  std::unique_ptr<GridVRT> grid_;
};

TEST_F(GridBoxFixture, CountsEqualMeshio) {
  UInt total = 0;
  for (const auto& [name, count] : fixture_["meshio_counts"].items()) {
    EXPECT_EQ(grid_->GetNumElemsOfType(FETypeEnum.Parse(name)), count.get<UInt>()) << name;
    total += count.get<UInt>();
  }
  EXPECT_EQ(grid_->GetNumElems(-2), total);
  EXPECT_EQ(grid_->GetNumNodes(-2), fixture_["nodes"].size());
  EXPECT_EQ(grid_->GetNumElemsOfDim(3), fixture_["meshio_counts"]["TET4"].get<UInt>());
  StdVector<RegionIdType> ids;
  grid_->GetVolRegionIds(ids);
  ASSERT_EQ(ids.GetSize(), 1u);
  EXPECT_EQ(grid_->GetRegionName(ids[0]), "box");
  // Reuses the list that held the one volume region; the count of 3 holds only if the call
  // replaces the old content.
  grid_->GetSurfRegionIds(ids);
  EXPECT_EQ(ids.GetSize(), 3u);
  // Every boundary triangle of the box lies on exactly one tetrahedron.
  for (RegionIdType surf : ids) {
    StdVector<SurfElem*> elems;
    grid_->GetSurfElems(elems, surf);
    for (const SurfElem* elem : elems) {
      // This one is fatal because the neighbour is dereferenced two lines below.
      ASSERT_NE(elem->volElems[0], nullptr) << elem->elemNum;
      EXPECT_EQ(elem->volElems[1], nullptr) << elem->elemNum;
      EXPECT_EQ(elem->volElems[0]->type, ET_TET4);
    }
  }
}

TEST_F(GridBoxFixture, RegionNodesAndNodeIndexEqualNumpy) {
  json answers;
  for (const json& region : fixture_["regions"]) {
    const std::string name = region["name"].get<std::string>();
    StdVector<UInt> nodes;
    grid_->GetNodesByRegion(nodes, grid_->GetRegionId(name, false));
    answers["nodesByRegion"][name] = ToStd(nodes);
    // The count is asked for separately and must agree with the length of the list.
    EXPECT_EQ(grid_->GetNumNodes(grid_->GetRegionId(name, false)), nodes.GetSize()) << name;
  }
  answers["elemsOfNode"] = json::array();
  StdVector<const Elem*> elems;
  // Entry 0 of the array belongs to node 1, as the loop starts there.
  for (UInt node = 1; node <= grid_->GetNumNodes(-2); ++node) {
    grid_->GetElemsNextToNode(elems, node);
    answers["elemsOfNode"].push_back(ElemNums(elems));
  }
  TempDir dir;
  WriteFile(dir.File("answers.json"), answers.dump());
  std::string output;
  // Error output is merged into the captured text, so a failure shows what the script complained
  // about.
  const int status = RunCommand(Python() + " '" + std::string(VRT_MESH_TEST_DIR) +
                                    "/check_box.py' '" + DataFile("Mesh/box_tet4.json") + "' '" +
                                    dir.File("answers.json") + "' 2>&1",
                                &output);
  EXPECT_EQ(status, 0) << output;
}

} // namespace
} // namespace Tessaron::Test
