#include "vrttool/modes/L2Comparison.hh"

#include <cmath>
#include <ostream>
#include <vector>

#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/modes/DatasetComparison.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/StepMeasures.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

struct HolderPair {
  std::shared_ptr<BaseResult> test;
  std::shared_ptr<BaseResult> ref;
  const StepValueMap* testSteps = nullptr;
};

void CheckSteps(const ResultInfo& partner, const StepValueMap& test, const StepValueMap& ref) {
  CheckSameSteps(partner, test, ref, [](UInt step, double t, double r) {
    RaiseError("For step " << step << " the step values differs by "
                           << 100.0 * std::abs(t - r) / std::abs(t) << "%: "
                           << "ref=" << r << " test=" << t);
  });
}

bool IsEigenAnalysis(BasePDEEnums::AnalysisType type) {
  return type == BasePDEEnums::EIGEN_FREQUENCY || type == BasePDEEnums::BUCKLING ||
         type == BasePDEEnums::EIGEN_VALUE;
}

void CompareHolders(const HolderPair& pair, BasePDEEnums::AnalysisType type, int measure,
                    double eps, bool history, UInt m, UInt s, L2DiffResult& record,
                    std::ostream& out) {
  const ResultInfo& info = *pair.test->resultInfo;
  const std::string list = pair.test->entityList->GetName();
  const UInt dofs = info.dofNames.GetSize() == 0 ? 1 : info.dofNames.GetSize();
  if (IsRealAnalysis(type)) {
    CompareDatasets(measure, eps, dynamic_cast<Result<double>&>(*pair.test).data,
                    dynamic_cast<Result<double>&>(*pair.ref).data, history, m, s,
                    info.resultName, list, dofs, record, out);
    return;
  }
  Vector<Complex>& test = dynamic_cast<Result<Complex>&>(*pair.test).data;
  Vector<Complex>& ref = dynamic_cast<Result<Complex>&>(*pair.ref).data;
  if (IsEigenAnalysis(type) && !NormaliseModes(test, ref, out)) {
    MarkDatasetFailed(record, "modes that cannot be normalized " +
                                  DatasetLabel(history, m, s, info.resultName, list));
    return;
  }
  CompareDatasets(measure, eps, test, ref, history, m, s, info.resultName, list, dofs, record,
                  out);
}

void Merge(const L2DiffResult& step, L2DiffResult& overall) {
  if (step.maxAbsDiff > overall.maxAbsDiff) {
    overall.maxAbsDiff = step.maxAbsDiff;
    overall.maxAbsDiffAt = step.maxAbsDiffAt;
  }
  if (step.maxRelDiff > overall.maxRelDiff) {
    overall.maxRelDiff = step.maxRelDiff;
    overall.maxRelDiffAt = step.maxRelDiffAt;
  }
}

} // namespace

L2DiffResult CompareL2(const ModeIO& io, const std::string& refFile, const std::string& testFile,
                       bool history, int measure, double eps) {
  std::ostream& out = *io.out;
  L2DiffResult overall;
  // Later passes over the same files take the readers and grids of the first.
  PassFile refPass(io, "ref", refFile);
  PassFile testPass(io, "test", testFile);
  RequireResults(refPass.Reader(), testPass.Reader(), io);

  // The comparison takes the values on the entity lists, no element.
  const Grid* refGrid = &refPass.GetGrid(0, GridUse::VALUES);
  const Grid* testGrid = &GetTestGrid(testPass, refPass, GridUse::VALUES);
  const std::shared_ptr<SimInput> refReader = refPass.ReaderPtr();
  const std::shared_ptr<SimInput> testReader = testPass.ReaderPtr();
  if (refGrid->GetNumNodes() != testGrid->GetNumNodes() ||
      refGrid->GetNumElems() != testGrid->GetNumElems())
    out << "WARNING: Mesh mismatch: ref has " << refGrid->GetNumNodes() << " nodes / "
        << refGrid->GetNumElems() << " elems, but test has " << testGrid->GetNumNodes()
        << " nodes / " << testGrid->GetNumElems() << " elems" << std::endl;

  AnalysisMap testAnalysis, refAnalysis;
  LastStepMap testLast, refLast;
  testReader->GetNumMultiSequenceSteps(testAnalysis, testLast, history);
  refReader->GetNumMultiSequenceSteps(refAnalysis, refLast, history);
  if (!testAnalysis.empty() || !refAnalysis.empty()) {
    out << "Found " << testAnalysis.size() << " sequence step(s) in '" << testFile << "'\n";
    out << "Found " << refAnalysis.size() << " sequence step(s) in '" << refFile << "'\n";
  }
  if (testAnalysis.size() != refAnalysis.size()) {
    out << "Reference file '" << refFile << "' and test file '" << testFile
        << "' have different number of sequence steps!\n";
    ExitTool(1);
  }

  const char* kind = history ? "history" : "mesh";
  for (const auto& entry : refAnalysis) {
    const UInt m = entry.first;
    if (!testAnalysis.count(m) || !refLast.count(m))
      RaiseError("Sequence step " << m << " of the reference file '" << refFile
                                  << "' is missing in the test file '" << testFile << "'.");
    const BasePDEEnums::AnalysisType type = testAnalysis.at(m);
    RequireComparableAnalyses(entry.second, type, m, refFile, testFile);
    const bool real = IsRealAnalysis(type);
    L2DiffResult stepRecord;
    StdVector<std::shared_ptr<ResultInfo>> refInfos, testInfos;
    refReader->GetResultTypes(m, refInfos, history);
    testReader->GetResultTypes(m, testInfos, history);
    out << std::endl << (history ? "History" : "Mesh") << " sequence step " << m
        << "\n.......................\n";
    if (testInfos.GetSize() > 0)
      out << "Checking the following " << kind << " results:\n";

    std::map<const ResultInfo*, StepValueMap> stepMaps;
    std::vector<HolderPair> holders;
    for (UInt r = 0; r < refInfos.GetSize(); ++r) {
      const std::shared_ptr<ResultInfo>& refInfo = refInfos[r];
      out << refInfo->resultName;
      const std::shared_ptr<ResultInfo> partner = FindPartner(*refInfo, testInfos, testFile);
      StepValueMap& refSteps = stepMaps[refInfo.get()];
      refReader->GetStepValues(m, refInfo, refSteps, history);
      StepValueMap& testSteps = stepMaps[partner.get()];
      testReader->GetStepValues(m, partner, testSteps, history);
      CheckSteps(*partner, testSteps, refSteps);

      StdVector<std::shared_ptr<EntityList>> lists;
      refReader->GetResultEntities(m, refInfo, lists, history);
      out << " (on regions: ";
      for (UInt l = 0; l < lists.GetSize(); ++l) {
        HolderPair pair;
        pair.test = MakeResult(real, partner, lists[l]);
        pair.ref = MakeResult(real, refInfo, lists[l]);
        pair.testSteps = &testSteps;
        holders.push_back(pair);
        out << (l > 0 ? ", " : "") << lists[l]->GetName();
      }
      out << ")\n";
    }

    // Every step a result lists is compared, also above the last step
    // number the file gives for the sequence step.
    StepValueMap allSteps;
    for (const HolderPair& pair : holders)
      allSteps.insert(pair.testSteps->begin(), pair.testSteps->end());
    for (const auto& step : allSteps) {
      const UInt s = step.first;
      for (const HolderPair& pair : holders) {
        if (!pair.testSteps->count(s))
          continue;
        testReader->GetResult(m, s, pair.test, history);
        refReader->GetResult(m, s, pair.ref, history);
        io.CountCompared();
        CompareHolders(pair, type, measure, eps, history, m, s, stepRecord, out);
      }
    }

    if (refAnalysis.size() > 1) {
      out << "\nSummary for " << kind << " sequence step " << m
          << ":\n.................................\n";
      PrintDiffSummary(stepRecord, measure, eps,
                       std::string("for ") + kind + " sequence step " + std::to_string(m), true,
                       out);
    }
    Merge(stepRecord, overall);
  }
  return overall;
}

} // namespace Tessaron
