#include "DataInOut/SimInput.hh"

#include <cmath>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

SimInput::SimInput(const std::string& fileName, std::shared_ptr<ParamNode> param,
                   std::shared_ptr<ParamNode> info)
    : fileName(fileName), myParam(std::move(param)), myInfo(std::move(info)) {}

SimInput::~SimInput() = default;

double SimInput::ReadScaleFactor(const char* format, bool insertDefault) {
  double scale = 1.0;
  if (!myParam)
    return scale;
  if (const std::shared_ptr<ParamNode> node = myParam->Get("scaleFac", ParamNode::PASS)) {
    bool number = true;
    try {
      scale = node->As<double>();
    } catch (const Exception&) {
      number = false;
    }
    if (!number || !std::isfinite(scale) || scale == 0.0)
      RaiseError("The setting scaleFac '" << node->As<std::string>() << "' of the " << format
                                          << " reader of '" << fileName
                                          << "' is not a finite number other than 0");
  }
  myParam->GetValue("scaleFac", scale, insertDefault ? ParamNode::INSERT : ParamNode::PASS);
  return scale;
}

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
