#ifndef TESSARON_TESTS_DATAINOUT_SIMINOUT_HDF5_HDF5TESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_SIMINOUT_HDF5_HDF5TESTSUPPORT_HH

#include <complex>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "support/TestSupport.hh"

#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {

//! Folder of the fixture scripts (make_fixtures.py, check_layout.py, ...).
inline std::string Hdf5ScriptDir() {
  return std::filesystem::path(__FILE__).parent_path().string();
}

//! Runs a python script of the fixture folder; returns its output, fails
//! the test on a non-zero exit status.
inline std::string RunScript(const std::string& args, int expectedStatus = 0) {
  std::string out;
  const int rc = RunCommand(Python() + " " + Hdf5ScriptDir() + "/" + args + " 2>&1", &out);
  EXPECT_EQ(rc, expectedStatus) << args << "\n" << out;
  return out;
}

//! A settings node of the reader, with optional children.
inline std::shared_ptr<ParamNode> ReaderSettings() {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName("hdf5");
  return node;
}

inline void SetChild(const std::shared_ptr<ParamNode>& node, const std::string& name,
                     const std::string& value) {
  node->Get(name, ParamNode::INSERT)->SetValue(value);
}

//! The result queries of sequence step ms in the order a caller makes them:
//! descriptions, step values and entity lists of each result, then the
//! values of every step on every list into a new real or complex
//! container, which use sees (when given) right after it is filled.
inline void ReadEveryResult(
    SimInput& reader, UInt ms, bool history, bool complex,
    const std::function<void(const ResultInfo&, const EntityList&, UInt, BaseResult&)>& use = {}) {
  std::map<UInt, SimInput::AnalysisType> analysis;
  std::map<UInt, UInt> last;
  reader.GetNumMultiSequenceSteps(analysis, last, history);
  StdVector<std::shared_ptr<ResultInfo>> infos;
  reader.GetResultTypes(ms, infos, history);
  for (const auto& info : infos) {
    std::map<UInt, double> steps;
    reader.GetStepValues(ms, info, steps, history);
    StdVector<std::shared_ptr<EntityList>> lists;
    reader.GetResultEntities(ms, info, lists, history);
    for (const auto& list : lists)
      for (const auto& step : steps) {
        std::shared_ptr<BaseResult> result;
        if (complex)
          result = std::make_shared<Result<std::complex<double>>>();
        else
          result = std::make_shared<Result<double>>();
        result->resultInfo = info;
        result->entityList = list;
        reader.GetResult(ms, step.first, result, history);
        if (use)
          use(*info, *list, step.first, *result);
      }
  }
}

//! An opened reader with the grid it filled (finished, as callers do).
struct OpenedFile {
  std::shared_ptr<SimInputHDF5> reader;
  std::unique_ptr<GridVRT> grid;
};

inline OpenedFile OpenFile(const std::string& path,
                           std::shared_ptr<ParamNode> settings = nullptr) {
  InitStartupTables();
  OpenedFile f;
  f.reader = std::make_shared<SimInputHDF5>(path, settings ? settings : ReaderSettings(), nullptr);
  f.reader->InitModule();
  f.grid = std::make_unique<GridVRT>(f.reader->GetDim(), nullptr, nullptr, "default");
  f.reader->ReadMesh(f.grid.get());
  f.grid->FinishInit();
  return f;
}

} // namespace Tessaron::Test

#endif
