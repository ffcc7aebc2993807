// Band LU and band Cholesky by LAPACK against scipy's solve_banded and
// cholesky_banded + cho_solve_banded, numpy for a Hermitian matrix, and
// their error texts.

#include <random>

#include <gtest/gtest.h>

#include "BandFixtures.hh"
#include "NumpyReference.hh"
#include "VELAX/external/lapack/BandCholesky.hh"
#include "VELAX/external/lapack/BandLU.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using ref::ErrorOf;
using ref::Random;
using ref::RandomBand;
using ref::RandomSpd;

// Widens the values to Complex before writing, so real and complex cases share one file layout of
// alternating real and imaginary parts. The scripts' c() relies on this when it rebuilds numbers
// from r[0::2] and r[1::2].
template <class T>
void Save(const ref::TempDir& dir, const std::string& name, const T* v, std::size_t n) {
  std::vector<Complex> z(v, v + n);
  ref::WriteComplex(dir.File(name), z.data(), n);
}

// Largest absolute error divided by the largest reference magnitude, so one tiny component cannot
// dominate. The start value 1e-300 avoids 0/0 for an all-zero reference. EXPECT_EQ does not return
// on a size mismatch, hence the second bound in the loop; an empty reference gives 0 here, but the
// test has already failed by then.
double Deviation(const std::vector<Complex>& expected, const Complex* x, std::size_t n) {
  EXPECT_EQ(expected.size(), n);
  double scale = 1e-300, worst = 0;
  for (std::size_t i = 0; i < n && i < expected.size(); ++i) {
    scale = std::max(scale, std::abs(expected[i]));
    worst = std::max(worst, std::abs(x[i] - expected[i]));
  }
  return worst / scale;
}
template <class T>
double Deviation(const std::vector<Complex>& expected, const Vector<T>& x) {
  std::vector<Complex> z(x.GetPointer(), x.GetPointer() + x.GetSize());
  return Deviation(expected, z.data(), z.size());
}

// The band array is written column by column with kl + ku + 1 entries each, so it is reshaped by
// columns and then transposed into the layout solve_banded expects. For n = 200, kl = 3, ku = 5
// that is 1800 values, read as 200 x 9 and turned into 9 x 200.
constexpr const char* SOLVE_BANDED_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.linalg as sl
d = sys.argv[1]
def c(n):
    r = np.fromfile(f"{d}/{n}", dtype=np.float64)
    return r[0::2] + 1j * r[1::2]
for name in open(f"{d}/cases").read().split():
    n, kl, ku = np.fromfile(f"{d}/{name}_meta", dtype=np.float64).astype(np.int64)
    ab = c(name + "_ab").reshape(n, kl + ku + 1).T
    x = sl.solve_banded((kl, ku), ab, c(name + "_b"))
    x.astype(np.complex128).view(np.float64).tofile(f"{d}/{name}_ref")
)PY";

// One solution of one case. The four option combinations of a case share its name and are
// therefore compared with the same reference file.
template <class T>
struct LuRun {
  std::string name;
  std::vector<T> band;
  Vector<T> x;
};

//! Factorises and solves d with every combination of scaling and
//! refinement; checks the matrix is not changed and a second Setup gives the
//! same solution.
template <class T>
void RunLu(ref::DenseBand<T>& d, const std::string& name, const ref::TempDir& dir,
           std::string& cases, std::vector<LuRun<T>>& runs) {
  auto m = ref::BandMatrix(d);
  // Taken before any solver sees the matrix, as the yardstick for the check that neither
  // factorising nor scaling writes into it.
  const std::vector<T> original(m->GetBandArray(), m->GetBandArray() + m->GetNumPositions());
  std::mt19937 gen(5);
  Vector<T> b(d.n);
  // Rows 2, 9, 16 and so on are the ones RandomBand multiplies by rowScale. Multiplying their
  // right-hand side by the diagonal entry of row 2 keeps both sides of these equations at a
  // similar magnitude: with rowScale 1e10 that factor lies between 5e10 and 7e10.
  for (UInt i = 0; i < d.n; ++i)
    b[i] = Random<T>(gen) * (i % 7 == 2 ? d.At(2, 2) : T(1.0));
  const double meta[] = {double(d.n), double(d.kl), double(d.ku)};
  ref::WriteDoubles(dir.File(name + "_meta"), meta, 3);
  Save(dir, name + "_ab", m->GetBandArray(), m->GetNumPositions());
  Save(dir, name + "_b", b.GetPointer(), d.n);
  cases += name + " ";
  for (bool scaling : {false, true})
    for (bool refine : {false, true}) {
      // A fresh solver for each combination, so that the first Solve has no factorisation to
      // reuse.
      BandLU<T> lu;
      LuRun<T> run{name, {}, Vector<T>(d.n)};
      lu.Solve(*m, b, run.x, scaling, refine); // factorises on demand
      Vector<T> again(d.n);
      lu.Setup(*m, scaling);
      lu.Solve(*m, b, again, scaling, refine);
      for (UInt i = 0; i < d.n; ++i)
        EXPECT_EQ(again[i], run.x[i]) << name << ": the second Setup factorises the same matrix";
      EXPECT_TRUE(std::equal(original.begin(), original.end(), m->GetBandArray()))
          << name << ": the matrix is not scaled in place";
      // The name prefix matters: cases beginning with "scaled" contain rows 1e10 times larger than
      // the others, so equilibration must report something other than 'N', LAPACK's code for no
      // scaling.
      if (scaling && name.starts_with("scaled")) {
        EXPECT_NE(lu.GetEquilibration(), 'N') << name;
      }
      runs.push_back(std::move(run));
    }
}

TEST(BandLUTest, RandomBandSystemsMatchSolveBanded) {
  ref::TempDir dir;
  // The four matrices are drawn from this one generator, so reordering the RandomBand calls or
  // adding one in between changes the matrices that follow.
  std::mt19937 gen(20261227);
  std::string cases;
  std::vector<LuRun<Double>> real;
  std::vector<LuRun<Complex>> complex;
  auto d = RandomBand<Double>(200, 3, 5, 1.0, gen);
  RunLu(d, "real", dir, cases, real);
  auto z = RandomBand<Complex>(200, 3, 5, 1.0, gen);
  RunLu(z, "complex", dir, cases, complex);
  auto s = RandomBand<Double>(200, 3, 5, 1e10, gen);
  RunLu(s, "scaledreal", dir, cases, real);
  auto sz = RandomBand<Complex>(200, 3, 5, 1e10, gen);
  RunLu(sz, "scaledcomplex", dir, cases, complex);
  // Written after the last RunLu because the script takes its case names from this file; one
  // Python run then covers all four cases.
  ref::WriteFile(dir.File("cases"), cases);
  std::string log;
  // Must be an ASSERT: if the script fails, the _ref files read below may not exist.
  ASSERT_EQ(ref::RunReference(dir, SOLVE_BANDED_SCRIPT, &log), 0) << log;
  for (const auto& r : real)
    EXPECT_LT(Deviation(ref::ReadComplex(dir.File(r.name + "_ref")), r.x), 1e-12) << r.name;
  for (const auto& r : complex)
    EXPECT_LT(Deviation(ref::ReadComplex(dir.File(r.name + "_ref")), r.x), 1e-12) << r.name;
}

template <class T>
void ExpectZeroRowTexts(const std::string& scalingText, const std::string& pivotText) {
  std::mt19937 gen(3);
  auto d = RandomBand<T>(10, 2, 1, 1.0, gen);
  // Clears the values of the third row but not its pattern, which BandGraph derives from kl and
  // ku. The matrix is thus structurally complete and the failure has to come from the numbers.
  // Index 2 is row 3 in LAPACK's one-based count.
  for (UInt c = 0; c < d.n; ++c)
    d.At(2, c) = T();
  auto m = ref::BandMatrix(d);
  BandLU<T> lu;
  // With scaling the zero row is found while the scale factors are computed; without it, the
  // factorisation runs and meets a zero pivot. Hence two different texts for one matrix.
  EXPECT_EQ(ErrorOf([&] { lu.Setup(*m, true); }), scalingText);
  EXPECT_FALSE(lu.IsFactorised());
  EXPECT_EQ(ErrorOf([&] { lu.Setup(*m, false); }), pivotText);
  Vector<T> b(10), x(10);
  // After a failed Setup, Solve reports the broken state instead of factorising on demand as it
  // does for an unused solver in RunLu.
  EXPECT_EQ(ErrorOf([&] { lu.Solve(*m, b, x, false, false); }),
            "LAPACKLU: Internal error. facmat_ <> NULL but amFactorised_ = false!");
}

TEST(BandLUTest, ZeroThirdRowIsReportedWithAndWithoutScaling) {
  ExpectZeroRowTexts<Double>("DBGEQU reports that row 3 is exactly zero",
                             "DBGTRF reports zero pivot element");
  ExpectZeroRowTexts<Complex>("ZBGEQU reports zero row", "ZBGTRF reports zero pivot element");
}

TEST(BandLUTest, SolveRefusesVectorsOfAnotherLength) {
  std::mt19937 gen(4);
  auto d = RandomBand<Double>(8, 1, 1, 1.0, gen);
  auto m = ref::BandMatrix(d);
  BandLU<Double> lu;
  lu.Setup(*m, true);
  Vector<Double> b(7), x(8);
  EXPECT_EQ(ErrorOf([&] { lu.Solve(*m, b, x, true, true); }),
            "LAPACKLU: the right-hand side has 7 and the solution 8 entries, the factorised matrix 8 rows");
}

// --- band Cholesky ---------------------------------------------------------------

constexpr const char* CHOLESKY_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.linalg as sl
d = sys.argv[1]
def c(n):
    r = np.fromfile(f"{d}/{n}", dtype=np.float64)
    return r[0::2] + 1j * r[1::2]
for name in open(f"{d}/cases").read().split():
    n, kd = np.fromfile(f"{d}/{name}_meta", dtype=np.float64).astype(np.int64)
    A = c(name + "_dense").reshape(n, n)
    b = c(name + "_b")
    if name.startswith("real"):
        A = A.real
        ab = np.zeros((kd + 1, n))
        for j in range(n):
            for i in range(j, min(n, j + kd + 1)):
                ab[i - j, j] = A[i, j]
        x = sl.cho_solve_banded((sl.cholesky_banded(ab, lower=True), True), b.real)
    else:
        x = np.linalg.solve(A, b)
    np.asarray(x, dtype=np.complex128).view(np.float64).tofile(f"{d}/{name}_ref")
)PY";

TEST(BandCholeskyTest, SpdAndHermitianBandMatricesMatchTheReferences) {
  ref::TempDir dir;
  std::mt19937 gen(11);
  std::string cases;
  auto r1 = RandomSpd<Double>(60, 1, gen);
  auto r4 = RandomSpd<Double>(150, 4, gen);
  auto r0 = RandomSpd<Double>(20, 0, gen);
  auto h3 = RandomSpd<Complex>(80, 3, gen);
  // Solutions are stored as Complex so that the real and Hermitian cases fit into one list and one
  // comparison loop.
  struct Run { std::string name; std::vector<Complex> x; UInt kd; };
  std::vector<Run> runs;
  // One real solver for all real matrices: the band grows for the wider one.
  BandCholesky<Double> real;
  // The name must start with "real": the script uses that prefix to choose cholesky_banded, and
  // solves other cases densely with numpy.
  auto solveReal = [&](ref::DenseBand<Double>& d, const std::string& name) {
    auto m = ref::BandScrs(d);
    real.Setup(*m);
    Vector<Double> b(d.n), x(d.n);
    for (UInt i = 0; i < d.n; ++i)
      b[i] = Random<Double>(gen);
    real.Solve(b, x);
    runs.push_back({name, std::vector<Complex>(x.GetPointer(), x.GetPointer() + d.n), real.GetBandHalfWidth()});
    const double meta[] = {double(d.n), double(d.kl)};
    ref::WriteDoubles(dir.File(name + "_meta"), meta, 2);
    // The full row-major matrix is saved, both triangles included, which is what the script's
    // reshape(n, n) needs.
    Save(dir, name + "_dense", d.a.data(), d.a.size());
    Save(dir, name + "_b", b.GetPointer(), d.n);
    cases += name + " ";
  };
  // The half-widths run 1, 4, 0 and the sizes 60, 150, 20, so the shared solver has to grow and
  // then shrink. Half-width 0 is a purely diagonal matrix.
  solveReal(r1, "real_kd1");
  solveReal(r4, "real_kd4");
  solveReal(r0, "real_diagonal");
  {
    auto m = ref::BandScrs(h3);
    BandCholesky<Complex> chol;
    chol.Setup(*m);
    Vector<Complex> b(h3.n), x(h3.n);
    for (UInt i = 0; i < h3.n; ++i)
      b[i] = Random<Complex>(gen);
    chol.Solve(b, x);
    runs.push_back({"hermitian", std::vector<Complex>(x.GetPointer(), x.GetPointer() + h3.n), chol.GetBandHalfWidth()});
    const double meta[] = {double(h3.n), 3.0};
    ref::WriteDoubles(dir.File("hermitian_meta"), meta, 2);
    Save(dir, "hermitian_dense", h3.a.data(), h3.a.size());
    Save(dir, "hermitian_b", b.GetPointer(), h3.n);
    cases += "hermitian ";
  }
  ref::WriteFile(dir.File("cases"), cases);
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, CHOLESKY_SCRIPT, &log), 0) << log;
  // In the order in which the runs were pushed: the three real cases, then the Hermitian one.
  const UInt expectedKd[] = {1, 4, 0, 3};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].kd, expectedKd[i]) << runs[i].name;
    EXPECT_LT(Deviation(ref::ReadComplex(dir.File(runs[i].name + "_ref")), runs[i].x.data(),
                        runs[i].x.size()),
              1e-12)
        << runs[i].name;
  }
}

TEST(BandCholeskyTest, ErrorsNameTheMinorTheStateAndTheDiagonal) {
  std::mt19937 gen(12);
  BandCholesky<Double> chol;
  Vector<Double> b(6), x(6);
  // A solver that was never set up gives a different text from one whose Setup failed, which is
  // checked further down.
  EXPECT_EQ(ErrorOf([&] { chol.Solve(b, x); }),
            "Lapack_LL: No factorisation is available. Call Setup()  first");
  auto d = RandomSpd<Double>(6, 1, gen);
  // With half-width 1 the first two diagonal entries are at least 3.5 and their coupling at most 1
  // in magnitude, so the minors of order 1 and 2 stay positive and order 3 is the first to fail.
  d.At(2, 2) = -50.0; // the third leading minor turns negative
  auto m = ref::BandScrs(d);
  EXPECT_EQ(ErrorOf([&] { chol.Setup(*m); }),
            "Lapack_LL: DPBTRF reports that leading minor of order 3 is not positive definite and "
            "the factorization could not be completed");
  EXPECT_EQ(ErrorOf([&] { chol.Solve(b, x); }),
            "Lapack_LL: Internal error. facMat_ <> nullptr, but amFactorised_ = false!");
  // The same solver is set up again with a valid matrix: an earlier failure must not block it, and
  // the length check needs a finished factorisation to compare with.
  auto good = RandomSpd<Double>(6, 1, gen);
  auto g = ref::BandScrs(good);
  chol.Setup(*g);
  Vector<Double> shortRhs(5);
  EXPECT_EQ(ErrorOf([&] { chol.Solve(shortRhs, x); }),
            "Lapack_LL: the right-hand side has 5 and the solution 6 entries, the factorised matrix 6 rows");

  auto h = RandomSpd<Complex>(5, 2, gen);
  // The row in this message is zero-based, so index 3 appears as row 3, whereas the LAPACK minor
  // of order 3 belongs to index 2.
  h.At(3, 3) = Complex(9.0, 1e-3);
  auto hm = ref::BandScrs(h);
  BandCholesky<Complex> complex;
  EXPECT_EQ(ErrorOf([&] { complex.Setup(*hm); }),
            "Lapack_LL: the diagonal entry of row 3 has the imaginary part 0.001; a Hermitian "
            "positive definite matrix has a real diagonal");
  auto bad = RandomSpd<Complex>(5, 1, gen);
  // The imaginary part is zero, so this matrix passes the check for a real diagonal and fails
  // later, inside ZPBTRF.
  bad.At(2, 2) = Complex(-9.0);
  auto bm = ref::BandScrs(bad);
  EXPECT_EQ(ErrorOf([&] { complex.Setup(*bm); }),
            "Lapack_LL: ZPBTRF reports that leading minor of order 3 is not positive definite and "
            "the factorization could not be completed");
}

} // namespace
} // namespace Tessaron
