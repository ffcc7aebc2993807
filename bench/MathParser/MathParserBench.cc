// Eval of a ten-operation expression through MathParser against the same
// expression in a plain muParser parser, in one run. Prints the ratio of
// the median wall-clock and CPU times (wrapper / plain).
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

#include <muParser.h>

#include "Utils/mathParser/MathParser.hh"

namespace {

// Ten operations: * + * - / + * - sin *
const char* const expression = "a*b + c*d - a/c + b*d - sin(a) * c";
// A fixed count makes both benchmarks do the same number of evaluations per repetition, instead of
// a count the library picks for each by its speed.
constexpr benchmark::IterationCount iterations = 10'000'000;

void PlainMuParser(benchmark::State& state) {
  mu::Parser parser;
  // The plain parser takes its functions from the same MathParser helper, and this happens before
  // the expression is set.
  Tessaron::MathParser::DefineFunctions(parser);
  // muParser keeps the addresses given to DefineVar and reads the values at each Eval, so these
  // locals must live as long as the parser is used.
  double a = 1.5, b = 2.5, c = 0.75, d = -3.0;
  parser.DefineVar("a", &a);
  parser.DefineVar("b", &b);
  parser.DefineVar("c", &c);
  parser.DefineVar("d", &d);
  parser.SetExpr(expression);
  for (auto _ : state)
    benchmark::DoNotOptimize(parser.Eval());
}

void MathParserEval(benchmark::State& state) {
  Tessaron::MathParser mp;
  // All later calls name this handle, which ties the four variables and the expression together.
  const Tessaron::MathParser::Handle h = mp.GetNewHandle(false);
  mp.RegisterVariable(h, "a", 1.5);
  mp.RegisterVariable(h, "b", 2.5);
  mp.RegisterVariable(h, "c", 0.75);
  mp.RegisterVariable(h, "d", -3.0);
  mp.SetExpr(h, expression);
  for (auto _ : state)
    benchmark::DoNotOptimize(mp.Eval(h));
}

// The names registered here are the keys that Ratio looks up, so renaming a benchmark function
// means changing the strings there too. ReportAggregatesOnly leaves out the five single
// repetitions and keeps aggregates such as the median.
BENCHMARK(PlainMuParser)->Iterations(iterations)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MathParserEval)->Iterations(iterations)->Repetitions(5)->ReportAggregatesOnly(true);

// Collects the median times to print their ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // The library calls this as groups of runs finish, so the maps fill up over several calls. The
  // key is the bare function name, without the suffixes for iterations and repetitions.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median") {
        realMedians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        cpuMedians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Both medians must have been collected: at() throws std::out_of_range if either is missing, for
  // example when a filter leaves one benchmark out. Medians of 30 ns and 20 ns give 1.5, so a
  // value above 1 means the wrapper is slower.
  static double Ratio(const std::map<std::string, double>& medians) {
    return medians.at("MathParserEval") / medians.at("PlainMuParser");
  }
  double RealRatio() const { return Ratio(realMedians_); }
  double CpuRatio() const { return Ratio(cpuMedians_); }

private:
  std::map<std::string, double> realMedians_, cpuMedians_;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Has to finish before the ratios are read below, since this call fills the reporter's maps.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "MathParser::Eval / plain muParser Eval, median wall time: "
            << reporter.RealRatio() << ", median CPU time: " << reporter.CpuRatio()
            << std::endl;
  benchmark::Shutdown();
  return 0;
}
