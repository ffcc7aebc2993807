// The nev eigenvalues nearest sigma of the 3-D 7-point Laplacian on m^3
// points through the arpack eigensolver (pardiso inner solver), and all
// eigenvalues of an interval holding them through the feast eigensolver.
// Prints key: value lines; usage: bench_Eigen m nev sigma [arpack|feast|both].

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/Vector.hh"
#include "VELAX/Graph/BaseGraph.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/arpack/ArpackSolver.hh"
#include "VELAX/solver/ArpackEigenSolver.hh"
#include "VELAX/solver/FeastEigenSolver.hh"

using namespace Tessaron;

namespace {

std::shared_ptr<ParamNode> Node(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  return node;
}

// Point (i, j, k) becomes row (i * m + j) * m + k, so k runs fastest: with m = 3, (1, 2, 0) is row
// 15. The grid is walked twice, first to collect the sparsity pattern and then to fill in the
// values.
std::unique_ptr<SCRS_Matrix<double>> Laplacian(UInt m) {
  const UInt n = m * m * m;
  BaseGraph graph(n, n, 7);
  auto at = [m](UInt i, UInt j, UInt k) { return (i * m + j) * m + k; };
  for (UInt i = 0; i < m; ++i)
    for (UInt j = 0; j < m; ++j)
      for (UInt k = 0; k < m; ++k) {
        const UInt p = at(i, j, k);
        graph.AddCouplings({p}, {p});
        // Only the forward neighbours are visited, so each pair comes up once. The value n, one
        // past the last row, stands for a neighbour outside the grid. With m = 3, p = 2 gives {27,
        // 5, 11}, and 27 is skipped.
        for (UInt q : {k + 1 < m ? at(i, j, k + 1) : n, j + 1 < m ? at(i, j + 1, k) : n,
                       i + 1 < m ? at(i + 1, j, k) : n})
          if (q < n) {
            graph.AddCouplings({p}, {q});
            graph.AddCouplings({q}, {p});
          }
      }
  Permutation perm;
  // Without reordering a row number stays equal to the grid index, which the second pass relies on
  // when it addresses entries by at().
  graph.FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  auto A = std::make_unique<SCRS_Matrix<double>>(n, n, graph.GetNnz());
  A->SetSparsityPattern(graph);
  for (UInt i = 0; i < m; ++i)
    for (UInt j = 0; j < m; ++j)
      for (UInt k = 0; k < m; ++k) {
        const UInt p = at(i, j, k);
        // Points on the boundary keep the full 6 although they have fewer neighbours. This is the
        // zero Dirichlet condition that the closed-form eigenvalues in main assume.
        A->SetMatrixEntry(p, p, 6.0, true);
        // Must yield the same pairs as the pattern pass above.
        for (UInt q : {k + 1 < m ? at(i, j, k + 1) : n, j + 1 < m ? at(i, j + 1, k) : n,
                       i + 1 < m ? at(i + 1, j, k) : n})
          if (q < n)
            A->SetMatrixEntry(p, q, -1.0, true);
      }
  return A;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
  const int m = argc > 1 ? std::atoi(argv[1]) : 47;
  const int nev = argc > 2 ? std::atoi(argv[2]) : 20;
  const double sigma = argc > 3 ? std::atof(argv[3]) : 0.5;
  const std::string which = argc > 4 ? argv[4] : "both";
  // atoi returns 0 for text that is not a number, so such arguments end here too.
  if (m < 3 || nev < 1) {
    std::fprintf(stderr, "usage: bench_Eigen m nev sigma [arpack|feast|both]\n");
    return 1;
  }
  const UInt n = UInt(m) * m * m;
  auto A = Laplacian(UInt(m));
  // The exact eigenvalues, for the interval of the feast search.
  std::vector<double> t(m), exact;
  // Eigenvalues of the 1-D operator; every sum of three of them is one of the 3-D operator. For m
  // = 3 they are 0.5858, 2 and 3.4142, so the smallest sum is 1.7574.
  for (int k = 1; k <= m; ++k)
    t[k - 1] = 2.0 - 2.0 * std::cos(k * std::numbers::pi / (m + 1));
  for (double a : t)
    for (double b : t)
      for (double c : t)
        exact.push_back(a + b + c);
  std::sort(exact.begin(), exact.end(),
            [&](double x, double y) { return std::abs(x - sigma) < std::abs(y - sigma); });
  const double lo = *std::min_element(exact.begin(), exact.begin() + nev);
  const double hi = *std::max_element(exact.begin(), exact.begin() + nev);
  // The binary searches below need ascending order. This discards the order by distance, so lo and
  // hi have to be taken first.
  std::sort(exact.begin(), exact.end());
  // Interval boundaries halfway to the neighbouring distinct values.
  auto below = std::lower_bound(exact.begin(), exact.end(), lo - 1e-12);
  // The tolerance catches copies of a multiple eigenvalue that differ by rounding because their
  // terms were added in another order.
  auto above = std::upper_bound(exact.begin(), exact.end(), hi + 1e-12);
  // At either end of the spectrum there is no neighbour to halve the distance to, so a small
  // margin is used.
  const double emin = below == exact.begin() ? lo - 1e-3 : 0.5 * (lo + *(below - 1));
  const double emax = above == exact.end() ? hi + 1e-3 : 0.5 * (hi + *above);
  // Can exceed nev, since multiple eigenvalues are counted whole. With m = 3, nev = 2 and sigma =
  // 0.5, hi is the triple value 3.1716, so inside is 4 and emax is 3.8787.
  const long inside = long(above - below);
  std::printf("unknowns: %u\nnev: %d\nsigma: %g\n", n, nev, sigma);

  auto strategy = std::make_shared<SolStrategyStd>(Node("standard"));
  auto solverList = Node("solverList");
  solverList->Get("pardiso", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
  auto precondList = Node("precondList");
  precondList->Get("Id", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));

  if (which != "feast") {
    auto xml = Node("arpack");
    ArpackEigenSolver arpack(strategy, xml, solverList, precondList, Node("info"));
    // The time covers setup and solution, but not the construction of the solver.
    const auto start = std::chrono::steady_clock::now();
    arpack.SetupStandard(*A, false);
    Vector<double> vals, errs;
    arpack.CalcEigenValues(vals, errs, UInt(nev), sigma);
    std::printf("arpack_s: %.3f\narpack_found: %u\n", Seconds(start), vals.GetSize());
    double worst = 0.0;
    for (UInt i = 0; i < errs.GetSize(); ++i)
      worst = std::max(worst, errs[i]);
    std::printf("arpack_max_residual: %.3e\narpack_rci_total: %d\n", worst,
                arpack.GetArpackSolver()->rciTotal_);
    std::vector<double> got(vals.GetPointer(), vals.GetPointer() + vals.GetSize());
    std::sort(got.begin(), got.end());
    std::printf("arpack_min: %.12f\narpack_max: %.12f\n", got.front(), got.back());
  }
  if (which != "arpack") {
    auto xml = Node("feast");
    // The FEAST subspace has to be larger than the number of eigenvalues in the interval. The
    // margin is at least 8: inside = 4 gives 12, inside = 20 gives 40.
    xml->Get("m0")->SetValue(UInt(std::max<long>(2 * inside, inside + 8)));
    FeastEigenSolver feast(strategy, xml, solverList, precondList, Node("info"));
    const auto start = std::chrono::steady_clock::now();
    feast.SetupStandard(*A, false);
    Vector<double> vals, errs;
    // With failbit set, output through std::cout is dropped until clear(). The results are printed
    // with printf and are not affected.
    std::cout.setstate(std::ios::failbit); // the attempt lines
    feast.CalcEigenValuesInInterval(vals, errs, emin, emax);
    std::cout.clear();
    std::printf("feast_s: %.3f\nfeast_interval: %.12f %.12f\nfeast_expected: %ld\nfeast_found: %u\n",
                Seconds(start), emin, emax, inside, vals.GetSize());
    double worst = 0.0;
    for (UInt i = 0; i < errs.GetSize(); ++i)
      worst = std::max(worst, errs[i]);
    std::printf("feast_max_residual: %.3e\n", worst);
  }
  return 0;
}
