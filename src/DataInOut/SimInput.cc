#include "DataInOut/SimInput.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

SimInput::SimInput(const std::string& fileName, std::shared_ptr<ParamNode> param,
                   std::shared_ptr<ParamNode> info)
    : fileName(fileName), myParam(std::move(param)), myInfo(std::move(info)) {}

SimInput::~SimInput() = default;

bool SimInput::ReadMeshValues(ValueGrid& /*grid*/) { return false; }

void SimInput::CopyMesh(std::shared_ptr<SimInput> /*other*/) {
  RaiseError("Copy of mesh data from other simInputs is not supported");
}

void SimInput::GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                        std::map<UInt, UInt>& numSteps, bool /*isHistory*/) {
  analysis.clear();
  numSteps.clear();
}

void SimInput::GetResultTypes(UInt /*sequenceStep*/, StdVector<std::shared_ptr<ResultInfo>>& infos,
                              bool /*isHistory*/) {
  infos.Clear();
}

void SimInput::GetStepValues(UInt /*sequenceStep*/, std::shared_ptr<ResultInfo> /*info*/,
                             std::map<UInt, double>& steps, bool /*isHistory*/) {
  steps.clear();
}

void SimInput::GetResultEntities(UInt /*sequenceStep*/, std::shared_ptr<ResultInfo> /*info*/,
                                 StdVector<std::shared_ptr<EntityList>>& lists,
                                 bool /*isHistory*/) {
  lists.Clear();
}

void SimInput::GetResult(UInt /*sequenceStep*/, UInt /*stepNum*/,
                         std::shared_ptr<BaseResult> /*result*/, bool /*isHistory*/) {
  RaiseError("Not implemented in base class");
}

} // namespace Tessaron
