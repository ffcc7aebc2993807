// Fetching results by type and region: the prototype cache, the value type
// by analysis, the choice among lists of one name, and the lookup errors.
#include <complex>

#include <gtest/gtest.h>

#include "DataInOut/SimInput.hh"
#include "Domain/Results/Result.hh"
#include "SimInOutTestSupport.hh"

namespace Tessaron {
namespace {

using Test::ErrorOf;

//! Sequence step 1 transient, 2 harmonic; each holds mechDisplacement on
//! "left", "right" and a second "right", and step 3 has it twice. Values are
//! 100 * sequence step + step number, per entry; lookups are counted.
class CountingReader : public SimInput {
public:
  // ReadMesh does nothing here, so the grid is set directly for GetResultEntities to use. It is a
  // plain pointer: the tests declare the grid before the reader, so that it outlives the reader.
  explicit CountingReader(Grid* grid) : SimInput("counted.h5", nullptr, nullptr) { mi = grid; }
  void InitModule() override {}
  void ReadMesh(Grid*) override {}
  UInt GetDim() override { return 2; }

  // The analysis type decides the value type of a fetched result: transient step 1 gives DOUBLE,
  // harmonic step 2 gives COMPLEX.
  void GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                std::map<UInt, UInt>& numSteps, bool) override {
    analysis = {{1, BasePDEEnums::TRANSIENT}, {2, BasePDEEnums::HARMONIC},
                {3, BasePDEEnums::STATIC}};
    numSteps = {{1, 3}, {2, 3}, {3, 1}};
  }
  // Each call makes new ResultInfo objects, so two results with the same resultInfo pointer prove
  // that the second fetch did not ask again.
  void GetResultTypes(UInt step, StdVector<std::shared_ptr<ResultInfo>>& infos, bool) override {
    ++typeQueries;
    infos.Clear();
    for (int k = 0; k < (step == 3 ? 2 : 1); ++k) {
      auto info = std::make_shared<ResultInfo>();
      info->resultType = MECH_DISPLACEMENT;
      info->resultName = "mechDisplacement";
      info->dofNames = StdVector<std::string>{"x", "y"};
      info->definedOn = ResultInfo::NODE;
      infos.Push_back(info);
    }
  }
  void GetResultEntities(UInt, std::shared_ptr<ResultInfo>,
                         StdVector<std::shared_ptr<EntityList>>& lists, bool) override {
    lists.Clear();
    lists.Push_back(mi->GetEntityList(EntityList::NODE_LIST, "left"));
    lists.Push_back(mi->GetEntityList(EntityList::NODE_LIST, "right"));
    // Kept so that a test can tell by pointer which of the two "right" lists was chosen.
    secondRight = mi->GetEntityList(EntityList::NODE_LIST, "right");
    lists.Push_back(secondRight);
  }
  void GetResult(UInt step, UInt stepNum, std::shared_ptr<BaseResult> result, bool) override {
    ++valueQueries;
    // Two entries per entity, for the dofs x and y. Sequence step 1 with step number 2 gives 102
    // in each entry; a complex result for step 2, number 1 gives (201, -201).
    const UInt n = result->entityList->GetSize() * 2;
    const double v = 100.0 * step + stepNum;
    if (result->GetEntryType() == COMPLEX)
      static_cast<Result<std::complex<double>>&>(*result).data.Resize(n, {v, -v});
    else
      static_cast<Result<double>&>(*result).data.Resize(n, v);
  }

  int typeQueries = 0;
  int valueQueries = 0;
  std::shared_ptr<EntityList> secondRight;
};

TEST(SimInputFetchTest, CachesThePrototypeAndTypesByAnalysis) {
  auto grid = Tessaron::Test::MakeLineGrid();
  CountingReader reader(grid.get());
  auto first = reader.FetchResult(1, 2, MECH_DISPLACEMENT, "right");
  auto second = reader.FetchResult(1, 3, MECH_DISPLACEMENT, "right");
  // The second fetch differs only in its step number, so it reuses the prototype but still reads
  // its own values.
  EXPECT_EQ(reader.typeQueries, 1);
  EXPECT_EQ(reader.valueQueries, 2);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->resultInfo, second->resultInfo);
  EXPECT_EQ(first->entityList, second->entityList);
  EXPECT_EQ(first->entityList, reader.secondRight); // the last list of the name
  ASSERT_EQ(first->GetEntryType(), DOUBLE);
  // Checked after both fetches: the results share info and entity list but not data, or the second
  // fetch would have turned 102 into 103.
  EXPECT_EQ(static_cast<Result<double>&>(*first).data[0], 102.0);
  EXPECT_EQ(static_cast<Result<double>&>(*second).data[0], 103.0);

  auto harmonic = reader.FetchResult(2, 1, MECH_DISPLACEMENT, "left");
  ASSERT_EQ(harmonic->GetEntryType(), COMPLEX);
  EXPECT_EQ(static_cast<Result<std::complex<double>>&>(*harmonic).data[1],
            std::complex<double>(201, -201));
  // Another sequence step and region have no prototype yet, which costs one more type query.
  EXPECT_EQ(reader.typeQueries, 2);
}

TEST(SimInputFetchTest, LookupErrorsKeepNoPrototype) {
  auto grid = Tessaron::Test::MakeLineGrid();
  CountingReader reader(grid.get());
  EXPECT_EQ(ErrorOf([&] { reader.FetchResult(1, 1, ELEC_POTENTIAL, "left"); }),
            "Result was not found in file 'counted.h5'");
  EXPECT_EQ(ErrorOf([&] { reader.FetchResult(1, 1, MECH_DISPLACEMENT, "middle"); }),
            "No entitylist found for result '2' on region 'middle'");
  // The region exists in step 3, but the type is listed twice, and that alone is refused.
  EXPECT_EQ(ErrorOf([&] { reader.FetchResult(3, 1, MECH_DISPLACEMENT, "left"); }),
            "A result of type 'mechDisplacement' was already found in sequence Step 3");
  // The same failing fetch is repeated. A prototype kept from the first failure would spare the
  // type query, so the count must rise by one.
  const int before = reader.typeQueries;
  EXPECT_NE(ErrorOf([&] { reader.FetchResult(1, 1, MECH_DISPLACEMENT, "middle"); }), "");
  EXPECT_EQ(reader.typeQueries, before + 1);
}

} // namespace
} // namespace Tessaron
