/*
 * Tests the lists that stand for nodes, elements, regions or names of a grid, and the iterator
 * that walks them all. Lists are filled directly, by region or by named group, or are made by
 * GetEntityList from a kind and a name. All of this runs on the small grid of TwoTets, whose
 * groups are deliberately unsorted so that list order can be told from number order. The remaining
 * tests cover refused elements, ownership, intersection by name and adding from several threads.
 */
#include <gtest/gtest.h>

#include "Domain/Mesh/EntityLists.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"

namespace Tessaron::Test {
namespace {

// Two tetrahedra (1, 3) of "vol" sharing face (2, 3, 4), the boundary
// triangle 2 of "outer", the inner triangle 4 of "inner"; named groups
// "tets" (3, 1), "tris" (4, 2) and the node group "pts" (5, 1).
std::unique_ptr<GridVRT> TwoTets() {
  // Region numbers follow the list of names: 0 vol, 1 outer, 2 inner. One group is added before
  // FinishInit and two after it, so both orders are exercised.
  auto grid = MakeGrid(3, {"vol", "outer", "inner"},
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
                       {{ET_TET4, 0, {1, 2, 3, 4}},
                        {ET_TRIA3, 1, {1, 2, 3}},
                        {ET_TET4, 0, {2, 3, 4, 5}},
                        {ET_TRIA3, 2, {2, 3, 4}}});
  grid->AddNamedElems("tets", StdVector<UInt>{3, 1});
  grid->FinishInit();
  grid->AddNamedElems("tris", StdVector<UInt>{4, 2});
  grid->AddNamedNodes("pts", StdVector<UInt>{5, 1});
  return grid;
}

//! Element numbers visited by an iterator from its start to its end.
std::vector<UInt> WalkElems(EntityIterator it) {
  // The iterator comes in by value, so rewinding and advancing it here leaves the caller's own
  // iterator where it was.
  std::vector<UInt> nums;
  for (it.Begin(); !it.IsEnd(); ++it)
    nums.push_back(it.GetElem()->elemNum);
  return nums;
}

std::vector<std::string> WalkIds(EntityIterator it) {
  std::vector<std::string> ids;
  for (it.Begin(); !it.IsEnd(); ++it)
    ids.push_back(it.GetIdString());
  return ids;
}

TEST(EntityList, NameTablesParseAndPrint) {
  InitStartupTables();
  EXPECT_EQ(EntityListTypeEnum.GetDescription(), "EntityList::ListType");
  // The table accepts more names than it prints. "surfRegion" and "region" are read as list kinds,
  // but those values are written as "surfElemList" and "regionList".
  EXPECT_EQ(EntityListTypeEnum.Parse("surfRegion"), EntityList::SURF_ELEM_LIST);
  EXPECT_EQ(EntityListTypeEnum.ToString(EntityList::SURF_ELEM_LIST), "surfElemList");
  EXPECT_EQ(EntityListTypeEnum.Parse("region"), EntityList::REGION_LIST);
  EXPECT_EQ(EntityListTypeEnum.ToString(EntityList::REGION_LIST), "regionList");
  EXPECT_EQ(EntityListDefineTypeEnum.Parse("region"), EntityList::REGION);
  EXPECT_EQ(EntityListDefineTypeEnum.ToString(EntityList::NAMED_ELEMS), "named_elems");
}

TEST(EntityList, NamesAndRegionsOfTheKinds) {
  auto grid = TwoTets();
  NodeList nodes(grid.get());
  // A node list set from numbers has no name of its own and reports the numbers joined by commas,
  // with region -1 for none. SetRegion replaces this by the region's name and changes the define
  // type.
  EXPECT_EQ(nodes.GetName(), "");
  nodes.SetNodes(StdVector<UInt>{3, 7, 9});
  EXPECT_EQ(nodes.GetName(), "3, 7, 9");
  nodes.SetNodes(StdVector<UInt>{5});
  EXPECT_EQ(nodes.GetName(), "5");
  EXPECT_EQ(nodes.GetRegion(), -1);
  nodes.SetRegion(2);
  EXPECT_EQ(nodes.GetName(), "inner");
  EXPECT_EQ(nodes.GetDefineType(), EntityList::REGION);

  // Unlike a node list, an element list filled by hand has a fixed placeholder name, whatever it
  // contains.
  ElemList single(grid.get());
  EXPECT_EQ(single.GetSize(), 0u);
  single.SetElement(grid->GetElem(3));
  EXPECT_EQ(single.GetName(), "*anonymous list*");
  EXPECT_EQ(single.GetRegion(), -1);
  EXPECT_EQ(single.GetSize(), 1u);
  ElemList byRegion(grid.get());
  byRegion.SetRegion(0);
  EXPECT_EQ(byRegion.GetName(), "vol");
  EXPECT_EQ(byRegion.GetRegion(), 0);
  EXPECT_EQ(byRegion.GetDefineType(), EntityList::REGION);
  SurfElemList surf(grid.get());
  surf.SetRegion(2);
  EXPECT_EQ(surf.GetName(), "inner");
  EXPECT_EQ(surf.GetRegion(), 2);

  RegionList regions(grid.get());
  EXPECT_EQ(regions.GetName(), "");
  regions.SetRegion(1);
  EXPECT_EQ(regions.GetName(), "outer");
  // A name list only carries the name: although "tets" is an element group, the define type
  // remains NO_TYPE.
  NameList names(grid.get());
  EXPECT_EQ(names.GetName(), "");
  names.SetName("tets");
  EXPECT_EQ(names.GetName(), "tets");
  EXPECT_EQ(names.GetDefineType(), EntityList::NO_TYPE);
  // The reported type depends on the constructor. Without a name the list passes as an ordinary
  // surface element list, and with one it is an NC list.
  NcSurfElemList nc(grid.get());
  EXPECT_EQ(nc.GetType(), EntityList::SURF_ELEM_LIST);
  EXPECT_EQ(nc.GetName(), "*anonymous list*");
  NcSurfElemList named(grid.get(), "iface");
  EXPECT_EQ(named.GetType(), EntityList::NC_ELEM_LIST);
  EXPECT_EQ(named.GetName(), "iface");
}

TEST(EntityList, GridMakesTheListKindFromTheNameAndKind) {
  auto grid = TwoTets();
  auto outer = grid->GetEntityList(EntityList::ELEM_LIST, "outer");
  EXPECT_NE(dynamic_cast<SurfElemList*>(outer.get()), nullptr)
      << "an element list of a surface region is a surface-element list";
  EXPECT_EQ(WalkElems(outer->GetIterator()), (std::vector<UInt>{2}));
  // A region is walked by ascending element number, whereas the group "tets" below keeps the order
  // 3, 1 in which it was defined.
  auto vol = grid->GetEntityList(EntityList::ELEM_LIST, "vol");
  EXPECT_EQ(dynamic_cast<SurfElemList*>(vol.get()), nullptr);
  EXPECT_EQ(WalkElems(vol->GetIterator()), (std::vector<UInt>{1, 3}));
  auto tets = grid->GetEntityList(EntityList::ELEM_LIST, "tets");
  EXPECT_EQ(WalkElems(tets->GetIterator()), (std::vector<UInt>{3, 1}));
  EXPECT_EQ(tets->GetDefineType(), EntityList::NAMED_ELEMS);
  auto tris = grid->GetEntityList(EntityList::SURF_ELEM_LIST, "tris");
  EXPECT_EQ(WalkElems(tris->GetIterator()), (std::vector<UInt>{4, 2}));

  // Triangle 4 has the nodes 2, 3, 4 and triangle 2 the nodes 1, 2, 3. The shared nodes appear
  // once and the result is ascending, while the node group "pts" keeps its order 5, 1.
  auto triNodes = grid->GetEntityList(EntityList::NODE_LIST, "tris");
  EXPECT_EQ(WalkIds(triNodes->GetIterator()), (std::vector<std::string>{"1", "2", "3", "4"}));
  auto pts = grid->GetEntityList(EntityList::NODE_LIST, "pts");
  EXPECT_EQ(WalkIds(pts->GetIterator()), (std::vector<std::string>{"5", "1"}));
  auto volNodes = grid->GetEntityList(EntityList::NODE_LIST, "vol");
  EXPECT_EQ(volNodes->GetSize(), 5u);
  auto region = grid->GetEntityList(EntityList::REGION_LIST, "inner");
  EXPECT_EQ(WalkIds(region->GetIterator()), (std::vector<std::string>{"inner"}));
  auto names = grid->GetEntityList(EntityList::NAME_LIST, "pts");
  EXPECT_EQ(names->GetName(), "pts");
  EXPECT_NE(grid->GetEntityList(EntityList::NAME_LIST, "pts"), names) << "every call makes a new list";

  struct Refusal {
    int kind;
    const char* name;
    const char* message;
  };
  // Two of the messages contain the numeric value of the list kind, so a change in the order of
  // the enumerators changes the expected texts. In the last case the name is valid, but its first
  // element, number 3, is a tetrahedron.
  const std::vector<Refusal> refusals = {
      {EntityList::ELEM_LIST, "nowhere", "There are no entities with name 'nowhere' in the mesh"},
      {EntityList::REGION_LIST, "pts", "GetEntityList with REGION_LIST works only with regions!"},
      {EntityList::REGION_LIST, "tets", "GetEntityList with REGION_LIST works only with regions!"},
      {EntityList::NC_ELEM_LIST, "vol",
       "Type '3' describes no EntityList which is created by the grid-class."},
      {EntityList::NUMBER_LIST, "vol",
       "Type '7' describes no EntityList which is created by the grid-class."},
      {EntityList::SURF_ELEM_LIST, "tets", "Element #3 in element list 'tets' is no surface element!"},
  };
  for (const Refusal& r : refusals)
    EXPECT_EQ(ErrorOf([&] {
                grid->GetEntityList(static_cast<EntityList::ListType>(r.kind), r.name);
              }),
              r.message)
        << r.kind << " " << r.name;
  EXPECT_EQ(ErrorOf([&] { grid->GetEntityDim("nowhere"); }),
            "No entities with name 'nowhere' are defined in the grid");
}

TEST(EntityList, IteratorsWalkEveryKindInListOrder) {
  auto grid = TwoTets();
  ElemList elems(grid.get());
  elems.SetNamedElems("tets");
  EntityIterator it = elems.GetIterator();
  EXPECT_TRUE(it.IsElemIterator());
  EXPECT_EQ(it.GetType(), EntityList::ELEM_LIST);
  EXPECT_EQ(it.GetGrid(), grid.get());
  EXPECT_EQ(WalkElems(it), (std::vector<UInt>{3, 1}));
  // A list filled from a group can be extended. The triangle goes to the end, which gives three
  // positions.
  elems.AddElement(grid->GetElem(2));
  it = elems.GetIterator();
  std::vector<UInt> positions;
  // No Begin here: a new iterator already stands on the first entry. Advancing by the size, 3,
  // lands exactly on the end.
  for (; !it.IsEnd(); ++it)
    positions.push_back(it.GetPos());
  EXPECT_EQ(positions, (std::vector<UInt>{0, 1, 2}));
  it.Begin();
  it += 3;
  EXPECT_TRUE(it.IsEnd());

  SurfElemList surfs(grid.get());
  surfs.SetNamedElems("tris");
  // Element 2 is already in "tris" and is listed again, since adding does not remove duplicates.
  // The cast is valid because this element is a triangle.
  surfs.AddSurfElement(static_cast<SurfElem*>(grid->GetElem(2)));
  it = surfs.GetIterator();
  EXPECT_EQ(WalkElems(it), (std::vector<UInt>{4, 2, 2}));
  // Still the first entry, as WalkElems moved only its copy.
  EXPECT_EQ(it.GetSurfElem()->elemNum, 4u);

  NcSurfElemList nc(grid.get(), "iface");
  // These elements exist in the list alone. The grid has just four elements, so the ids 7 and 8
  // must come from the entries themselves.
  for (UInt num : {7u, 8u}) {
    auto elem = std::make_shared<NcSurfElem>();
    elem->elemNum = num;
    nc.AddNcSurfElement(elem);
  }
  it = nc.GetIterator();
  EXPECT_EQ(it.GetType(), EntityList::NC_ELEM_LIST);
  EXPECT_EQ(WalkIds(it), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(it.GetSurfElem()->elemNum, 7u);

  NameList names(grid.get());
  names.SetName("pts");
  it = names.GetIterator();
  EXPECT_EQ(it.GetName(), "pts");
  EXPECT_EQ(it.GetIdString(), "pts");

  RegionList regions(grid.get());
  regions.SetRegion(2);
  it = regions.GetIterator();
  EXPECT_EQ(it.GetRegion(), 2);

  struct Refusal {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  NodeList nodes(grid.get());
  nodes.SetNodes(StdVector<UInt>{1});
  const EntityIterator nodeIt = nodes.GetIterator();
  const EntityIterator elemIt = elems.GetIterator();
  // A default-made iterator belongs to no list. It is at its end from the start, so a loop over it
  // does nothing, but asking it for an id is refused.
  const EntityIterator none;
  const std::vector<Refusal> refusals = {
      {"element of a node list", [&] { nodeIt.GetElem(); }, "type 4 not implemented"},
      {"surface element of an element list", [&] { elemIt.GetSurfElem(); },
       "type 1 not implemented for GetSurfElem"},
      {"id of an empty iterator", [&] { none.GetIdString(); }, "Not implemented"},
      {"node of an element list", [&] { elemIt.GetNode(); }, "type 1 not implemented for GetNode"},
  };
  for (const Refusal& r : refusals)
    EXPECT_EQ(ErrorOf(r.call), r.message) << r.what;
  EXPECT_TRUE(none.IsEnd());
  EXPECT_FALSE(none.IsElemIterator());
}

// Checks the element type on each way into a surface list: single element, region and named group.
// A triangle of the grid suits a SurfElemList but is no NcSurfElem.
TEST(EntityList, SurfaceListsRefuseOtherElements) {
  auto grid = TwoTets();
  SurfElemList surfs(grid.get());
  EXPECT_EQ(ErrorOf([&] { surfs.SetElement(grid->GetElem(1)); }),
            "Cannot use SurfElemList with volume elements");
  surfs.SetElement(grid->GetElem(2));
  EXPECT_EQ(surfs.GetSize(), 1u);
  NcSurfElemList nc(grid.get());
  EXPECT_EQ(ErrorOf([&] { nc.SetElement(grid->GetElem(2)); }),
            "Cannot use NcSurfElemList with anything other than NcSurfElems");
  EXPECT_EQ(ErrorOf([&] { nc.SetRegion(1); }),
            "Element #2 in element list 'outer' is no NcSurfElem!");
  EXPECT_EQ(nc.GetName(), "outer") << "the name is set before the check";
  EXPECT_EQ(nc.GetSize(), 0u);
  EXPECT_EQ(ErrorOf([&] { nc.SetNamedElems("tris"); }),
            "Element #4 in element list 'tris' is no NcSurfElem!");
  auto own = std::make_shared<NcSurfElem>();
  // The weak pointer observes the element without owning it. After own.reset() the list is the
  // only owner, so the element must survive that call and disappear with Clear.
  std::weak_ptr<NcSurfElem> watch = own;
  nc.SetNcSurfElement(own);
  own.reset();
  EXPECT_FALSE(watch.expired());
  nc.Clear(false);
  EXPECT_EQ(nc.GetSize(), 0u);
  EXPECT_TRUE(watch.expired()) << "clearing releases the shared elements";
}

// Lists are compared by name and not by identity: b matches c because both are called "y". It is
// b, from the first argument, that is appended, and only once although c occurs twice. The list a
// has no partner and is present only because result already held it.
TEST(EntityList, IntersectKeepsListsOfFirstWithANameInSecond) {
  auto grid = TwoTets();
  auto named = [&](const std::string& name) {
    auto list = std::make_shared<NameList>(grid.get());
    list->SetName(name);
    return std::static_pointer_cast<EntityList>(list);
  };
  EntityListPtr a = named("x"), b = named("y"), c = named("y");
  StdVector<EntityListPtr> result{a};
  IntersectEntityLists(StdVector<EntityListPtr>{a, b}, StdVector<EntityListPtr>{c, c}, result);
  ASSERT_EQ(result.GetSize(), 2u);
  EXPECT_EQ(result[0], a) << "result is not emptied";
  EXPECT_EQ(result[1], b);
  // No spare room is left after the appending.
  EXPECT_EQ(result.GetCapacity(), 2u);
}

TEST(EntityList, ParallelAddsKeepEveryEntry) {
  auto grid = TwoTets();
  ElemList list(grid.get());
  const int n = 400;
#pragma omp parallel for num_threads(4)
  // The element numbers 1 to 4 are each added 100 times, so their sum is 100 * (1 + 2 + 3 + 4) =
  // 1000. The size reveals lost entries and the sum wrong ones; the order depends on the threads
  // and is not checked.
  for (int i = 0; i < n; ++i)
    list.AddElement(grid->GetElem(1 + i % 4));
  EXPECT_EQ(list.GetSize(), static_cast<UInt>(n));
  EXPECT_EQ(list.GetElemNums().GetSize(), static_cast<UInt>(n));
  UInt sum = 0;
  for (UInt num : list.GetElemNums())
    sum += num;
  EXPECT_EQ(sum, 1000u);
}

} // namespace
} // namespace Tessaron::Test
