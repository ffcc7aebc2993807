/*
 * Checks what a space answers about its equations, carriers, integration orders, volume neighbours
 * and elements on a small mesh of two regions and an interface. A test makes a space, links a
 * function to entity lists, which decide the regions the space covers, and numbers it where
 * equations or carriers are asked for. Grid and reference element come from the fixture and are
 * built anew for each test. The last test needs neither and checks the access to approximation
 * orders by itself.
 */
#include <gtest/gtest.h>

#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "SpaceFixtures.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

// Copies into a std::vector, so that results can be compared with brace lists of expected numbers.
std::vector<int> Std(const StdVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }
std::vector<UInt> Std(const StdVector<UInt>& v) { return std::vector<UInt>(v.begin(), v.end()); }

std::shared_ptr<NodeList> Nodes(Grid& grid, StdVector<UInt> nodes) {
  auto list = std::make_shared<NodeList>(&grid);
  list->SetNodes(nodes);
  return list;
}

//! Two quadrilaterals of region "a" (nodes 1 2 5 4, 2 3 6 5), one of region
//! "b" (3 7 8 6), and two lines of region "iface": 2-5 between the two
//! quadrilaterals of "a", 3-6 between "a" and "b".
std::unique_ptr<GridVRT> TwoRegions() {
  // Region ids follow the order of the names, so "a" is 0, "b" is 1 and "iface" is 2. Elements
  // count from 1 in the order given, which makes the two lines elements 4 and 5.
  return FinishedGrid(2, {"a", "b", "iface"},
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 1}},
                  {{ET_QUAD4, 0, {1, 2, 5, 4}},
                   {ET_QUAD4, 0, {2, 3, 6, 5}},
                   {ET_QUAD4, 1, {3, 7, 8, 6}},
                   {ET_LINE2, 2, {2, 5}},
                   {ET_LINE2, 2, {3, 6}}});
}

//! The grid comes first: it fills the shape table the element reads.
struct Queries : ::testing::Test {
  // Order 1 leaves a quadrilateral with its four vertex carriers only; the expected equation lists
  // below rely on that.
  void SetUp() override { fe.SetOrder(1); }
  std::unique_ptr<GridVRT> grid = TwoRegions();
  FeH1LagrangeQuadVar fe;
};

} // namespace

// Grid-node space of two dofs on region a: node n dof j is 2(n - 1) + j + 1
// for the carriers 1 ... 6 in ascending order.
TEST_F(Queries, ElementAndEntityEquations) {
  auto space = MakeSpace(*grid, &fe, false);
  auto a = DomainList(*grid, "a");
  auto fn = MakeFunction(space, *grid, 2, {a});
  Number(*space);
  StdVector<int> eqns;
  space->GetElemEqns(eqns, grid->GetElem(2));
  // The order is that of the element's nodes 2, 3, 6, 5, not ascending: node 6 gives 2 * 5 + 1 =
  // 11 and 12, and node 5 follows with 9 and 10.
  const std::vector<int> second = {3, 4, 5, 6, 11, 12, 9, 10};
  EXPECT_EQ(Std(eqns), second);
  space->GetElemEqns(eqns, grid->GetElem(1));
  EXPECT_EQ(Std(eqns), (std::vector<int>{1, 2, 3, 4, 9, 10, 7, 8}));
  // Element 2 is asked for again after element 1 with the same vector, so an answer left over from
  // the previous call would show.
  space->GetElemEqns(eqns, grid->GetElem(2));
  EXPECT_EQ(Std(eqns), second);

  EntityIterator it = a->GetIterator();
  ++it;
  space->GetEqns(eqns, it);
  EXPECT_EQ(Std(eqns), second);
  space->GetEqns(eqns, it, BaseFE::VERTEX);
  EXPECT_EQ(Std(eqns), second);
  // The unsigned suffix makes this argument a dof; the enum value in the call above chooses an
  // entity type instead.
  space->GetEqns(eqns, it, 1u);
  EXPECT_EQ(Std(eqns), (std::vector<int>{4, 6, 12, 10}));
  space->GetEqns(eqns, it, 0u, BaseFE::ALL);
  EXPECT_EQ(Std(eqns), (std::vector<int>{3, 5, 11, 9}));
  // A first-order element has no edge carriers, and asking for them is an error. A node outside
  // the space, further down, gives an empty list instead.
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, it, BaseFE::EDGE); }),
            "FeSpace::GetNodesOfElement: Could not find requested element #2 of region a");
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, it, 2u); }),
            "FeSpace: dof 2 was asked for, but the function has 2 dofs");

  auto nodes = Nodes(*grid, {5, 7});
  EntityIterator node = nodes->GetIterator();
  space->GetEqns(eqns, node, 1u);
  EXPECT_EQ(Std(eqns), std::vector<int>{10});
  space->GetEqns(eqns, node);
  EXPECT_EQ(Std(eqns), (std::vector<int>{9, 10}));
  ++node; // node 7 is no carrier of the space
  space->GetEqns(eqns, node, 0u);
  EXPECT_TRUE(eqns.GetSize() == 0);

  auto regionList = std::make_shared<RegionList>(grid.get());
  regionList->SetRegion(grid->GetRegionId("a", false));
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, regionList->GetIterator()); }),
            "In FeSpace::GetEqns(): Supplied an iterator which is not supported by FeSpace");
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, regionList->GetIterator(), 0u); }),
            "In FeSpace::GetEqns(StdVector,EntityIterator,UInt):  Supplied an iterator which is not supported by "
            "FeSpace");

  StdVector<UInt> carriers;
  // The result keeps the order of the node list and drops nodes 7 and 8, which belong to region
  // "b" only.
  space->GetNodesOfEntities(carriers, Nodes(*grid, {7, 5, 1, 8, 2}), BaseFE::ALL);
  EXPECT_EQ(Std(carriers), (std::vector<UInt>{5, 1, 2}));
}

// Sorted distinct equations: constrained (negative) first, then eliminated
// (0), then the unknowns.
TEST_F(Queries, ListEquationsAreSignedAndAscending) {
  auto space = MakeSpace(*grid, &fe, false);
  auto a = DomainList(*grid, "a");
  auto fn = MakeFunction(space, *grid, 1, {a});
  fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{Nodes(*grid, {1}), {0}}));
  // The first node of the list is the master: node 4 keeps its own equation 3 and node 6 becomes
  // its copy, -3.
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{Nodes(*grid, {4, 6}), 0, 0}));
  Number(*space);
  // Free 2 3 4 5 -> 1 2 3 4; 1 -> 0; 6 -> -3.
  StdVector<int> eqns;
  space->GetListEqns(eqns, a, 0u, BaseFE::ALL);
  EXPECT_EQ(Std(eqns), (std::vector<int>{-3, 0, 1, 2, 3, 4}));
  space->GetListEqns(eqns, a, BaseFE::ALL);
  EXPECT_EQ(Std(eqns), (std::vector<int>{-3, 0, 1, 2, 3, 4}));
  // Node 6 is listed twice, but its equation -3 appears once; node 2 adds equation 1.
  space->GetListEqns(eqns, Nodes(*grid, {6, 2, 6}), 0u, BaseFE::ALL);
  EXPECT_EQ(Std(eqns), (std::vector<int>{-3, 1}));
}

// Relative orders add 2p + 1 to the stored offset (p + 1 in an HCurl space).
TEST_F(Queries, IntegrationOrders) {
  auto space = MakeSpace(*grid, &fe, false);
  FeH1LagrangeQuadVar second;
  second.SetOrder(2);
  IntScheme::IntegMethod method = IntScheme::UNDEFINED;
  IntegOrder order;
  // This has to run before the entries below are stored: once entry -2 exists, region 0 falls back
  // to it and no error is raised.
  EXPECT_EQ(MessageOf([&] { space->GetIntegration(&second, 0, method, order); }),
            "FeSpace::GetIntegration: region 0 has no integration settings and the space has no default entry (-2)");
  space->regionIntegration[-2] = {IntScheme::GAUSS, IntegOrder(0), true};
  space->regionIntegration[1] = {IntScheme::LOBATTO, IntegOrder(3), false};
  struct Case {
    FeSpace::SpaceType type;
    RegionIdType region;
    IntScheme::IntegMethod method;
    UInt order;
  };
  // With p = 2 and offset 0, the H1 case gives 2 * 2 + 1 = 5, and the HCurl case counts with p + 1
  // = 3, so 2 * 3 + 1 = 7. Region 1 has an entry of its own that is not relative, so its order 3
  // is taken as it stands.
  for (const Case& c : {Case{FeSpace::SPACE_H1, 0, IntScheme::GAUSS, 5}, Case{FeSpace::SPACE_HCURL, 0,
                                                                              IntScheme::GAUSS, 7},
                        Case{FeSpace::SPACE_H1, 1, IntScheme::LOBATTO, 3}}) {
    space->spaceType = c.type;
    space->GetIntegration(&second, c.region, method, order);
    EXPECT_EQ(method, c.method);
    EXPECT_TRUE(order.IsIsotropic());
    EXPECT_EQ(order.GetOrder(0), c.order) << SpaceTypeEnum.ToString(c.type) << " region " << c.region;
  }
}

TEST_F(Queries, VolumeNeighbours) {
  auto space = MakeSpace(*grid, &fe, false);
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid, "b")});
  Number(*space);
  const Elem* quadB = grid->GetElem(3);
  // A volume element is its own answer.
  EXPECT_EQ(space->GetVolElemOfSurfElem(quadB), quadB);
  EXPECT_EQ(space->GetVolElemOfSurfElem(grid->GetElem(5)), quadB);
  EXPECT_EQ(MessageOf([&] { space->GetVolElemOfSurfElem(grid->GetElem(4)); }),
            "Could not find a suitable volume neighbor for surface element #4 in region iface.");
  Elem loose; // a line that the grid did not make a surface element
  loose.type = ET_LINE2;
  loose.elemNum = 9;
  loose.regionId = grid->GetRegionId("iface", false);
  EXPECT_EQ(MessageOf([&] { space->GetVolElemOfSurfElem(&loose); }),
            "Element #9 of region iface is one dimension below the grid but no surface element");
  space->skipVolNeighbour = true;
  EXPECT_EQ(space->GetVolElemOfSurfElem(grid->GetElem(4)), grid->GetElem(4));

  // A line two dimensions below the grid: a hexahedron on its edge.
  auto cube = FinishedGrid(3, {"vol", "rail"},
                       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                       {{ET_HEXA8, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {ET_LINE2, 1, {2, 3}}});
  FeH1LagrangeHexVar hex;
  hex.SetOrder(1);
  // The line is an edge of the hexahedron in both rounds. It finds the hexahedron only when the
  // space covers "vol"; a space on "rail" alone has no volume element to offer.
  for (const char* region : {"vol", "rail"}) {
    auto s = MakeSpace(*cube, &hex, false);
    auto f = MakeFunction(s, *cube, 1, {DomainList(*cube, region)});
    s->AssignNodes();
    if (std::string(region) == "vol")
      EXPECT_EQ(s->GetVolElemOfSurfElem(cube->GetElem(2)), cube->GetElem(1));
    else
      EXPECT_EQ(MessageOf([&] { s->GetVolElemOfSurfElem(cube->GetElem(2)); }),
                "Could not find a suitable volume neighbor for  element #2. ");
  }
}

// Element sets are ordered by element number, whatever the list order.
TEST_F(Queries, ElementsInNumberOrder) {
  auto space = MakeSpace(*grid, &fe, false);
  // Element numbers arrive as 4 and 5, then 3, then 1 and 2, and must come out ascending. The node
  // list adds no element.
  auto fn = MakeFunction(space, *grid, 1, {DomainList(*grid, "iface"), DomainList(*grid, "b"),
                                           DomainList(*grid, "a"), Nodes(*grid, {1})});
  FeSpace::ElemSet elems;
  space->GetElems(elems);
  std::vector<UInt> numbers;
  for (const Elem* e : elems)
    numbers.push_back(e->elemNum);
  EXPECT_EQ(numbers, (std::vector<UInt>{1, 2, 3, 4, 5}));
}

TEST_F(Queries, RefusalsOfTheBase) {
  auto space = MakeSpace(*grid, &fe, false);
  std::shared_ptr<EntityList> list, opposite;
  const std::string surfaces = "This FeSpace does not feature the dynamic generation of surface elements";
  EXPECT_EQ(MessageOf([&] { space->GenerateInteriorSurfList(0, list); }), surfaces);
  EXPECT_EQ(MessageOf([&] { space->GenerateInteriorSurfLists(0, list, opposite); }), surfaces);
  EXPECT_EQ(MessageOf([&] { space->GenerateExteriorSurfList(0, list); }), surfaces);
  EXPECT_EQ(MessageOf([&] { space->SetUseGradients(0); }), "Not implemented here in baseclass!");

  // Virtual-node spaces take element, node and region lists only.
  auto virt = MakeSpace(*grid, &fe, true);
  auto fn = MakeFunction(virt, *grid, 1, {DomainList(*grid, "a")});
  Number(*virt);
  StdVector<UInt> carriers;
  auto regionList = std::make_shared<RegionList>(grid.get());
  regionList->SetRegion(grid->GetRegionId("a", false));
  // Two quadrilaterals with four vertices each give 8 entries, although region "a" has only six
  // grid nodes.
  virt->GetNodesOfEntities(carriers, regionList, BaseFE::ALL);
  EXPECT_EQ(carriers.GetSize(), 8u);
  // Node 7 touches only the element of region "b", so it is dropped and nodes 6 and 1 give one
  // carrier each.
  virt->GetNodesOfEntities(carriers, Nodes(*grid, {7, 6, 1}), BaseFE::ALL);
  EXPECT_EQ(carriers.GetSize(), 2u);
}

TEST(ApproxOrderAccess, IsoAndAnisoOrders) {
  ApproxOrder iso(2);
  iso.SetIsoOrder(3);
  EXPECT_EQ(Std(iso.GetAnisoOrder(1)), (std::vector<UInt>{3, 3}));
  ApproxOrder aniso(2);
  aniso.anisoOrders = Matrix<UInt>(2, 2);
  // The second index is the dof, so dof 1 reads column 1 and gets 2 and 5.
  aniso.anisoOrders[0][0] = 1, aniso.anisoOrders[1][0] = 4, aniso.anisoOrders[0][1] = 2, aniso.anisoOrders[1][1] = 5;
  EXPECT_EQ(Std(aniso.GetAnisoOrder(1)), (std::vector<UInt>{2, 5}));
  EXPECT_EQ(MessageOf([&] { aniso.GetAnisoOrder(2); }),
            "ApproxOrder: dof 2 was asked for, but the orders are given for 2 dofs");
  // The start value 9 shows that the 0 checked below comes from the call, which warns and returns
  // 0 for anisotropic orders instead of throwing.
  UInt p = 9;
  EXPECT_EQ(WarningsOf([&] { p = aniso.GetIsoOrder(); }), std::vector<std::string>{"Approximation is not isotropic!"});
  EXPECT_EQ(p, 0u);
}
