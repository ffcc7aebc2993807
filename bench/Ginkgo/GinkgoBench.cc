// Through the Ginkgo-shaped layer on the 2-D Poisson matrix (5-point, k x k
// grid, b = 1, x0 = 0): CG with Jacobi to relative residual 1e-8 (time per
// iteration), then CG with one multigrid cycle per application on the
// grids k/4, k/2 and k (iterations, which should stay flat, and the times
// of the set-up and of the solve). Prints
// key: value lines; usage: bench_Ginkgo [k] [repetitions].

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VELAX/external/ginkgo/GinkgoLog.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"
#include "support/Poisson2D.hh"

using namespace Tessaron::gko;

namespace {

// The matrix arrays live in the base class; this type only adds a way to present them to the
// solver layer.
struct Poisson : Tessaron::Bench::Poisson2D<int32> {
  using Poisson2D::Poisson2D;
  // Wraps n, ptr, col and val as a CSR matrix of n rows and n columns. The array views point into
  // this object's vectors, so the object has to outlive the returned matrix and its vectors must
  // not be resized meanwhile.
  std::shared_ptr<const matrix::Csr<double, int32>> View(const std::shared_ptr<const Executor>& exec) const {
    const size_type rows = size_type(n), nnz = val.size();
    return matrix::Csr<double, int32>::create_const(exec, {rows, rows},
                                                    array<double>::const_view(exec, nnz, val.data()),
                                                    array<int32>::const_view(exec, nnz, col.data()),
                                                    array<int32>::const_view(exec, rows + 1, ptr.data()));
  }
};

struct Outcome {
  double setupSeconds = 0.0;
  // Starts far above any real time, so the first repetition replaces it in the std::min of Solve.
  double seconds = 1e300;
  size_type iterations = 0;
  double residual = 0.0;
};

//! Solves with CG and the preconditioner factory, best of reps.
Outcome Solve(const Poisson& P, std::shared_ptr<const LinOpFactory> precond, int reps) {
  auto exec = OmpExecutor::create();
  auto A = P.View(exec);
  // The clock starts after the view exists, so the set-up time covers building the factories and
  // generate(A), where the preconditioner is set up.
  const auto s0 = std::chrono::steady_clock::now();
  // Either criterion ends the iteration: the cap of 100000 stops a run that does not converge. The
  // residual is measured against the norm of b, which equals the initial residual because x starts
  // at zero.
  auto solver = solver::Cg<double>::build()
                    .with_criteria(stop::Iteration::build().with_max_iters(100000).on(exec),
                                   stop::ResidualNorm<double>::build()
                                       .with_reduction_factor(1e-8)
                                       .with_baseline(stop::mode::rhs_norm)
                                       .on(exec))
                    .with_preconditioner(std::move(precond))
                    .on(exec)
                    ->generate(A);
  Outcome out;
  out.setupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
  auto logger = log::Convergence<double>::create();
  solver->add_logger(logger);
  const size_type n = size_type(P.n);
  auto b = matrix::Dense<double>::create(exec, {n, 1});
  auto x = matrix::Dense<double>::create(exec, {n, 1});
  for (size_type i = 0; i < n; ++i)
    b->at(i) = 1.0;
  for (int r = 0; r < reps; ++r) {
    // apply takes x as its starting guess, so without this reset a second repetition would begin
    // at the solution already found. The reset stays outside the timed part.
    for (size_type i = 0; i < n; ++i)
      x->at(i) = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    solver->apply(b.get(), x.get());
    out.seconds = std::min(out.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    out.iterations = logger->get_num_iterations();
  }
  // The true relative residual of the returned solution.
  std::vector<double> Ax(n);
  A->Multiply(x->get_const_values(), Ax.data());
  double rr = 0.0;
  for (size_type i = 0; i < n; ++i)
    rr += (1.0 - Ax[i]) * (1.0 - Ax[i]);
  // b is all ones, so its norm is sqrt(n), and dividing rr by n under the root gives |b - Ax| /
  // |b|.
  out.residual = std::sqrt(rr / double(n));
  return out;
}

} // namespace

int main(int argc, char** argv) {
  const int k = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 1;
  // With k = 8 the coarsest grid below still has k / 4 = 2 points per side. Text that is not a
  // number becomes 0 in atoi and is rejected here.
  if (k < 8 || reps < 1) {
    std::fprintf(stderr, "usage: bench_Ginkgo [k >= 8] [repetitions >= 1]\n");
    return 1;
  }
  auto exec = OmpExecutor::create();
  const Poisson P(k);
  const Outcome jacobi = Solve(P, preconditioner::Jacobi<double>::build().with_max_block_size(1).on(exec), reps);
  std::printf("ginkgo_unknowns: %d\n", P.n);
  std::printf("ginkgo_iterations: %zu\n", jacobi.iterations);
  std::printf("ginkgo_residual: %.3g\n", jacobi.residual);
  std::printf("ginkgo_solve_s: %.4f\n", jacobi.seconds);
  // The lower bound of 1 avoids a division by zero when the solver reports no iteration.
  std::printf("ginkgo_s_per_iteration: %.3g\n", jacobi.seconds / double(std::max<size_type>(jacobi.iterations, 1)));
  // The key names carry the number of unknowns: k = 1000 gives grids 250, 500 and 1000, hence the
  // suffixes 62500, 250000 and 1000000.
  for (int grid : {k / 4, k / 2, k}) {
    // The temporary Poisson lives until this full expression ends, so its arrays stay valid for
    // the whole Solve call that views them.
    const Outcome amg = Solve(Poisson(grid),
                              solver::Multigrid<double>::build()
                                  .with_mg_level(multigrid::Pgm<double>::build().with_deterministic(true).on(exec))
                                  .with_criteria(stop::Iteration::build().with_max_iters(1).on(exec))
                                  .on(exec),
                              1);
    std::printf("ginkgo_amg_iterations_%d: %zu\n", grid * grid, amg.iterations);
    std::printf("ginkgo_amg_setup_s_%d: %.4f\n", grid * grid, amg.setupSeconds);
    std::printf("ginkgo_amg_solve_s_%d: %.4f\n", grid * grid, amg.seconds);
  }
  return 0;
}
