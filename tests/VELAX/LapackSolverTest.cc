// The LAPACK band solvers through the solver factory: band LU on the band
// matrix the matrix factory makes, band Cholesky on symmetric compressed
// rows, against exact solutions, with their settings and refusals.

#include <random>

#include <gtest/gtest.h>

#include "BandFixtures.hh"
#include "MatVec/GenerateStdMatrixObject.hh"
#include "PardisoFixtures.hh"
#include "SolverFixtures.hh"
#include "VELAX/external/lapack/LapackLL.hh"
#include "VELAX/external/lapack/LapackLU.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {
namespace {

using C = Complex;

// Puts the element into a solverList under the id "default" and hands that list to the solver
// factory with a standard strategy. The node is shared, so a test that keeps it can read settings
// from it afterwards. The factory's raw pointer becomes the caller's to delete.
std::unique_ptr<BaseSolver> Generate(const BaseMatrix& A, const std::shared_ptr<ParamNode>& element) {
  auto list = Element("solverList");
  element->Get("id")->SetValue(std::string("default"));
  list->AddChild(element);
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  return std::unique_ptr<BaseSolver>(GenerateSolver(A, strategy, list, InfoRoot()));
}

//! The band matrix made by the matrix factory from d, as an assembly would.
template <class T>
std::unique_ptr<LapackGBMatrix<T, T>> FactoryBand(DenseBand<T>& d) {
  std::unique_ptr<StdMatrix> m(GenerateStdMatrixObject(IsComplexV<T> ? COMPLEX : DOUBLE, LAPACK_GB_MATRIX, d.n, d.n, 0));
  auto* band = dynamic_cast<LapackGBMatrix<T, T>*>(m.get());
  EXPECT_NE(band, nullptr);
  // The typed pointer takes over ownership; without release both unique_ptrs would delete the same
  // matrix.
  m.release();
  std::unique_ptr<LapackGBMatrix<T, T>> owned(band);
  auto graph = BandGraph(d);
  // The pattern has to come first because it fixes the band, and values have no place before that.
  owned->SetSparsityPattern(*graph);
  owned->SetValues(*BandCrs(d, *graph));
  return owned;
}

//! b = A x for a known x, the largest deviation of the solve from x relative to max |x|.
template <class T>
double SolveKnown(BaseSolver& solver, BaseMatrix& A, DenseBand<T>& d, bool setup, std::mt19937& gen) {
  // b is summed up in place below and so relies on a new Vector starting at zero.
  Vector<T> x(d.n), b(d.n), y(d.n);
  for (UInt i = 0; i < d.n; ++i)
    x[i] = Random<T>(gen) + T(2.0);
  // The product uses the dense fixture and not A, so an entry misplaced in the stored matrix shows
  // as a wrong solution instead of cancelling out.
  for (UInt r = 0; r < d.n; ++r)
    for (UInt c = 0; c < d.n; ++c)
      b[r] += d.At(r, c) * x[c];
  if (setup)
    solver.Setup(A);
  solver.Solve(A, b, y);
  double worst = 0, scale = 0;
  for (UInt i = 0; i < d.n; ++i) {
    worst = std::max(worst, std::abs(y[i] - x[i]));
    scale = std::max(scale, std::abs(x[i]));
  }
  return worst / scale;
}

// Runs the eight combinations of row scale, scaling and refinement, each with a new matrix,
// element and solver. The fixed seed makes a failure repeatable. The return type has to be void,
// because ASSERT_NE leaves the function with a plain return.
template <class T>
void ExpectBandLuSolves(const char* what) {
  std::mt19937 gen(7);
  for (double rowScale : {1.0, 1e10})
    for (const char* scaling : {"false", "true"})
      for (const char* refine : {"false", "true"}) {
        auto d = RandomBand<T>(200, 3, 5, rowScale, gen);
        auto A = FactoryBand(d);
        // Copied before Setup, since LAPACK's band LU overwrites the array it is given. The exact
        // comparison after the solve shows that the solver worked on a copy of its own.
        const std::vector<T> assembled(A->GetBandArray(), A->GetBandArray() + A->GetNumPositions());
        auto element = Element("lapackLU", {{"tryScaling", scaling}, {"refineSol", refine}});
        auto solver = Generate(*A, element);
        ASSERT_NE(dynamic_cast<Lapack_LU*>(solver.get()), nullptr);
        EXPECT_LT(SolveKnown(*solver, *A, d, true, gen), 1e-12) << what << " " << rowScale << scaling << refine;
        EXPECT_TRUE(std::equal(assembled.begin(), assembled.end(), A->GetBandArray()))
            << what << ": the system matrix is not changed";
      }
}

TEST(LapackLU, BandSystemsOfTheFactoryAreSolved) {
  ExpectBandLuSolves<Double>("real");
  ExpectBandLuSolves<C>("complex");
}

TEST(LapackLU, SettingsSolveWithoutSetupAndRefusals) {
  std::mt19937 gen(8);
  auto d = RandomBand<Double>(30, 2, 1, 1.0, gen);
  auto A = FactoryBand(d);
  auto element = Element("lapackLU");
  auto solver = Generate(*A, element);
  EXPECT_EQ(solver->GetSolverType(), LAPACK_LU);
  // A solve without Setup factorises first.
  EXPECT_LT(SolveKnown(*solver, *A, d, false, gen), 1e-12);
  // The test set neither key, so the two trues are defaults, readable from the element it still
  // holds.
  EXPECT_TRUE(element->Get("tryScaling")->As<bool>());
  EXPECT_TRUE(element->Get("refineSol")->As<bool>());
  EXPECT_EQ(ErrorOf([&] { solver->SetNewMatrixPattern(); }),
            "SetNewMatrixPattern not implemented for Lapack LU. GetRidOfZeros for NCIs will not work.");
  EXPECT_EQ(ErrorOf([&] { solver->SetTransposeMode(1); }), "Solver does not know transpose");
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  Lapack_LU lu(Element("lapackLU"), InfoRoot());
  EXPECT_EQ(ErrorOf([&] { lu.Setup(*crs); }), "Expected a LAPACK_GBMATRIX");
  LapackGBMatrix<Double, Double> empty(4, 4);
  EXPECT_EQ(ErrorOf([&] { lu.Setup(empty); }),
            "LAPACKLU: the band matrix has no band yet (its sparsity pattern was never set)");
  // Both earlier Setups of lu were refused, so the 30 rows in the message come from the A handed
  // to Solve.
  Vector<Double> b(30), shortX(29);
  EXPECT_EQ(ErrorOf([&] { lu.Solve(*A, b, shortX); }),
            "Lapack_LU: the right-hand side has 30 and the solution 29 entries, the factorised matrix 30 rows");

  // A zero third row: named by the equilibration, or found as a zero pivot.
  auto z = RandomBand<C>(10, 2, 1, 1.0, gen);
  // Index 2 is the third row. It is cleared over its full length, since a nonzero left in it could
  // still serve as a pivot.
  for (UInt c = 0; c < z.n; ++c)
    z.At(2, c) = C();
  auto Z = FactoryBand(z);
  // A zero row has no scale factor, so equilibration stops before any factorisation. Without it,
  // elimination leaves the row exactly zero, its multipliers being 0 / pivot = 0, until it has to
  // supply a pivot itself.
  for (const auto& [scaling, text] : {std::pair{"true", "ZBGEQU reports zero row"},
                                      std::pair{"false", "ZBGTRF reports zero pivot element"}})
    EXPECT_EQ(ErrorOf([&] { Generate(*Z, Element("lapackLU", {{"tryScaling", scaling}}))->Setup(*Z); }), text);
}

// The same solver takes two real systems in turn. Band Cholesky needs half-width + 1 rows per
// column, so 3 * 80 = 240 entries first and 7 * 120 = 840 afterwards: storage sized by the first
// Setup would be too small for the second.
TEST(LapackLL, SpdAndHermitianSystemsAndAWiderBandLater) {
  std::mt19937 gen(9);
  auto narrow = RandomSpd<Double>(80, 2, gen);
  auto wide = RandomSpd<Double>(120, 6, gen);
  auto A = BandScrs(narrow);
  auto W = BandScrs(wide);
  auto solver = Generate(*A, Element("lapackLL"));
  ASSERT_NE(dynamic_cast<Lapack_LL*>(solver.get()), nullptr);
  EXPECT_EQ(solver->GetSolverType(), LAPACK_LL);
  EXPECT_LT(SolveKnown(*solver, *A, narrow, true, gen), 1e-12);
  EXPECT_LT(SolveKnown(*solver, *W, wide, true, gen), 1e-12) << "a wider and larger band on the same solver";
  // Complex off-diagonals: read as the Hermitian matrix of the upper triangle.
  auto herm = RandomSpd<C>(60, 3, gen);
  // SolveKnown multiplies with both triangles of herm. Reading the stored triangle as a complex
  // symmetric matrix would solve a different system and miss the bound.
  auto H = BandScrs(herm);
  auto complex = Generate(*H, Element("lapackLL"));
  EXPECT_LT(SolveKnown(*complex, *H, herm, true, gen), 1e-12);
}

TEST(LapackLL, Refusals) {
  InitStartupTables(); // the storage names of the messages
  std::mt19937 gen(10);
  auto d = RandomSpd<Double>(6, 1, gen);
  auto A = BandScrs(d);
  Lapack_LL ll(Element("lapackLL"), InfoRoot());
  Vector<Double> b(6), x(6);
  // Unlike Lapack_LU, this solver does not factorise on its own when Solve comes first.
  EXPECT_EQ(ErrorOf([&] { ll.Solve(*A, b, x); }), "Lapack_LL: No factorisation is available. Call Setup()  first");
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  EXPECT_EQ(ErrorOf([&] { ll.Setup(*crs); }), "Lapack_LL: Expected a sparseSym matrix, but got a sparseNonSym matrix");
  // A negative diagonal entry rules out positive definiteness. Row 2 counted from 0 belongs to the
  // leading minor of order 3, while the minors of order 1 and 2 stay as they were.
  d.At(2, 2) = -50.0;
  auto bad = BandScrs(d);
  EXPECT_EQ(ErrorOf([&] { ll.Setup(*bad); }),
            "Lapack_LL: DPBTRF reports that leading minor of order 3 is not positive definite and the "
            "factorization could not be completed");
  EXPECT_EQ(ErrorOf([&] { ll.SetNewMatrixPattern(); }),
            "SetNewMatrixPattern not implemented for Lapack LL. GetRidOfZeros for NCIs will not work.");
  // Sizes are given but no pattern is set, so there are no rows to read a band width from.
  SCRS_Matrix<Double> noPattern(3, 3, 3);
  EXPECT_EQ(ErrorOf([&] { ll.Setup(noPattern); }), "Lapack_LL: the matrix has no sparsity pattern yet");
}

} // namespace
} // namespace Tessaron::Test
