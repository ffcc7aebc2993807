/*
 * Keeps one context per registered result and takes it through each step: BeginStep picks the
 * results whose save range holds the step, UpdateResult marks them provided and runs their
 * post-processing, and FinishStep evaluates the functors and hands the results to the writers.
 * Derived contexts are reached only through their parent's derived list, so the walks over them
 * are recursive. Results accumulated over steps are held back until FinishMultiSequenceStep, which
 * then drops all contexts but keeps the writers.
 */
#include "DataInOut/ResultHandler/ResultHandler.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/PostProc/PostProc.hh"
#include "DataInOut/ResultHandler/GridInfoResults.hh"
#include "DataInOut/ResultHandler/ResultFunctor.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Starts a timer for the life of the object.
class TimerScope {
public:
  explicit TimerScope(Timer& timer) : timer_(timer) { timer_.Start(); }
  // Stopping in the destructor also ends the timing when a functor, a post-processing object or a
  // writer throws.
  ~TimerScope() { timer_.Stop(); }
  // A copy would stop the same timer a second time when it is destroyed.
  TimerScope(const TimerScope&) = delete;
  TimerScope& operator=(const TimerScope&) = delete;

private:
  Timer& timer_;
};

// Looks only at what the result is defined on, not at the kind of its entity list. WriteResult
// uses it to find the results that depend on the grid of the writer.
bool IsMeshEntity(ResultInfo::EntityUnknownType type) {
  return type == ResultInfo::NODE || type == ResultInfo::ELEMENT ||
         type == ResultInfo::SURF_ELEM;
}

} // namespace

ResultHandler::ResultHandler(std::shared_ptr<ParamNode> paramRoot, bool isRestarted)
    : isRestarted(isRestarted), paramRoot(std::move(paramRoot)) {
  // The grids compute their information results through this library.
  GridVRT::SetGridInfoCalculator(&CalcGridInfoResults);
}

ResultHandler::~ResultHandler() = default;

void ResultHandler::AddWriter(const std::string& id, std::shared_ptr<SimOutput> writer,
                              const std::string& gridId) {
  // Writer and ForEachWriter dereference the stored pointers without a test, so a null must not
  // get into the map.
  if (!writer)
    RaiseError("Output writer '" << id << "' cannot be registered: no writer given");
  writers[id] = std::move(writer);
  writerGrids[id] = gridId;
}

bool ResultHandler::Passes(const SimOutput& writer) const {
  return !isRestarted || writer.SupportsRestart();
}

SimOutput& ResultHandler::Writer(const std::string& id) const {
  auto it = writers.find(id);
  if (it == writers.end())
    RaiseError("Output writer '" << id << "' was not registered yet!");
  return *it->second;
}

// The body stands here because only this source file calls it; a call from another one would find
// no definition to instantiate.
template <class OP>
void ResultHandler::ForEachWriter(OP op) {
  for (auto& [id, writer] : writers)
    if (Passes(*writer))
      op(*writer);
}

// The timer lives in the domain's information tree, so UpdateResult and FinishStep fail without a
// domain, while BeginStep does not ask for one.
Timer& ResultHandler::ResultsTimer() const {
  if (domain == nullptr)
    RaiseError("The result handler needs the domain's information tree for its results timer, "
               "but no domain exists");
  std::shared_ptr<ParamNode> header = domain->GetInfoRoot()->Get("header");
  return *header->Get("results/timer")->AsTimer();
}

// Each id is looked up before registerIt is tested, so an unknown id is an error even for a
// derived result that is not written. A writer skipped on restart still enters outputIds, which is
// why the write methods test Passes again.
void ResultHandler::AttachWriters(ResultContext& context, const StdVector<std::string>& ids,
                                  bool registerIt) {
  for (const std::string& id : ids) {
    SimOutput& writer = Writer(id);
    context.outputIds.Push_back(id);
    if (registerIt && Passes(writer))
      writer.RegisterResult(context.result, context.saveBegin, context.saveInc, context.saveEnd,
                            context.isHistory);
  }
}

void ResultHandler::RegisterResult(std::shared_ptr<BaseResult> result,
                                   std::shared_ptr<ResultFunctor> functor, UInt sequenceStep,
                                   UInt saveBegin, UInt saveInc, UInt saveEnd,
                                   const StdVector<std::string>& outputIds,
                                   const std::string& postProcId, bool writeResult,
                                   bool isHistory) {
  ResultInfo& info = *result->resultInfo;
  if (info.resultName.empty())
    info.resultName = SolutionTypeEnum.ToString(info.resultType);
  // BeginStep takes a remainder by the increment, so 0 would be a division by zero there.
  if (saveInc == 0)
    RaiseError("Result '" << info.resultName << "' cannot be registered with a save increment "
               "of 0");
  if (resultContexts.count(result))
    RaiseError("Context was already found");

  auto context = std::make_shared<ResultContext>();
  context->result = result;
  context->functor = std::move(functor);
  context->sequenceStep = sequenceStep;
  context->saveBegin = saveBegin;
  context->saveEnd = saveEnd;
  context->saveInc = saveInc;
  context->writeResult = writeResult;
  context->isHistory = isHistory;
  resultContexts[result] = context;

  StdVector<std::string> ids = outputIds;
  if (outputIds.GetSize() == 1 && outputIds[0].empty())
    GetDefaultOutputIds(result, ids);
  if (writeResult)
    AttachWriters(*context, ids, true);
  contexts.insert(context);
  // Comes last because the derived contexts copy the functor, the save range and the history flag
  // from this one.
  ReadPostProcessing(*context, postProcId);
}

void ResultHandler::BeginMultiSequenceStep(UInt step, AnalysisType type, UInt steps) {
  actSequenceStep = step;
  analysisType = type;
  numSteps = steps;
  ForEachWriter([&](SimOutput& w) { w.BeginMultiSequenceStep(step, type, steps); });
}

void ResultHandler::BeginStep(UInt stepNum, double stepValue) {
  actStepNum = stepNum;
  actStepValue = stepValue;
  neededResults.clear();
  providedResults.clear();
  // Testing saveBegin first keeps the unsigned subtraction from wrapping around. With saveBegin 2,
  // saveInc 3 and saveEnd 9 the result is needed in steps 2, 5 and 8.
  for (const ContextPtr& c : contexts)
    if (c->saveBegin <= stepNum && stepNum <= c->saveEnd &&
        (stepNum - c->saveBegin) % c->saveInc == 0)
      neededResults.insert(c->result);
  ForEachWriter([&](SimOutput& w) { w.BeginStep(stepNum, stepValue); });
}

// Post-processing runs on every call, so a second call for the same result in one step applies its
// post-processing objects again. Results with a functor get their call from EvaluateFunctors.
void ResultHandler::UpdateResult(std::shared_ptr<BaseResult> result) {
  TimerScope timing(ResultsTimer());
  auto found = resultContexts.find(result);
  if (found == resultContexts.end())
    RaiseError("Result '" << result->resultInfo->resultName
               << "' was updated but is not registered in multi-sequence step "
               << actSequenceStep);
  if (!neededResults.count(result))
    RaiseWarning("Result '" << result->resultInfo->resultName << "' on entitylist '"
                 << result->entityList->GetName() << "' is not needed in step " << actStepNum);
  providedResults.insert(result);
  ApplyPostProcessing(*found->second);
}

void ResultHandler::ApplyPostProcessing(ResultContext& context) {
  for (UInt i = 0; i < context.postProcs.GetSize(); ++i) {
    // Object i fills the result of derived entry i, so it must be applied before the recursion
    // takes that result as input.
    context.postProcs[i]->Apply();
    if (!context.accumulated)
      ApplyPostProcessing(*context.derived[i]);
  }
}

void ResultHandler::EvaluateFunctors() {
  // A copy: UpdateResult does not change the needed set, but stays safe if it did.
  const std::set<std::shared_ptr<BaseResult>> needed = neededResults;
  for (const auto& result : needed) {
    const ContextPtr& context = resultContexts.at(result);
    if (!context->functor)
      continue;
    {
      // The block ends this timing before UpdateResult starts the same timer for itself.
      TimerScope timing(ResultsTimer());
      context->functor->Evaluate(result);
    }
    UpdateResult(result);
  }
}

void ResultHandler::FinishStep() {
  EvaluateFunctors();
  // Started only after EvaluateFunctors, which uses the same timer, so that the timings do not
  // nest.
  TimerScope timing(ResultsTimer());
  // The set is ordered by pointer, so the writers must not count on getting the results in the
  // order of registration.
  for (const auto& result : neededResults) {
    const ResultContext& context = *resultContexts.at(result);
    if (context.sequenceStep != actSequenceStep)
      continue;
    if (!providedResults.count(result))
      RaiseWarning("Result '" << result->resultInfo->resultName << "' on '"
                   << result->entityList->GetName() << "' was not provided in step "
                   << actStepNum);
    WriteResult(context);
    WriteDerivedResults(context);
  }
  ForEachWriter([](SimOutput& w) { w.FinishStep(); });
  // ResultsTimer has already refused a missing domain, so the pointer can be used without a test.
  std::shared_ptr<ParamNode> info = domain->GetInfoRoot();
  // Only a tree with an information file attached has somewhere to go.
  if (info && info->GetInfoFileState())
    info->ToFile("", false);
}

// A writer on the default grid, or a result not tied to mesh entities, gets the result object
// itself. For another grid a mesh result is evaluated anew through its functor; without a functor
// nothing is added for that writer.
void ResultHandler::WriteResult(const ResultContext& context) {
  if (!context.writeResult || context.accumulated)
    return;
  const std::shared_ptr<BaseResult>& result = context.result;
  for (const std::string& id : context.outputIds) {
    SimOutput& writer = Writer(id);
    if (!Passes(writer))
      continue;
    auto grid = writerGrids.find(id);
    const std::string gridId = grid != writerGrids.end() ? grid->second : "";
    if (gridId == "default" || !IsMeshEntity(result->resultInfo->definedOn)) {
      writer.AddResult(result);
    } else if (context.functor) {
      std::shared_ptr<BaseResult> onGrid;
      InterpolateResult(context, domain->GetGrid(gridId), onGrid);
      writer.AddResult(onGrid);
    }
  }
}

void ResultHandler::AddToWriters(const ResultContext& context) {
  for (const std::string& id : context.outputIds) {
    SimOutput& writer = Writer(id);
    if (Passes(writer))
      writer.AddResult(context.result);
  }
}

// Goes down the tree of derived results. Skipping an accumulated entry with all below it is
// consistent, because ReadPostProcessing marks whatever derives from it as accumulated too. An
// entry that is not written is still entered, since results below it may be.
void ResultHandler::WriteDerivedResults(const ResultContext& context) {
  for (const ContextPtr& d : context.derived) {
    if (d->accumulated)
      continue;
    if (d->writeResult)
      AddToWriters(*d);
    WriteDerivedResults(*d);
  }
}

void ResultHandler::FinishMultiSequenceStep() {
  if (hasAccumulated) {
    // The extra step gets its own number and a full BeginStep and FinishStep pair: after step 10
    // the writers see step 11 with the value 0.
    ++actStepNum;
    actStepValue = 0.0;
    ForEachWriter([&](SimOutput& w) { w.BeginStep(actStepNum, 0.0); });
    for (const ContextPtr& c : contexts) {
      if (c->writeResult && c->accumulated)
        AddToWriters(*c);
      WriteSequenceResults(*c);
    }
    ForEachWriter([](SimOutput& w) { w.FinishStep(); });
  }
  ForEachWriter([](SimOutput& w) { w.FinishMultiSequenceStep(); });
  // RegisterResult refuses a result that still has a context, so without this the same result
  // object could not be registered for the next multi-sequence step.
  contexts.clear();
  resultContexts.clear();
  neededResults.clear();
  providedResults.clear();
}

// All post-processing objects of a context are finalised before its derived results are written,
// and the recursion repeats this one level down, so an accumulated result goes out only after its
// own object has been finalised.
void ResultHandler::WriteSequenceResults(const ResultContext& context) {
  for (const auto& proc : context.postProcs)
    proc->Finalize();
  for (const ContextPtr& d : context.derived) {
    if (d->accumulated && d->writeResult)
      AddToWriters(*d);
    WriteSequenceResults(*d);
  }
}

} // namespace Tessaron
