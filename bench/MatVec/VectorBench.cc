// Dense vector updates and reductions against OpenBLAS in the same run, and
// a STREAM triad loop for the machine's memory bandwidth.

#include <benchmark/benchmark.h>

#include <vector>

#include "MatVec/BlockedSum.hh"
#include "MatVec/Vector.hh"
#include "StreamTriad.hh"

extern "C" {
// Fortran interface: every argument goes by address, even lengths and strides. The int parameters
// match a BLAS built with 32-bit integers; one with 64-bit integers would read past them.
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y,
            const int* incy);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
double dnrm2_(const int* n, const double* x, const int* incx);
}

using Tessaron::SingleVector;
using Tessaron::UInt;
using Tessaron::Vector;

namespace {

// The triad's array length, 80 MB per vector, so these rates can be set beside its bandwidth.
constexpr UInt LARGE = 10000000;

Vector<double> Filled(UInt n, double value) { return Vector<double>(n, value); }

// Bytes moved per call: reads and writes of 8-byte entries.
void SetBytes(benchmark::State& state, UInt n, int streams) {
  // The cast comes first so that the whole product is formed in 64 bits: at n = 10^7 and 3 streams
  // a call counts 240 MB, and 18 iterations already exceed 2^32.
  state.SetBytesProcessed(int64_t(state.iterations()) * n * 8 * streams);
}

void BM_VectorAxpy(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  Vector<double> y = Filled(n, 1.0), x = Filled(n, 0.5);
  for (auto _ : state) {
    // The cast makes overload resolution see the base class SingleVector instead of
    // Vector<double>.
    y.Axpy(0.999, static_cast<const SingleVector&>(x));
    benchmark::DoNotOptimize(y.GetPointer());
    benchmark::ClobberMemory();
  }
  // Three streams: x and y are read, y is written.
  SetBytes(state, n, 3);
}

void BM_BlasDaxpy(benchmark::State& state) {
  const int n = int(state.range(0)), one = 1;
  const double a = 0.999;
  std::vector<double> y(n, 1.0), x(n, 0.5);
  for (auto _ : state) {
    // Here the factor scales x, not y, so y grows by 0.4995 per call; the traffic is the same two
    // reads and one write.
    daxpy_(&n, &a, x.data(), &one, y.data(), &one);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, n, 3);
}

// The same update as a plain sequential loop: the cost of the parallel region.
void BM_SerialAxpyLoop(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  std::vector<double> y(n, 1.0), x(n, 0.5);
  for (auto _ : state) {
    // From y = 1 the entries go to 1.499 and on towards 0.5 / (1 - 0.999) = 500, so no iteration
    // count drives them to overflow or to subnormal values.
    for (UInt i = 0; i < n; ++i)
      y[i] = y[i] * 0.999 + x[i];
    // y is not read after the loop, so without this pair the compiler could drop the stores.
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, n, 3);
}

void BM_VectorInner(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  Vector<double> y = Filled(n, 1.0), x = Filled(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(y.Inner(x));
  SetBytes(state, n, 2);
}

void BM_BlasDdot(benchmark::State& state) {
  const int n = int(state.range(0)), one = 1;
  std::vector<double> y(n, 1.0), x(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(ddot_(&n, x.data(), &one, y.data(), &one));
  SetBytes(state, n, 2);
}

void BM_VectorNormL2(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  Vector<double> x = Filled(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(x.NormL2());
  // The norm reads x alone and writes nothing back, hence one stream.
  SetBytes(state, n, 1);
}

void BM_BlasDnrm2(benchmark::State& state) {
  const int n = int(state.range(0)), one = 1;
  std::vector<double> x(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(dnrm2_(&n, x.data(), &one));
  SetBytes(state, n, 1);
}

// The two forms the reductions choose between by size: one sequential loop,
// and the blocked sum in parallel. Their crossing picks REDUCTION_PARALLEL_MIN.
void BM_SequentialInnerLoop(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  std::vector<double> y(n, 1.0), x(n, 0.5);
  for (auto _ : state) {
    // Starts afresh in each iteration; with these fills the sum is exactly n / 2.
    double sum = 0.0;
    for (UInt i = 0; i < n; ++i)
      sum += x[i] * y[i];
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state, n, 2);
}

void BM_BlockedInner(benchmark::State& state) {
  const UInt n = UInt(state.range(0));
  std::vector<double> y(n, 1.0), x(n, 0.5);
  // Raw pointers let the lambda capture by value and index the arrays directly.
  const double* a = x.data();
  const double* b = y.data();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Tessaron::BlockedSum<double>(n, [a, b](UInt i) { return a[i] * b[i]; }));
  SetBytes(state, n, 2);
}

} // namespace

// Wall-clock time, because the default CPU time covers the main thread only and would miss the
// work of the other threads.
BENCHMARK(BM_StreamTriad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VectorAxpy)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlasDaxpy)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VectorInner)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlasDdot)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VectorNormL2)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlasDnrm2)->Arg(LARGE)->Unit(benchmark::kMillisecond)->UseRealTime();
// Per-call overhead of the parallel update on short vectors.
BENCHMARK(BM_VectorAxpy)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_SerialAxpyLoop)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();
BENCHMARK(BM_BlasDaxpy)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

// Doubles from 4096 to 524288, eight lengths. Keep the three ranges equal, so that the curves can
// be compared point by point.
BENCHMARK(BM_SequentialInnerLoop)->RangeMultiplier(2)->Range(1 << 12, 1 << 19)->UseRealTime();
BENCHMARK(BM_BlockedInner)->RangeMultiplier(2)->Range(1 << 12, 1 << 19)->UseRealTime();
BENCHMARK(BM_BlasDdot)->RangeMultiplier(2)->Range(1 << 12, 1 << 19)->UseRealTime();

BENCHMARK_MAIN();
