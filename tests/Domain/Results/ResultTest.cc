/*
 * Checks the result descriptor ResultInfo, the naming of entity types, and the typed holder
 * Result<T> for real and complex values. A Result combines a shared descriptor, a shared entity
 * list taken from a grid, and its own data vector. The tests set these members by hand and then
 * establish what a clone shares or copies and how Init sizes the data from the entity list.
 */
#include <complex>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

namespace Tessaron {
namespace {

using Complex = std::complex<double>;

//! A 2-D grid of two QUAD4 elements (6 nodes) in region "r", with a named
//! node list "five" of five nodes.
std::unique_ptr<GridVRT> MakeGrid() {
  static std::once_flag once;
  // The two calls take no grid and serve the whole process, so they run before the first grid is
  // made and are skipped for later ones.
  std::call_once(once, [] {
    SetToolEnums();
    Elem::InitShapes();
  });
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  const RegionIdType r = grid->RegisterRegion("r", false);
  grid->AddNodes(6);
  // Nodes 1 to 3 lie at y = 0 and nodes 4 to 6 at y = 1. Each coordinate vector has three entries
  // although the grid is 2-D, with z left at 0.
  const double xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (UInt i = 0; i < 6; ++i) {
    Vector<double> c(3, 0.0);
    c[0] = xy[i][0];
    c[1] = xy[i][1];
    grid->SetNodeCoordinate(i + 1, c);
  }
  grid->AddElems(2);
  // Nodes are listed counter-clockwise: 1, 2, 5, 4 walks through (0,0), (1,0), (1,1), (0,1). The
  // two elements share nodes 2 and 5.
  grid->SetElemData(1, ET_QUAD4, r, StdVector<UInt>{1, 2, 5, 4});
  grid->SetElemData(2, ET_QUAD4, r, StdVector<UInt>{2, 3, 6, 5});
  // Node 6 is left out, so this list cannot be mistaken for the six nodes of the region.
  grid->AddNamedNodes("five", StdVector<UInt>{1, 2, 3, 4, 5});
  grid->FinishInit();
  return grid;
}

TEST(ResultInfoTest, FreshDescriptorHasTheDocumentedDefaults) {
  const ResultInfo info;
  EXPECT_EQ(info.resultType, 0);
  EXPECT_TRUE(info.resultName.empty());
  EXPECT_EQ(info.dofNames.GetSize(), 0u);
  EXPECT_TRUE(info.unit.empty());
  EXPECT_EQ(info.complexFormat, AMPLITUDE_PHASE);
  // The numeric value is fixed as well as the name, so reordering the enumerators makes the test
  // fail.
  EXPECT_EQ(static_cast<int>(info.complexFormat), 1);
  EXPECT_EQ(info.entryType, ResultInfo::NO_DIM);
  EXPECT_EQ(info.definedOn, ResultInfo::FREE);
  EXPECT_EQ(static_cast<int>(info.definedOn), 10);
  EXPECT_TRUE(info.feFunction.expired());
}

TEST(ResultInfoTest, CopyCopiesEveryMember) {
  ResultInfo info;
  info.resultName = "mechDisplacement";
  // The assignment starts the list and the comma operator appends to it, which gives the two
  // entries checked below.
  info.dofNames = "x", "y";
  info.unit = "m";
  info.entryType = ResultInfo::VECTOR;
  info.definedOn = ResultInfo::NODE;
  info.complexFormat = REAL_IMAG;
  const ResultInfo copy = info;
  EXPECT_EQ(copy.resultName, "mechDisplacement");
  ASSERT_EQ(copy.dofNames.GetSize(), 2u);
  EXPECT_EQ(copy.dofNames[1], "y");
  EXPECT_EQ(copy.unit, "m");
  EXPECT_EQ(copy.entryType, ResultInfo::VECTOR);
  EXPECT_EQ(copy.definedOn, ResultInfo::NODE);
  EXPECT_EQ(copy.complexFormat, REAL_IMAG);
}

TEST(ResultInfoTest, EntityUnknownTypeNamesForEveryValue) {
  const char* expected[] = {"node",   "edge",          "face",       "element",
                            "surfElement", "region",  "regionAverage", "surfRegion",
                            "nodeList", "coil",        "free"};
  // The enum value is the index into expected, so the strings must stay in enumerator order. Since
  // out starts as "unchanged", a call that writes nothing fails.
  for (int v = 0; v <= 10; ++v) {
    std::string out = "unchanged";
    EntityUnknownTypeToString(static_cast<EntityUnknownType>(v), out);
    EXPECT_EQ(out, expected[v]) << v;
  }
}

TEST(ResultInfoTest, EntityUnknownTypeOutsideTheTableIsRefused) {
  // These are the neighbours of the valid range 0 to 10. A refused value must leave the output
  // argument as it was.
  for (int v : {11, -1}) {
    std::string out = "unchanged";
    try {
      EntityUnknownTypeToString(static_cast<EntityUnknownType>(v), out);
      ADD_FAILURE() << "no Exception for " << v;
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg(),
                "Conversion of " + std::to_string(v) + " to EntityUnkwownType not possible");
    }
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(ResultTest, EntryTypeFollowsTheValueTypeNotTheDescriptor) {
  auto info = std::make_shared<ResultInfo>();
  info->entryType = ResultInfo::TENSOR;
  Result<double> real;
  Result<Complex> cplx;
  // One descriptor that says TENSOR serves both results, yet they report 2 and 3, so the entry
  // type cannot be read off resultInfo.
  real.resultInfo = cplx.resultInfo = info;
  EXPECT_EQ(real.GetEntryType(), 2);
  EXPECT_EQ(cplx.GetEntryType(), 3);
  // The cast makes both sides addresses of the SingleVector part of data.
  EXPECT_EQ(real.GetSingleVector(), static_cast<SingleVector*>(&real.data));
  EXPECT_EQ(cplx.GetSingleVector(), static_cast<SingleVector*>(&cplx.data));
}

TEST(ResultTest, CloneSharesDescriptorAndListAndCopiesValues) {
  auto grid = MakeGrid();
  auto result = std::make_shared<Result<Complex>>();
  result->resultInfo = std::make_shared<ResultInfo>();
  result->resultInfo->dofNames = "re", "im";
  result->entityList = grid->GetEntityList(EntityList::NODE_LIST, "r");
  // One value per node of the region. Real and imaginary parts differ at each index, as in 2.5 -
  // 4i for i = 2, so mixing them up would show.
  result->data.Resize(6);
  for (UInt i = 0; i < 6; ++i)
    result->data[i] = Complex(i + 0.5, -2.0 * i);

  const std::shared_ptr<BaseResult> clone = result->Clone();
  auto* typed = dynamic_cast<Result<Complex>*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(clone->resultInfo.get(), result->resultInfo.get());
  EXPECT_EQ(clone->entityList.get(), result->entityList.get());
  ASSERT_EQ(typed->data.GetSize(), 6u);
  for (UInt i = 0; i < 6; ++i)
    EXPECT_EQ(typed->data[i], result->data[i]);
  // The values are copies, the descriptor is shared.
  typed->data[0] = Complex(99, 99);
  // Entry 0 was set with -2.0 * 0 = -0.0 as imaginary part, which compares equal to 0.0.
  EXPECT_EQ(result->data[0], Complex(0.5, 0.0));
  clone->resultInfo->unit = "Pa";
  EXPECT_EQ(result->resultInfo->unit, "Pa");
}

TEST(ResultTest, InitGivesOneZeroPerEntityWhateverTheDegreesOfFreedom) {
  auto grid = MakeGrid();
  Result<double> real;
  real.resultInfo = std::make_shared<ResultInfo>();
  real.resultInfo->dofNames = "x", "y", "z";
  real.entityList = grid->GetEntityList(EntityList::NODE_LIST, "five");
  ASSERT_EQ(real.entityList->GetSize(), 5u);
  // Two old values of 7 show that Init both resizes and overwrites. Three names and five nodes
  // still give 5 values, not 15.
  real.data.Resize(2, 7.0);
  real.Init();
  ASSERT_EQ(real.data.GetSize(), 5u);
  for (UInt i = 0; i < 5; ++i)
    EXPECT_EQ(real.data[i], 0.0);

  Result<Complex> cplx;
  cplx.resultInfo = real.resultInfo;
  cplx.entityList = real.entityList;
  cplx.Init();
  ASSERT_EQ(cplx.data.GetSize(), 5u);
  EXPECT_EQ(cplx.data[4], Complex(0.0, 0.0));
}

TEST(ResultTest, InitWithoutEntityListIsRefused) {
  Result<double> real;
  // Without an entity list there is no count to size the data by, so Init throws.
  EXPECT_THROW(real.Init(), Exception);
}

} // namespace
} // namespace Tessaron
