// Factorisation and solve of a band system through the lapackLU solver
// class. The matrix is a(r, c) = cos(0.37 r + 0.11 c) off the diagonal and
// 2 (kl + ku) + 2 + sin(r) on it (rows and columns from 0), the right-hand
// side all ones, so that a reference can build the same system. Prints
// key: value lines; usage: bench_Band [n] [kl] [ku] [repetitions].

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "VELAX/external/lapack/LapackLU.hh"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv) {
  using namespace Tessaron;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int kl = argc > 2 ? std::atoi(argv[2]) : 10;
  const int ku = argc > 3 ? std::atoi(argv[3]) : 10;
  const int reps = argc > 4 ? std::atoi(argv[4]) : 3;
  if (n < 1 || kl < 0 || ku < 0 || reps < 1) {
    std::fprintf(stderr, "usage: bench_Band [n >= 1] [kl >= 0] [ku >= 0] [repetitions >= 1]\n");
    return 2;
  }
  // The factor layout holds the band at the rows the solver reads as well.
  LapackGBMatrix<Double, Double> A(n, n, kl, ku, F77_REAL8);
  for (int c = 0; c < n; ++c)
    for (int r = std::max(0, c - ku); r <= std::min(n - 1, c + kl); ++r)
      A.GetBandArray()[A.Position(r, c)] =
          r == c ? 2.0 * (kl + ku) + 2.0 + std::sin(double(r)) : std::cos(0.37 * r + 0.11 * c);
  Vector<Double> b(n, 1.0), x(n);
  std::printf("band_n: %d\nband_kl: %d\nband_ku: %d\n", n, kl, ku);
  for (bool plain : {true, false}) {
    double best = 1e300, bestFactor = 1e300;
    for (int r = 0; r < reps; ++r) {
      auto xml = std::make_shared<ParamNode>(ParamNode::INSERT);
      xml->Get("tryScaling")->SetValue(!plain);
      xml->Get("refineSol")->SetValue(!plain);
      Lapack_LU solver(xml, std::make_shared<ParamNode>(ParamNode::INSERT));
      const auto t0 = Clock::now();
      solver.Setup(A);
      const auto t1 = Clock::now();
      solver.Solve(A, b, x);
      const auto t2 = Clock::now();
      best = std::min(best, Seconds(t0, t2));
      bestFactor = std::min(bestFactor, Seconds(t0, t1));
    }
    const char* what = plain ? "lapackLU_plain" : "lapackLU_scaled_refined";
    std::printf("%s_factor_s: %.4f\n%s_factor_and_solve_s: %.4f\n", what, bestFactor, what, best);
  }
  double sum = 0;
  for (int i = 0; i < n; ++i)
    sum += x[i];
  std::printf("band_solution_sum: %.12e\n", sum);
  return 0;
}
