// The hierarchical H1 space: conforming orders between regions, elimination
// of functions above a dof's order, Dirichlet and constraint marks.
#include <gtest/gtest.h>

#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "HiSpaceFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

std::shared_ptr<NodeList> Nodes(Grid& grid, StdVector<UInt> nodes) {
  auto list = std::make_shared<NodeList>(&grid);
  list->SetNodes(nodes);
  return list;
}

//! Functions of a hierarchical hexahedron of order p with every entity at p.
UInt HexFunctions(UInt p) { return 8 + 12 * (p - 1) + 6 * (p - 1) * (p - 1) + (p - 1) * (p - 1) * (p - 1); }

TEST(FeSpaceH1Hi, SharedEntitiesTakeTheHigherOrderFromBothSides) {
  auto grid = TwoHexes();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(3, 2));
  MapRegion(*space, *grid, "b", Iso(3, 4));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Finalize();

  // Only the four edges and the face on x = 1 keep a recorded order.
  EXPECT_EQ(space->GetEdgeOrders().size(), 4u);
  for (const auto& [edge, order] : space->GetEdgeOrders())
    EXPECT_EQ(order, 4u) << "edge " << edge;
  ASSERT_EQ(space->GetFaceOrders().size(), 1u);
  EXPECT_EQ(space->GetFaceOrders().begin()->second, FeHi::OrderPair(4, 4));

  const UInt sharedFace = space->GetFaceOrders().begin()->first;
  for (UInt e : {1u, 2u}) {
    const Elem* elem = grid->GetElem(e);
    auto* fe = dynamic_cast<FeH1Hi*>(space->GetFe(e));
    ASSERT_NE(fe, nullptr);
    const ElemExtendedInfo& ext = *elem->Extended();
    for (UInt k = 0; k < 12; ++k) {
      const UInt edge = UInt(std::abs(ext.edges[k]));
      const UInt expected = e == 2 || space->GetEdgeOrders().count(edge) ? 4 : 2;
      EXPECT_EQ(fe->GetEdgeOrders()[k], expected) << "element " << e << ", local edge " << k;
    }
    for (UInt k = 0; k < 6; ++k) {
      const UInt p = e == 2 || ext.faces[k] == sharedFace ? 4 : 2;
      EXPECT_EQ(fe->GetFaceOrders()[k], FeHi::OrderPair(p, p)) << "element " << e << ", local face " << k;
    }
  }
  // Order 2 with four edges and one face raised to 4: 8 vertices, 8 + 4 * 3
  // edge, 5 + 9 face and 1 interior functions.
  EXPECT_EQ(space->GetFe(1)->GetNumFncs(), 43u);
  EXPECT_EQ(space->GetFe(2)->GetNumFncs(), HexFunctions(4));
  // Shared: 4 vertices, 4 edges of 3 functions, one face of 9.
  EXPECT_EQ(space->GetNumEqns(), 43u + HexFunctions(4) - (4 + 12 + 9));
  EXPECT_EQ(space->GetNumFreeEqns(), space->GetNumEqns());

  // The two sides see the same unknowns on the shared face.
  StdVector<int> left, right;
  space->GetEqns(left, RegionElems(*grid, "a")->GetIterator(), FeSpace::FACE);
  space->GetEqns(right, RegionElems(*grid, "b")->GetIterator(), FeSpace::FACE);
  std::set<int> common;
  for (int l : left)
    for (int r : right)
      if (l == r)
        common.insert(l);
  EXPECT_EQ(common.size(), 9u);
}

TEST(FeSpaceH1Hi, ADofOfLowerOrderLosesExactlyItsHigherFunctions) {
  auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
  grid->FinishInit();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  ApproxOrder approx(2);
  approx.anisoOrders = Matrix<UInt>(2, 2);
  approx.anisoOrders[0][0] = approx.anisoOrders[1][0] = 2; // dof 0: order 2 in both directions
  approx.anisoOrders[0][1] = approx.anisoOrders[1][1] = 1; // dof 1: order 1
  approx.maxOrderPerDir = StdVector<UInt>(2, 2);
  approx.maxOrder = 2;
  MapRegion(*space, *grid, "a", approx);
  auto fn = AttachFunction(space, *grid, 2, {RegionElems(*grid, "a")});
  space->Finalize();

  // Order 2: 4 vertex, 4 edge and 1 interior function; dof 1 keeps the
  // four bilinear ones.
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::HDBC), 5u);
  EXPECT_EQ(space->GetNumEqns(), 9u + 4u);
  StdVector<UInt> carriers;
  space->GetNodesOfElement(carriers, grid->GetElem(1), FeSpace::ALL);
  ASSERT_EQ(carriers.GetSize(), 9u);
  for (UInt k = 0; k < 9; ++k) {
    const StdVector<int>& eqns = space->GetCarrierEqns().at(carriers[k]);
    EXPECT_GT(eqns[0], 0) << "function " << k;
    if (k < 4)
      EXPECT_GT(eqns[1], 0) << "function " << k;
    else
      EXPECT_EQ(eqns[1], 0) << "function " << k;
  }
}

TEST(FeSpaceH1Hi, InhomogeneousWinsOverHomogeneousInEitherOrder) {
  for (bool homFirst : {true, false}) {
    auto grid = MakeGrid(2, {"a"}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{ET_QUAD4, 0, {1, 2, 3, 4}}});
    grid->FinishInit();
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, 2));
    auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
    auto hom = std::make_shared<HomDirichletBc>(HomDirichletBc{Nodes(*grid, {1}), {0}});
    auto inhom = std::make_shared<InhomDirichletBc>();
    inhom->entities = Nodes(*grid, {1});
    inhom->dofs = {0};
    if (homFirst)
      fn->GetHomDirichletBcs().Push_back(hom);
    fn->GetInhomDirichletBcs().Push_back(inhom);
    if (!homFirst)
      fn->GetHomDirichletBcs().Push_back(hom);
    space->Finalize();
    const UInt carrier = space->GetNodeCarriers().at(1)[0];
    EXPECT_EQ(space->GetCarrierBcTypes().at(carrier)[0], FeSpace::IDBC) << homFirst;
    EXPECT_EQ(space->GetCarrierEqns().at(carrier)[0], 9) << homFirst;
    EXPECT_EQ(space->GetNumFreeEqns(), 8u) << homFirst;
  }
}

TEST(FeSpaceH1Hi, ConstraintListCopiesItsVerticesAndDropsTheRest) {
  auto grid = TwoQuadsWithBottom();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(2, 2));
  MapRegion(*space, *grid, "b", Iso(2, 2));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  // The two bottom lines give the nodes v1 v2 e12 v2 v3 e23: v2 is met twice.
  fn->GetConstraintBcs().Push_back(std::make_shared<ConstraintBc>(ConstraintBc{RegionSurfElems(*grid, "bottom"), 0, 0}));
  space->Finalize();

  auto carrierOf = [&](UInt node) { return space->GetNodeCarriers().at(node)[0]; };
  const int master = space->GetCarrierEqns().at(carrierOf(1))[0];
  ASSERT_GT(master, 0);
  EXPECT_EQ(space->GetCarrierEqns().at(carrierOf(2))[0], -master);
  EXPECT_EQ(space->GetCarrierEqns().at(carrierOf(3))[0], -master);
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::CS), 2u);
  EXPECT_EQ(space->GetBcTypeCounts().at(FeSpace::HDBC), 0u);
  StdVector<int> edgeEqns;
  space->GetListEqns(edgeEqns, RegionSurfElems(*grid, "bottom"), 0, FeSpace::EDGE);
  EXPECT_EQ(std::vector<int>(edgeEqns.begin(), edgeEqns.end()), std::vector<int>{0});
  // 6 vertices, 7 edges and 2 interiors; 2 copies and 2 dropped edges.
  EXPECT_EQ(space->GetNumEqns(), 15u - 4u);
}

TEST(FeSpaceH1Hi, ElementsAreSharedPerRegionAndReconfigured) {
  auto grid = TwoQuadsWithBottom();
  auto space = NewSpace<FeSpaceH1Hi>(*grid);
  MapRegion(*space, *grid, "a", Iso(2, 3));
  EXPECT_EQ(space->GetInfoNode()->Get("regionList")->Get("a")->Get("order")->As<std::string>(), "3");
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  space->Finalize();
  // Region b has no mapping of its own: it uses the default order 1.
  EXPECT_EQ(space->GetFe(2)->GetNumFncs(), 4u + 2u); // its edge shared with a is raised to 3
  BaseFE* first = space->GetFe(1);
  EXPECT_EQ(first->GetNumFncs(), 16u);
  EXPECT_EQ(first, space->GetFe(1));
  EXPECT_EQ(MessageOf([&] { MapRegion(*space, *grid, "a", Iso(2, 2)); }),
            "FeSpaceH1Hi::SetRegionMapping is called after finalization");
}

TEST(FeSpaceH1Hi, Refusals) {
  // A pyramid has no hierarchical H1 element: the default mapping refuses it.
  auto pyra = MakeGrid(3, {"p"}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
                       {{ET_PYRA5, 0, {1, 2, 3, 4, 5}}});
  pyra->FinishInit();
  auto pyraSpace = NewSpace<FeSpaceH1Hi>(*pyra);
  auto pyraFn = AttachFunction(pyraSpace, *pyra, 1, {RegionElems(*pyra, "p")});
  EXPECT_EQ(MessageOf([&] { pyraSpace->GetFe(1); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is not supported by space");
  EXPECT_EQ(MessageOf([&] { pyraSpace->Finalize(); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");
  EXPECT_EQ(MessageOf([&] { pyraSpace->GetFeHi(-2, ET_PYRA5); }),
            "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");

  // Without the default region an unmapped region is named.
  auto grid = TwoQuadsWithBottom();
  auto space = std::make_shared<FeSpaceH1Hi>(std::make_shared<ParamNode>(),
                                             std::make_shared<ParamNode>(ParamNode::INSERT), grid.get());
  MapRegion(*space, *grid, "a", Iso(2, 2));
  auto fn = AttachFunction(space, *grid, 1, {RegionElems(*grid, "a")});
  EXPECT_EQ(MessageOf([&] { space->GetFe(2); }),
            "Region 'b' (id 1) has no reference elements of its own and the space has no default region");
}

TEST(FeSpaceH1Hi, SameApproximation) {
  auto grid = TwoQuadsWithBottom();
  auto make = [&](UInt pb) {
    auto space = NewSpace<FeSpaceH1Hi>(*grid);
    MapRegion(*space, *grid, "a", Iso(2, 2));
    MapRegion(*space, *grid, "b", Iso(2, pb));
    return space;
  };
  auto s1 = make(2), s2 = make(2), s3 = make(3);
  auto f1 = AttachFunction(s1, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  auto f2 = AttachFunction(s2, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  auto f3 = AttachFunction(s3, *grid, 1, {RegionElems(*grid, "a"), RegionElems(*grid, "b")});
  EXPECT_TRUE(s1->HasSameApprox(RegionElems(*grid, "b"), s2));
  EXPECT_FALSE(s1->HasSameApprox(RegionElems(*grid, "b"), s3));
  // a's element has the edge it shares with b raised to 3 in s3.
  EXPECT_FALSE(s1->HasSameApprox(RegionElems(*grid, "a"), s3));
  EXPECT_TRUE(s1->HasSameApprox(Nodes(*grid, {1}), s3));
}

} // namespace
} // namespace Tessaron::Test
