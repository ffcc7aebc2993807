/*
 * A minimal reader derived from SimInput shows what the base class does when a format overrides
 * just the mesh part. Result queries have to clear whatever the caller passes in, while copying a
 * mesh or fetching a result has to throw. Most checks therefore hand in filled containers and look
 * for empty ones afterwards.
 */
#include <gtest/gtest.h>

#include "DataInOut/SimInput.hh"
#include "Domain/Results/Result.hh"
#include "SimInOutTestSupport.hh"

namespace Tessaron {
namespace {

using Test::ErrorOf;

//! A reader that delivers only a mesh and keeps every base query.
class MeshOnlyReader : public SimInput {
public:
  // Supports answers from supportedData, so MESH has to be entered here; RESULTS stays out and is
  // reported as unsupported.
  MeshOnlyReader() : SimInput("mesh.only", nullptr, nullptr) { supportedData.insert(MESH); }
  void InitModule() override { dim = 2; }
  void ReadMesh(Grid* grid) override { mi = grid; }
  UInt GetDim() override { return dim; }
};

TEST(SimInputTest, ConstructionKeepsArgumentsAndStartsEmpty) {
  MeshOnlyReader reader;
  EXPECT_EQ(reader.GetFileName(), "mesh.only");
  // The dimension is 0 until InitModule sets it to 2, so a caller must not ask for it earlier.
  EXPECT_EQ(reader.GetDim(), 0u);
  EXPECT_TRUE(reader.Supports(SimInput::MESH));
  EXPECT_FALSE(reader.Supports(SimInput::RESULTS));
  reader.InitModule();
  EXPECT_EQ(reader.GetDim(), 2u);
}

TEST(SimInputTest, BaseQueriesReportNothingAndEmptyTheirOutputs) {
  auto grid = Tessaron::Test::MakeLineGrid();
  MeshOnlyReader reader;
  reader.InitModule();
  reader.ReadMesh(grid.get());

  // Both maps start with an entry, so that finding them empty proves they were cleared and not
  // merely left alone.
  std::map<UInt, SimInput::AnalysisType> analysis = {{1, BasePDEEnums::STATIC}};
  std::map<UInt, UInt> numSteps = {{1, 4}};
  for (bool history : {false, true}) {
    reader.GetNumMultiSequenceSteps(analysis, numSteps, history);
    EXPECT_TRUE(analysis.empty());
    EXPECT_TRUE(numSteps.empty());
  }
  // Both entries point to the same ResultInfo, which is enough here because the size is all that
  // is checked.
  StdVector<std::shared_ptr<ResultInfo>> infos(2, std::make_shared<ResultInfo>());
  reader.GetResultTypes(1, infos, false);
  EXPECT_EQ(infos.GetSize(), 0u);
  std::map<UInt, double> steps = {{3, 0.5}};
  reader.GetStepValues(1, std::make_shared<ResultInfo>(), steps, false);
  EXPECT_TRUE(steps.empty());
  StdVector<std::shared_ptr<EntityList>> lists(1, grid->GetEntityList(EntityList::NODE_LIST, "left"));
  reader.GetResultEntities(1, std::make_shared<ResultInfo>(), lists, true);
  EXPECT_EQ(lists.GetSize(), 0u);
}

TEST(SimInputTest, RefusedOperationsOfTheBase) {
  MeshOnlyReader reader;
  // Even a source of the same reader type is refused.
  EXPECT_EQ(ErrorOf([&] { reader.CopyMesh(std::make_shared<MeshOnlyReader>()); }),
            "Copy of mesh data from other simInputs is not supported");
  EXPECT_EQ(ErrorOf([&] { reader.GetResult(1, 1, std::make_shared<Result<double>>(), false); }),
            "Not implemented in base class");
}

} // namespace
} // namespace Tessaron
