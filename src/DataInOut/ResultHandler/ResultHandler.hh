#ifndef TESSARON_DATAINOUT_RESULTHANDLER_RESULTHANDLER_HH
#define TESSARON_DATAINOUT_RESULTHANDLER_RESULTHANDLER_HH

#include <map>
#include <memory>
#include <set>
#include <string>

#include "DataInOut/SimOutput.hh"
#include "Domain/Results/BaseResult.hh"
#include "General/AnalysisTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
class ParamNode;
class PostProc;
class ResultFunctor;
class Timer;

//! The registry between the code that computes results and the writers
//! that store them. Per multi-sequence step: RegisterResult for each result
//! (with its writers, save range and post-processing section),
//! BeginMultiSequenceStep, per step BeginStep, UpdateResult..., FinishStep,
//! and FinishMultiSequenceStep, which drops the registrations. The handler
//! drives every writer through the same order, post-processes updated
//! results, interpolates mesh results onto writers of other grids and
//! writes results accumulated over the steps as one extra step at the end.
//!
//! It works on the domain (grids, information tree, parser): a step that
//! needs it without a domain is refused.
class ResultHandler {
public:
  using AnalysisType = BasePDEEnums::AnalysisType;

  //! One registered result, or one derived by a post-processing object.
  struct ResultContext {
    //! Entry i belongs to postProcs entry i.
    StdVector<std::shared_ptr<ResultContext>> derived;
    std::shared_ptr<BaseResult> result;
    std::shared_ptr<ResultFunctor> functor;
    UInt sequenceStep = 0;
    UInt saveBegin = 0;
    UInt saveEnd = 0;
    UInt saveInc = 1;
    bool writeResult = true;
    //! Written once, at the end of the multi-sequence step.
    bool accumulated = false;
    bool isHistory = false;
    StdVector<std::shared_ptr<PostProc>> postProcs;
    StdVector<std::string> outputIds;
  };

  //! paramRoot holds the `sequenceStep` sections with the post-processing.
  ResultHandler(std::shared_ptr<ParamNode> paramRoot, bool isRestarted);
  ~ResultHandler();

  //! Enters a writer under its id with the id of the grid it writes
  //! ("default" for the simulation grid); replaces an earlier entry.
  void AddWriter(const std::string& id, std::shared_ptr<SimOutput> writer,
                 const std::string& gridId);

  //! One empty output id asks for the default writers; an empty postProcId
  //! means no post-processing. saveInc 0 is refused.
  void RegisterResult(std::shared_ptr<BaseResult> result, std::shared_ptr<ResultFunctor> functor,
                      UInt sequenceStep, UInt saveBegin, UInt saveInc, UInt saveEnd,
                      const StdVector<std::string>& outputIds, const std::string& postProcId,
                      bool writeResult, bool isHistory);
  void BeginMultiSequenceStep(UInt step, AnalysisType analysisType, UInt numSteps);
  void BeginStep(UInt stepNum, double stepValue);
  //! The producer has put the current step's values into a registered result.
  void UpdateResult(std::shared_ptr<BaseResult> result);
  void FinishStep();
  void FinishMultiSequenceStep();

  const std::map<std::string, std::shared_ptr<SimOutput>>& GetWriters() const { return writers; }

private:
  using ContextPtr = std::shared_ptr<ResultContext>;

  //! False for a writer the restart filter skips.
  bool Passes(const SimOutput& writer) const;
  SimOutput& Writer(const std::string& id) const;
  //! Calls op on every writer in id order that the restart filter lets pass.
  template <class OP>
  void ForEachWriter(OP op);
  //! Registers a (derived) result with each writer of ids, checking the ids.
  void AttachWriters(ResultContext& context, const StdVector<std::string>& ids, bool registerIt);

  void ApplyPostProcessing(ResultContext& context);
  void EvaluateFunctors();
  void WriteResult(const ResultContext& context);
  void WriteDerivedResults(const ResultContext& context);
  void WriteSequenceResults(const ResultContext& context);
  void AddToWriters(const ResultContext& context);
  Timer& ResultsTimer() const;

  // Output selection, post-processing sections and interpolation
  // (ResultHandlerOutput.cc).
  void GetDefaultOutputIds(const std::shared_ptr<BaseResult>& result, StdVector<std::string>& ids);
  void ReadPostProcessing(ResultContext& context, const std::string& postProcId);
  void InterpolateResult(const ResultContext& context, Grid* targetGrid,
                         std::shared_ptr<BaseResult>& out);

  bool isRestarted;
  std::shared_ptr<ParamNode> paramRoot;
  std::set<ContextPtr> contexts;
  std::map<std::shared_ptr<BaseResult>, ContextPtr> resultContexts;
  std::map<std::string, std::shared_ptr<SimOutput>> writers;
  std::map<std::string, std::string> writerGrids;
  std::set<std::shared_ptr<BaseResult>> neededResults;
  std::set<std::shared_ptr<BaseResult>> providedResults;
  UInt actSequenceStep = 0;
  UInt actStepNum = 0;
  double actStepValue = 0.0;
  UInt numSteps = 0;
  bool hasAccumulated = false;
  AnalysisType analysisType = BasePDEEnums::UNDEFINED;
};

} // namespace Tessaron

#endif
