// The expression post-processing over 10^6 nodes of a grid against a plain
// muParser loop evaluating the same expression over the same node values
// and coordinates, in one run. Prints the ratio of the median wall-clock
// times (post-processing / plain loop).
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <muParser.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "DataInOut/PostProc/PostProc.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Results/Result.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/StartupTables.hh"

namespace {

using namespace Tessaron;

// Both benchmarks evaluate this string. At node 2, T = 0.001, x = 0.001 and y = 0, which gives
// 2*0.001 + 1 + 0 = 1.002.
const char* const expression = "2*T+1+x*y";
// Gives 1000 * 1000 = 10^6 nodes and 999 * 999 = 998001 quadrilaterals.
constexpr UInt side = 1000; // side × side nodes

// Builds the grid, its domain and the nodal input that both benchmarks share. The grid member is a
// plain pointer that owns nothing; the shared pointer to the grid is handed to the domain, which
// is kept here as a member.
struct Setup {
  Setup() {
    Test::InitStartupTables();
    auto g = std::make_shared<GridVRT>(2, nullptr, nullptr, "default");
    g->RegisterRegion("plate", false);
    g->AddNodes(side * side);
    Vector<double> c(3, 0.0);
    for (UInt j = 0; j < side; ++j)
      for (UInt i = 0; i < side; ++i) {
        c[0] = double(i) / side;
        c[1] = double(j) / side;
        // Nodes are numbered from 1 with x running fastest: i = 2, j = 3 is node 3003. The third
        // coordinate stays 0.
        g->SetNodeCoordinate(1 + i + side * j, c);
      }
    const UInt n = side - 1;
    g->AddElems(n * n);
    for (UInt j = 0; j < n; ++j)
      for (UInt i = 0; i < n; ++i) {
        // The lower left corner of the cell. Nodes advance by side per row but elements by n, so i
        // = 0, j = 1 is element 1000 with first node 1001. The corners run counter-clockwise: the
        // first cell has nodes 1, 2, 1002, 1001.
        const UInt a = 1 + i + side * j;
        g->SetElemData(1 + i + n * j, ET_QUAD4, 0, StdVector<UInt>{a, a + 1, a + 1 + side, a + side});
      }
    g->FinishInit();
    grid = g.get();
    dom = std::make_unique<Domain>(std::make_shared<ParamNode>());
    dom->AddGrid("default", g);
    dom->AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));

    auto info = std::make_shared<ResultInfo>();
    info->resultName = "temp";
    info->dofNames.Push_back("");
    info->definedOn = ResultInfo::NODE;
    input = std::make_shared<Result<double>>();
    input->resultInfo = info;
    input->entityList = grid->GetEntityList(EntityList::NODE_LIST, "plate");
    // The data are sized and filled by position in the entity list, not by node number.
    const UInt count = input->entityList->GetSize();
    input->data.Resize(count);
    for (UInt i = 0; i < count; ++i)
      input->data[i] = 0.001 * i;
    // The plain loop's inputs: the same values and coordinates, list order.
    for (EntityIterator it = input->entityList->GetIterator(); !it.IsEnd(); ++it) {
      grid->GetNodeCoordinate(c, it.GetNode(), true);
      xs.push_back(c[0]);
      ys.push_back(c[1]);
    }
  }
  Grid* grid = nullptr;
  std::unique_ptr<Domain> dom;
  std::shared_ptr<Result<double>> input;
  std::vector<double> xs, ys;
};

// The static object is built on the first call and reused afterwards, by both benchmarks and in
// all repetitions. Both call it before their timed loop, so the construction is not measured.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void PlainMuParserLoop(benchmark::State& state) {
  Setup& s = TheSetup();
  mu::Parser parser;
  MathParser::DefineFunctions(parser);
  // The parser holds the addresses of these three variables. The loop passes each node's values to
  // it by writing them here before Eval.
  double t = 0, x = 0, y = 0;
  parser.DefineVar("T", &t);
  parser.DefineVar("x", &x);
  parser.DefineVar("y", &y);
  parser.SetExpr(expression);
  const UInt count = s.input->data.GetSize();
  // Allocated once outside the timed loop, so that only the evaluation and the stores are
  // measured.
  std::vector<double> out(count);
  for (auto _ : state) {
    for (UInt i = 0; i < count; ++i) {
      t = s.input->data[i];
      x = s.xs[i];
      y = s.ys[i];
      out[i] = parser.Eval();
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void PostProcFuncApply(benchmark::State& state) {
  Setup& s = TheSetup();
  StdVector<std::shared_ptr<PostProc>> procs;
  // The variable name T ties the input result to the T of the expression. The first piece is
  // wrapped in std::string because two C strings cannot be joined with +.
  GeneratePostProcs(Xerces::ParseString(std::string("<postProc><function><resultName>f"
                                                    "</resultName><unit>K</unit><inputResult>"
                                                    "<variableName>T</variableName></inputResult>"
                                                    "<scalar><realFunc>") +
                                        expression +
                                        "</realFunc><imagFunc></imagFunc></scalar><postProcId>"
                                        "</postProcId><writeResult>yes</writeResult><outputIds>"
                                        "</outputIds></function></postProc>"),
                    s.grid, procs);
  // Set once before timing; each iteration then applies the function to the same input again.
  procs[0]->SetInputResult(s.input);
  for (auto _ : state)
    procs[0]->Apply();
}

// Three iterations in each of five repetitions make 15 passes over the nodes. Times are reported
// per iteration, and the unit set here is what the "_ms" labels in Finalize rely on.
BENCHMARK(PlainMuParserLoop)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(PostProcFuncApply)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Gathers medians while the benchmarks report and prints the ratio once at the end, so it needs
// both functions to have run under the names used as keys.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The library calls this after the last benchmark has been reported, when both medians are
  // stored. If one is missing, at() throws std::out_of_range.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::cout << "postproc_func_ms: " << medians_.at("PostProcFuncApply") << "\n"
              << "plain_muparser_ms: " << medians_.at("PlainMuParserLoop") << "\n"
              << "ratio: " << medians_.at("PostProcFuncApply") / medians_.at("PlainMuParserLoop")
              << "\n";
  }

private:
  std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // The ratio lines come out within this call, through the reporter's Finalize.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
