// Second-order hexahedron (HEXA20): values and local derivatives at the 27
// points of the 3 x 3 x 3 Gauss rule, once from the point caches and once
// evaluated from the formulas (uncached reference). Reported per point.
#include <benchmark/benchmark.h>

#include "Domain/ElemMapping/IntScheme.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"

using namespace Tessaron;

namespace {

struct Setup {
  Setup() {
    Elem::InitShapes();
    IntScheme scheme;
    StdVector<double> w;
    scheme.GetIntPoints(ST_HEX, IntScheme::GAUSS, IntegOrder(5), points, w);
    unnumbered = points;
    for (UInt i = 0; i < unnumbered.GetSize(); ++i)
      unnumbered[i].number = -1; // never cached
  }
  StdVector<LocPoint> points, unnumbered;
};

const Setup& GetSetup() {
  static Setup setup;
  return setup;
}

void Run(benchmark::State& state, const StdVector<LocPoint>& pts, FeH1LagrangeHex2& fe) {
  Vector<double> N;
  Matrix<double> dN;
  for (auto _ : state) {
    for (UInt i = 0; i < pts.GetSize(); ++i) {
      fe.GetShFnc(N, pts[i], nullptr);
      fe.GetLocDerivShFnc(dN, pts[i], nullptr);
      benchmark::DoNotOptimize(N.GetPointer());
      benchmark::DoNotOptimize(dN[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * pts.GetSize());
  // Seconds per point (printed with an SI prefix, e.g. 40n for 40 ns).
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(pts.GetSize()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Hex20Cached(benchmark::State& state) {
  const Setup& s = GetSetup();
  FeH1LagrangeHex2 fe;
  fe.PrecomputeShapeFncs(s.points);
  Run(state, s.points, fe);
}

void BM_Hex20Uncached(benchmark::State& state) {
  const Setup& s = GetSetup();
  FeH1LagrangeHex2 fe;
  Run(state, s.unnumbered, fe);
}

} // namespace

BENCHMARK(BM_Hex20Uncached);
BENCHMARK(BM_Hex20Cached);
BENCHMARK_MAIN();
