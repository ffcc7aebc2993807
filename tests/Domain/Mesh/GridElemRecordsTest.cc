// Element records made on first use: the grid answers counts, region lists
// and element data from its flat arrays, and the records it makes later are
// those of a grid that had them from the start.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A box of nx x ny x nz unit hexahedra. Elements alternate between the
//! regions (one region: all in "a"); with inverted, element 2 has its
//! bottom and top faces swapped; with surface, the bottoms of elements 1
//! and 2 are surface elements of region "s" (after the hexahedra).
struct BoxSpec {
  const char* what;
  UInt nx, ny, nz;
  UInt numRegions;
  bool inverted;
  bool surface;
};

UInt NodeAt(const BoxSpec& b, UInt i, UInt j, UInt k) {
  return 1 + i + (b.nx + 1) * (j + (b.ny + 1) * k);
}

std::vector<ElemSpec> BoxElems(const BoxSpec& b, RegionIdType first) {
  std::vector<ElemSpec> elems;
  for (UInt k = 0; k < b.nz; ++k)
    for (UInt j = 0; j < b.ny; ++j)
      for (UInt i = 0; i < b.nx; ++i) {
        std::vector<UInt> c = {NodeAt(b, i, j, k),         NodeAt(b, i + 1, j, k),
                               NodeAt(b, i + 1, j + 1, k), NodeAt(b, i, j + 1, k),
                               NodeAt(b, i, j, k + 1),     NodeAt(b, i + 1, j, k + 1),
                               NodeAt(b, i + 1, j + 1, k + 1), NodeAt(b, i, j + 1, k + 1)};
        if (b.inverted && elems.size() == 1)
          c = {c[4], c[5], c[6], c[7], c[0], c[1], c[2], c[3]};
        const RegionIdType region =
            first + static_cast<RegionIdType>(elems.size() % b.numRegions);
        elems.push_back({ET_HEXA8, region, c});
      }
  if (b.surface)
    for (UInt e = 0; e < 2; ++e) {
      const std::vector<UInt>& c = elems[e].connect;
      elems.push_back({ET_QUAD4, first + static_cast<RegionIdType>(b.numRegions),
                       {c[0], c[1], c[2], c[3]}});
    }
  return elems;
}

//! The box filled as the readers fill it: the first half of the elements
//! in one bulk call, the rest one by one. With early the records are made
//! right after the elements are added, as before they were made lazily.
std::unique_ptr<GridVRT> MakeBox(const BoxSpec& b, bool early) {
  InitStartupTables();
  auto grid = std::make_unique<GridVRT>(3, nullptr, nullptr, "default");
  const char* names[] = {"a", "b", "s"};
  for (UInt r = 0; r < b.numRegions + (b.surface ? 1 : 0); ++r)
    grid->RegisterRegion(names[r], false);
  std::vector<double> xyz;
  for (UInt k = 0; k <= b.nz; ++k)
    for (UInt j = 0; j <= b.ny; ++j)
      for (UInt i = 0; i <= b.nx; ++i)
        xyz.insert(xyz.end(), {double(i), double(j), double(k)});
  grid->AddNodesWithCoordinates(std::move(xyz));
  const std::vector<ElemSpec> elems = BoxElems(b, 0);
  grid->AddElems(static_cast<UInt>(elems.size()));
  if (early) {
    EXPECT_EQ(grid->GetElem(1)->elemNum, 1u);
  }
  const UInt bulk = static_cast<UInt>(elems.size() / 2);
  StdVector<int> types(bulk);
  StdVector<RegionIdType> regions(bulk);
  StdVector<UInt> rows(bulk * 8);
  for (UInt e = 0; e < bulk; ++e) {
    types[e] = elems[e].type;
    regions[e] = elems[e].region;
    for (UInt k = 0; k < 8; ++k)
      rows[e * 8 + k] = k < elems[e].connect.size() ? elems[e].connect[k] : 0;
  }
  grid->SetElemsData(1, types, regions, std::move(rows), 8);
  for (UInt e = bulk; e < elems.size(); ++e)
    grid->SetElemData(e + 1, elems[e].type, elems[e].region,
                      StdVector<UInt>(elems[e].connect.begin(), elems[e].connect.end()));
  return grid;
}

//! Everything the grid answers without handing out records.
struct Answers {
  std::vector<std::vector<UInt>> elemData; // type, region, nodes per element
  std::vector<std::vector<UInt>> regionElems, regionNodes;
  std::vector<UInt> counts; // per region elements and nodes, then totals
  bool regular = false;
  bool operator==(const Answers&) const = default;
};

Answers AnswersOf(const GridVRT& grid) {
  Answers a;
  std::vector<UInt> connect(grid.GetMaxNumNodesPerElem() + 1);
  for (UInt e = 1; e <= grid.GetNumElems(); ++e) {
    FEType type = ET_UNDEF;
    RegionIdType region = Grid::NO_REGION;
    grid.GetElemData(e, type, region, connect.data());
    StdVector<UInt> nodes;
    grid.GetElemNodes(nodes, e);
    std::vector<UInt> row = {static_cast<UInt>(type), static_cast<UInt>(region + 1),
                             static_cast<UInt>(grid.GetElemRegion(e) + 1)};
    row.insert(row.end(), nodes.begin(), nodes.end());
    EXPECT_TRUE(std::equal(nodes.begin(), nodes.end(), connect.begin())) << "element " << e;
    a.elemData.push_back(row);
  }
  for (RegionIdType r = 0; r < static_cast<RegionIdType>(grid.GetNumRegions()); ++r) {
    StdVector<UInt> elems, nodes;
    grid.GetElemNumsByRegion(elems, r);
    grid.GetNodesByRegion(nodes, r);
    a.regionElems.emplace_back(elems.begin(), elems.end());
    a.regionNodes.emplace_back(nodes.begin(), nodes.end());
    a.counts.push_back(grid.GetNumElems(r));
    a.counts.push_back(grid.GetNumVolElems(r));
    a.counts.push_back(grid.GetNumNodes(r));
  }
  a.counts.push_back(grid.GetNumElems());
  a.counts.push_back(grid.GetNumVolElems(Grid::ALL_REGIONS));
  a.counts.push_back(grid.GetNumElemsOfType(ET_HEXA8));
  a.counts.push_back(grid.GetMaxNumNodesPerElem());
  a.regular = grid.IsRegular();
  return a;
}

//! The records: number, type, region, nodes and the volume neighbours of
//! surface elements; then every region's list as element numbers. Checks
//! that the lists hold the grid's own records.
std::vector<std::vector<UInt>> RecordsOf(const GridVRT& grid) {
  std::vector<std::vector<UInt>> out;
  for (UInt e = 1; e <= grid.GetNumElems(); ++e) {
    const Elem* elem = grid.GetElem(e);
    std::vector<UInt> row = {elem->elemNum, static_cast<UInt>(elem->type),
                             static_cast<UInt>(elem->regionId + 1)};
    row.insert(row.end(), elem->connect.begin(), elem->connect.end());
    if (const auto* surf = dynamic_cast<const SurfElem*>(elem))
      for (const Elem* vol : surf->volElems)
        row.push_back(vol == nullptr ? 0 : 1000000 + vol->elemNum);
    out.push_back(row);
  }
  for (RegionIdType r = 0; r < static_cast<RegionIdType>(grid.GetNumRegions()); ++r) {
    StdVector<Elem*> elems;
    grid.GetElems(elems, r);
    std::vector<UInt> nums;
    for (const Elem* elem : elems) {
      EXPECT_EQ(elem, grid.GetElem(elem->elemNum)) << "region " << r;
      nums.push_back(elem->elemNum);
    }
    out.push_back(nums);
  }
  return out;
}

const std::vector<BoxSpec>& Boxes() {
  static const std::vector<BoxSpec> boxes = {
      {"one region", 3, 2, 2, 1, false, false},
      {"two interleaved regions", 3, 2, 2, 2, false, false},
      {"an inverted element", 3, 2, 1, 2, true, false},
      {"a surface region", 2, 2, 1, 2, false, true},
      {"one region, parallel walks", 26, 26, 25, 1, false, false},
      {"two regions, parallel walks", 26, 26, 25, 2, false, false},
  };
  return boxes;
}

TEST(GridElemRecords, LateRecordsAreThoseMadeAtOnce) {
  for (const BoxSpec& box : Boxes()) {
    SCOPED_TRACE(box.what);
    WarningRecorder earlyWarnings;
    auto early = MakeBox(box, true);
    early->FinishInit();
    const std::vector<std::string> warned = earlyWarnings.messages;
    earlyWarnings.messages.clear();
    auto late = MakeBox(box, false);
    late->FinishInit();
    EXPECT_EQ(earlyWarnings.messages, warned);
    // Only the repair of an inverted element and surface elements with
    // their volume neighbours need records at completion.
    EXPECT_EQ(late->HasElemRecords(), box.inverted || box.surface);
    EXPECT_TRUE(AnswersOf(*late) == AnswersOf(*early));
    EXPECT_EQ(late->HasElemRecords(), box.inverted || box.surface);
    EXPECT_EQ(RecordsOf(*late), RecordsOf(*early));
    EXPECT_TRUE(late->HasElemRecords());
    EXPECT_TRUE(AnswersOf(*late) == AnswersOf(*early));
  }
}

//! Changes applied to both grids, with the late one still without records
//! (flat) or with records made after completion.
TEST(GridElemRecords, ChangesKeepRecordsAndFlatDataInStep) {
  const BoxSpec box = {"two regions", 3, 2, 2, 2, false, false};
  for (bool recordsFirst : {false, true}) {
    SCOPED_TRACE(recordsFirst ? "records made after completion" : "flat until deletion");
    auto early = MakeBox(box, true);
    auto late = MakeBox(box, false);
    for (GridVRT* grid : {early.get(), late.get()})
      grid->FinishInit();
    if (recordsFirst)
      late->GetElem(1);
    for (GridVRT* grid : {early.get(), late.get()}) {
      // One more element of "a" (on the nodes of element 1), element 3
      // moved to "a" and element 4 given new nodes, then completed again.
      grid->AddElems(1);
      StdVector<UInt> nodes;
      grid->GetElemNodes(nodes, 1);
      grid->SetElemData(grid->GetNumElems(), ET_HEXA8, 0, nodes);
      grid->SetElemRegion(3, 0);
      grid->SetElemData(4, ET_HEXA8, 1,
                        StdVector<UInt>{NodeAt(box, 1, 1, 0), NodeAt(box, 2, 1, 0), NodeAt(box, 2, 2, 0),
                                        NodeAt(box, 1, 2, 0), NodeAt(box, 1, 1, 1), NodeAt(box, 2, 1, 1),
                                        NodeAt(box, 2, 2, 1), NodeAt(box, 1, 2, 1)});
      grid->FinishInit();
    }
    EXPECT_EQ(late->HasElemRecords(), recordsFirst);
    EXPECT_TRUE(AnswersOf(*late) == AnswersOf(*early));
    // The deletion renumbers the records: the late grid makes them first.
    for (GridVRT* grid : {early.get(), late.get()})
      grid->DeleteElemsOfRegion(1);
    EXPECT_TRUE(late->HasElemRecords());
    EXPECT_EQ(RecordsOf(*late), RecordsOf(*early));
    EXPECT_TRUE(AnswersOf(*late) == AnswersOf(*early));
  }
}

TEST(GridElemRecords, RecordsStayPutOnceMade) {
  const BoxSpec box = {"two regions", 3, 2, 2, 2, false, false};
  auto grid = MakeBox(box, false);
  grid->FinishInit();
  std::vector<const Elem*> first;
  for (UInt e = 1; e <= grid->GetNumElems(); ++e)
    first.push_back(grid->GetElem(e));
  StdVector<Elem*> all;
  grid->GetVolElems(all, Grid::ALL_REGIONS);
  StdVector<const Elem*> next;
  grid->GetElemsNextToNode(next, NodeAt(box, 1, 1, 1));
  grid->MapFaces();
  EXPECT_EQ(next.GetSize(), 8u);
  for (UInt e = 1; e <= grid->GetNumElems(); ++e)
    EXPECT_EQ(grid->GetElem(e), first[e - 1]) << "element " << e;
}

TEST(GridElemRecords, FirstRequestFromAParallelLoop) {
  const BoxSpec box = {"parallel", 26, 26, 25, 2, false, false};
  auto grid = MakeBox(box, false);
  grid->FinishInit();
  ASSERT_FALSE(grid->HasElemRecords());
  const std::ptrdiff_t n = grid->GetNumElems();
  std::vector<const Elem*> seen(n, nullptr);
#pragma omp parallel for schedule(static, 64)
  for (std::ptrdiff_t e = 0; e < n; ++e)
    seen[e] = grid->GetElem(static_cast<UInt>(e) + 1);
  for (std::ptrdiff_t e = 0; e < n; ++e) {
    ASSERT_EQ(seen[e], grid->GetElem(static_cast<UInt>(e) + 1)) << "element " << e + 1;
    ASSERT_EQ(seen[e]->elemNum, static_cast<UInt>(e) + 1);
  }
}

} // namespace
} // namespace Tessaron::Test
