#include "vrttool/modes/L2Comparison.hh"

#include <cmath>
#include <optional>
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

//! The holder pairs of one reference result, one per entity list, which
//! share the steps of the result under test.
struct ResultGroup {
  std::vector<HolderPair> pairs;
  const StepValueMap* testSteps = nullptr;
};

//! Where a dataset's values are and what names them in the records.
struct DatasetPlace {
  bool history = false;
  UInt m = 0;
  UInt s = 0;
};

UInt NumDofsOf(const ResultInfo& info) {
  return info.dofNames.GetSize() == 0 ? 1 : info.dofNames.GetSize();
}

Vector<Complex>& ComplexValues(BaseResult& result) {
  return dynamic_cast<Result<Complex>&>(result).data;
}

//! Compares one holder pair; complex values may be shown 2^shownExponent
//! times their size (CompareDatasets).
void CompareHolders(const HolderPair& pair, bool real, int measure, double eps,
                    const DatasetPlace& at, L2DiffResult& record, std::ostream& out,
                    int shownExponent = 0) {
  const ResultInfo& info = *pair.test->resultInfo;
  const std::string list = pair.test->entityList->GetName();
  if (real)
    CompareDatasets(measure, eps, dynamic_cast<Result<double>&>(*pair.test).data,
                    dynamic_cast<Result<double>&>(*pair.ref).data, at.history, at.m, at.s,
                    info.resultName, list, NumDofsOf(info), record, out);
  else
    CompareDatasets(measure, eps, ComplexValues(*pair.test), ComplexValues(*pair.ref),
                    at.history, at.m, at.s, info.resultName, list, NumDofsOf(info), record,
                    out, shownExponent);
}

//! The lists of a mode whose two vectors have the same length, one after
//! the other: the whole mode of each file.
void JoinComparableLists(const std::vector<const Vector<Complex>*>& tests,
                         const std::vector<const Vector<Complex>*>& refs,
                         Vector<Complex>& wholeTest, Vector<Complex>& wholeRef) {
  UInt size = 0;
  for (UInt l = 0; l < tests.size(); ++l)
    if (tests[l]->GetSize() == refs[l]->GetSize())
      size += refs[l]->GetSize();
  wholeTest.Resize(size);
  wholeRef.Resize(size);
  UInt at = 0;
  for (UInt l = 0; l < tests.size(); ++l) {
    if (tests[l]->GetSize() != refs[l]->GetSize())
      continue;
    for (UInt i = 0; i < refs[l]->GetSize(); ++i, ++at) {
      wholeTest[at] = (*tests[l])[i];
      wholeRef[at] = (*refs[l])[i];
    }
  }
}

//! Compares the lists of one eigenmode at one step, all read: the mode is
//! normalised as a whole, each list by the test's and the reference's
//! values at the mode's largest reference entry, so that a part that
//! turned against the rest stays a difference. A mode on one list prints
//! what it always did; on several, the whole mode's MAC and divisors come
//! first, then each list's own MAC.
void CompareModeGroup(const ResultGroup& group, int measure, double eps, const DatasetPlace& at,
                      L2DiffResult& record, std::ostream& out) {
  std::vector<const Vector<Complex>*> tests, refs;
  for (const HolderPair& pair : group.pairs) {
    tests.push_back(&ComplexValues(*pair.test));
    refs.push_back(&ComplexValues(*pair.ref));
  }
  const ModeDivisors divisors = FindModeDivisors(tests, refs);
  const bool whole = group.pairs.size() > 1;
  if (whole) {
    Vector<Complex> wholeTest, wholeRef;
    JoinComparableLists(tests, refs, wholeTest, wholeRef);
    const std::string& name = group.pairs.front().test->resultInfo->resultName;
    out << "\n" << ModeLabel(at.history, at.m, at.s, name) << ": the whole mode on "
        << group.pairs.size() << " lists\n";
    out << "  MAC(test,ref) = " << wholeTest.MAC(wholeRef) << "\n";
    if (divisors.found)
      out << "  Normalizing modes by " << divisors.test << " (test), " << divisors.ref
          << " (ref) at entry " << divisors.entry << " on "
          << group.pairs[divisors.list].test->entityList->GetName() << "\n";
  }
  // The divisors show once: with the whole mode, or with its only list.
  const bool listDivisors = !whole || !divisors.found;
  for (const HolderPair& pair : group.pairs) {
    const std::optional<int> shown = NormaliseModes(
        ComplexValues(*pair.test), ComplexValues(*pair.ref), divisors, listDivisors, out);
    if (shown)
      CompareHolders(pair, false, measure, eps, at, record, out, *shown);
    else
      MarkDatasetFailed(record, "modes that cannot be normalized " +
                                    DatasetLabel(at.history, at.m, at.s,
                                                 pair.test->resultInfo->resultName,
                                                 pair.test->entityList->GetName()));
  }
}

void Merge(const L2DiffResult& step, L2DiffResult& overall) {
  // A dataset that could not be compared fails the whole run.
  overall.absFailed = overall.absFailed || step.absFailed;
  overall.relFailed = overall.relFailed || step.relFailed;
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
    std::vector<ResultGroup> groups;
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
      ResultGroup group;
      group.testSteps = &testSteps;
      for (UInt l = 0; l < lists.GetSize(); ++l) {
        HolderPair pair;
        pair.test = MakeResult(real, partner, lists[l]);
        pair.ref = MakeResult(real, refInfo, lists[l]);
        group.pairs.push_back(pair);
        out << (l > 0 ? ", " : "") << lists[l]->GetName();
      }
      out << ")\n";
      if (!group.pairs.empty())
        groups.push_back(std::move(group));
    }

    // Every step a result lists is compared, also above the last step
    // number the file gives for the sequence step.
    StepValueMap allSteps;
    for (const ResultGroup& group : groups)
      allSteps.insert(group.testSteps->begin(), group.testSteps->end());
    for (const auto& step : allSteps) {
      const DatasetPlace at{history, m, step.first};
      for (const ResultGroup& group : groups) {
        if (!group.testSteps->count(at.s))
          continue;
        // An eigenmode is read on all its lists before it is normalised.
        const bool mode = IsEigenAnalysis(type);
        for (const HolderPair& pair : group.pairs) {
          testReader->GetResult(m, at.s, pair.test, history);
          refReader->GetResult(m, at.s, pair.ref, history);
          io.CountCompared();
          if (!mode)
            CompareHolders(pair, real, measure, eps, at, stepRecord, out);
        }
        if (mode)
          CompareModeGroup(group, measure, eps, at, stepRecord, out);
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
