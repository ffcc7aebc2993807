// Nodal results of an h5py-made file read as finite-element functions: every
// node's equation holds its stored value, complex for harmonic steps, and
// the refusals of what cannot be such a function.
#include <complex>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ResultHandler/ResultAsFeFunction.hh"
#include "DataInOut/SimInOut/hdf5/Hdf5TestSupport.hh"
#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron::Test {
namespace {

// The fixture files and the parsed expectations are made once for the suite, while each test opens
// its own reader and grid in SetUp, so settings written into the run-information node do not carry
// over between tests.
class ResultAsFeFunction : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    RunScript("make_fixtures.py " + dir_->Path().string());
    std::ifstream in(dir_->File("expected.json"));
    // Just the entry of the one file used here is kept, copied out of the temporary tree that
    // parse returns.
    expected_ = new nlohmann::json(nlohmann::json::parse(in)["quad4_results.vrt"]);
  }
  static void TearDownTestSuite() {
    delete expected_;
    delete dir_;
  }

  void SetUp() override {
    auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
    info->SetName("vrtInfo");
    InitStartupTables();
    // The reader's run-information node receives the space's settings.
    file_.reader =
        std::make_shared<SimInputHDF5>(dir_->File("quad4_results.vrt"), ReaderSettings(), info);
    // The reader is initialized before it fills the grid, and the grid is finished after all mesh
    // data is in.
    file_.reader->InitModule();
    file_.grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
    file_.reader->ReadMesh(file_.grid.get());
    file_.grid->FinishInit();
  }

  //! The stored value of dof d at node of list in step s of result name.
  template <class T>
  static T Stored(const std::string& ms, const std::string& name, const std::string& step,
                  const std::string& list, UInt node, UInt d) {
    // The reference tree is keyed by strings, steps included. A const json does not insert missing
    // keys, so the names passed in must exist in it.
    const nlohmann::json& res = (*expected_)["multiSteps"][ms]["mesh"][name];
    const auto& nodes = res["entities"][list];
    const UInt dofs = res["dofNames"].size();
    // Values are stored node by node in the order of the entity list, so the node's position in
    // that list has to be found first. With two dofs, the third node (i = 2) has its dof 1 at
    // index 2 * 2 + 1 = 5.
    for (UInt i = 0; i < nodes.size(); ++i)
      if (nodes[i].get<UInt>() == node) {
        const auto& v = res["values"][step][list];
        const double re = v["real"][i * dofs + d].get<double>();
        // The branch must be decided at compile time: a double cannot be built from two numbers,
        // and real results need no "imag" entry here.
        if constexpr (std::is_same_v<T, double>)
          return re;
        else
          return T(re, v["imag"][i * dofs + d].get<double>());
      }
    // An unknown node marks the test as failed, but a zero is still returned so that the caller's
    // comparison can finish.
    ADD_FAILURE() << "node " << node << " not in " << list;
    return T(0.0);
  }

  template <class T>
  T Coefficient(FeFunction<T>& f, UInt node, UInt d) {
    // A list holding the single node yields that node's equations, one per dof, so d indexes them
    // directly.
    StdVector<int> eqns;
    const StdVector<UInt> one{node};
    NodeList list(file_.grid.get());
    list.SetNodes(one);
    f.GetFeSpace()->GetEqns(eqns, list.GetIterator());
    EXPECT_GT(eqns[d], 0);
    // Equation numbers count from 1 and the coefficient vector from 0, hence the shift by one.
    return (*f.GetSingleVector())[eqns[d] - 1];
  }

  // Both are static because SetUpTestSuite runs before any fixture object exists; they stay null
  // until then.
  static TempDir* dir_;
  static nlohmann::json* expected_;
  OpenedFile file_;
};

TempDir* ResultAsFeFunction::dir_ = nullptr;
nlohmann::json* ResultAsFeFunction::expected_ = nullptr;

TEST_F(ResultAsFeFunction, EveryNodeHoldsItsStoredValueTheLaterRegionWinning) {
  const auto f = GetResultAsFeFunction<double>(*file_.reader, 1, 2, MECH_DISPLACEMENT,
                                               {"air", "solid"});
  ASSERT_TRUE(f);
  // One entity list is kept per region, in this case for "air" and "solid".
  EXPECT_EQ(f->GetEntityLists().GetSize(), 2u);
  EXPECT_EQ(f->GetResultInfo()->resultName, "mechDisplacement");
  // The result description points back to its function through a weak pointer, which must lock to
  // the very object returned.
  EXPECT_EQ(f->GetResultInfo()->feFunction.lock(), f);
  const auto& regions = (*expected_)["mesh"]["regions"];
  const std::vector<UInt> solid = regions["solid"]["nodes"].get<std::vector<UInt>>();
  const std::vector<UInt> air = regions["air"]["nodes"].get<std::vector<UInt>>();
  for (UInt node : solid)
    for (UInt d = 0; d < 2; ++d)
      EXPECT_DOUBLE_EQ(Coefficient(*f, node, d),
                       Stored<double>("1", "mechDisplacement", "2", "solid", node, d))
          << "node " << node;
  // Nodes of air alone hold air's values; shared nodes those of solid,
  // which comes later in the set's order.
  for (UInt node : air) {
    // Nodes shared with solid are left out, since there the stored value of air may differ from
    // the one that won.
    if (std::find(solid.begin(), solid.end(), node) == solid.end()) {
      EXPECT_DOUBLE_EQ(Coefficient(*f, node, 1),
                       Stored<double>("1", "mechDisplacement", "2", "air", node, 1));
    }
  }
}

TEST_F(ResultAsFeFunction, HarmonicStepGivesComplexCoefficients) {
  // Multi-sequence step 2 holds the complex values, and step 1 the real ones; the refusals below
  // use the same split the other way round.
  const auto f = GetResultAsFeFunction<std::complex<double>>(*file_.reader, 2, 2,
                                                             MECH_DISPLACEMENT, {"solid"});
  for (UInt node : (*expected_)["mesh"]["regions"]["solid"]["nodes"].get<std::vector<UInt>>())
    EXPECT_EQ(Coefficient(*f, node, 1),
              Stored<std::complex<double>>("2", "mechDisplacement", "2", "solid", node, 1));
}

TEST_F(ResultAsFeFunction, WhatCannotBeSuchAFunctionIsRefused) {
  const std::string file = dir_->File("quad4_results.vrt");
  // Each case pairs a call with its full message. The calls are deferred in lambdas so that the
  // loop below can catch each exception separately, and one wrong message does not hide the
  // others.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { GetResultAsFeFunction<double>(*file_.reader, 1, 1, MECH_DISPLACEMENT, {}); },
       "Result 2 of '" + file + "' cannot be read as a finite-element function on no region"},
      {[&] { GetResultAsFeFunction<double>(*file_.reader, 1, 1, MECH_STRESS, {"solid"}); },
       "Result 'mechStress' of '" + file + "' is not defined on nodes; only nodal results can "
                                           "be read as finite-element functions"},
      {[&] { GetResultAsFeFunction<double>(*file_.reader, 2, 1, MECH_DISPLACEMENT, {"solid"}); },
       "Result 'mechDisplacement' of '" + file + "' holds complex values; it cannot be read as "
                                                 "a real finite-element function"},
      {[&] {
         GetResultAsFeFunction<std::complex<double>>(*file_.reader, 1, 1, MECH_DISPLACEMENT,
                                                     {"solid"});
       },
       "Result 'mechDisplacement' of '" + file + "' holds real values; it cannot be read as a "
                                                 "complex finite-element function"},
      {[&] { GetResultAsFeFunction<double>(*file_.reader, 1, 1, MECH_DISPLACEMENT, {"none"}); },
       "No entitylist found for result '2' on region 'none'"},
  };
  for (const auto& [call, message] : cases)
    EXPECT_EQ(ErrorOf(call), message);
}

} // namespace
} // namespace Tessaron::Test
