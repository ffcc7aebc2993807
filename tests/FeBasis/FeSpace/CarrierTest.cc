/*
 * Tests how a finite element space numbers its carriers, the places that hold unknowns, in two
 * modes: virtual nodes on vertices, edges, faces and interiors, and plain grid nodes. A typical
 * test builds a grid and a space, attaches a function whose entity lists say which elements take
 * part, and only then assigns nodes or numbers equations; conditions have to be on the function
 * before that. Results are compared with counts from a mesh script, the space's info tree, worked
 * equation numbers or exact error messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "SpaceFixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

//! A mesh written by make_numbering_meshes.py with numpy's entity counts.
struct TextMesh {
  std::vector<std::vector<double>> coords;
  std::vector<ElemSpec> elems;
  UInt vertices = 0, edges = 0, faces = 0, cells = 0;
};

// After the mesh comes the word counts with four numbers, so ReadTextMesh has to leave the stream
// just before it. The check does not stop the caller, since a gtest ASSERT cannot be used in a
// function that returns a value.
TextMesh ReadMesh(const std::string& path, FEType type) {
  std::ifstream in(path);
  TextMesh mesh;
  ReadTextMesh(in, type, false, mesh.coords, mesh.elems);
  std::string word;
  in >> word >> mesh.vertices >> mesh.edges >> mesh.faces >> mesh.cells;
  EXPECT_TRUE(in && word == "counts") << path;
  return mesh;
}

struct GmshMeshes : ::testing::Test {
  static void SetUpTestSuite() {
    dir = new TempDir();
    const std::string script = DataFile("../FeBasis/FeSpace/make_numbering_meshes.py");
    // The script runs once and its files serve the whole suite through dir, so tests should only
    // read them. The quotes keep paths with spaces in one piece.
    ASSERT_EQ(RunCommand(Python() + " '" + script + "' '" + dir->Path().string() + "'"), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static TempDir* dir;
};
TempDir* GmshMeshes::dir = nullptr;

//! Every carrier seen from every element holding it: its place through the
//! element's shape map at the matching row of the node coordinates.
void CheckCarrierPositions(Grid& grid, FeSpace& space, FeH1LagrangeVar& fe) {
  Matrix<double> local;
  fe.GetLocalDOFCoordinates(local);
  std::map<UInt, Vector<double>> positions;
  StdVector<UInt> carriers;
  for (UInt e = 1; e <= grid.GetNumElems(); ++e) {
    const Elem* elem = grid.GetElem(e);
    space.GetNodesOfElement(carriers, elem, BaseFE::ALL);
    ASSERT_EQ(carriers.GetSize(), fe.GetNumFncs()) << "element " << e;
    auto map = grid.GetElemShapeMap(elem, false);
    for (UInt r = 0; r < carriers.GetSize(); ++r) {
      Vector<double> xi(local.GetNumCols()), x;
      for (UInt d = 0; d < xi.GetSize(); ++d)
        xi[d] = local[r][d];
      map->Local2Global(x, LocPoint(xi));
      // emplace stores the place only when the carrier is new; otherwise the first one stays and
      // this element's view is compared with it. Carriers swapped along a shared edge would show
      // here, as the two elements would put the same number at different points.
      auto [it, fresh] = positions.emplace(carriers[r], x);
      if (fresh)
        continue;
      ASSERT_EQ(x.GetSize(), grid.GetDim());
      for (UInt d = 0; d < x.GetSize(); ++d)
        ASSERT_NEAR(it->second[d], x[d], 1e-12) << "carrier " << carriers[r] << " in element " << e << " row " << r;
    }
  }
  // The function has one dof, so carriers and equations match in number. Distinct numbers that
  // start at 1 and whose count equals the largest leave no gap; the map is sorted, so rbegin holds
  // the largest.
  EXPECT_EQ(positions.size(), space.GetNumEqns());
  EXPECT_EQ(positions.rbegin()->first, space.GetNumEqns());
}

UInt Report(ParamNode& info, const std::string& path) { return info.Get(path, ParamNode::MUST_EXIST)->As<UInt>(); }

} // namespace

// Order 3 on gmsh meshes: V + 2E + 4F (+ 8C) equations, numpy's counts; a
// carrier shared by elements lies at one place from each of them.
TEST_F(GmshMeshes, OrderThreeNumbering) {
  struct Case {
    const char* file;
    UInt dim;
    FEType type;
  };
  for (const Case& c : {Case{"quads.txt", 2, ET_QUAD4}, Case{"hexes.txt", 3, ET_HEXA8}}) {
    const TextMesh mesh = ReadMesh(dir->File(c.file), c.type);
    auto grid = FinishedGrid(c.dim, {"domain"}, mesh.coords, mesh.elems);
    std::unique_ptr<FeH1LagrangeVar> fe;
    if (c.dim == 2)
      fe = std::make_unique<FeH1LagrangeQuadVar>();
    else
      fe = std::make_unique<FeH1LagrangeHexVar>();
    fe->SetOrder(3);
    auto space = MakeSpace(*grid, fe.get(), true);
    auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid)});
    Number(*space);
    // Order 3 puts 2 functions inside an edge, 2 * 2 = 4 inside a face and 2 * 2 * 2 = 8 inside a
    // cell. A single hexahedron has 8 + 12 * 2 + 6 * 4 + 8 = 64 = 4 * 4 * 4. For the
    // quadrilaterals the cell count must be 0, as they count as faces.
    const UInt expected = mesh.vertices + 2 * mesh.edges + 4 * mesh.faces + 8 * mesh.cells;
    EXPECT_EQ(space->GetNumEqns(), expected) << c.file;
    EXPECT_EQ(space->GetNumFreeEqns(), expected) << c.file;
    CheckCarrierPositions(*grid, *space, *fe);

    ParamNode& info = *space->GetInfoNode();
    EXPECT_EQ(Report(info, "virtualNodes/VERTEX/numEntitiies"), mesh.vertices) << c.file;
    EXPECT_EQ(Report(info, "virtualNodes/VERTEX/numVirtualNodes"), mesh.vertices) << c.file;
    EXPECT_EQ(Report(info, "virtualNodes/EDGE/numVirtualNodes"), 2 * mesh.edges) << c.file;
    EXPECT_EQ(Report(info, "virtualNodes/FACE/numEntitiies"), mesh.faces) << c.file;
    EXPECT_EQ(Report(info, "virtualNodes/numVirtualNodes"), expected) << c.file;
    if (c.dim == 3)
      EXPECT_EQ(Report(info, "virtualNodes/INTERIOR/numVirtualNodes"), 8 * mesh.cells);
    else
      EXPECT_FALSE(info.Get("virtualNodes", ParamNode::MUST_EXIST)->Has("INTERIOR"));
  }
}

// Order 0 (one constant per element): vertices get no carrier and no node
// entry, but are listed in the report.
TEST(VirtualNodes, OrderZeroHasOnlyInteriorCarriers) {
  auto grid = QuadGrid(3, 2);
  FeH1LagrangeQuadVar fe;
  fe.SetOrder(0);
  auto space = MakeSpace(*grid, &fe, true);
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid)});
  Number(*space);
  // The 3 * 2 elements give 6 equations, numbered in element order, so element 4 holds carrier 4
  // below. The 4 * 3 = 12 vertices appear only in the report.
  EXPECT_EQ(space->GetNumEqns(), 6u);
  EXPECT_TRUE(space->GetNodeCarriers().empty());
  ParamNode& info = *space->GetInfoNode();
  EXPECT_EQ(Report(info, "virtualNodes/VERTEX/numEntitiies"), 12u);
  EXPECT_EQ(Report(info, "virtualNodes/VERTEX/numVirtualNodes"), 0u);
  EXPECT_EQ(Report(info, "virtualNodes/INTERIOR/numVirtualNodes"), 6u);
  StdVector<UInt> carriers;
  space->GetNodesOfElement(carriers, grid->GetElem(4), BaseFE::ALL);
  ASSERT_EQ(carriers.GetSize(), 1u);
  EXPECT_EQ(carriers[0], 4u);
}

// A shared entity must get the same number of carriers from every element.
TEST(VirtualNodes, EdgeAndInteriorMismatch) {
  auto grid = QuadGrid(2, 1);
  FeH1LagrangeQuadVar three, four;
  three.SetOrder(3);
  four.SetOrder(4);
  auto space = MakeSpace(*grid, &three, true);
  // Order 3 gives 2 functions inside an edge and order 4 gives 3. Element 1 is visited first, so
  // the shared edge already has 2 when element 2 brings 3.
  space->feOfElem[2] = &four;
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid)});
  grid->MapEdges();
  // The edge of nodes 2 and 5 is local edge 4 of element 2 (nodes 2, 3, 6, 5).
  const int edge = grid->GetElem(2)->Extended()->edges[3];
  EXPECT_EQ(MessageOf([&] { space->AssignNodes(); }),
            "Edge 4, edge #" + std::to_string(std::abs(edge)) +
                " of element #2 got already 2 virtual nodes and is now assigned 3 virtual nodes");

  // One element in two lists: its interior is reached twice.
  FeH1LagrangeQuadVar zero;
  zero.SetOrder(0);
  auto twice = MakeSpace(*grid, &zero, true);
  auto fn2 = MakeFunction(twice, *grid, 1, {DomainList(*grid)});
  // Element 1 is already in the domain list. Unlike a shared edge, an interior belongs to one
  // element, so reaching it again is refused even though both counts are 1.
  auto second = std::make_shared<ElemList>(grid.get());
  second->SetElement(grid->GetElem(1));
  fn2->AddEntityList(second);
  EXPECT_EQ(MessageOf([&] { twice->AssignNodes(); }),
            "Interior of element #1 got already 1 virtual nodes and is now assigned 1 virtual nodes");
}

namespace {
//! Gives three edge counts for the four edges of a quadrilateral.
struct WrongEdgeCounts : FeH1LagrangeQuadVar {
  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof) override {
    // The base fills the counts first and only the edge list is cut from 4 to 3, so the other
    // entity kinds stay consistent.
    FeH1LagrangeQuadVar::GetNumFncsPerEntity(out, type, dof);
    if (type == EDGE)
      out.Resize(3);
  }
};
} // namespace

TEST(VirtualNodes, CountsOfTheWrongLengthAreRefused) {
  auto grid = QuadGrid(1, 1);
  WrongEdgeCounts fe;
  fe.SetOrder(2);
  auto space = MakeSpace(*grid, &fe, true);
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid)});
  EXPECT_EQ(MessageOf([&] { space->AssignNodes(); }),
            "Element #1: its reference element gives 3 counts of EDGE functions, but the element has 4 such entities");
}

namespace {
std::shared_ptr<NodeList> Nodes(Grid& grid, StdVector<UInt> nodes) {
  auto list = std::make_shared<NodeList>(&grid);
  list->SetNodes(nodes);
  return list;
}
} // namespace

// Grid-node carriers: nodes shared by two regions are one carrier, a node
// list adds none; conditions mark, count and number as the records say.
TEST(GridNodes, ConditionRecords) {
  // Two regions of two quadrilaterals each, nodes 1 ... 15 in rows of five.
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j < 3; ++j)
    for (UInt i = 0; i < 5; ++i)
      coords.push_back({double(i), double(j)});
  std::vector<ElemSpec> elems;
  for (UInt j = 0; j < 2; ++j)
    for (UInt i = 0; i < 2; ++i) {
      // a is the lower left node, with five nodes to a row: j = 1, i = 1 gives a = 7 and the nodes
      // 7, 8, 13, 12. The left region gets four elements this way, the right one the single
      // element below.
      const UInt a = 5 * j + i + 1;
      elems.push_back({ET_QUAD4, 0, {a, a + 1, a + 6, a + 5}});
    }
  elems.push_back({ET_QUAD4, 1, {3, 4, 9, 8}});
  auto grid = FinishedGrid(2, {"left", "right"}, coords, elems);
  FeH1LagrangeQuadVar fe;
  fe.SetOrder(1);
  auto space = MakeSpace(*grid, &fe, false);
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid, "left"), DomainList(*grid, "right"),
                                           Nodes(*grid, {14, 15})});
  auto hom = [&](StdVector<UInt> nodes) {
    fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{Nodes(*grid, nodes), {0}}));
  };
  hom({1, 2});
  hom({2});                                          // HDBC counted on every marking
  fn->GetInhomDirichletBcs().Push_back(std::make_shared<InhomDirichletBc>(
      InhomDirichletBc{Nodes(*grid, {2, 6}), {0}, nullptr})); // IDBC replaces HDBC
  // The first node of each list is the master and the rest follow it. A list of one, like {3},
  // constrains nothing, so 3 stays free. Node 13 follows 7 and also leads 4, which tests that a
  // chain is resolved to its end.
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{Nodes(*grid, {7, 8, 13}), 0, 0}));
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{Nodes(*grid, {1, 9}), 0, 0}));
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{Nodes(*grid, {3}), 0, 0}));
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{Nodes(*grid, {13, 4}), 0, 0}));
  Number(*space);

  // Carriers: the 11 nodes of the elements (3 and 8 lie in both regions).
  EXPECT_EQ(space->GetNodeCarriers().size(), 11u);
  EXPECT_EQ(space->GetCarrierEqns().count(14), 0u);
  // The keys are kinds of marking, not equation numbers. Key -2 counts homogeneous markings, 2 + 1
  // = 3, although node 2 is marked twice and later turns inhomogeneous; -3 counts nodes 2 and 6;
  // -4 counts the followers 8, 13, 9 and 4.
  EXPECT_EQ(space->GetBcTypeCounts(), (std::map<int, UInt>{{0, 0}, {-2, 3}, {-3, 2}, {-4, 4}}));
  // Free 3 7 11 12 -> 1 ... 4; IDBC 2, 6 -> 5, 6; HDBC 1 -> 0; slaves 8, 13
  // of 7 -> -2; 9 of the eliminated 1 -> 0; 4 of the slave 13 -> -2.
  const std::map<UInt, int> expected = {{1, 0},  {2, 5}, {3, 1},  {4, -2},  {6, 6},  {7, 2},
                                        {8, -2}, {9, 0}, {11, 3}, {12, 4}, {13, -2}};
  // A negative value here is minus the master's equation: -2 points to equation 2 of node 7 and is
  // unrelated to the key -2 above.
  for (const auto& [node, eqn] : expected)
    EXPECT_EQ(space->GetCarrierEqns().at(node)[0], eqn) << "node " << node;
  // Free equations come first and the inhomogeneous ones after them, 4 + 2 = 6; homogeneous dofs
  // and followers add none.
  EXPECT_EQ(space->GetNumFreeEqns(), 4u);
  EXPECT_EQ(space->GetNumEqns(), 6u);
}

TEST(GridNodes, MarkingRefusals) {
  auto grid = QuadGrid(1, 1);
  FeH1LagrangeQuadVar fe;
  fe.SetOrder(1);
  auto space = MakeSpace(*grid, &fe, false);
  auto fn = MakeFunction(space, *grid, 2, {DomainList(*grid)});
  // Dofs count from 0, so with 2 of them the index 2 is the first one out of range.
  fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{Nodes(*grid, {1, 2}), {2}}));
  space->AssignNodes();
  EXPECT_EQ(MessageOf([&] { space->MarkDirichletDofs(); }),
            "The condition on '1, 2' names dof 2, but the function has 2 dofs");

  // This function is linked to its grid and space by hand, since it must lack result info.
  // AssignNodes is not called, because the refusal comes before carriers are needed.
  auto bare = MakeSpace(*grid, &fe, false);
  auto noInfo = std::make_shared<FeFunction<double>>(nullptr);
  noInfo->SetGrid(grid.get());
  noInfo->SetFeSpace(bare);
  bare->SetFeFunction(noInfo);
  EXPECT_EQ(MessageOf([&] { bare->MarkDirichletDofs(); }), "No resultinfo associated with feFunction");
}
