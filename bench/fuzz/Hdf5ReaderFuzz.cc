// libFuzzer target over the HDF5 simulation-file reader: every input is
// written to a file, opened, its mesh read into a grid and every mesh and
// history result of every sequence step read. A refusal is an Exception;
// anything else (a crash, a sanitizer report, another exception type) is a
// finding.
#include <complex>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "FuzzSupport.hh"

using namespace Tessaron;

namespace {

bool IsReal(SimInput::AnalysisType type) {
  return type == BasePDEEnums::STATIC || type == BasePDEEnums::TRANSIENT;
}

void ReadResults(SimInput& reader, bool history) {
  std::map<UInt, SimInput::AnalysisType> analysis;
  std::map<UInt, UInt> last;
  reader.GetNumMultiSequenceSteps(analysis, last, history);
  for (const auto& [ms, type] : analysis) {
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
          if (IsReal(type))
            result = std::make_shared<Result<double>>();
          else
            result = std::make_shared<Result<std::complex<double>>>();
          result->resultInfo = info;
          result->entityList = list;
          reader.GetResult(ms, step.first, result, history);
        }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::InitTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = Fuzz::WriteInput("hdf5", ".vrt", data, size);
  try {
    SimInputHDF5 reader(file, nullptr, nullptr);
    reader.InitModule();
    GridVRT grid(reader.GetDim(), nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    grid.FinishInit();
    ReadResults(reader, false);
    ReadResults(reader, true);
  } catch (const Exception&) {
  }
  return 0;
}
