/*
 * Results given on named nodes or regions are spread by SimOutput over vectors that cover the
 * whole grid, and the tests trace where each value lands. MakeGrid supplies a small mesh with
 * known numbering, and Info and MakeResult build the result containers on its entity lists.
 * Further tests cover refused mappings, the warning for unsupported entity types and the full
 * order of calls a writer goes through, from Init to Finalize.
 */
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimOutput.hh"
#include "Domain/Results/Result.hh"
#include "SimInOutTestSupport.hh"
#include "Utils/Timer.hh"

namespace Tessaron {
namespace {

using Complex = std::complex<double>;
using Test::ErrorOf;

//! A writer that overrides nothing but Init.
class InitOnlyWriter : public SimOutput {
public:
  // The format name is set after the base constructor has run; it is the word that opens the
  // warning of CanWriteResult.
  explicit InitOnlyWriter(std::shared_ptr<ParamNode> info = nullptr,
                          const std::string& format = "unv")
      : SimOutput("out", nullptr, std::move(info), false) {
    formatName = format;
  }
  void Init(Grid* grid, bool) override { ptGrid = grid; ++inits; }
  int inits = 0;
};

//! Six nodes (2 x 3), QUAD4 elements 1 and 2 in "vol", LINE2 elements 3 and
//! 4 in the surface region "bottom", named nodes "even" = {2, 4}.
std::unique_ptr<GridVRT> MakeGrid() {
  Tessaron::Test::InitStartupTables();
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  const RegionIdType vol = grid->RegisterRegion("vol", false);
  const RegionIdType bottom = grid->RegisterRegion("bottom", false);
  grid->AddNodes(6);
  // i counts from 0 and the node number is i + 1. Integer division gives the row: i = 4 yields x =
  // 1, y = 1 for node 5.
  for (UInt i = 0; i < 6; ++i) {
    Vector<double> c(3, 0.0);
    c[0] = i % 3;
    c[1] = i / 3;
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(4);
  // Corners run counterclockwise: nodes 1, 2, 5, 4 lie at (0,0), (1,0), (1,1), (0,1).
  grid->SetElemData(1, ET_QUAD4, vol, StdVector<UInt>{1, 2, 5, 4});
  grid->SetElemData(2, ET_QUAD4, vol, StdVector<UInt>{2, 3, 6, 5});
  grid->SetElemData(3, ET_LINE2, bottom, StdVector<UInt>{1, 2});
  grid->SetElemData(4, ET_LINE2, bottom, StdVector<UInt>{2, 3});
  grid->AddNamedNodes("even", StdVector<UInt>{2, 4});
  grid->FinishInit();
  return grid;
}

// The values are stored entity by entity, with all degrees of freedom of one entity side by side.
// The length is not checked against the list here, which lets a test build a container that is too
// short.
template <class T>
std::shared_ptr<Result<T>> MakeResult(const std::shared_ptr<ResultInfo>& info,
                                      const std::shared_ptr<EntityList>& list,
                                      const std::vector<T>& values) {
  auto result = std::make_shared<Result<T>>();
  result->resultInfo = info;
  result->entityList = list;
  result->data.Resize(static_cast<UInt>(values.size()));
  for (UInt i = 0; i < values.size(); ++i)
    result->data[i] = values[i];
  return result;
}

// The number of names in dofs is the number of values per entity, so {"x", "y"} asks for two
// values at each node.
std::shared_ptr<ResultInfo> Info(std::initializer_list<const char*> dofs, EntityUnknownType on) {
  auto info = std::make_shared<ResultInfo>();
  info->resultName = "r";
  for (const char* d : dofs)
    info->dofNames.Push_back(d);
  info->definedOn = on;
  return info;
}

TEST(SimOutputTest, ConstructionStoresTheTimerInTheRunInformation) {
  auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
  info->SetName("info");
  InitOnlyWriter writer(info);
  ASSERT_TRUE(info->Has("timer"));
  // The information tree holds the writer's own timer object and not a copy, so times measured
  // later show up there.
  EXPECT_EQ(info->Get("timer")->AsTimer(), writer.GetTimer());
  EXPECT_FALSE(writer.SupportsRestart());
  EXPECT_TRUE(writer.GetCapabilities().empty());
}

TEST(SimOutputTest, NodalResultLandsAtTheNodeNumbers) {
  auto grid = MakeGrid();
  InitOnlyWriter writer;
  auto res = MakeResult<double>(Info({"x", "y"}, ResultInfo::NODE),
                                grid->GetEntityList(EntityList::NODE_LIST, "even"),
                                {1.5, 2.5, 3.5, 4.5});
  Vector<double> out;
  writer.MapResultsToGrid(out, {res}, ResultInfo::NODE);
  // "even" holds nodes 2 and 4 with two values each. Node n starts at (n - 1) * 2, so the pairs
  // land at 2 and 6, and the other entries of the 6 * 2 = 12 stay zero.
  const std::vector<double> expected = {0, 0, 1.5, 2.5, 0, 0, 3.5, 4.5, 0, 0, 0, 0};
  ASSERT_EQ(out.GetSize(), expected.size());
  for (UInt i = 0; i < expected.size(); ++i)
    EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(SimOutputTest, ElementResultsOnSeveralListsLaterListWins) {
  auto grid = MakeGrid();
  InitOnlyWriter writer;
  auto info = Info({"v"}, ResultInfo::SURF_ELEM);
  // Surface and volume elements share one numbering. "bottom" holds elements 3 and 4, so its
  // values go to positions 2 and 3, behind the two of "vol".
  auto bottom = MakeResult<Complex>(info, grid->GetEntityList(EntityList::SURF_ELEM_LIST, "bottom"),
                                    {{1, -1}, {2, -2}});
  auto vol = MakeResult<Complex>(info, grid->GetEntityList(EntityList::ELEM_LIST, "vol"),
                                 {{5, 0}, {6, 0}});
  // A second container on "bottom" overrides the first one's values.
  auto again = MakeResult<Complex>(info, grid->GetEntityList(EntityList::SURF_ELEM_LIST, "bottom"),
                                   {{7, 7}, {8, 8}});
  Vector<Complex> out;
  // The order of the containers matters: "bottom" first gets (1,-1) and (2,-2), which the last
  // container replaces by (7,7) and (8,8).
  writer.MapResultsToGrid(out, {bottom, vol, again}, ResultInfo::SURF_ELEM);
  const std::vector<Complex> expected = {{5, 0}, {6, 0}, {7, 7}, {8, 8}};
  ASSERT_EQ(out.GetSize(), 4u); // all elements of the grid
  for (UInt i = 0; i < 4; ++i)
    EXPECT_EQ(out[i], expected[i]) << i;

  // Elements 1 and 2 are covered by no container here and read zero. ELEMENT maps the surface list
  // in the same way as SURF_ELEM did.
  Vector<Complex> only;
  writer.MapResultsToGrid(only, {bottom}, ResultInfo::ELEMENT);
  const std::vector<Complex> zeros = {{0, 0}, {0, 0}, {1, -1}, {2, -2}};
  for (UInt i = 0; i < 4; ++i)
    EXPECT_EQ(only[i], zeros[i]) << i;
}

TEST(SimOutputTest, MappingRefusals) {
  auto grid = MakeGrid();
  InitOnlyWriter writer;
  auto res = MakeResult<double>(Info({"x"}, ResultInfo::NODE),
                                grid->GetEntityList(EntityList::NODE_LIST, "even"), {1, 2});
  // The output is filled with 9.0 so that a refusal can be seen to leave both its size and its
  // content alone.
  Vector<double> out(2, 9.0);
  for (EntityUnknownType type : {ResultInfo::REGION, ResultInfo::FREE, ResultInfo::EDGE}) {
    EXPECT_EQ(ErrorOf([&] { writer.MapResultsToGrid(out, {res}, type); }),
              "Can only map nodal / element results to grid");
    EXPECT_EQ(out.GetSize(), 2u);
    EXPECT_EQ(out[0], 9.0);
  }
  // Fewer values than entities x degrees of freedom.
  auto shortRes = MakeResult<double>(Info({"x", "y"}, ResultInfo::NODE),
                                     grid->GetEntityList(EntityList::NODE_LIST, "even"), {1, 2, 3});
  EXPECT_THROW(writer.MapResultsToGrid(out, {shortRes}, ResultInfo::NODE), Exception);
  // A complex container handed to the real variant.
  auto cplx = MakeResult<Complex>(Info({"x"}, ResultInfo::NODE),
                                  grid->GetEntityList(EntityList::NODE_LIST, "even"), {{1, 0}, {2, 0}});
  EXPECT_THROW(writer.MapResultsToGrid(out, {cplx}, ResultInfo::NODE), Exception);
  Vector<double> empty(3, 1.0);
  // An empty list of results is no error, but the output is emptied, and the three old entries do
  // not survive.
  writer.MapResultsToGrid(empty, {}, ResultInfo::NODE);
  EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(SimOutputTest, CanWriteResultWarnsForOtherEntities) {
  std::vector<std::string> warnings;
  // The handler writes into a local vector through a reference, so it must be gone before this
  // test returns.
  Exception::SetWarningHandler([&](Exception& e) { warnings.push_back(e.GetMsg()); });
  InitOnlyWriter writer;
  for (EntityUnknownType type : {ResultInfo::NODE, ResultInfo::ELEMENT, ResultInfo::SURF_ELEM})
    EXPECT_TRUE(writer.CanWriteResult(Info({"x"}, type)));
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(writer.CanWriteResult(Info({"x"}, ResultInfo::REGION)));
  // The handler is removed before the ASSERT below, since a failing ASSERT leaves the function at
  // once and would keep a handler with a dangling reference.
  Exception::SetWarningHandler(nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "unv can only write results on element and nodes");
}

TEST(SimOutputTest, WriterWithOnlyInitAcceptsTheWholeCallingOrder) {
  auto grid = MakeGrid();
  InitOnlyWriter writer;
  auto res = MakeResult<double>(Info({"x"}, ResultInfo::NODE),
                                grid->GetEntityList(EntityList::NODE_LIST, "even"), {1, 2});
  // Order of one run: Init, then registration, then the sequence step with its steps inside, then
  // Finalize. Each step is opened, filled and finished before the next one begins. A derived
  // writer may leave out every hook except Init.
  writer.Init(grid.get(), false);
  writer.RegisterResult(res, 1, 1, 2, false);
  writer.BeginMultiSequenceStep(1, BasePDEEnums::STATIC, 2);
  for (UInt step = 1; step <= 2; ++step) {
    writer.BeginStep(step, 0.1 * step);
    writer.AddResult(res);
    writer.FinishStep();
  }
  writer.FinishMultiSequenceStep();
  writer.Finalize();
  EXPECT_EQ(writer.inits, 1);
}

} // namespace
} // namespace Tessaron
