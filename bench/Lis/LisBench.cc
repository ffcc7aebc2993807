// CG with Jacobi to 1e-8 on the 2-D Poisson matrix (5-point, k x k grid)
// through the Lis-shaped layer. Prints key: value lines; usage:
// bench_Lis [k] [repetitions].

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VELAX/external/lis/LisLayer.hh"
#include "support/Poisson2D.hh"

using namespace Tessaron::lis;

int main(int argc, char** argv) {
  const int k = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 1;
  if (k < 2 || reps < 1) {
    std::fprintf(stderr, "usage: bench_Lis [k >= 2] [repetitions >= 1]\n");
    return 1;
  }
  const int n = k * k;
  const Tessaron::Bench::Poisson2D<std::uint32_t> P(k);
  const std::vector<std::uint32_t>& ptr = P.ptr;
  const std::vector<std::uint32_t>& index = P.col;
  const std::vector<double>& value = P.val;
  // Has to come before the other lis calls, with lis_finalize as the last one.
  lis_initialize(-1, nullptr);
  LIS_MATRIX A = nullptr;
  LIS_VECTOR b = nullptr, x = nullptr;
  LIS_SOLVER solver = nullptr;
  LIS_PRECON precon = nullptr;
  lis_matrix_create(0, &A);
  lis_matrix_set_size(A, n, 0);
  // Passes the arrays held by P, which must stay alive as long as A uses them.
  lis_matrix_set_csr(int(index.size()), ptr.data(), index.data(), value.data(), A);
  lis_matrix_assemble(A);
  lis_vector_duplicate(A, &b);
  lis_vector_duplicate(b, &x);
  lis_vector_set_all(1.0, b);
  lis_solver_create(&solver);
  // In Lis, -i 1 selects CG and -p 1 Jacobi; the cap on iterations ends a run that does not
  // converge.
  if (lis_solver_set_option("-i 1 -p 1 -tol 1e-8 -maxiter 100000", solver) != LIS_SUCCESS)
    return 1;
  lis_solver_set_matrix(A, solver);
  // Needs the solver with its matrix already set. It is created once, so its cost is not part of
  // the solve time.
  lis_precon_create(solver, &precon);
  double best = 1e300, residual = 0.0;
  int iterations = 0;
  for (int r = 0; r < reps; ++r) {
    // x carries the starting guess, so it returns to zero before every repetition; otherwise later
    // solves would start from the solution.
    lis_vector_set_all(0.0, x);
    const auto t0 = std::chrono::steady_clock::now();
    lis_solve_kernel(A, b, x, solver, precon);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Iterations and residual come from the last repetition, while the time is the best of all.
    lis_solver_get_iter(solver, &iterations);
    lis_solver_get_residualnorm(solver, &residual);
  }
  std::printf("lis_unknowns: %d\n", n);
  std::printf("lis_iterations: %d\n", iterations);
  std::printf("lis_residual: %.3g\n", residual);
  std::printf("lis_solve_s: %.4f\n", best);
  std::printf("lis_s_per_iteration: %.3g\n", best / std::max(iterations, 1));
  lis_precon_destroy(precon);
  lis_solver_destroy(solver);
  lis_vector_destroy(b);
  lis_vector_destroy(x);
  // Detaches the arrays from A before it is destroyed, because they belong to the vectors in P,
  // which free them.
  lis_matrix_unset(A);
  lis_matrix_destroy(A);
  lis_finalize();
  return 0;
}
