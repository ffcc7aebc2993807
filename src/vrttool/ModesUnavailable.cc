// The modes that read and write simulation files need the file readers and
// writers. Until those are part of the build, each mode reports that it is
// not available (the run ends on the error path with exit code 255).

#include "General/Exception.hh"
#include "vrttool/Modes.hh"

namespace Tessaron {

namespace {

[[noreturn]] void Unavailable(const char* what) {
  RaiseError(what << " is not available in this build: it needs the simulation file readers and "
                     "writers, which are not part of it.");
}

} // namespace

void CalcAverage(const std::string&, const std::string&) { Unavailable("The mode 'calcAverage'"); }

void Convert(const std::string&, const std::string&) { Unavailable("The mode 'convert'"); }

double ScalarDiff(const std::string&, const std::string&, const std::string&, int, bool,
                  std::string&) {
  Unavailable("The step-by-step result comparison (scalardiff, meshdiff, meshdiffnormed)");
}

L2DiffResult L2Diff(const std::string&, const std::string&, bool, int, double) {
  Unavailable("The L2 comparison (absL2diff, relL2diff)");
}

void PrintDiffSummary(const L2DiffResult&, int, double, const std::string&, bool) {
  Unavailable("The L2 comparison summary");
}

void RunWvt(const std::shared_ptr<ParamNode>&, const std::shared_ptr<ParamNode>&) {
  Unavailable("The mode 'wvt'");
}

} // namespace Tessaron
