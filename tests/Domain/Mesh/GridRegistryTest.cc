/*
 * Covers the region registry of a GridVRT, from the reserved entries of a fresh grid to regions
 * added after FinishInit, and the refusing default methods of the Grid base class. Regions are
 * registered before the grid is finished with RegisterRegion, and afterwards with AddRegion, which
 * refuses an unfinished grid. Names must be unique across regions, reserved entries and named
 * lists. The tests check both the error text and that a refused call leaves the registry as it
 * was.
 */
#include <set>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

// Two triangles in region "left", a line in region "edge".
std::unique_ptr<GridVRT> TwoRegionGrid() {
  // "left" gets id 0 and "edge" id 1, the ids used in the specs. The grid is returned unfinished,
  // so tests can still look at the state before FinishInit.
  return MakeGrid(2, {"left", "edge"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{ET_TRIA3, 0, {1, 2, 3}}, {ET_TRIA3, 0, {1, 3, 4}}, {ET_LINE2, 1, {1, 2}}});
}

TEST(GridRegistry, FreshGridHoldsOnlyTheReservedRegions) {
  InitStartupTables();
  GridVRT grid(3, nullptr, nullptr, "default");
  Enum<RegionIdType> regions = grid.GetRegionEnum();
  EXPECT_EQ(regions.GetDescription(), "Grid::region");
  // The two entries are the reserved ids -2 and -1. They live in the enum but are left out of
  // GetRegionNames and GetNumRegions, which both report nothing for a fresh grid.
  EXPECT_EQ(regions.GetSize(), 2u);
  EXPECT_EQ(regions.ToString(-2), "all");
  EXPECT_EQ(regions.ToString(-1), "_NO_REGION_");
  StdVector<std::string> names;
  grid.GetRegionNames(names);
  EXPECT_EQ(names.GetSize(), 0u);
  // With no volume region to say otherwise, an empty grid counts as regular.
  EXPECT_TRUE(grid.IsRegular());
  EXPECT_EQ(grid.GetNumNodes(-2), 0u);
  EXPECT_EQ(grid.GetNumElems(-2), 0u);
  EXPECT_FALSE(grid.HasNodeOffsets());
  EXPECT_FALSE(grid.IsQuadratic());
  EXPECT_EQ(grid.GetNumRegions(), 0u);
  EXPECT_EQ(grid.GetDim(), 3u);
}

TEST(GridRegistry, RegionsGetConsecutiveIdsAndUniqueNames) {
  InitStartupTables();
  GridVRT grid(3, nullptr, nullptr, "default");
  StdVector<std::string> names{"a", "b"};
  StdVector<RegionIdType> ids;
  grid.RegisterRegions(names, ids);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(grid.RegisterRegion("c", false), 2);
  EXPECT_EQ(grid.GetNumRegions(), 3u);
  EXPECT_EQ(grid.GetRegionName(1), "b");
  EXPECT_EQ(grid.GetRegionId("c", false), 2);
  // With true as the second argument an unknown name gives -1, the id of "_NO_REGION_"; with false
  // it raises an error.
  EXPECT_EQ(grid.GetRegionId("x", true), -1);
  EXPECT_EQ(ErrorOf([&] { grid.GetRegionId("x", false); }), "No Region found with name 'x'");
  EXPECT_EQ(ErrorOf([&] { grid.GetRegionName(7); }), "No Region name found for id 7");
  // The 3 in the text is the id the new region would have received, as 0 to 2 are taken.
  EXPECT_EQ(ErrorOf([&] { grid.RegisterRegion("a", false); }),
            "You want to set 3: 'a' in enum Grid::region but value is already used");
  // Reserved names sit in the same enum as the regions, so they clash in the same way as "a" does.
  EXPECT_EQ(ErrorOf([&] { grid.RegisterRegion("all", false); }),
            "You want to set 3: 'all' in enum Grid::region but value is already used");
  EXPECT_EQ(ErrorOf([&] { grid.RegisterRegion("_NO_REGION_", false); }),
            "You want to set 3: '_NO_REGION_' in enum Grid::region but value is already used");
  EXPECT_EQ(grid.GetNumRegions(), 3u) << "a refused name adds no region";
}

TEST(GridRegistry, NameOfANamedListCannotBecomeARegion) {
  auto grid = TwoRegionGrid();
  grid->AddNamedNodes("corner", StdVector<UInt>{4});
  grid->AddNamedElems("pair", StdVector<UInt>{1, 2});
  EXPECT_EQ(ErrorOf([&] { grid->RegisterRegion("corner", false); }),
            "Entities with name corner are already defined");
  EXPECT_EQ(ErrorOf([&] { grid->RegisterRegion("pair", false); }),
            "Entities with name pair are already defined");
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "corner");
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{4})) << "the named list stays reachable";
}

TEST(GridRegistry, AddRegionNeedsAFinishedGridAndAFreeName) {
  auto grid = TwoRegionGrid();
  // The name "new" is free, so the unfinished state is the sole reason for this refusal.
  EXPECT_EQ(ErrorOf([&] { grid->AddRegion("new", 1); }),
            "Cannot add a region to an uninitialized grid!");
  EXPECT_EQ(ErrorOf([&] { grid->AddRegion("left", 1); }),
            "Entities with name left are already defined")
      << "the name clash is reported first";
  grid->FinishInit();
  // In these two calls the second argument decides the kind: 1 gives a volume region and 2 a
  // surface region. Ids continue after "left" and "edge", hence 2 and 3.
  const RegionIdType vol = grid->AddRegion("newVol", 1);
  const RegionIdType surf = grid->AddRegion("newSurf", 2);
  EXPECT_EQ(vol, 2);
  EXPECT_EQ(surf, 3);
  StdVector<RegionIdType> ids;
  grid->GetVolRegionIds(ids);
  // "left" comes first and the new region is appended behind it; the surface list does the same
  // with "edge".
  EXPECT_EQ(ids.GetSize(), 2u);
  EXPECT_EQ(ids[1], vol);
  grid->GetSurfRegionIds(ids);
  EXPECT_EQ(ids.GetSize(), 2u);
  EXPECT_EQ(ids[1], surf);
  // A region may stay empty when it is added after FinishInit, although FinishInit itself refuses
  // a region without elements.
  EXPECT_EQ(grid->GetNumNodes(vol), 0u);
  EXPECT_EQ(grid->GetNumElems(vol), 0u);
  EXPECT_EQ(grid->GetNumSurfRegions(), 2u);
  StdVector<Elem*> elems;
  grid->GetElems(elems, vol);
  EXPECT_EQ(elems.GetSize(), 0u);
}

TEST(GridRegistry, IsRegularFollowsTheVolumeRegionsFlags) {
  InitStartupTables();
  GridVRT grid(2, nullptr, nullptr, "default");
  grid.RegisterRegion("r", true);
  grid.AddNodes(3);
  grid.AddElems(1);
  // The vector is reused and keeps its first component: node 2 becomes (1, 0) and node 3 (1, 1).
  // Node 1 is never set and stays at the origin.
  Vector<double> c(2, 0.0);
  c[0] = 1;
  grid.SetNodeCoordinate(2, c);
  c[1] = 1;
  grid.SetNodeCoordinate(3, c);
  grid.SetElemData(1, ET_TRIA3, 0, StdVector<UInt>{1, 2, 3});
  grid.FinishInit();
  EXPECT_TRUE(grid.IsRegular());
  // AddRegion is given no flag for regularity here. The new region holds no elements, yet it alone
  // turns the answer to false, because one volume region without the flag is enough.
  grid.AddRegion("s", 1);
  EXPECT_FALSE(grid.IsRegular()) << "a volume region registered as not regular";
}

// Every default of the grid interface refuses with its own text. Defaults
// that GridVRT overrides are reached by qualified calls.
TEST(GridRegistry, DefaultSlotsRefuseWithTheirMessages) {
  auto grid = TwoRegionGrid();
  // Through this reference a plain g.AddNode would still run GridVRT's override by virtual
  // dispatch. Writing g.Grid::AddNode skips the dispatch and runs the base version.
  Grid& g = *grid;
  // The values passed here do not matter; they only complete the signatures, since each default is
  // expected to raise whatever it is given.
  Vector<double> coord(2, 0.0);
  StdVector<Vector<double>> coords;
  StdVector<UInt> nums;
  UInt num = 0;
  FEType type = ET_UNDEF;
  RegionIdType region = 0;
  UInt connect[4] = {0, 0, 0, 0};
  StdVector<std::shared_ptr<NcSurfElem>> interior, boundary;
  StdVector<SurfElem*> surfs;
  StdVector<Elem*> vols;
  auto param = std::make_shared<ParamNode>();

  // The slot name is printed with a failed check, which is needed because many defaults share the
  // text "Not implemented".
  struct Case {
    const char* slot;
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"WriteGridToInfo", [&] { g.Grid::WriteGridToInfo(param); }, "Not implemented"},
      {"AddNodes(coords)", [&] { g.Grid::AddNodes(coords, nums); }, "Not implemented"},
      {"AddNodes(count)", [&] { g.Grid::AddNodes(1); }, "Not implemented"},
      {"AddNode", [&] { g.Grid::AddNode(coord, num); }, "Not implemented"},
      {"GetElemData", [&] { g.Grid::GetElemData(1, type, region, connect); }, "Not implemented"},
      {"GetMaxNumNodesPerElem", [&] { g.Grid::GetMaxNumNodesPerElem(); }, "Not implemented"},
      {"SetElemRegion", [&] { g.Grid::SetElemRegion(1, 0); }, "Not implemented"},
      {"GetElemRegion", [&] { g.Grid::GetElemRegion(1); }, "Not implemented"},
      {"GetElemRegion(out)", [&] { g.Grid::GetElemRegion(1, region); }, "Not implemented"},
      {"MapElemNeighbours", [&] { g.Grid::MapElemNeighbours(); }, "Not implemented"},
      {"GetNumElemsPerDim", [&] { g.Grid::GetNumElemsPerDim(); }, "not implemented"},
      {"GenerateDGSurfaceElemes",
       [&] { g.Grid::GenerateDGSurfaceElemes(std::set<RegionIdType>{0}, interior, boundary); },
       "GenerateDGSurfaceElemes: Not implemented here!"},
      {"MapEdges", [&] { g.Grid::MapEdges(); }, "Grid::MapEdges not overwritten by child class"},
      {"MapFaces", [&] { g.Grid::MapFaces(); }, "Grid::MapFaces not overwritten by child class"},
      {"MapHigherOrderNodes", [&] { g.Grid::MapHigherOrderNodes(); },
       "Grid::MapHigherOrderNodes not overwritten by child class"},
      {"TriggerAutoLayerGeneration", [&] { g.Grid::TriggerAutoLayerGeneration(); },
       "Grid::TriggerAutoLayerGeneration not overwritten by child class"},
      {"GenerateExternalLayer", [&] { g.Grid::GenerateExternalLayer(0, param); },
       "Grid::GenerateExternalLayer not overwritten by child class"},
      {"ComputeGeometryOnSurfaceRegionNodes", [&] { g.Grid::ComputeGeometryOnSurfaceRegionNodes(param); },
       "Grid::ComputeGeometryOnSurfaceRegionNodes not overwritten by child class"},
      {"ComputeGeometryOfSimpleType", [&] { g.Grid::ComputeGeometryOfSimpleType(region, param); },
       "Grid::ComputeGeometryOfSimpleType not overwritten by child class"},
      {"ReadGeometryFromFile", [&] { g.Grid::ReadGeometryFromFile(param); },
       "Grid::ReadGeometryFromFile not overwritten by child class"},
      {"WriteGeometryToFile", [&] { g.Grid::WriteGeometryToFile(param); },
       "Grid::WriteGeometryToFile not overwritten by child class"},
      {"AddSurfElems", [&] { g.Grid::AddSurfElems(0, surfs, nums); }, "Not implemented"},
      {"AddVolElems", [&] { g.Grid::AddVolElems(0, vols, nums); }, "Not implemented"},
      {"DeleteElemsOfRegion", [&] { g.Grid::DeleteElemsOfRegion(0); }, "Not implemented"},
      {"DeleteNamedNodes", [&] { g.Grid::DeleteNamedNodes("x"); }, "Not implemented here."},
      {"UnsupportedQuery", [&] { g.UnsupportedQuery(); }, "Not implemented"},
  };
  for (const Case& c : cases) {
    // The exception is caught here and not through ErrorOf because its source file is checked
    // along with its message.
    try {
      c.call();
      // ADD_FAILURE records the failure and lets the loop go on, so one run reports every slot
      // that misbehaves.
      ADD_FAILURE() << c.slot << " raised nothing";
    } catch (const Exception& ex) {
      EXPECT_EQ(ex.GetMsg(), c.message) << c.slot;
      EXPECT_NE(ex.GetFile().find("Domain/Mesh/Grid"), std::string::npos) << c.slot;
    }
  }
  // Several cases ask for new nodes; had one reached the override, the count would no longer be
  // the 4 of TwoRegionGrid.
  EXPECT_EQ(grid->GetNumNodes(-2), 4u) << "no default changed the grid";
}

} // namespace
} // namespace Tessaron::Test
