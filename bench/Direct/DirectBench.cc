// Factorisation and solve of the Poisson matrix (2-D 5-point on a k x k grid,
// or 3-D 7-point on a k x k x k grid) through the PARDISO solver class
// (symmetric storage with posDef: type 2; general storage: type 11), through
// the PARDISO-shaped layer alone, and through CHOLMOD and UMFPACK called
// directly with the same ordering (METIS nested dissection), in one run.
// Type 11 refines up to 10 steps: UMFPACK runs also with that limit. Each side
// solves several times with one factorisation: "solve" is the first,
// "resolve" the best of the further ones (what a preconditioner sees once per
// outer iteration; the best of several damps the load of a shared machine).
// Prints key: value lines; usage: bench_Direct [k] [repetitions] [dimension].

#include <suitesparse/cholmod.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/Graph/BaseGraph.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "VELAX/external/suitesparse/PardisoLayer.hh"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

//! Compressed rows (from 0) of the Poisson matrix, every row ascending;
//! upper keeps columns >= row.
struct Csr {
  std::vector<int> ia{0}, ja;
  std::vector<double> val;
};
Csr Poisson(int k, int dim, bool upper) {
  Csr m;
  const int layers = dim == 3 ? k : 1;
  const double diag = 2.0 * dim;
  for (int z = 0; z < layers; ++z)
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x) {
        const int row = x + k * (y + k * z);
        const int cols[] = {z > 0 ? row - k * k : -1, y > 0 ? row - k : -1, x > 0 ? row - 1 : -1, row,
                            x + 1 < k ? row + 1 : -1, y + 1 < k ? row + k : -1,
                            z + 1 < layers ? row + k * k : -1};
        for (int c : cols)
          if (c >= 0 && (!upper || c >= row)) {
            m.ja.push_back(c);
            m.val.push_back(c == row ? diag : -1.0);
          }
        m.ia.push_back(static_cast<int>(m.ja.size()));
      }
  return m;
}

struct Times {
  double factor = 1e300, solve = 1e300, resolve = 1e300;
  //! Refinement steps of the last solve, where the side reports them.
  int steps = -1;
  void Keep(double f, double s, double again) {
    factor = std::min(factor, f);
    solve = std::min(solve, s);
    resolve = std::min(resolve, again);
  }
};

//! Up to refineSteps steps of iterative refinement (iparm[7]).
constexpr int RESOLVES = 4;

//! The best seconds of RESOLVES calls of solve().
template <class F>
double BestResolve(F solve) {
  double best = 1e300;
  for (int i = 0; i < RESOLVES; ++i) {
    const auto t0 = Clock::now();
    solve();
    best = std::min(best, Seconds(t0, Clock::now()));
  }
  return best;
}

Times Layer(int mtype, Csr m, int n, const std::vector<double>& b, int reps, int refineSteps = 0) {
  for (int& v : m.ia) ++v;
  for (int& v : m.ja) ++v;
  Times t;
  std::vector<double> x(n);
  for (int r = 0; r < reps; ++r) {
    void* pt[64] = {};
    int iparm[64] = {}, one = 1, msglvl = 0, error = 0, phase;
    Tessaron::PardisoLayer::pardisoinit(pt, &mtype, iparm);
    iparm[7] = refineSteps;
    auto call = [&](int p, const double* rhs, double* sol) {
      phase = p;
      Tessaron::PardisoLayer::pardiso(pt, &one, &one, &mtype, &phase, &n, m.val.data(), m.ia.data(),
                                      m.ja.data(), nullptr, &one, iparm, &msglvl,
                                      const_cast<double*>(rhs), sol, &error);
      if (error != 0) {
        std::fprintf(stderr, "layer phase %d: error %d\n", p, error);
        std::exit(1);
      }
    };
    const auto t0 = Clock::now();
    call(11, nullptr, nullptr);
    call(22, nullptr, nullptr);
    const auto t1 = Clock::now();
    call(33, b.data(), x.data());
    const auto t2 = Clock::now();
    const double again = BestResolve([&] { call(33, b.data(), x.data()); });
    t.steps = iparm[6];
    call(-1, nullptr, nullptr);
    t.Keep(Seconds(t0, t1), Seconds(t1, t2), again);
  }
  return t;
}

//! CHOLMOD on the upper triangle in compressed columns (the upper rows read as
//! columns of the lower triangle of this symmetric matrix: same arrays).
Times Cholmod(Csr m, int n, const std::vector<double>& b, int reps) {
  Times t;
  for (int r = 0; r < reps; ++r) {
    cholmod_common c;
    cholmod_start(&c);
    c.nmethods = 1;
    c.method[0].ordering = CHOLMOD_METIS;
    c.supernodal = CHOLMOD_SUPERNODAL;
    cholmod_sparse A{};
    A.nrow = A.ncol = n;
    A.nzmax = m.ja.size();
    A.p = m.ia.data();
    A.i = m.ja.data();
    A.x = m.val.data();
    A.stype = -1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = A.packed = 1;
    const auto t0 = Clock::now();
    cholmod_factor* L = cholmod_analyze(&A, &c);
    cholmod_factorize(&A, L, &c);
    const auto t1 = Clock::now();
    cholmod_dense B{};
    B.nrow = n;
    B.ncol = 1;
    B.nzmax = B.d = n;
    B.x = const_cast<double*>(b.data());
    B.xtype = CHOLMOD_REAL;
    B.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, &B, &c);
    const auto t2 = Clock::now();
    cholmod_free_dense(&X, &c);
    const double again = BestResolve([&] {
      X = cholmod_solve(CHOLMOD_A, L, &B, &c);
      cholmod_free_dense(&X, &c);
    });
    cholmod_free_factor(&L, &c);
    cholmod_finish(&c);
    t.Keep(Seconds(t0, t1), Seconds(t1, t2), again);
  }
  return t;
}

//! UMFPACK on the full matrix (symmetric: its rows are its columns), with up
//! to refineSteps steps of its iterative refinement.
Times Umfpack(Csr m, int n, const std::vector<double>& b, int reps, int refineSteps = 0) {
  Times t;
  std::vector<double> x(n);
  for (int r = 0; r < reps; ++r) {
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;
    control[UMFPACK_IRSTEP] = refineSteps;
    void *symbolic = nullptr, *numeric = nullptr;
    const auto t0 = Clock::now();
    umfpack_di_symbolic(n, n, m.ia.data(), m.ja.data(), m.val.data(), &symbolic, control, info);
    umfpack_di_numeric(m.ia.data(), m.ja.data(), m.val.data(), symbolic, &numeric, control, info);
    const auto t1 = Clock::now();
    umfpack_di_solve(UMFPACK_A, m.ia.data(), m.ja.data(), m.val.data(), x.data(), b.data(), numeric,
                     control, info);
    const auto t2 = Clock::now();
    const double again = BestResolve([&] {
      umfpack_di_solve(UMFPACK_A, m.ia.data(), m.ja.data(), m.val.data(), x.data(), b.data(), numeric,
                       control, info);
    });
    t.steps = refineSteps > 0 ? int(info[UMFPACK_IR_TAKEN]) : 0;
    umfpack_di_free_numeric(&numeric);
    umfpack_di_free_symbolic(&symbolic);
    t.Keep(Seconds(t0, t1), Seconds(t1, t2), again);
  }
  return t;
}

//! The suite's matrix of the same arrays: general rows, or the upper
//! triangle in symmetric rows (each row starts with its diagonal).
std::unique_ptr<Tessaron::StdMatrix> SuiteMatrix(const Csr& full, const Csr& upper, int n, bool symmetric) {
  using namespace Tessaron;
  std::vector<UInt> rowPtr(full.ia.begin(), full.ia.end()), colInd(full.ja.begin(), full.ja.end());
  if (!symmetric)
    return std::make_unique<CRS_Matrix<Double>>(n, UInt(full.ja.size()), rowPtr.data(), colInd.data(),
                                                full.val.data());
  BaseGraph graph(n, n, 7);
  for (int r = 0; r < n; ++r) {
    std::vector<UInt> cols(colInd.begin() + rowPtr[r], colInd.begin() + rowPtr[r + 1]);
    graph.AddCouplings({UInt(r)}, cols);
  }
  Permutation perm;
  graph.FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  auto scrs = std::make_unique<SCRS_Matrix<Double>>(n, n, graph.GetNnz());
  scrs->SetSparsityPattern(graph);
  // Same rows, diagonal first and ascending after it: the arrays of upper.
  std::copy(upper.val.begin(), upper.val.end(), scrs->GetDataPointer());
  return scrs;
}

Times Solver(const Csr& full, const Csr& upper, int n, bool symmetric, const std::vector<double>& b,
             int reps) {
  using namespace Tessaron;
  std::unique_ptr<StdMatrix> A = SuiteMatrix(full, upper, n, symmetric);
  Vector<Double> rhs(n), x(n);
  std::copy(b.begin(), b.end(), rhs.GetPointer());
  Times t;
  for (int r = 0; r < reps; ++r) {
    auto info = std::make_shared<ParamNode>(ParamNode::INSERT);
    auto xml = std::make_shared<ParamNode>(ParamNode::INSERT);
    xml->Get("posDef")->SetValue(symmetric);
    PardisoSolver<Double> solver(xml, info);
    const auto t0 = Clock::now();
    solver.Setup(*A);
    const auto t1 = Clock::now();
    solver.Solve(*A, rhs, x);
    const auto t2 = Clock::now();
    const double again = BestResolve([&] { solver.Solve(*A, rhs, x); });
    t.Keep(Seconds(t0, t1), Seconds(t1, t2), again);
  }
  return t;
}

void PrintRatio(const char* what, const char* a, const Times& ta, const char* b, const Times& tb) {
  std::printf("%s_%s_factor_s: %.4f\n%s_%s_factor_s: %.4f\n%s_%s_over_%s_factor_ratio: %.3f\n", what, a,
              ta.factor, what, b, tb.factor, what, a, b, ta.factor / tb.factor);
  std::printf("%s_%s_solve_s: %.4f\n%s_%s_solve_s: %.4f\n%s_%s_over_%s_solve_ratio: %.3f\n", what, a,
              ta.solve, what, b, tb.solve, what, a, b, ta.solve / tb.solve);
  std::printf("%s_%s_resolve_s: %.4f\n%s_%s_resolve_s: %.4f\n%s_%s_over_%s_resolve_ratio: %.3f\n", what,
              a, ta.resolve, what, b, tb.resolve, what, a, b, ta.resolve / tb.resolve);
}

void Print(const char* what, const Times& layer, const Times& direct) {
  std::printf("%s_layer_factor_s: %.4f\n%s_direct_factor_s: %.4f\n%s_factor_ratio: %.3f\n", what,
              layer.factor, what, direct.factor, what, layer.factor / direct.factor);
  std::printf("%s_layer_solve_s: %.4f\n%s_direct_solve_s: %.4f\n%s_solve_ratio: %.3f\n", what,
              layer.solve, what, direct.solve, what, layer.solve / direct.solve);
  std::printf("%s_layer_resolve_s: %.4f\n%s_direct_resolve_s: %.4f\n%s_resolve_ratio: %.3f\n", what,
              layer.resolve, what, direct.resolve, what, layer.resolve / direct.resolve);
  if (direct.steps >= 0)
    std::printf("%s_layer_refinement_steps: %d\n%s_direct_refinement_steps: %d\n", what, layer.steps,
                what, direct.steps);
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int k = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 3;
  const int dim = argc > 3 ? std::atoi(argv[3]) : 2;
  if (k < 2 || reps < 1 || (dim != 2 && dim != 3)) {
    std::fprintf(stderr, "usage: bench_Direct [k >= 2] [repetitions >= 1] [dimension 2 or 3]\n");
    return 2;
  }
  const int n = dim == 3 ? k * k * k : k * k;
  std::printf("dimension: %d\nunknowns: %d\n", dim, n);
  const std::vector<double> b(n, 1.0);
  const Csr upper = Poisson(k, dim, true), full = Poisson(k, dim, false);
  // Every repetition runs each side once, in turns, so that changes of the
  // machine's load hit all sides alike; the best of the repetitions counts.
  // The refinement limit that the solver sets for type 11.
  const int refineSteps = 10;
  Times cholmod, umfpack, umfpackRefined, layerSpd, layerNonsym, layerRefined, solverSpd, solverNonsym;
  auto keep = [](Times& t, const Times& run) {
    t.Keep(run.factor, run.solve, run.resolve);
    t.steps = run.steps;
  };
  for (int r = 0; r < reps; ++r) {
    keep(cholmod, Cholmod(upper, n, b, 1));
    keep(layerSpd, Layer(2, upper, n, b, 1));
    keep(solverSpd, Solver(full, upper, n, true, b, 1));
    keep(umfpack, Umfpack(full, n, b, 1));
    keep(layerNonsym, Layer(11, full, n, b, 1));
    keep(solverNonsym, Solver(full, upper, n, false, b, 1));
    keep(umfpackRefined, Umfpack(full, n, b, 1, refineSteps));
    keep(layerRefined, Layer(11, full, n, b, 1, refineSteps));
  }
  Print("cholmod_spd", layerSpd, cholmod);
  Print("umfpack_nonsym", layerNonsym, umfpack);
  PrintRatio("cholmod_spd", "solver", solverSpd, "direct", cholmod);
  PrintRatio("umfpack_nonsym", "solver", solverNonsym, "direct", umfpack);
  Print("umfpack_refined", layerRefined, umfpackRefined);
  PrintRatio("umfpack_refined", "solver", solverNonsym, "direct", umfpackRefined);
  return 0;
}
