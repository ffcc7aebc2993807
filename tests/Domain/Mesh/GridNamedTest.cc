/*
 * Exercises named node and element lists on a small 2-D grid: their contents, their name rules,
 * their deletion and their creation from parameters. Strip builds a fresh grid for each test but
 * does not finish it, so a test that needs the finished state calls FinishInit itself. Regions,
 * node lists and element lists share one set of names, which is why one lookup such as
 * GetNodesByName serves all three. Error texts are compared word for word, so rewording a message
 * in the grid breaks these tests.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// A 2-D strip of four triangles over nodes 1…6 (region "strip") and two
// boundary lines: "bottom" (1-2, 2-3) and "right" (3-6).
//   4---5---6
//   | \ | \ |
//   1---2---3
std::unique_ptr<GridVRT> Strip(std::shared_ptr<ParamNode> param = nullptr) {
  InitStartupTables();
  auto grid = std::make_unique<GridVRT>(2, param, nullptr, "default");
  // Ids follow the order of registration: "strip" is 0, "bottom" 1 and "right" 2. The element
  // specs below use these ids, so the order must not change.
  for (const char* name : {"strip", "bottom", "right"})
    grid->RegisterRegion(name, false);
  const double xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  grid->AddNodes(6);
  // Node numbers start at 1 while the table starts at 0, hence the i + 1.
  for (UInt i = 0; i < 6; ++i) {
    Vector<double> c(2, 0.0);
    c[0] = xy[i][0];
    c[1] = xy[i][1];
    grid->SetNodeCoordinate(i + 1, c);
  }
  const std::vector<ElemSpec> elems = {{ET_TRIA3, 0, {1, 2, 4}}, {ET_TRIA3, 0, {2, 5, 4}},
                                       {ET_TRIA3, 0, {2, 3, 5}}, {ET_TRIA3, 0, {3, 6, 5}},
                                       {ET_LINE2, 1, {1, 2}},    {ET_LINE2, 1, {2, 3}},
                                       {ET_LINE2, 2, {3, 6}}};
  // Elements 1 to 4 are the triangles, 5 and 6 the bottom lines and 7 the right line. The tests
  // below use these numbers directly.
  grid->AddElems(static_cast<UInt>(elems.size()));
  for (UInt i = 0; i < elems.size(); ++i)
    grid->SetElemData(i + 1, elems[i].type, elems[i].region,
                      StdVector<UInt>(elems[i].connect.begin(), elems[i].connect.end()));
  return grid;
}

TEST(GridNamed, NodeListsGrowWithNewNodesOnly) {
  auto grid = Strip();
  grid->AddNamedNodes("probe", StdVector<UInt>{5, 2, 5});
  // Node 2 is already listed, 6 and 1 are new, and the second 6 is a repeat by the time it is
  // reached, so 5 2 5 grows to 5 2 5 6 1.
  grid->AddNamedNodes("probe", StdVector<UInt>{2, 6, 1, 6});
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "probe");
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{5, 2, 5, 6, 1}))
      << "the first call keeps its order and repeats, the second appends only new nodes";
  // Counts entries, not distinct nodes: 5 is listed twice.
  EXPECT_EQ(grid->GetNumNamedNodes("probe"), 5u);
  EXPECT_EQ(grid->GetEntityDim("probe"), 0u);
  StdVector<std::string> names;
  grid->GetListNodeNames(names);
  ASSERT_EQ(names.GetSize(), 1u);
  EXPECT_EQ(names[0], "probe");
}

TEST(GridNamed, OneNameSpaceForRegionsAndNamedLists) {
  auto grid = Strip();
  grid->AddNamedNodes("nodes", StdVector<UInt>{1});
  grid->AddNamedElems("elems", StdVector<UInt>{1, 2});
  // The name of an existing node list is not among the refusals here, since a second call with it
  // extends that list.
  EXPECT_EQ(ErrorOf([&] { grid->AddNamedNodes("strip", StdVector<UInt>{1}); }),
            "'strip' is not valid for named nodes, another entity type already uses the name");
  EXPECT_EQ(ErrorOf([&] { grid->AddNamedNodes("elems", StdVector<UInt>{1}); }),
            "'elems' is not valid for named nodes, another entity type already uses the name");
  // Element lists differ from node lists in that they cannot be extended: even "elems" itself is
  // refused the second time.
  for (const char* used : {"strip", "nodes", "elems"})
    EXPECT_EQ(ErrorOf([&] { grid->AddNamedElems(used, StdVector<UInt>{3}); }),
              std::string("Entities with name ") + used + " are already defined");
  StdVector<std::string> names;
  grid->GetListElemNames(names);
  EXPECT_EQ(names.GetSize(), 1u) << "refused lists leave nothing behind";
}

TEST(GridNamed, NumbersOutsideTheGridAreRefused) {
  auto grid = Strip();
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // Valid numbers are 1 to 6 for nodes and 1 to 7 for elements, so both kinds are tried just below
  // and just above their range. Two cases put a good number first, to show that one bad entry
  // refuses the whole list.
  const std::vector<Case> cases = {
      {"node 0", [&] { grid->AddNamedNodes("n", StdVector<UInt>{1, 0}); },
       "The node list 'n' holds the node number 0, but the grid has only 6 nodes"},
      {"node 7", [&] { grid->AddNamedNodes("n", StdVector<UInt>{7}); },
       "The node list 'n' holds the node number 7, but the grid has only 6 nodes"},
      {"element 0", [&] { grid->AddNamedElems("e", StdVector<UInt>{0}); },
       "The element list 'e' holds the element number 0, but the grid has only 7 elements"},
      {"element 8", [&] { grid->AddNamedElems("e", StdVector<UInt>{2, 8}); },
       "The element list 'e' holds the element number 8, but the grid has only 7 elements"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(c.call), c.message) << c.what;
  StdVector<std::string> names;
  grid->GetListNodeNames(names);
  EXPECT_EQ(names.GetSize(), 0u);
  grid->GetListElemNames(names);
  EXPECT_EQ(names.GetSize(), 0u);
  StdVector<UInt> nodes;
  // The name must be unknown to the lookup as well, not just absent from the lists of names.
  EXPECT_EQ(ErrorOf([&] { grid->GetNodesByName(nodes, "n"); }),
            "Entities with name n not found in nameTypeMap_");
}

TEST(GridNamed, ElementListsKeepOrderAndGiveTheirDistinctNodes) {
  auto grid = Strip();
  grid->AddNamedElems("pair", StdVector<UInt>{4, 1});
  grid->AddNamedElems("empty", StdVector<UInt>());
  // Element 1 is a triangle and element 5 a line. The check happens on adding, before any
  // FinishInit.
  EXPECT_EQ(ErrorOf([&] { grid->AddNamedElems("mixed", StdVector<UInt>{1, 5}); }),
            "Element list 'mixed' contains elements of different dimensions!");
  StdVector<UInt> nums;
  grid->GetElemNumsByName(nums, "pair");
  EXPECT_EQ(ToStd(nums), (std::vector<UInt>{4, 1}));
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "pair");
  // Triangle 4 has nodes 3, 6, 5 and triangle 1 has 1, 2, 4. The nodes come back ascending,
  // whereas the element numbers above keep the order 4, 1 in which they were given.
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{1, 2, 3, 4, 5, 6}));
  StdVector<Elem*> elems;
  grid->GetNamedElems(elems, "pair");
  ASSERT_EQ(elems.GetSize(), 2u);
  EXPECT_EQ(elems[0]->elemNum, 4u);
  EXPECT_EQ(grid->GetEntityDim("pair"), 2u);
  // With no element to take a dimension from, an empty list reports 0, the same value as a node
  // list.
  EXPECT_EQ(grid->GetEntityDim("empty"), 0u);
  // The vector still holds two pointers from the earlier call, so this also shows that the output
  // is cleared.
  grid->GetNamedElems(elems, "empty");
  EXPECT_EQ(elems.GetSize(), 0u);
}

TEST(GridNamed, QueriesByNameAndTheirRefusals) {
  auto grid = Strip();
  grid->AddNamedNodes("nodes", StdVector<UInt>{3});
  grid->FinishInit();
  StdVector<UInt> out;
  grid->GetNodesByName(out, "bottom");
  EXPECT_EQ(ToStd(out), (std::vector<UInt>{1, 2, 3}));
  grid->GetElemNumsByName(out, "bottom");
  EXPECT_EQ(ToStd(out), (std::vector<UInt>{5, 6}));
  StdVector<Elem*> elems;
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // A name of the wrong kind is refused just like an unknown one, but the text depends on the
  // method asked.
  const std::vector<Case> cases = {
      {"elements of named nodes", [&] { grid->GetElemNumsByName(out, "nodes"); },
       "GetElemNumsByName(nodes) cannot be called for named nodes"},
      {"elements of an unknown name", [&] { grid->GetElemNumsByName(out, "none"); },
       "There are no entities with name 'none' in the grid"},
      {"named elements of a node list", [&] { grid->GetNamedElems(elems, "nodes"); },
       "GridVRT: There are no named elements with name 'nodes' in the grid!"},
      {"node count of a region", [&] { grid->GetNumNamedNodes("strip"); },
       "GridVRT: The Nodes with name 'strip' were not found in the grid!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(c.call), c.message) << c.what;
}

TEST(GridNamed, DeleteNamedNodesRemovesOnlyTheTailBlock) {
  auto grid = Strip();
  grid->FinishInit();
  Vector<double> c(2, 0.0);
  UInt n = 0;
  // The new nodes get the numbers 7, 8 and 9, behind the six of the strip.
  for (int i = 0; i < 3; ++i)
    grid->AddNode(c, n);
  ASSERT_EQ(grid->GetNumNodes(-2), 9u);
  // Without node 7 this list is no unbroken run up to the last node, so it cannot be deleted.
  // "tail" below covers 7 to 9; neither its mixed order nor the repeated 7 matters.
  grid->AddNamedNodes("gap", StdVector<UInt>{6, 8, 9});
  grid->AddNamedNodes("tail", StdVector<UInt>{9, 7, 8, 7});
  grid->AddNamedNodes("later", StdVector<UInt>{1});

  EXPECT_EQ(ErrorOf([&] { grid->DeleteNamedNodes("gap"); }),
            "You try to delete named nodes which are not a continuous block at the end of the "
            "node array.\nThis is not allowed as it would change the mesh connectivity!\n"
            "Check the declaration of your ncInterfaces! ()");
  EXPECT_EQ(grid->GetNumNodes(-2), 9u) << "a refused deletion changes nothing";
  EXPECT_EQ(grid->GetNumNamedNodes("gap"), 3u);
  EXPECT_EQ(ErrorOf([&] { grid->DeleteNamedNodes("none"); }), "Node list 'none' does not exist.");
  EXPECT_EQ(ErrorOf([&] { grid->DeleteNamedNodes("strip"); }),
            "Cannot delete 'strip': not a node list");

  grid->DeleteNamedNodes("tail");
  // The list had four entries but three distinct nodes, so the count falls from 9 to 6 and not to
  // 5.
  EXPECT_EQ(grid->GetNumNodes(-2), 6u);
  EXPECT_FALSE(grid->HasNodeOffsets()) << "a grid without offsets gets none";
  StdVector<std::string> names;
  grid->GetListNodeNames(names);
  ASSERT_EQ(names.GetSize(), 2u);
  EXPECT_EQ(names[0], "gap");
  EXPECT_EQ(names[1], "later");
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "later");
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{1})) << "later lists moved up with their content";
  EXPECT_EQ(ErrorOf([&] { grid->GetNodesByName(nodes, "tail"); }),
            "Entities with name tail not found in nameTypeMap_");
  Vector<double> out;
  EXPECT_EQ(ErrorOf([&] { grid->GetNodeCoordinate(out, 7, false); }),
            "GridVRT: There are only 6 nodes in the grid. You requested coordinates for node "
            "number 7. Go check your mesh file!");
}

TEST(GridNamed, DeleteNamedNodesShrinksExistingOffsets) {
  auto grid = Strip();
  grid->FinishInit();
  Vector<double> values(2, 1.0);
  // From here on the grid keeps offsets, so adding and deleting nodes has to keep them in step
  // with the node array.
  grid->SetNodeOffsets(StdVector<UInt>{1}, values);
  Vector<double> c(2, 0.0);
  UInt n = 0;
  grid->AddNode(c, n);
  grid->AddNamedNodes("tail", StdVector<UInt>{n});
  grid->DeleteNamedNodes("tail");
  Vector<double> out;
  // With true as the last argument the offset is added: node 1 lies at 0, so its first coordinate
  // reads 0 + 1 = 1.
  grid->GetNodeCoordinate(out, 1, true);
  EXPECT_EQ(out[0], 1.0);
  grid->AddNode(c, n);
  // Number 7 is handed out again, which shows that the deletion lowered the node count.
  EXPECT_EQ(n, 7u);
  grid->GetNodeCoordinate(out, 7, true);
  EXPECT_EQ(out[0], 0.0) << "the re-added node has its own zero offset";
}

std::shared_ptr<ParamNode> Params(const std::string& domainXml) {
  return Xerces::ParseString("<vrttoolConfig><domain>" + domainXml + "</domain></vrttoolConfig>");
}

TEST(GridNamed, SurfaceRegionNodeListsFromTheParameters) {
  // Both "yes" and "true" switch a list on, and "no" leaves it out. The entries name "right"
  // before "bottom" so that the order of the resulting lists can be told from the order in the
  // XML.
  auto grid = Strip(Params("<surfRegionList>"
                           "<surfRegion name='right' makeNamedNodes='yes' excludeSurface=''/>"
                           "<surfRegion name='bottom' makeNamedNodes='true' excludeSurface='right'/>"
                           "<surfRegion name='strip' makeNamedNodes='no' excludeSurface=''/>"
                           "</surfRegionList>"));
  grid->FinishInit();
  StdVector<std::string> names;
  grid->GetListNodeNames(names);
  ASSERT_EQ(names.GetSize(), 2u);
  EXPECT_EQ(names[0], "nodes_bottom") << "lists are made in name order";
  EXPECT_EQ(names[1], "nodes_right");
  StdVector<UInt> nodes;
  grid->GetNodesByName(nodes, "nodes_bottom");
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{1, 2})) << "node 3 is shared with 'right'";
  grid->GetNodesByName(nodes, "nodes_right");
  EXPECT_EQ(ToStd(nodes), (std::vector<UInt>{3, 6}));

  // Building the grid with an unknown region name raises nothing; the name is looked up only in
  // FinishInit.
  auto bad = Strip(Params("<surfRegionList><surfRegion name='nowhere' makeNamedNodes='yes' "
                          "excludeSurface=''/></surfRegionList>"));
  EXPECT_EQ(ErrorOf([&] { bad->FinishInit(); }),
            "There is no enum key 'nowhere' for 'Grid::region'");
}

} // namespace
} // namespace Tessaron::Test
