#ifndef TESSARON_BENCH_MATVEC_STREAMTRIAD_HH
#define TESSARON_BENCH_MATVEC_STREAMTRIAD_HH

// The STREAM triad a = b + s * c over 10^7 doubles with all threads: the
// machine's memory bandwidth, measured in the same run as the kernels.

#include <benchmark/benchmark.h>

#include <vector>

inline void BM_StreamTriad(benchmark::State& state) {
  const long long n = 10000000;
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  const double s = 3.0;
  for (auto _ : state) {
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < n; ++i)
      a[i] = b[i] + s * c[i];
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * n * 8 * 3);
}

#endif
