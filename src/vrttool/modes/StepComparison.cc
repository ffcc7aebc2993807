#include "vrttool/modes/StepComparison.hh"

#include <cmath>
#include <exception>
#include <limits>
#include <ostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "vrttool/Limits.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/modes/OutputGuard.hh"
#include "vrttool/modes/StepMeasures.hh"

namespace Tessaron {

namespace {

const char* const LIMITS_NOTICE =
    "\nIn the interests of fast test execution and the ability to postprocess\n"
    "using certain postprocessors with limitations (e.g. GiD without a license),\n"
    "please keep the node and element count below the limits.\n";

//! What the amplitude pass found at one step of a real holder pair: the
//! scan of the plain differences, or why the step cannot be compared. The
//! comparison reports it at the step's turn, so the output keeps its order.
struct RealStepCheck {
  RealStepScan scan;
  //! Reading the file under test failed.
  std::exception_ptr readError;
  //! The two arrays cannot be compared (CheckComparable).
  std::exception_ptr compareError;
  //! The plain differences t - r, kept for the difference writer; null
  //! when there is none or too many values are kept already.
  std::shared_ptr<Result<double>> differences;
};

//! The three holders of one reference result on one entity list.
struct Holder {
  std::shared_ptr<BaseResult> test;
  std::shared_ptr<BaseResult> ref;
  std::shared_ptr<BaseResult> diff;
  //! Step number -> step value of the result under test.
  const StepValueMap* testSteps = nullptr;
  const StepValueMap* refSteps = nullptr;
  double maxAmplitude = 0.0;
  //! Real holders: step number -> what the amplitude pass found, so that
  //! each file's values are read once per step.
  std::map<UInt, RealStepCheck> checks;
};

//! Plain differences the amplitude pass keeps for the difference writer, at
//! most: past this the comparison reads both files again instead of holding
//! every step.
constexpr UInt KEPT_DIFFERENCE_VALUES = UInt(1) << 26;

//! The line on a value that is not a number in either file; such a value is
//! a difference no tolerance admits.
void ReportNaN(bool testNaN, bool refNaN, const std::string& resultName,
               const std::string& listName, UInt s, UInt m, const std::string& refFile,
               const std::string& testFile, double& D, std::string& worstResult,
               std::ostream& out) {
  if (!testNaN && !refNaN)
    return;
  out << "\tERROR: value that is not a number in result '" << resultName << "' on '" << listName
      << "' at step " << s << " of sequence step " << m << " in "
      << (testNaN ? "the file under test '" + testFile + "'"
                  : "the reference file '" + refFile + "'")
      << "\n";
  D = std::numeric_limits<double>::quiet_NaN();
  worstResult = resultName;
}

bool LimitsApply(const ModeIO& io, const std::string& refFile) {
  if (io.options && io.options->Has("checkLimits"))
    return io.options->Get("checkLimits", ParamNode::MUST_EXIST)->As<bool>();
  return refFile.find(".h5ref") != std::string::npos;
}

void CheckLimits(const Grid& grid) {
  const UInt n = grid.GetNumNodes();
  const UInt e = grid.GetNumElems();
  if (n > SOFT_NODE_LIMIT)
    RaiseWarning("Number of nodes " << n << " exceeds soft limit " << SOFT_NODE_LIMIT << ".");
  if (e > SOFT_ELEM_LIMIT)
    RaiseWarning("Number of elements " << e << " exceeds soft limit " << SOFT_ELEM_LIMIT << ".");
  if (n > HARD_NODE_LIMIT) {
    RaiseError("Number of nodes " << n << " exceeds hard limit " << HARD_NODE_LIMIT << "."
                                  << LIMITS_NOTICE);
  }
  if (e > HARD_ELEM_LIMIT) {
    RaiseError("Number of elements " << e << " exceeds hard limit " << HARD_ELEM_LIMIT << "."
                                     << LIMITS_NOTICE);
  }
}

//! The step maps of a result and its partner must list the same steps with
//! the same values.
void CheckSteps(const ResultInfo& partner, const StepValueMap& test, const StepValueMap& ref) {
  CheckSameSteps(partner, test, ref, [](UInt step, double t, double r) {
    RaiseError("Time / Frequency values of step "
               << step << " differ by " << 100.0 * std::abs(t - r) / std::abs(t) << " %:\n"
               << "\treference value: " << r << " s / Hz\n\tcompared value:  " << t << " s / Hz"
               << std::endl);
  });
}

//! Every value of the two files must be comparable: the same number of
//! values, a whole number of values per entity.
void CheckComparable(BaseResult& test, BaseResult& ref, unsigned int numDofs, UInt step,
                     UInt sequenceStep, const std::string& refFile, const std::string& testFile) {
  const UInt testSize = NumValues(test);
  const UInt refSize = NumValues(ref);
  const std::string& name = test.resultInfo->resultName;
  const std::string list = ref.entityList->GetName();
  if (testSize != refSize)
    RaiseError("Result '" << name << "' on '" << list << "' at step " << step
                          << " of sequence step " << sequenceStep << " holds " << testSize
                          << " values in file '" << testFile << "' but " << refSize
                          << " in the reference file '" << refFile << "'");
  if ((numDofs == 0 && refSize > 0) || (numDofs > 0 && refSize % numDofs != 0))
    RaiseError("Result '" << name << "' on '" << list << "' at step " << step
                          << " of sequence step " << sequenceStep << " holds " << refSize
                          << " values, which are no whole number of entities of " << numDofs
                          << " degree(s) of freedom");
}

const Vector<double>& RealValues(BaseResult& result) {
  return dynamic_cast<Result<double>&>(result).data;
}

unsigned int NumDofs(const BaseResult& result) {
  return static_cast<unsigned int>(result.resultInfo->dofNames.GetSize());
}

//! Reads the values under test at step s into the holder and scans them
//! against the reference values the holder holds for s: the check of s,
//! with the plain differences kept when asked. A failed read or unequal
//! arrays are kept in the check for the step's turn.
const RealStepCheck& CheckRealStep(Holder& holder, SimInput& testReader, UInt m, UInt s,
                                   bool history, bool keepDifferences, const std::string& refFile,
                                   const std::string& testFile) {
  RealStepCheck& check = holder.checks[s];
  try {
    testReader.GetResult(m, s, holder.test, history);
  } catch (...) {
    check.readError = std::current_exception();
    return check;
  }
  try {
    CheckComparable(*holder.test, *holder.ref, NumDofs(*holder.test), s, m, refFile, testFile);
  } catch (...) {
    check.compareError = std::current_exception();
    return check;
  }
  Vector<double>* differences = nullptr;
  if (keepDifferences) {
    check.differences = std::make_shared<Result<double>>();
    differences = &check.differences->data;
  }
  check.scan = ScanRealDifferences(RealValues(*holder.test), RealValues(*holder.ref), differences);
  return check;
}

//! The real comparison of a holder at step s from its check: the lines of
//! the step, the running maximum and, with a writer, the differences (normed
//! as asked) in the difference holder.
void CompareRealAtStep(Holder& holder, RealStepCheck& check, SimInput& testReader,
                       SimInput& refReader, UInt m, UInt s, bool history, int normed,
                       bool writing, const std::string& refFile, const std::string& testFile,
                       double& D, std::string& worstResult, std::ostream& out) {
  if (check.readError)
    std::rethrow_exception(check.readError);
  // Differences not kept are made again from both files.
  const bool reread = writing && !check.differences && !check.compareError;
  if (reread) {
    testReader.GetResult(m, s, holder.test, history);
    refReader.GetResult(m, s, holder.ref, history);
  }
  const std::string& resultName = holder.test->resultInfo->resultName;
  const std::string& listName = holder.ref->entityList->GetName();
  out << "\t-- Comparing result " << resultName << " on " << listName << " --\n";
  if (check.compareError)
    std::rethrow_exception(check.compareError);
  Vector<double>& diff = dynamic_cast<Result<double>&>(*holder.diff).data;
  if (check.differences) {
    NormDifferences(check.differences->data, diff, normed, holder.maxAmplitude);
    check.differences.reset();
  } else if (reread) {
    ScanRealStep(RealValues(*holder.test), RealValues(*holder.ref), diff, normed,
                 holder.maxAmplitude);
  }
  const RealStepScan scan = NormedScan(check.scan, normed, holder.maxAmplitude);
  ReportNaN(scan.testNaN, scan.refNaN, resultName, listName, s, m, refFile, testFile, D,
            worstResult, out);
  ReportNonFinite(scan.nonFinite, scan.nonFiniteDiffering, out);
  RaiseLargest(scan, resultName, D, worstResult);
}

} // namespace

double CompareResultFiles(const ModeIO& io, const std::string& refFile,
                          const std::string& testFile, const std::string& diffFile, int normed,
                          bool history, std::string& worstResult) {
  std::ostream& out = *io.out;
  // Later passes over the same files take the readers and grids of the first.
  PassFile refPass(io, "ref", refFile);
  PassFile testPass(io, "test", testFile);
  if (!diffFile.empty())
    RefuseWriterOverInputs(io.makeWriter, {"output file", diffFile},
                           {{"reference file", refFile}, {"file under test", testFile}});
  RequireResults(refPass.Reader(), testPass.Reader(), io);

  // Only a difference file takes elements (those of the file under test,
  // and the reference's entity lists that the differences are on); the
  // comparison itself takes the values on the entity lists.
  const bool writing = !diffFile.empty();
  Grid& refGrid = refPass.GetGrid(0, writing ? GridUse::LISTS : GridUse::VALUES);
  if (LimitsApply(io, refFile))
    CheckLimits(refGrid);
  Grid* testGrid = &GetTestGrid(testPass, refPass, writing ? GridUse::ELEMENTS : GridUse::VALUES);
  const std::shared_ptr<SimInput> refReader = refPass.ReaderPtr();
  const std::shared_ptr<SimInput> testReader = testPass.ReaderPtr();

  // Declared after the grids: the writer keeps a pointer to the test grid.
  std::shared_ptr<SimOutput> writer;
  if (!diffFile.empty()) {
    writer = io.makeWriter(diffFile);
    writer->Init(testGrid, false);
  }

  AnalysisMap testAnalysis, refAnalysis;
  LastStepMap testLast, refLast;
  testReader->GetNumMultiSequenceSteps(testAnalysis, testLast, history);
  out << "\nFound " << testAnalysis.size() << " sequence step(s) in '" << testFile << "'\n";
  refReader->GetNumMultiSequenceSteps(refAnalysis, refLast, history);
  out << "\nFound " << refAnalysis.size() << " sequence step(s) in '" << refFile << "'\n";
  if (testAnalysis.size() != refAnalysis.size()) {
    out << "Reference file '" << refFile << "' and file under test '" << testFile
        << "' have different number of sequence steps!\n";
    ExitTool(1);
  }

  double D = 0.0;
  for (const auto& [m, refType] : refAnalysis) {
    if (!testAnalysis.count(m) || !testLast.count(m) || !refLast.count(m))
      RaiseError("Sequence step " << m << " of the reference file '" << refFile
                                  << "' is missing in the file under test '" << testFile << "'.");
    const BasePDEEnums::AnalysisType type = testAnalysis.at(m);
    RequireComparableAnalyses(refType, type, m, refFile, testFile);
    const bool real = IsRealAnalysis(type);

    out << " Diffing sequence step " << m << std::endl << "-------------------------\n\n";
    StdVector<std::shared_ptr<ResultInfo>> refInfos, testInfos;
    refReader->GetResultTypes(m, refInfos, history);
    testReader->GetResultTypes(m, testInfos, history);
    if (testInfos.GetSize() > 0)
      out << "Performing diff on the following results:\n";

    // Step maps are kept per result; every result is compared on its own
    // steps, and a step is treated when any result lists it.
    std::map<const ResultInfo*, StepValueMap> stepMaps;
    StepValueMap jointSteps;
    std::vector<Holder> holders;
    for (UInt r = 0; r < refInfos.GetSize(); ++r) {
      const std::shared_ptr<ResultInfo>& refInfo = refInfos[r];
      out << "\t" << refInfo->resultName << "\n";
      const std::shared_ptr<ResultInfo> partner = FindPartner(*refInfo, testInfos, testFile);
      StepValueMap& refSteps = stepMaps[refInfo.get()];
      refReader->GetStepValues(m, refInfo, refSteps, history);
      StepValueMap& testSteps = stepMaps[partner.get()];
      testReader->GetStepValues(m, partner, testSteps, history);
      CheckSteps(*partner, testSteps, refSteps);
      for (const auto& [s, v] : testSteps)
        jointSteps.emplace(s, v);

      StdVector<std::shared_ptr<EntityList>> lists;
      refReader->GetResultEntities(m, refInfo, lists, history);
      if (lists.GetSize() > 0 && !HasStepMeasure(type))
        RaiseError("No comparison measure exists for results of the analysis type '"
                   << AnalysisName(type) << "': result '" << partner->resultName
                   << "' of sequence step " << m << " in file '" << testFile
                   << "' cannot be compared");
      for (UInt l = 0; l < lists.GetSize(); ++l) {
        Holder holder;
        holder.test = MakeResult(real, partner, lists[l]);
        holder.ref = MakeResult(real, refInfo, lists[l]);
        holder.diff = MakeResult(real, partner, lists[l]);
        holder.testSteps = &testSteps;
        holder.refSteps = &refSteps;
        if (writer) {
          holder.diff->resultInfo->complexFormat = REAL_IMAG;
          writer->RegisterResult(holder.diff, 1, 1, static_cast<UInt>(testSteps.size()), history);
        }
        holders.push_back(holder);
      }
    }

    if (real && !holders.empty()) {
      UInt keptValues = 0;
      for (Holder& holder : holders) {
        if (refLast.at(m) != testLast.at(m)) {
          out << "Reference file '" << refFile << "' has " << refLast.at(m) << " and '"
              << testFile << "' has " << testLast.at(m) << " time steps!\n";
          ExitTool(1);
        }
        holder.maxAmplitude = 0.0;
        // The values under test are read and scanned with the reference
        // values of the same step; the comparison needs the amplitude of
        // all steps and reports the scans at their turn. A step that failed
        // ends the comparison at its turn: the later steps of the holder are
        // read for the amplitude only.
        bool failed = false;
        for (const auto& [s, v] : *holder.refSteps) {
          refReader->GetResult(m, s, holder.ref, history);
          double largest = 0.0;
          if (failed || !holder.testSteps->count(s)) {
            largest = LargestFiniteMagnitude(*holder.ref);
          } else {
            const bool keep = writer && keptValues < KEPT_DIFFERENCE_VALUES;
            const RealStepCheck& check = CheckRealStep(holder, *testReader, m, s, history, keep,
                                                       refFile, testFile);
            if (check.differences)
              keptValues += check.differences->data.GetSize();
            failed = check.readError || check.compareError;
            largest = failed ? LargestFiniteMagnitude(*holder.ref) : check.scan.largestFiniteRef;
          }
          if (largest > holder.maxAmplitude)
            holder.maxAmplitude = largest;
        }
        out << "For result '" << holder.ref->resultInfo->resultName
            << "' maximum amplitude is: " << holder.maxAmplitude << "\n";
      }
    }

    if (writer)
      writer->BeginMultiSequenceStep(m, refType, refLast.at(m));
    for (const auto& [s, v] : jointSteps) {
      if (writer)
        writer->BeginStep(s, v);
      out << "\n\t======================================================\n";
      out << "\t  Treating step nr " << s << " val " << v << " s / Hz/ iteration\n";
      out << "\t======================================================\n";
      for (Holder& holder : holders) {
        if (!holder.testSteps->count(s))
          continue;
        io.CountCompared();
        if (real) {
          CompareRealAtStep(holder, holder.checks.at(s), *testReader, *refReader, m, s, history,
                            normed, writer != nullptr, refFile, testFile, D, worstResult, out);
        } else {
          testReader->GetResult(m, s, holder.test, history);
          refReader->GetResult(m, s, holder.ref, history);
          const ResultInfo& testInfo = *holder.test->resultInfo;
          const unsigned int numDofs = NumDofs(*holder.test);
          const std::string& listName = holder.ref->entityList->GetName();
          out << "\t-- Comparing result " << testInfo.resultName << " on " << listName
              << " --\n";
          CheckComparable(*holder.test, *holder.ref, numDofs, s, m, refFile, testFile);
          const bool testNaN = ContainsNaN(*holder.test);
          ReportNaN(testNaN, !testNaN && ContainsNaN(*holder.ref), testInfo.resultName, listName,
                    s, m, refFile, testFile, D, worstResult, out);
          CompareStep(type, *holder.test, *holder.ref, *holder.diff, numDofs, normed,
                      holder.maxAmplitude, D, worstResult, out);
        }
        if (writer)
          writer->AddResult(holder.diff);
      }
      if (writer)
        writer->FinishStep();
    }
    if (writer)
      writer->FinishMultiSequenceStep();
  }

  if (writer) {
    writer->Finalize();
    out << "\nOutput successfully written to " << WrittenFile(*writer, diffFile) << std::endl;
  }
  writer.reset();
  return D;
}

} // namespace Tessaron
