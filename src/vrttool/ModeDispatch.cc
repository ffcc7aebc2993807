#include "vrttool/ModeDispatch.hh"

#include <cmath>
#include <initializer_list>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "Utils/InputWatch.hh"
#include "vrttool/Modes.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/ToolGlobals.hh"
#include "vrttool/modes/ModeIO.hh"
#include "vrttool/modes/OutputGuard.hh"

namespace Tessaron {

namespace {

void CheckTwoFiles(const std::array<std::string, 4>& files, unsigned int n) {
  if (n != 2)
    RaiseError("Please provide 'reference_file' and 'file_under_test', detected files: "
               << n << " file1='" << files[0] << "' file2='" << files[1] << "'");
}

void CheckTwoFilesPlain(const std::array<std::string, 4>& files, unsigned int n) {
  if (n != 2)
    RaisePlainError("Please provide 'reference_file' and 'file_under_test', detected files: "
                    << n << " file1='" << files[0] << "' file2='" << files[1] << "'");
}

void CheckInAndOut(const std::array<std::string, 4>& files, unsigned int n, const char* message) {
  if (!files[2].empty())
    RaiseError("Too many arguments, please only provide two files. (in- and output file)");
  if (n != 2)
    RaiseError(message);
}

void CheckThreeFiles(unsigned int n) {
  if (n != 3)
    RaiseError("Please provide 'reference_file', 'file_under_test' and 'out_file'");
}

//! Why a comparison that compared no dataset fails: there was nothing to
//! check, which is no evidence that the files agree.
std::string NothingCompared(const std::string& refFile, const std::string& testFile) {
  return "nothing was compared for '" + refFile + "' and '" + testFile +
         "': the reference holds no result values, neither mesh nor history results";
}

//! Watches the files a mode reads, external step files included, from
//! before the first read: a file rewritten meanwhile fails the run.
void WatchModeInputs(std::initializer_list<std::string> files) {
  std::vector<RunFile> inputs;
  for (const std::string& file : files)
    inputs.push_back({"input file", file});
  for (const RunFile& input : WithExternalStepFiles(inputs))
    WatchInput(input.name);
}

} // namespace

ComparisonModes ComparisonModes::Tool() {
  return {ScalarDiff, L2Diff, PrintDiffSummary, ToolComparedDatasets};
}

void PrintMeasurement(std::ostream& out, const std::string& name, double value) {
  out << "<DartMeasurement name=\"" << name << "\" type=\"numeric/double\">" << value
      << "</DartMeasurement>\n";
}

unsigned int CountFiles(const std::array<std::string, 4>& files) {
  unsigned int n = 0;
  while (n < files.size() && !files[n].empty())
    ++n;
  return n;
}

std::vector<std::string> ModeInputFiles(const std::string& mode,
                                        const std::array<std::string, 4>& files) {
  if (mode == "convert" || mode == "calcAverage")
    return {files[0]};
  if (mode == "scalardiff" || mode == "absL2diff" || mode == "relL2diff" || mode == "meshdiff" ||
      mode == "meshdiffnormed")
    return {files[0], files[1]};
  return {};
}

double ReadTolerance(const std::shared_ptr<ParamNode>& options) {
  const std::shared_ptr<ParamNode> node = options->Get("eps", ParamNode::MUST_EXIST);
  double eps = 0.0;
  try {
    eps = node->As<double>();
  } catch (const Exception& e) {
    RaiseErrorWithCause(e, "The tolerance eps '" << node->As<std::string>()
                                                 << "' is not a number");
  }
  // Nothing is greater than a NaN tolerance: every comparison would pass.
  if (std::isnan(eps))
    RaiseError("The tolerance eps '" << node->As<std::string>()
                                     << "' is not a number; no comparison could fail against it");
  // Against an infinite or negative tolerance the verdict is known before
  // anything is read: every comparison passes, or every one fails.
  if (std::isinf(eps))
    RaiseError("The tolerance --eps '" << node->As<std::string>() << "' is infinite; "
               << (eps > 0 ? "no comparison could fail against it"
                           : "every comparison would fail against it"));
  if (eps < 0)
    RaiseError("The tolerance --eps '" << node->As<std::string>()
               << "' is negative; every comparison would fail against it, a file against "
                  "itself too");
  return eps;
}

int RunScalarDiff(const std::string& refFile, const std::string& testFile, double eps,
                  const ComparisonModes& modes, std::ostream& out) {
  // Each pass names its own worst result: the failure line names the result
  // whose difference is the run's measure, not the last one that raised a
  // pass's maximum.
  std::string worstMesh, worstHistory;
  const std::size_t comparedBefore = modes.comparedDatasets();
  // Both passes read each file and its mesh once.
  const FileCacheScope files;
  out << "Checking for mesh results:\n==========================\n";
  const double dMesh = modes.scalarDiff(refFile, testFile, "", 1, false, worstMesh);
  PrintMeasurement(out, "scalardiff (mesh)", dMesh);
  out << "Checking for history results:\n=============================\n";
  const double dHistory = modes.scalarDiff(refFile, testFile, "", 1, true, worstHistory);
  PrintMeasurement(out, "scalardiff (history)", dHistory);

  // A difference that is not a number must not vanish behind the other one.
  const bool historyWorst = std::isnan(dHistory) || (!std::isnan(dMesh) && dHistory > dMesh);
  const double d = historyWorst ? dHistory : dMesh;
  const std::string& worst = historyWorst ? worstHistory : worstMesh;
  PrintMeasurement(out, "scalardiff", d);

  if (!(d <= eps)) {
    out << "error: maximum difference " << d << " for '" << worst << "' > " << eps << " for '"
        << refFile << "' and '" << testFile << "'" << std::endl;
    return 1;
  }
  if (modes.comparedDatasets() == comparedBefore) {
    out << "error: " << NothingCompared(refFile, testFile) << std::endl;
    return 1;
  }
  out << "  No differences larger than tolerance found.\n";
  return 0;
}

int RunL2Diff(const std::string& mode, const std::string& refFile, const std::string& testFile,
              double eps, const ComparisonModes& modes, std::ostream& out) {
  const int measure = mode == "relL2diff" ? 1 : 0;
  const std::size_t comparedBefore = modes.comparedDatasets();
  // Both passes read each file and its mesh once.
  const FileCacheScope files;
  out << "Check L2-difference of files with mode = " << mode << std::endl;
  out << "<DartMeasurement name=\"mode\">" << mode << "</DartMeasurement>\n";

  out << "\nChecking for mesh results:\n..........................\n";
  const L2DiffResult mesh = modes.l2Diff(refFile, testFile, false, measure, eps);
  out << "\nSummary for mesh results:\n.........................\n";
  modes.printDiffSummary(mesh, measure, eps, "for mesh results", true);
  PrintMeasurement(out, "absL2diff (mesh)", mesh.maxAbsDiff);
  PrintMeasurement(out, "relL2diff (mesh)", mesh.maxRelDiff);

  out << "\nChecking for history results:\n.............................\n";
  const L2DiffResult history = modes.l2Diff(refFile, testFile, true, measure, eps);
  if (history.Value(measure) == 0.0) {
    out << "\nNo history results found or all history results are identical.\n";
  } else {
    out << "\n\nSummary for history results:\n.............................\n";
    modes.printDiffSummary(history, measure, eps, "for history results", true);
    PrintMeasurement(out, "absL2diff (history)", history.maxAbsDiff);
    PrintMeasurement(out, "relL2diff (history)", history.maxRelDiff);
  }

  // A record that could not be compared is selected first, then a measure
  // that is not a number, then the larger measure (equal ones: the history
  // record), so that a failure decides the test whichever record holds it.
  const double meshMeasure = mesh.Value(measure);
  const double historyMeasure = history.Value(measure);
  const bool meshWorst =
      mesh.Failed(measure) != history.Failed(measure)
          ? mesh.Failed(measure)
          : !std::isnan(historyMeasure) && (std::isnan(meshMeasure) || meshMeasure > historyMeasure);
  const L2DiffResult worst = meshWorst ? mesh : history;
  // A record of a dataset that could not be compared fails at every
  // tolerance, also at the largest finite one.
  const bool passed = worst.Passes(measure, eps);

  out << "\n...........................................................\n";
  if (modes.comparedDatasets() == comparedBefore) {
    out << "The test failed with " << mode << ": " << NothingCompared(refFile, testFile) << "\n";
    PrintMeasurement(out, "absL2diff", worst.maxAbsDiff);
    PrintMeasurement(out, "relL2diff", worst.maxRelDiff);
    return 1;
  }
  if (passed)
    out << "The test passed with " << mode << " all differences are <= " << eps << "\n";
  else
    out << "The test failed with " << mode << " and tolerance " << eps << ":\n";
  modes.printDiffSummary(worst, measure, eps, "overall", false);
  if (measure == 1)
    out << "INFO: Maximal absL2diff for the worst case is " << worst.maxAbsDiff << " at "
        << worst.maxAbsDiffAt << "\n";
  else
    out << "INFO: Maximal relL2diff for the worst case is " << worst.maxRelDiff << " at "
        << worst.maxRelDiffAt << "\n";
  PrintMeasurement(out, "absL2diff", worst.maxAbsDiff);
  PrintMeasurement(out, "relL2diff", worst.maxRelDiff);
  return passed ? 0 : 1;
}

void DispatchMode(const std::string& mode, const std::array<std::string, 4>& files,
                  unsigned int n) {
  if (mode == "calcAverage") {
    CheckInAndOut(files, n, "Please provide a reference file and output File");
    WatchModeInputs({files[0]});
    CalcAverage(files[0], files[1]);
  } else if (mode == "convert") {
    CheckInAndOut(files, n, "Please provide 'input_file' and 'output_file'");
    WatchModeInputs({files[0]});
    Convert(files[0], files[1]);
  } else if (mode == "scalardiff") {
    const double eps = ReadTolerance(toolOptions);
    CheckTwoFiles(files, n);
    WatchModeInputs({files[0], files[1]});
    ExitTool(RunScalarDiff(files[0], files[1], eps, ComparisonModes::Tool(), std::cout));
  } else if (mode == "absL2diff" || mode == "relL2diff") {
    const double eps = ReadTolerance(toolOptions);
    CheckTwoFilesPlain(files, n);
    WatchModeInputs({files[0], files[1]});
    ExitTool(RunL2Diff(mode, files[0], files[1], eps, ComparisonModes::Tool(), std::cout));
  } else if (mode == "meshdiff" || mode == "meshdiffnormed") {
    CheckThreeFiles(n);
    WatchModeInputs({files[0], files[1]});
    std::string worst;
    ScalarDiff(files[0], files[1], files[2], mode == "meshdiffnormed" ? 1 : 0, false, worst);
  } else if (mode == "wvt") {
    RunWvt(toolOptions, toolInfo);
  } else {
    RaiseError("No such mode: " << mode << ". See help for available modes.");
  }
}

} // namespace Tessaron
