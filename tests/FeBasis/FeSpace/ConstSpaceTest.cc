// The constant space: one unknown per distinct entity id of the function's
// lists, and elements tied to an entity.
#include <gtest/gtest.h>

#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeSpaceConst.hh"
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"
#include "HiSpaceFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

//! A named element list of the given element numbers (a function keeps
//! one list per name).
std::shared_ptr<ElemList> Elems(Grid& grid, std::initializer_list<UInt> nums) {
  static int counter = 0;
  const std::string name = "list" + std::to_string(++counter);
  grid.AddNamedElems(name, StdVector<UInt>(nums.begin(), nums.end()));
  auto list = std::make_shared<ElemList>(&grid);
  list->SetNamedElems(name);
  return list;
}

std::vector<int> EqnsOf(FeSpace& space, const EntityIterator& it) {
  StdVector<int> eqns;
  space.GetEqns(eqns, it);
  return std::vector<int>(eqns.begin(), eqns.end());
}

TEST(FeSpaceConst, IdsAreNumberedAtTheirFirstAppearance) {
  auto grid = TwoQuadsWithBottom();
  auto space = std::make_shared<FeSpaceConst>(std::make_shared<ParamNode>(),
                                              std::make_shared<ParamNode>(ParamNode::INSERT), grid.get(), true);
  auto first = Elems(*grid, {2, 1});
  auto second = Elems(*grid, {4, 3});
  auto third = Elems(*grid, {1});
  auto fn = AttachFunction(space, *grid, 1, {first, second, third});
  space->Finalize();
  EXPECT_EQ(space->GetNumEqns(), 4u);
  EXPECT_EQ(space->GetNumFreeEqns(), 4u);
  // Element 1 keeps the number of its first appearance.
  std::vector<std::vector<int>> got;
  for (const auto& list : {second, third})
    for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it)
      got.push_back(EqnsOf(*space, it));
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{3}, {4}, {2}}));
  // The forms with a dof or an entity type give the same.
  StdVector<int> eqns;
  space->GetEqns(eqns, first->GetIterator(), 0u, FeSpace::EDGE);
  EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), std::vector<int>{1});
  space->GetEqns(eqns, third->GetIterator(), 1u);
  EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), std::vector<int>{2});

  // Elements tied to the first entity of a list take its unknown.
  // The space keeps the entity list alive after the caller let it go.
  space->MapElemsToEntity(Elems(*grid, {1, 2}), Elems(*grid, {3, 4}));
  for (UInt e : {1u, 2u}) {
    space->GetElemEqns(eqns, grid->GetElem(e));
    EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), std::vector<int>{4}) << e;
  }
  EXPECT_EQ(MessageOf([&] { space->GetElemEqns(eqns, grid->GetElem(3)); }),
            "FeSpaceConst: element #3 is tied to no entity");

  EXPECT_EQ(space->GetFe(1), nullptr);
  EXPECT_EQ(space->GetFe(first->GetIterator()), nullptr);
  EXPECT_EQ(space->GetNumFncs(first->GetIterator()), 1u);
}

TEST(FeSpaceConst, Refusals) {
  auto grid = TwoQuadsWithBottom();
  auto param = std::make_shared<ParamNode>();
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  auto noElems = std::make_shared<FeSpaceConst>(param, info, grid.get(), false);
  auto fn = AttachFunction(noElems, *grid, 1, {Elems(*grid, {1})});
  noElems->Finalize();
  StdVector<int> eqns;
  EXPECT_EQ(MessageOf([&] { noElems->GetElemEqns(eqns, grid->GetElem(1)); }), "This space does not have elements.");
  EXPECT_EQ(MessageOf([&] { noElems->GetEqns(eqns, Elems(*grid, {2})->GetIterator()); }),
            "FeSpaceConst: the entity '2' has no equation; it is in none of the function's lists");
  std::map<int, double> vals;
  EXPECT_EQ(MessageOf([&] { noElems->MapCoefFctToSpace({}, nullptr, nullptr, vals, false, {}, false); }),
            "This FeSpace does not approximate space.");
  EXPECT_EQ(MessageOf([&] { noElems->SetRegionMapping(0, 1, Iso(2, 1), nullptr); }),
            "This FeSpace does not approximate space.");

  auto nodes = std::make_shared<NodeList>(grid.get());
  nodes->SetNodes(StdVector<UInt>(1, 1));
  auto withNodes = std::make_shared<FeSpaceConst>(param, info, grid.get(), true);
  auto fn2 = AttachFunction(withNodes, *grid, 1, {Elems(*grid, {1}), nodes});
  EXPECT_EQ(MessageOf([&] { withNodes->Finalize(); }), "Entity type not allowed.");
  // The list before the refused one keeps its number.
  EXPECT_EQ(withNodes->GetNumEqns(), 1u);
}

TEST(FeSpaceConst, SameApproximationOnlyWithConstantSpaces) {
  auto grid = TwoQuadsWithBottom();
  auto param = std::make_shared<ParamNode>();
  auto a = std::make_shared<FeSpaceConst>(param, std::make_shared<ParamNode>(ParamNode::INSERT), grid.get(), true);
  auto b = std::make_shared<FeSpaceConst>(param, std::make_shared<ParamNode>(ParamNode::INSERT), grid.get(), false);
  auto h1 = NewSpace<FeSpaceH1Hi>(*grid);
  EXPECT_TRUE(a->HasSameApprox(Elems(*grid, {1}), b));
  EXPECT_FALSE(a->HasSameApprox(Elems(*grid, {1}), h1));
  EXPECT_FALSE(h1->HasSameApprox(Elems(*grid, {1}), a));
}

} // namespace
} // namespace Tessaron::Test
