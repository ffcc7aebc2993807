/*
 * Supplies what a reader inherits when it delivers only a mesh, and the coordinate scaling that
 * readers can share. The result queries empty the caller's containers and so report that there are
 * no results, while operations that cannot be answered with "nothing" raise an error. For scaling,
 * a reader first obtains a checked factor from ReadScaleFactor and then passes it to
 * ScaleCoordinates.
 */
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
  // A reader may be built without settings; the factor is then 1.
  if (!myParam)
    return scale;
  if (const std::shared_ptr<ParamNode> node = myParam->Get("scaleFac", ParamNode::PASS)) {
    // The flag is needed because scale is still 1.0 after a failed conversion, and a text that is
    // no number would pass as a valid factor. Negative factors are accepted.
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

// Works in place: with 2 components and scale 10, {1, 2, 3, 4, 5, 6} becomes {10, 20, 3, 40, 50,
// 6}. `components` must not exceed 3, or the next node's values would be scaled too. After a
// refusal the coordinates before the failing one are already scaled.
void SimInput::ScaleCoordinates(std::vector<double>& xyz, UInt components, double scale,
                                const char* format,
                                const std::function<UInt(std::size_t)>& nodeNumber) const {
  for (std::size_t k = 0; 3 * k < xyz.size(); ++k)
    for (UInt c = 0; c < components && 3 * k + c < xyz.size(); ++c) {
      const double scaled = xyz[3 * k + c] * scale;
      // A finite coordinate times a finite factor can still overflow.
      if (!std::isfinite(scaled))
        RaiseError("The setting scaleFac " << scale << " of the " << format << " reader of '"
                                           << fileName << "' overflows: node " << nodeNumber(k)
                                           << " has the coordinate " << xyz[3 * k + c] << " ("
                                           << "xyz"[c] << "), which scaled is not a finite "
                                           << "number");
      // Stored only after the test, so that the message can still quote the unscaled coordinate.
      xyz[3 * k + c] = scaled;
    }
}

bool SimInput::ReadMeshValues(ValueGrid& /*grid*/) { return false; }

void SimInput::CopyMesh(std::shared_ptr<SimInput> /*other*/) {
  RaiseError("Copy of mesh data from other simInputs is not supported");
}

void SimInput::GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                        std::map<UInt, UInt>& numSteps, bool /*isHistory*/) {
  // Cleared rather than left alone, so that entries from an earlier query are not taken for this
  // reader's.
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
  // A caller that follows the empty lists above does not get here; one that asks anyway gets an
  // error instead of an unfilled result.
  RaiseError("Not implemented in base class");
}

} // namespace Tessaron
