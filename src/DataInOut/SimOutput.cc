/*
 * Supplies what the output formats share: a timer, do-nothing defaults for the calls of the
 * writing sequence, and the spreading of region-wise results over the whole grid. The public
 * mapping overloads choose the value type, and one template does the work for both. Formats can
 * ask CanWriteResult beforehand whether a result lives on entities that the mapping accepts.
 */
#include "DataInOut/SimOutput.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

SimOutput::SimOutput(const std::string& fileName, std::shared_ptr<ParamNode> param,
                     std::shared_ptr<ParamNode> info, bool isRestart)
    : timer(std::make_shared<Timer>("", false, false)), fileName(fileName), isRestart(isRestart),
      myParam(std::move(param)), myInfo(std::move(info)) {
  // The info node is optional; without it the timer still exists and is reachable through
  // GetTimer.
  if (myInfo)
    myInfo->Get("timer")->SetValue(timer);
}

SimOutput::~SimOutput() = default;

// These defaults ignore their arguments and leave actStep and actStepVal alone, so a format that
// relies on those members has to set them itself.
void SimOutput::BeginMultiSequenceStep(UInt, AnalysisType, UInt) {}
void SimOutput::RegisterResult(std::shared_ptr<BaseResult>, UInt, UInt, UInt, bool) {}
void SimOutput::BeginStep(UInt, double) {}
void SimOutput::AddResult(std::shared_ptr<BaseResult>) {}
void SimOutput::FinishStep() {}
void SimOutput::FinishMultiSequenceStep() {}
void SimOutput::Finalize() {}

template <class T>
void SimOutput::MapToGrid(Vector<T>& out, const StdVector<std::shared_ptr<BaseResult>>& results,
                          EntityUnknownType type) {
  const bool onElems = type == ResultInfo::ELEMENT || type == ResultInfo::SURF_ELEM;
  if (!onElems && type != ResultInfo::NODE)
    RaiseError("Can only map nodal / element results to grid");
  // With no container there is no grid to ask for a size, so the output is emptied rather than
  // filled with zeros.
  if (results.GetSize() == 0) {
    out.Resize(0);
    return;
  }
  const std::shared_ptr<BaseResult>& first = results[0];
  if (!first || !first->entityList || !first->resultInfo)
    RaiseError("Cannot map a result without entity list or descriptor to the grid");
  Grid* grid = first->entityList->GetGrid();
  // The degrees of freedom, the grid and the name all come from the first container and are
  // applied to the others, so the containers must belong to the same result.
  const UInt d = first->resultInfo->dofNames.GetSize();
  const UInt count = onElems ? grid->GetNumElems(Grid::ALL_REGIONS) : grid->GetNumNodes();
  Vector<T> mapped(d * count, T(0.0));
  for (const std::shared_ptr<BaseResult>& base : results) {
    // The cast yields null for a null pointer as well as for a container of the other value type,
    // so one test catches both.
    auto* res = dynamic_cast<Result<T>*>(base.get());
    if (!res || !res->entityList)
      RaiseError("Cannot map result '" << first->resultInfo->resultName
                                       << "': its containers differ in value type or lack an "
                                          "entity list");
    const std::string& name = first->resultInfo->resultName;
    // Guards the read of res->data below: with 4 entities and 3 degrees of freedom at least 12
    // values are needed.
    if (res->data.GetSize() < res->entityList->GetSize() * d)
      RaiseError("Result '" << name << "' holds " << res->data.GetSize() << " values for "
                            << res->entityList->GetSize() << " entities of " << d
                            << " degrees of freedom");
    for (EntityIterator it = res->entityList->GetIterator(); !it.IsEnd(); ++it) {
      const UInt num = onElems ? it.GetElemNum() : it.GetNode();
      if (num < 1 || num > count)
        RaiseError("Result '" << name << "' names " << (onElems ? "element " : "node ") << num
                              << ", which is not in the grid");
      // The position in the entity list indexes the container, while the entity number indexes the
      // grid array. With d = 3, node 5 at position 1 copies data[3] to data[5] into mapped[12] to
      // mapped[14].
      const UInt p = it.GetPos();
      for (UInt j = 0; j < d; ++j)
        mapped[(num - 1) * d + j] = res->data[p * d + j];
    }
  }
  // Assigned only after all containers have passed, so an error in the loop leaves the caller's
  // array as it was.
  out = mapped;
}

void SimOutput::MapResultsToGrid(Vector<double>& out,
                                 const StdVector<std::shared_ptr<BaseResult>>& results,
                                 EntityUnknownType type) {
  // T follows from the type of out, so real containers need a real output array and complex
  // containers a complex one.
  MapToGrid(out, results, type);
}

void SimOutput::MapResultsToGrid(Vector<std::complex<double>>& out,
                                 const StdVector<std::shared_ptr<BaseResult>>& results,
                                 EntityUnknownType type) {
  MapToGrid(out, results, type);
}

// Accepts the same three entity types as MapToGrid, but warns where the mapping raises an error,
// so a caller can skip the result and go on.
bool SimOutput::CanWriteResult(const std::shared_ptr<ResultInfo>& info) {
  const EntityUnknownType on = info->definedOn;
  if (on == ResultInfo::NODE || on == ResultInfo::ELEMENT || on == ResultInfo::SURF_ELEM)
    return true;
  RaiseWarning(formatName << " can only write results on element and nodes");
  return false;
}

} // namespace Tessaron
