// The element-wise (L2) space base: virtual nodes per owner element,
// surface elements on their volume neighbour's nodes, equation queries, the
// DG surface lists and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Domain/Mesh/NcSurfElemList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/FeSpace/FeSpaceL2.hh"
#include "HiSpaceFixtures.hh"
#include "VELAX/AlgebraicSysFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! The L2 base with first-order Lagrange elements and the finalisation of
//! the nodal L2 space.
class FirstOrderL2 : public FeSpaceL2 {
public:
  explicit FirstOrderL2(Grid& grid)
      : FeSpaceL2(std::make_shared<ParamNode>(), std::make_shared<ParamNode>(ParamNode::INSERT), &grid) {
    useVirtualNodes = 1;
  }
  BaseFE* Elem(FEType type) {
    if (type == ET_HEXA8)
      return &hex;
    if (type == ET_QUAD4)
      return &quad;
    RaiseError("FirstOrderL2: no element of type " << FETypeEnum.ToString(type));
  }
  BaseFE* GetFe(UInt elemNum) override { return Elem(grid->GetElem(elemNum)->type); }
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod&, IntegOrder&) override { return GetFe(it); }
  BaseFE* GetFe(const EntityIterator& it) override { return Elem(it.GetElem()->type); }
  void Finalize() override {
    if (HasDGLists())
      FillDGSurfaceLists();
    AssignNodes();
    MarkDirichletDofs();
    MapNodalEqns(1);
    MapNodalEqns(2);
    isFinalized = true;
  }
  bool HasSameApprox(std::shared_ptr<EntityList>, std::shared_ptr<FeSpace>) override { return false; }
  void SetRegionMapping(RegionIdType, int, const ApproxOrder&, std::shared_ptr<ParamNode>) override {}
  void SetDefaultIntegration(std::shared_ptr<ParamNode>) override {}
  void SetDefaultApproximation(std::shared_ptr<ParamNode>) override {}
  void SetSpectralRegions() override {}

  FeH1LagrangeHex1 hex;
  FeH1LagrangeQuad1 quad;
};

//! TwoHexes with the face x = 0 of hexahedron a as a surface element.
std::unique_ptr<GridVRT> TwoHexesWithLeftFace() {
  std::vector<std::vector<double>> coords;
  for (double z : {0.0, 1.0})
    for (double y : {0.0, 1.0})
      for (double x : {0.0, 1.0, 2.0})
        coords.push_back({x, y, z});
  auto grid = MakeGrid(3, {"a", "b", "left"}, coords,
                       {{ET_HEXA8, 0, {1, 2, 5, 4, 7, 8, 11, 10}},
                        {ET_HEXA8, 1, {2, 3, 6, 5, 8, 9, 12, 11}},
                        {ET_QUAD4, 2, {1, 4, 10, 7}}});
  grid->FinishInit();
  return grid;
}

std::vector<UInt> NodesOf(FeSpace& space, const Elem* elem, BaseFE::EntityType type = BaseFE::ALL) {
  StdVector<UInt> nodes;
  space.GetNodesOfElement(nodes, elem, type);
  return ToStd(nodes);
}

TEST(FeSpaceL2, EveryElementOwnsItsNodesAndSurfacesReuseTheirNeighbours) {
  for (bool surfaceFirst : {false, true}) {
    auto grid = TwoHexesWithLeftFace();
    auto space = std::make_shared<FirstOrderL2>(*grid);
    std::vector<std::shared_ptr<EntityList>> lists = {RegionElems(*grid, "a"), RegionElems(*grid, "b")};
    lists.insert(surfaceFirst ? lists.begin() : lists.end(), RegionSurfElems(*grid, "left"));
    auto fn = AttachFunction(space, *grid, 3, lists);
    space->Finalize();

    // The surface element's vertices are nodes of hexahedron a, whichever
    // was numbered first; the pair makes them once.
    const std::vector<UInt> a = NodesOf(*space, grid->GetElem(1));
    const std::vector<UInt> b = NodesOf(*space, grid->GetElem(2));
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(NodesOf(*space, grid->GetElem(3)), (std::vector<UInt>{a[0], a[3], a[7], a[4]})) << surfaceFirst;
    std::set<UInt> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 16u);
    if (!surfaceFirst) {
      EXPECT_EQ(a, (std::vector<UInt>{1, 2, 3, 4, 5, 6, 7, 8}));
      EXPECT_EQ(b, (std::vector<UInt>{9, 10, 11, 12, 13, 14, 15, 16}));
    }
    // A shared grid node carries one node per owner; a node-list query
    // answers with the first element's.
    EXPECT_EQ(ToStd(space->GetNodeCarriers().at(2)), (std::vector<UInt>{a[1], b[0]}));
    auto node2 = std::make_shared<NodeList>(grid.get());
    node2->SetNodes(StdVector<UInt>(1, 2));
    StdVector<int> eqns;
    space->GetEqns(eqns, node2->GetIterator(), 1u);
    EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), std::vector<int>{space->GetCarrierEqns().at(a[1])[1]});
    // All dofs of an element: 8 nodes times 3 dofs, node-major.
    space->GetEqns(eqns, RegionElems(*grid, "b")->GetIterator());
    ASSERT_EQ(eqns.GetSize(), 24u);
    for (UInt i = 0; i < 8; ++i)
      for (UInt j = 0; j < 3; ++j)
        EXPECT_EQ(eqns[i * 3 + j], space->GetCarrierEqns().at(b[i])[j]);
    EXPECT_EQ(space->GetNumEqns(), 48u);
    EXPECT_TRUE(NodesOf(*space, grid->GetElem(1), BaseFE::FACE).empty());
    EXPECT_EQ(NodesOf(*space, grid->GetElem(1), BaseFE::VERTEX), a);
  }
}

//! Second-order hexahedra (one node per face) with a serendipity
//! quadrilateral (none inside) for the surface elements.
class SurfaceWithoutFaceNodesL2 : public FirstOrderL2 {
public:
  using FirstOrderL2::FirstOrderL2;
  BaseFE* Pick(FEType type) { return type == ET_HEXA8 ? static_cast<BaseFE*>(&hex27) : &quad8; }
  BaseFE* GetFe(UInt elemNum) override { return Pick(grid->GetElem(elemNum)->type); }
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod&, IntegOrder&) override { return GetFe(it); }
  BaseFE* GetFe(const EntityIterator& it) override { return Pick(it.GetElem()->type); }
  FeH1LagrangeHex27 hex27;
  FeH1LagrangeQuad2 quad8;
};

// A surface element that wants fewer nodes on its volume neighbour's face
// than the neighbour holds is warned about, and the numbering goes on.
TEST(FeSpaceL2, SurfaceWithOtherFaceNodeCountIsWarnedAbout) {
  auto grid = TwoHexesWithLeftFace();
  auto space = std::make_shared<SurfaceWithoutFaceNodesL2>(*grid);
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionSurfElems(*grid, "left")});
  grid->MapEdges();
  grid->MapFaces();
  ASSERT_EQ(grid->GetElem(3)->Extended()->faces.GetSize(), 1u);
  const UInt face = grid->GetElem(3)->Extended()->faces[0];
  EXPECT_EQ(WarningsOf([&] { space->Finalize(); }),
            std::vector<std::string>{"Face #" + std::to_string(face) +
                                     " for element #1 got 1 faceNodes, whereas we want to set 0 entries for element #3"});
  EXPECT_EQ(space->GetNumEqns(), 27u);
  const std::vector<UInt> a = NodesOf(*space, grid->GetElem(1));
  const std::vector<UInt> left = NodesOf(*space, grid->GetElem(3));
  ASSERT_EQ(left.size(), 8u);
  for (UInt node : left)
    EXPECT_NE(std::find(a.begin(), a.end(), node), a.end()) << node;
}

TEST(FeSpaceL2, QueriesAndRefusals) {
  auto grid = TwoHexesWithLeftFace();
  auto space = std::make_shared<FirstOrderL2>(*grid);
  // Element 1 in a second list is numbered once.
  grid->AddNamedElems("again", StdVector<UInt>(1, 1));
  auto again = std::make_shared<ElemList>(grid.get());
  again->SetNamedElems("again");
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), again});
  space->Finalize();
  EXPECT_EQ(NodesOf(*space, grid->GetElem(1)).size(), 8u);
  EXPECT_EQ(space->GetNumEqns(), 8u);
  // A grid node outside the space has no carrier: an empty answer.
  StdVector<int> eqns(3, 7);
  auto node3 = std::make_shared<NodeList>(grid.get());
  node3->SetNodes(StdVector<UInt>(1, 3));
  space->GetEqns(eqns, node3->GetIterator());
  EXPECT_EQ(eqns.GetSize(), 0u);
  StdVector<UInt> nodes;
  EXPECT_EQ(MessageOf([&] { space->GetNodesOfElement(nodes, grid->GetElem(2), BaseFE::ALL); }),
            "FeSpace::GetNodesOfElement: Could not find requested element #2 of region b");
  EXPECT_EQ(MessageOf([&] { space->GetNodeEqns(); }), "NODE EQN NUMBERS NOT AVAILABLE FOR L2Space");
  auto regions = std::make_shared<RegionList>(grid.get());
  regions->SetRegion(0);
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, regions->GetIterator()); }),
            "In FeSpaceL2::GetEqns():  Supplied an iterator which is not supported by FeSpace");
  EXPECT_EQ(MessageOf([&] { space->GetEqns(eqns, regions->GetIterator(), 0u, BaseFE::ALL); }),
            "In FeSpaceH1::GetEqns(StdVector,EntityIterator,UInt):  Supplied an iterator which is not supported "
            "by FeSpace");
  std::ostringstream out;
  EXPECT_EQ(MessageOf([&] { space->PrintInfo(&out); }),
            "FeSpaceL2::PrintInfo: the function of result 'mechDisplacement' is not registered with an algebraic "
            "system, which gives the report's block numbers");

  // A surface element without volume neighbour has no owner of its unknowns.
  auto lone = MakeGrid(3, {"s"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  lone->FinishInit();
  auto loneSpace = std::make_shared<FirstOrderL2>(*lone);
  auto loneFn = AttachFunction(loneSpace, *lone, 1, {RegionSurfElems(*lone, "s")});
  EXPECT_EQ(MessageOf([&] { loneSpace->Finalize(); }),
            "Surface element #1 of region s has no volume neighbour whose unknowns it could use");
}

//! Hands the DG generation a second opposite piece on the first interior
//! face, as a non-conforming interface would.
class TwoPieceGrid : public GridVRT {
public:
  using GridVRT::GridVRT;
  void GenerateDGSurfaceElemes(std::set<RegionIdType> regions, StdVector<std::shared_ptr<NcSurfElem>>& interior,
                               StdVector<std::shared_ptr<NcSurfElem>>& boundary) override {
    GridVRT::GenerateDGSurfaceElemes(regions, interior, boundary);
    if (interior.GetSize() > 0) {
      const NcSurfElem& other = *interior[0]->neighbours[0];
      auto piece = std::make_shared<NcSurfElem>();
      piece->elemNum = 1000;
      piece->type = other.type;
      piece->regionId = other.regionId;
      piece->volElems[0] = other.volElems[0];
      interior[0]->neighbours.Push_back(piece);
    }
  }
};

TEST(FeSpaceL2, DGSurfaceLists) {
  // Three unit hexahedra along x: two of region a, then one of region b.
  std::vector<std::vector<double>> coords;
  for (double z : {0.0, 1.0})
    for (double y : {0.0, 1.0})
      for (double x : {0.0, 1.0, 2.0, 3.0})
        coords.push_back({x, y, z});
  auto n = [](UInt x, UInt y, UInt z) { return 1 + x + 4 * y + 8 * z; };
  std::vector<ElemSpec> elems;
  for (UInt i = 0; i < 3; ++i)
    elems.push_back({ET_HEXA8, RegionIdType(i < 2 ? 0 : 1),
                     {n(i, 0, 0), n(i + 1, 0, 0), n(i + 1, 1, 0), n(i, 1, 0), n(i, 0, 1), n(i + 1, 0, 1),
                      n(i + 1, 1, 1), n(i, 1, 1)}});
  auto grid = MakeGrid<TwoPieceGrid>(3, {"a", "b"}, coords, elems);
  grid->FinishInit();
  auto space = std::make_shared<FirstOrderL2>(*grid);
  std::shared_ptr<EntityList> interior, opposite, again, oppositeAgain, exterior, exteriorB, alone;
  space->GenerateInteriorSurfLists(0, interior, opposite);
  space->GenerateInteriorSurfLists(0, again, oppositeAgain);
  EXPECT_EQ(again, interior);
  EXPECT_EQ(oppositeAgain, opposite);
  EXPECT_EQ(interior->GetName(), "a_dgInterior");
  EXPECT_EQ(opposite->GetName(), "a_dgInteriorOpposite");
  space->GenerateExteriorSurfList(0, exterior);
  space->GenerateExteriorSurfList(1, exteriorB);
  EXPECT_EQ(exterior->GetName(), "a_dgExterior");
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  testing::internal::CaptureStdout();
  space->Finalize();
  testing::internal::GetCapturedStdout();

  // Two sides of the shared face; the first has two opposite pieces and
  // stands twice, entry by entry paired with them.
  auto& in = dynamic_cast<NcSurfElemList&>(*interior);
  auto& op = dynamic_cast<NcSurfElemList&>(*opposite);
  ASSERT_EQ(in.GetSize(), 3u);
  ASSERT_EQ(op.GetSize(), 3u);
  EXPECT_EQ(in.GetNcSurfElem(0), in.GetNcSurfElem(1));
  EXPECT_NE(op.GetNcSurfElem(0), op.GetNcSurfElem(1));
  EXPECT_EQ(op.GetNcSurfElem(2)->volElems[0], in.GetNcSurfElem(0)->volElems[0]);
  EXPECT_EQ(exterior->GetSize(), 10u);
  EXPECT_EQ(exteriorB->GetSize(), 0u) << "b asked for no interior list";
  // The interior and exterior lists are the function's; the opposite is not.
  UInt registered = 0;
  for (const auto& list : fn->GetEntityLists())
    registered += list == interior || list == exterior ? 1 : list == opposite ? 100 : 0;
  EXPECT_EQ(registered, 2u);

  // A lone interior list replaces the pair's and has no opposite.
  space->GenerateInteriorSurfList(0, alone);
  EXPECT_NE(alone, interior);
  space->GenerateInteriorSurfLists(0, again, oppositeAgain);
  EXPECT_EQ(again, alone);
}

//! A function whose algebraic system the test sets.
class SystemFunction : public FeFunction<double> {
public:
  SystemFunction() : FeFunction<double>(nullptr) {}
  void SetSystem(AlgebraicSys* sys) { algSys = sys; }
};

TEST(FeSpaceL2, ReportMatchesTheLayout) {
  auto grid = MakeGrid(2, {"q"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  auto space = std::make_shared<FirstOrderL2>(*grid);
  auto fn = std::make_shared<SystemFunction>();
  fn->SetGrid(grid.get());
  fn->SetFeSpace(space);
  space->SetFeFunction(fn);
  auto info = std::make_shared<ResultInfo>();
  info->entryType = ResultInfo::SCALAR;
  info->resultType = MECH_DISPLACEMENT;
  info->dofNames.Push_back("x");
  fn->SetResultInfo(info);
  fn->AddEntityList(RegionElems(*grid, "q"));
  fn->SetFctId(0);
  auto nodes = [&](StdVector<UInt> n) {
    auto list = std::make_shared<NodeList>(grid.get());
    list->SetNodes(n);
    return list;
  };
  // Node 2 copies node 1; node 3 is fixed to 0; node 4 is free.
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{nodes({1, 2}), 0, 0}));
  fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{nodes({3}), {0}}));
  space->Finalize();
  ASSERT_EQ(space->GetNumEqns(), 2u);

  NodePtr param, sysInfo;
  auto sys = NewSys(SysSettings(), param, sysInfo);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 2, 2);
  sys->DefineSBMBlock({{0, {1, 2}}}, false);
  fn->SetSystem(sys.get());
  std::ostringstream out;
  space->PrintInfo(&out);
  const std::string eq(65, '=');
  const std::string dash(76, '-');
  // Edges of the quadrilateral: 1-2, 2-3, 4-3 (numbered from node 3), 1-4.
  const ElemExtendedInfo& ext = *grid->GetElem(1)->Extended();
  ASSERT_EQ(std::vector<int>(ext.edges.begin(), ext.edges.end()), (std::vector<int>{1, 2, -3, 4}));
  const std::string expected =
      "=============\n Elem #1\n=============\n"
      "Type: QUAD4\n"
      "Connect: 1, 2, 3, 4\n"
      "Edges: E #1 (1-> 2), E #2 (2-> 3), E #-3 (4-> 3), E #4 (1-> 4), \n"
      "Faces: F #1 (1, 2, 3, 4), \n\n"
      "\t\t#num\tvNodes\tEqnNrs\tSBM\tindex\n"
      "\t\t" + eq + "\n"
      "1) VERTEX\n========\n"
      "\t\t#1\t1\t1\t0\t1\n"
      "\t\t#2\t2\t-1\t-\t-\n"
      "\t\t#3\t3\t0\t-\t-\n"
      "\t\t#4\t4\t2\t0\t2\n"
      "\n\n\n"
      "EQUATION MAPPING\n\n"
      "nodeNr \t| type  |    Comp|\teqnNr  \t| SBM\t|\tindex   |\t BC\n" + dash + "\n"
      "1\t|  V\t|       x|\t1\t|0\t|       1\t|\t\n"
      "2\t|  V\t|       x|\t-1\t|-\t|       -\t|\tCS\n"
      "3\t|  V\t|       x|\t0\t|-\t|       -\t|\tHDBC\n"
      "4\t|  V\t|       x|\t2\t|0\t|       2\t|\t\n";
  EXPECT_EQ(out.str(), expected);
}

} // namespace
} // namespace Tessaron::Test
