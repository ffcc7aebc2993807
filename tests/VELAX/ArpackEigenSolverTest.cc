// The ARPACK eigensolver: its operator interface, its driver and the
// eigensolver on the system's solvers. References are exact eigenvalues of
// tridiagonal matrices and scipy's eigsh, eigs and eig run on the same data.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>

#include <gtest/gtest.h>

#include "MatVec/Vector.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/external/arpack/ArpackMatInterface.hh"
#include "VELAX/external/arpack/ArpackSolver.hh"
#include "VELAX/solver/ArpackEigenSolver.hh"
#include "VELAX/solver/generateEigensolver.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

// ARPACK's trace block (its Fortran common block "debug").
extern "C" struct {
  // Fortran matches a common block by position and not by name, so the order and the integer type
  // of these 24 fields must stay as ARPACK declares them. The block is global: every driver in the
  // process shares it, and the trace tests below read it directly.
  int logfil, ndigit, mgetv0;
  int msaupd, msaup2, msaitr, mseigt, msapps, msgets, mseupd;
  int mnaupd, mnaup2, mnaitr, mneigh, mnapps, mngets, mneupd;
  int mcaupd, mcaup2, mcaitr, mceigh, mcapps, mcgets, mceupd;
} debug_;

namespace Tessaron::Test {
namespace {

using C = std::complex<double>;
using KV = std::vector<std::pair<std::string, std::string>>;
// Row, column and value, with rows and columns counted from 0.
template <class T> using Triplets = std::vector<std::tuple<UInt, UInt, T>>;
constexpr double PI = std::numbers::pi;

//! A CRS matrix of the triplets (each position once).
template <class T> std::unique_ptr<CRS_Matrix<T>> Crs(UInt n, const Triplets<T>& t) {
  // The pattern is collected first because the matrix is created with its structure fixed; the
  // values are then written into positions that already exist.
  Entries pattern;
  for (const auto& [r, c, v] : t)
    pattern.push_back({r, c});
  auto m = CrsOf<T>(n, pattern);
  for (const auto& [r, c, v] : t)
    m->SetMatrixEntry(r, c, v, false);
  return m;
}

//! An SCRS matrix of the upper triplets (r <= c).
template <class T> std::unique_ptr<SCRS_Matrix<T>> Scrs(UInt n, const Triplets<T>& upper) {
  // Diagonal positions are left out of the pattern handed to Symmetric, yet their values are set
  // below, so the two helpers have to provide the diagonal themselves.
  Entries pattern;
  for (const auto& [r, c, v] : upper)
    if (r != c)
      pattern.push_back({r, c});
  auto m = ScrsOf<T>(n, Symmetric(n, pattern));
  for (const auto& [r, c, v] : upper)
    m->SetMatrixEntry(r, c, v, true);
  return m;
}

//! Upper triplets of tridiag(-1, 2, -1) of size n.
Triplets<double> Laplace1DUpper(UInt n) {
  // Size 3 gives (0,0,2), (0,1,-1), (1,1,2), (1,2,-1), (2,2,2): 2n - 1 entries, none below the
  // diagonal, as Scrs expects.
  Triplets<double> t;
  for (UInt i = 0; i < n; ++i) {
    t.push_back({i, i, 2.0});
    if (i + 1 < n)
      t.push_back({i, i + 1, -1.0});
  }
  return t;
}

//! Triplets of the general tridiagonal matrix tridiag(b, a, c) (b below, c above).
template <class T> Triplets<T> Tridiagonal(UInt n, T a, T b, T c) {
  // The arguments come diagonal first, unlike the notation above: Tridiagonal(n, 1.0, -1.0, 1.2)
  // is tridiag(-1, 1, 1.2).
  Triplets<T> t;
  for (UInt i = 0; i < n; ++i) {
    if (i > 0)
      t.push_back({i, i - 1, b});
    t.push_back({i, i, a});
    if (i + 1 < n)
      t.push_back({i, i + 1, c});
  }
  return t;
}

//! Eigensolver parameters: the arpack element (id "eig"), a pardiso solver
//! and an identity preconditioner, both with id "default".
struct Setting {
  // Each pair becomes a child element of arpack, so KV{{"maxIt", "0"}} acts like that setting in
  // the XML file.
  explicit Setting(const KV& arpack = {}) {
    xml = Element("arpack", {{"id", "eig"}});
    for (const auto& [k, v] : arpack)
      xml->Get(k, ParamNode::APPEND)->SetValue(v);
    // The list holds the same node as xml, which lets the factory test find it by its id while
    // other tests read settings back through xml.
    eigenList->AddChild(xml);
    solverList->Get("pardiso", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
    precondList->Get("Id", ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
  }
  // The solver gets the nodes of this object, so what it writes during set-up and solve, such as
  // "which" or the header, can be read from xml and info afterwards.
  std::unique_ptr<ArpackEigenSolver> Make() {
    return std::make_unique<ArpackEigenSolver>(strategy, xml, solverList, precondList, info);
  }
  std::shared_ptr<SolStrategy> strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  std::shared_ptr<ParamNode> xml;
  std::shared_ptr<ParamNode> eigenList = Element("eigenSolverList");
  std::shared_ptr<ParamNode> solverList = Element("solverList");
  std::shared_ptr<ParamNode> precondList = Element("precondList");
  std::shared_ptr<ParamNode> info = InfoRoot();
};

// Keeps the k values nearest to the shift and returns them ascending, for comparison with sorted
// results. Values 0, 1, 5 with shift 0.6 and k = 2 are first ordered 1, 0, 5, then cut to 1, 0,
// then returned as 0, 1. k must not exceed the number of values, or resize would append zeros.
std::vector<double> SortedNearest(std::vector<double> values, double shift, std::size_t k) {
  std::sort(values.begin(), values.end(),
            [&](double a, double b) { return std::abs(a - shift) < std::abs(b - shift); });
  values.resize(k);
  std::sort(values.begin(), values.end());
  return values;
}

TEST(ArpackEigenSolver, LaplacianEigenvaluesNearShiftAndRequestCounts) {
  const UInt n = 200;
  auto A = Scrs<double>(n, Laplace1DUpper(n));
  Setting s;
  auto eig = s.Make();
  eig->SetupStandard(*A, false);
  Vector<double> vals, errs;
  eig->CalcEigenValues(vals, errs, 6, 0.5);
  ASSERT_EQ(vals.GetSize(), 6u);
  std::vector<double> exact;
  for (UInt k = 1; k <= n; ++k)
    exact.push_back(2.0 - 2.0 * std::cos(k * PI / (n + 1)));
  exact = SortedNearest(exact, 0.5, 6);
  // Sorting is done on a copy: vals keeps the solver's order, which the mode check below relies on
  // to pair mode 0 with vals[0].
  std::vector<double> got(vals.GetPointer(), vals.GetPointer() + 6);
  std::sort(got.begin(), got.end());
  for (UInt i = 0; i < 6; ++i) {
    EXPECT_NEAR(got[i], exact[i], 1e-10) << i;
    EXPECT_LT(errs[i], 1e-8) << i;
  }
  const auto& d = *eig->GetArpackSolver();
  EXPECT_GT(d.rciTotal_, 1);
  // Each request of ARPACK's reverse communication is counted under one of three operations. The
  // last call reports the end and asks for none, hence the one left over.
  EXPECT_EQ(d.rciSolveX_ + d.rciSolveBX_ + d.rciMatvecBX_, d.rciTotal_ - 1);
  auto counters = s.info->Get("arpack/rci");
  EXPECT_EQ(counters->Get("total")->As<int>(), d.rciTotal_);
  EXPECT_EQ(counters->Get("solve_x")->As<int>(), d.rciSolveX_);
  EXPECT_EQ(s.info->Get("arpack/analysis_id")->As<std::string>(), "");
  auto header = s.info->Get("header");
  EXPECT_EQ(header->Get("frequencies")->As<int>(), 6);
  EXPECT_EQ(header->Get("arnoldiVectors")->As<int>(), 12);
  EXPECT_EQ(header->Get("computeMode")->As<std::string>(), "shift_and_invert");
  // LM means largest magnitude, but of 1 / (lambda - shift), which ARPACK sees in shift-and-invert
  // mode. With shift 0.5 an eigenvalue 0.51 becomes 100 and 2.5 becomes 0.5, so the largest are
  // the ones nearest to the shift.
  EXPECT_EQ(header->Get("type")->As<std::string>(), "LM");
  EXPECT_FALSE(header->Get("generalized")->As<bool>());
  // The mode is a unit eigenvector of the matching eigenvalue.
  Vector<C> mode;
  eig->GetEigenMode(0, mode);
  double lambda = vals[0], residual = 0.0;
  for (UInt i = 0; i < n; ++i) {
    // Applies the matrix as a stencil, with neighbours beyond either end taken as 0, so the
    // residual does not depend on the matrix class under test.
    C ax = 2.0 * mode[i] - (i > 0 ? mode[i - 1] : 0.0) - (i + 1 < n ? mode[i + 1] : 0.0);
    residual += std::norm(ax - lambda * mode[i]);
    EXPECT_EQ(mode[i].imag(), 0.0);
  }
  EXPECT_LT(std::sqrt(residual), 1e-8);
  // Modes count from 0, so 6 is the first index past the six converged pairs.
  EXPECT_EQ(ErrorOf([&] { eig->GetEigenMode(6, mode); }),
            "ArpackEigenSolver: mode 6 asked for, but the last run converged 6 eigenpairs");
}

// The 3-D Laplacian on 20^3 points with a diagonal mass matrix stored in the
// Laplacian's pattern, against scipy's eigsh in shift-invert mode.
const char* const EIGSH_SCRIPT = R"(import sys, numpy as np, scipy.sparse as sp, scipy.sparse.linalg as sla
d = sys.argv[1]
m = 20
T = sp.diags([-np.ones(m - 1), 2 * np.ones(m), -np.ones(m - 1)], [-1, 0, 1])
I = sp.identity(m)
A = (sp.kron(sp.kron(T, I), I) + sp.kron(sp.kron(I, T), I) + sp.kron(sp.kron(I, I), T)).tocsc()
n = m ** 3
B = sp.diags(1.0 + (np.arange(n) % 7) / 10.0).tocsc()
w = sla.eigsh(A, k=8, M=B, sigma=1.3, which='LM', return_eigenvectors=False, tol=1e-13)
np.sort(w).astype('<f8').tofile(d + '/ref')
)";

TEST(ArpackEigenSolver, GeneralisedLaplacian3DEqualsEigsh) {
  const UInt m = 20, n = m * m * m;
  Triplets<double> a, b;
  for (UInt i = 0; i < m; ++i)
    for (UInt j = 0; j < m; ++j)
      for (UInt k = 0; k < m; ++k) {
        // Numbers the grid points with k running fastest: (1, 2, 3) becomes (1 * 20 + 2) * 20 + 3
        // = 443. The steps to the next k, j and i are thus 1, 20 and 400.
        const UInt p = (i * m + j) * m + k;
        a.push_back({p, p, 6.0});
        // Has to equal the diagonal of B in the script, which uses the same running index modulo
        // 7.
        b.push_back({p, p, 1.0 + (p % 7) / 10.0});
        // Lists just the three neighbours with a higher index, as the storage takes the upper
        // triangle. A neighbour outside the grid is marked by n, which is no valid index, and
        // skipped below.
        for (UInt q : {k + 1 < m ? p + 1 : n, j + 1 < m ? p + m : n, i + 1 < m ? p + m * m : n})
          if (q < n) {
            a.push_back({p, q, -1.0});
            // Explicit zeros give B the same pattern as A, although its values are purely
            // diagonal.
            b.push_back({p, q, 0.0});
          }
      }
  auto A = Scrs<double>(n, a);
  auto B = Scrs<double>(n, b);
  // The same tolerance as in the script; a looser one would leave errors near the 1e-10 compared
  // below.
  Setting s(KV{{"tolerance", "1e-13"}});
  auto eig = s.Make();
  eig->SetupGeneralized(*A, *B, false);
  Vector<double> vals, errs;
  // The count 8 and the shift 1.3 must match k and sigma in the script, or the two runs would look
  // for different eigenvalues.
  eig->CalcEigenValues(vals, errs, 8, 1.3);
  ASSERT_EQ(vals.GetSize(), 8u);
  TempDir dir;
  std::string log;
  ASSERT_EQ(RunReference(dir, EIGSH_SCRIPT, &log), 0) << log;
  const std::vector<double> ref = ReadDoubles(dir.File("ref"));
  std::vector<double> got(vals.GetPointer(), vals.GetPointer() + 8);
  std::sort(got.begin(), got.end());
  ASSERT_EQ(ref.size(), 8u);
  for (UInt i = 0; i < 8; ++i) {
    EXPECT_NEAR(got[i], ref[i], 1e-10 * ref[i]) << i;
    EXPECT_LT(errs[i], 1e-8) << i;
  }
  EXPECT_TRUE(s.info->Get("header/generalized")->As<bool>());
}

// A complex non-Hermitian tridiagonal matrix: eigenvalues
// a + 2 sqrt(bc) cos(k pi/(n+1)); scipy's eigs for the same request, and
// numpy's residual of every returned pair.
const char* const EIGS_SCRIPT = R"(import sys, numpy as np, scipy.sparse as sp, scipy.sparse.linalg as sla
d = sys.argv[1]
n = 60
a, b, c = 2 + 1j, 1 + 0.5j, 0.9 - 0.45j
A = sp.diags([b * np.ones(n - 1), a * np.ones(n), c * np.ones(n - 1)], [-1, 0, 1]).tocsc()
sigma = 2.3 + 1.2j
w = sla.eigs(A, k=5, sigma=sigma, return_eigenvectors=False, tol=1e-13)
w = w[np.argsort(np.abs(w - sigma))]
w.astype('<c16').tofile(d + '/ref')
vals = np.fromfile(d + '/vals', dtype='<c16')
modes = np.fromfile(d + '/modes', dtype='<c16').reshape(len(vals), n)
res = [np.linalg.norm(A @ x - l * x) / abs(l) for l, x in zip(vals, modes)]
np.array(res).astype('<f8').tofile(d + '/res')
)";

TEST(ArpackEigenSolver, ComplexNonHermitianEqualsEigsWithResidualsOfReturnedPairs) {
  // |b/c| = 1/0.9 keeps the eigenvalues well conditioned (about 1.1^(n/2))
  // while the matrix is far from normal, so Schur vectors are no eigenvectors.
  const UInt n = 60;
  // These constants are repeated in the script and must be changed together. Here b * c = 1.125 is
  // real, so the exact eigenvalues all have imaginary part 1 and real parts within about 2.12 of
  // 2.
  const C a(2, 1), b(1, 0.5), c(0.9, -0.45), sigma(2.3, 1.2);
  auto A = Crs<C>(n, Tridiagonal<C>(n, a, b, c));
  Setting s(KV{{"tolerance", "1e-13"}});
  auto eig = s.Make();
  eig->SetupStandard(*A, false);
  EXPECT_EQ(eig->GetProblemType(), 5);
  Vector<C> vals;
  Vector<double> errs;
  eig->CalcEigenValuesComplexShift(vals, errs, 5, sigma);
  ASSERT_EQ(vals.GetSize(), 5u);
  std::vector<C> got(vals.GetPointer(), vals.GetPointer() + 5), modes;
  // Ordered by distance to sigma, just as the script orders its reference, so entries can be
  // compared one by one. Again vals itself stays unsorted, because modes and errs go by its order.
  std::sort(got.begin(), got.end(), [&](C x, C y) { return std::abs(x - sigma) < std::abs(y - sigma); });
  for (UInt i = 0; i < 5; ++i) {
    Vector<C> mode;
    eig->GetEigenMode(i, mode);
    modes.insert(modes.end(), mode.GetPointer(), mode.GetPointer() + n);
    double nearest = 1e300;
    for (UInt k = 1; k <= n; ++k)
      nearest = std::min(nearest, std::abs(vals[i] - (a + 2.0 * std::sqrt(b * c) * std::cos(k * PI / (n + 1)))));
    EXPECT_LT(nearest, 1e-10) << i;
  }
  TempDir dir;
  // Both files must be written before the script runs, since it reads them to compute the
  // residuals. The modes lie one after another, which the script reshapes to 5 rows of 60.
  WriteComplex(dir.File("vals"), vals.GetPointer(), 5);
  WriteComplex(dir.File("modes"), modes.data(), modes.size());
  std::string log;
  ASSERT_EQ(RunReference(dir, EIGS_SCRIPT, &log), 0) << log;
  const std::vector<C> ref = ReadComplex(dir.File("ref"));
  const std::vector<double> res = ReadDoubles(dir.File("res"));
  ASSERT_EQ(ref.size(), 5u);
  for (UInt i = 0; i < 5; ++i) {
    EXPECT_LT(std::abs(got[i] - ref[i]), 1e-10) << i;
    // The reported error has to be the residual norm of A x - lambda x divided by |lambda|, as
    // numpy computes it for the same pair. A bound alone would also accept an estimate that is
    // merely small.
    EXPECT_NEAR(errs[i], res[i], 1e-12) << i;
    EXPECT_LT(errs[i], 1e-8) << i;
  }
}

TEST(ArpackEigenSolver, RealNonSymmetricProblemIsSolvedInComplexArithmetic) {
  // tridiag(-1, 1, 1.2) has the complex eigenvalues 1 + 2i sqrt(1.2) cos(k pi/(n+1)):
  // a symmetric Lanczos run would hand back wrong real values.
  const UInt n = 40;
  auto A = Crs<double>(n, Tridiagonal<double>(n, 1.0, -1.0, 1.2));
  Setting s(KV{{"tolerance", "1e-13"}});
  auto eig = s.Make();
  eig->SetupStandard(*A, false);
  EXPECT_EQ(eig->GetProblemType(), 2);
  Vector<double> realVals, errs;
  // A real result vector is refused rather than filled with real parts. The same solver then
  // succeeds with a complex one, so the refusal leaves it usable.
  EXPECT_EQ(ErrorOf([&] { eig->CalcEigenValues(realVals, errs, 4, 1.0); }),
            "ArpackEigenSolver: the eigenvalue vector must be complex for this problem");
  Vector<C> vals;
  eig->CalcEigenValues(vals, errs, 4, 1.0);
  ASSERT_EQ(vals.GetSize(), 4u);
  for (UInt i = 0; i < 4; ++i) {
    // The indices k and n + 1 - k give conjugate eigenvalues equally far from the shift 1.0, so
    // their order is open and each is compared with its nearest exact value.
    double nearest = 1e300;
    for (UInt k = 1; k <= n; ++k)
      nearest = std::min(nearest, std::abs(vals[i] - C(1.0, 2.0 * std::sqrt(1.2) * std::cos(k * PI / (n + 1)))));
    EXPECT_LT(nearest, 1e-10) << i;
  }
}

//! K = diag(j^2), C = 0.1 I, M = I of size n: eigenvalues
//! -0.05 +- i sqrt(j^2 - 0.0025), eigenvectors the unit vectors.
auto DiagonalQuadratic(UInt n) {
  Triplets<double> k, c, m;
  for (UInt j = 0; j < n; ++j) {
    // The loop counts from 0, hence j + 1 for the j of the formula. For the first entry lambda^2 +
    // 0.1 lambda + 1 = 0 gives -0.05 +- 0.99875i.
    k.push_back({j, j, double((j + 1) * (j + 1))});
    c.push_back({j, j, 0.1});
    m.push_back({j, j, 1.0});
  }
  return std::make_tuple(Crs<double>(n, k), Crs<double>(n, c), Crs<double>(n, m));
}

TEST(ArpackEigenSolver, QuadraticDiagonalProblemSortedByImaginaryPartWithPivot) {
  const UInt n = 10;
  auto [K, Cm, M] = DiagonalQuadratic(n);
  Setting s;
  auto eig = s.Make();
  // The set-up prints a line about the scaling factor if one is applied; without one just the line
  // break remains.
  const std::string out = CapturedStdout([&] { eig->SetupQuadratic(*K, *Cm, *M); });
  EXPECT_EQ(out, "\n");
  // No "which" was given, so the set-up chose SI and recorded it in the parameters; the standard
  // problem above runs with LM.
  EXPECT_EQ(s.xml->Get("which")->As<std::string>(), "SI");
  Vector<C> vals;
  Vector<double> errs;
  eig->CalcEigenValuesComplexShift(vals, errs, 4, C(0.0, 0.0));
  ASSERT_EQ(vals.GetSize(), 4u);
  for (UInt i = 0; i < 4; ++i) {
    // The pairs come in ascending order of imaginary part and without their conjugates, so
    // position i belongs to j = i + 1.
    const double j = i + 1.0;
    EXPECT_NEAR(vals[i].real(), -0.05, 1e-10) << i;
    EXPECT_NEAR(vals[i].imag(), std::sqrt(j * j - 0.0025), 1e-10) << i;
    EXPECT_LT(errs[i], 1e-8) << i;
    Vector<C> mode;
    eig->GetEigenMode(i, mode);
    ASSERT_EQ(mode.GetSize(), n);
    // The normalisation fixes the phase as well as the length: the single nonzero entry is 0.5 -
    // 0.5i, of modulus about 0.707. Comparing the full complex value, not its magnitude, catches a
    // change in either.
    for (UInt l = 0; l < n; ++l)
      EXPECT_LT(std::abs(mode[l] - (l == i ? C(0.5, -0.5) : C(0.0))), 1e-8) << i << " " << l;
  }
  EXPECT_TRUE(s.info->Get("header/quadratic")->As<bool>());
  // Quadratic problems run with tolerance 1e-10 and 10000 iterations, where the plain driver
  // defaults to 1e-8 and 5000.
  EXPECT_EQ(s.info->Get("header/tol")->As<double>(), 1e-10);
  EXPECT_EQ(s.info->Get("header/maxIter")->As<unsigned>(), 10000u);
}

TEST(ArpackSolver, QuadraticRunsRaiseTheIterationLimitForLargeRequests) {
  // The raise follows the requested NEV (100: 25000 a run), before the cap
  // to the 2 x 4 linearised unknowns (NEV 4, NCV 8) that keeps the run small.
  auto [K, Cm, M] = DiagonalQuadratic(4);
  Setting s(KV{{"maxIt", "100"}, {"tolerance", "1e-6"}});
  auto eig = s.Make();
  CapturedStdout([&] { eig->SetupQuadratic(*K, *Cm, *M); });
  // The set-up overrides even explicit settings: maxIt 100 and tolerance 1e-6 from the parameters
  // are replaced.
  EXPECT_EQ(eig->GetArpackSolver()->GetMaxIt(), 10000u);
  EXPECT_EQ(eig->GetArpackSolver()->GetTolerance(), 1e-10);
  Vector<C> vals;
  Vector<double> errs;
  // The raise accumulates on the same driver: 10000 + 25000 = 35000 after the first run and 60000
  // after the second.
  for (unsigned expected : {35000u, 60000u}) {
    const auto warnings =
        WarningsOf([&] { eig->CalcEigenValuesComplexShift(vals, errs, 100, C(0.0, 0.0)); });
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(eig->GetArpackSolver()->GetMaxIt(), expected);
    EXPECT_EQ(eig->GetArpackSolver()->GetNcv(), 8);
  }
  // A real quadratic problem: only the eigenvalues of non-negative imaginary part.
  ASSERT_GT(vals.GetSize(), 0u);
  for (UInt i = 0; i < vals.GetSize(); ++i)
    EXPECT_GE(vals[i].imag(), 0.0);
}

// Random dense K, C, M of size 6: the kept eigenvalues are eigenvalues of
// the companion pencil that scipy.linalg.eig computes.

TEST(ArpackEigenSolver, QuadraticRandomProblemEqualsCompanionPencil) {
  const UInt n = 6;
  std::vector<double> k(n * n), c(n * n), m(n * n);
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j) {
      // Sines and cosines of the indices stand in for random numbers, so every run has the same
      // matrices. The added diagonal keeps K and M regular: in M each diagonal entry is at least
      // 1.4, while the other five of its row sum to at most 0.5 in magnitude.
      k[i * n + j] = (i == j ? 4.0 : 0.0) + 0.3 * std::sin(1.0 + i * 7 + j * 3);
      c[i * n + j] = 0.2 * std::cos(2.0 + i * 5 + j * 11);
      m[i * n + j] = (i == j ? 1.5 : 0.0) + 0.1 * std::sin(3.0 + (i + j) * 13);
    }
  auto K = CrsFromDense<double>(n, k), Cm = CrsFromDense<double>(n, c), M = CrsFromDense<double>(n, m);
  // Complete patterns: every matrix has all n*n positions.
  for (const auto* x : {K.get(), Cm.get(), M.get()})
    ASSERT_EQ(x->GetNnz(), n * n);
  // Scaling changes the linearised problem but must not change its eigenvalues, so the results are
  // compared with the pencil of the unscaled matrices.
  Setting s(KV{{"scaleFac", "2.5"}});
  auto eig = s.Make();
  const std::string out = CapturedStdout([&] { eig->SetupQuadratic(*K, *Cm, *M); });
  EXPECT_EQ(out, "       applied scaling factor      :  2.5\n\n");
  Vector<C> vals;
  Vector<double> errs;
  eig->CalcEigenValuesComplexShift(vals, errs, 4, C(0.3, 1.0));
  // Four are requested, but those with negative imaginary part are dropped, so fewer may come
  // back.
  ASSERT_GE(vals.GetSize(), 1u);
  std::string log;
  const std::vector<C> ref = QuadraticPencilEigenvalues(k, c, m, &log);
  // A quadratic problem of size n has 2n eigenvalues, here 12. Any other count means the reference
  // run went wrong, and its log is shown.
  ASSERT_EQ(ref.size(), 2 * n) << log;
  for (UInt i = 0; i < vals.GetSize(); ++i) {
    double nearest = 1e300;
    for (C r : ref)
      nearest = std::min(nearest, std::abs(vals[i] - r));
    EXPECT_LT(nearest, 1e-8) << vals[i];
    EXPECT_GE(vals[i].imag(), 0.0);
    EXPECT_LT(errs[i], 1e-8);
    // Checks the ascending order by imaginary part between neighbours; the first value has none
    // before it.
    if (i > 0) {
      EXPECT_LE(vals[i - 1].imag(), vals[i].imag());
    }
  }
  EXPECT_EQ(s.info->Get("header/scaling")->As<double>(), 2.5);
}

TEST(ArpackEigenSolver, ConditionNumberOfLaplacian) {
  const UInt n = 100;
  auto A = Scrs<double>(n, Laplace1DUpper(n));
  // The small end of the inverse's spectrum is tightly clustered: about
  // 9000 requests for the defaults' NCV 20.
  Setting s(KV{{"maxIt", "20000"}});
  auto eig = s.Make();
  double cond = 0.0;
  Vector<double> vals, errs;
  eig->CalcConditionNumber(*A, cond, vals, errs);
  // Ratio of the largest eigenvalue (k = n) to the smallest (k = 1), about 4134 for n = 100.
  const double exact = (2.0 - 2.0 * std::cos(n * PI / (n + 1))) / (2.0 - 2.0 * std::cos(PI / (n + 1)));
  EXPECT_NEAR(cond, exact, 1e-6 * exact);
  EXPECT_EQ(vals.GetSize(), 10u);
  EXPECT_EQ(errs.GetSize(), 10u);
  // BE takes eigenvalues from both ends of the spectrum, which the ratio needs in one run.
  EXPECT_EQ(eig->GetArpackSolver()->GetWhich(), "BE");
}

TEST(ArpackSolver, SizingTraceAndIterationLimit) {
  // N 5: NEV 3 needs NCV 6, so the run uses NEV 2 and NCV 5.
  auto A = Scrs<double>(5, Laplace1DUpper(5));
  // Constructing the driver is enough to switch the trace on; no run is needed to see it in the
  // global block.
  ArpackSolver loud(Element("arpack", {{"logging", "true"}}));
  EXPECT_EQ(debug_.msaupd, 2);
  EXPECT_EQ(debug_.ndigit, -3);
  EXPECT_EQ(debug_.mceupd, 2);
  Setting s;
  auto eig = s.Make();
  Vector<double> vals, errs;
  eig->SetupStandard(*A, false);
  // The second solver has no logging setting, and its set-up clears what the first driver left in
  // the shared block.
  EXPECT_EQ(debug_.msaupd, 0);
  std::vector<std::string> warnings;
  CapturedStdout([&] { warnings = WarningsOf([&] { eig->CalcEigenValues(vals, errs, 3, 0.0); }); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Number of eigenvalues (3) has been reset to 2 as the number of "
                         "eigenvalues may only be 1/2 the number of unknowns of the system");
  EXPECT_EQ(eig->GetArpackSolver()->GetNev(), 2);
  EXPECT_EQ(eig->GetArpackSolver()->GetNcv(), 5);
  EXPECT_EQ(vals.GetSize(), 2u);
  // A quadratic set-up switches the trace off for every driver.
  ArpackMatInterface op(A.get());
  ArpackSolver loudAgain(Element("arpack", {{"logging", "true"}}));
  EXPECT_EQ(debug_.msaupd, 2);
  // Logging was requested for this driver too, but the quadratic initialisation overrules it.
  loudAgain.InitQuadratic(&op, 10, "SI", 1);
  EXPECT_EQ(debug_.msaupd, 0);
  EXPECT_EQ(debug_.ndigit, 0);
  EXPECT_EQ(debug_.logfil, 6);

  // With no iterations allowed the run cannot converge, which gives the limit message without a
  // hard problem.
  Setting none(KV{{"maxIt", "0"}});
  auto limited = none.Make();
  limited->SetupStandard(*A, false);
  EXPECT_EQ(ErrorOf([&] { limited->CalcEigenValues(vals, errs, 1, 0.0); }),
            "Maximum number of iterations has been reached, but no solutioncould be obtained "
            "which satisfies requested tolerance setting.\nIncrease maxIt (=0) in xml file!");
  auto ritz = Setting().Make();
  ritz->SetupStandard(*A, false);
  // A request for 0 eigenvalues reaches ARPACK itself, which rejects it with info -2. The 5000 in
  // the message is the default iteration limit.
  const std::string zero = ErrorOf([&] { ritz->CalcEigenValues(vals, errs, 0, 0.0); });
  // Only the start and the last 21 characters are compared, a line break plus the 20 of the info
  // text; what lies between is left open.
  EXPECT_EQ(zero.rfind("Error reported in Ritz value calculation: info=-2 iparam=1 0 5000 1 0 0 3", 0), 0u) << zero;
  EXPECT_EQ(zero.substr(zero.size() - 21), "\nNEV must be positive");
}

TEST(ArpackSolver, InfoTextsAndDefaults) {
  // Codes with no text of their own, here -14 and 4, share one general message, whether negative
  // or positive.
  const std::pair<int, const char*> texts[] = {
      {0, "No error"}, {-2, "NEV must be positive"}, {-3, "NCV-NEV >= 2 and less than or equal to N"},
      {-14, "An unknown error occured"}, {4, "An unknown error occured"},
      {-13, "NEV and WHICH = 'BE' are incompatable."}};
  for (const auto& [code, text] : texts)
    EXPECT_EQ(ArpackSolver::GetInfoText(code), text) << code;
  // An empty "which" counts as not given and falls back to LM, as do the absent limit and
  // tolerance to their defaults.
  ArpackSolver d(Element("arpack", {{"which", ""}, {"arnoldiFactor", "0.5"}}));
  EXPECT_EQ(d.GetWhich(), "LM");
  EXPECT_EQ(d.GetMaxIt(), 5000u);
  EXPECT_EQ(d.GetTolerance(), 1e-8);
  // A factor below 1 still gives NCV = NEV + 2.
  auto A = Scrs<double>(30, Laplace1DUpper(30));
  ArpackMatInterface op(A.get());
  auto solver = std::unique_ptr<BaseSolver>(GenerateSolver(*A, Setting().strategy, Setting().solverList, InfoRoot()));
  IdPrecondStd id(nullptr, InfoRoot());
  // The operator needs its shift before the driver runs, because every solve request goes through
  // the shifted matrix.
  op.SetShift(solver.get(), &id, 0.1, nullptr, nullptr);
  d.Init(&op, 30, "LM", "I", 1, false);
  // Four eigenvalues with factor 0.5 would give just 2 vectors, so the minimum 4 + 2 = 6 applies.
  d.SolveSymmetric(4, 0.1);
  EXPECT_EQ(d.GetNcv(), 6);
  // Init fixed the type of the result vectors, so the driver cannot switch to the complex run
  // afterwards.
  EXPECT_EQ(ErrorOf([&] { d.SolveComplex(4, C(0.1)); }),
            "ArpackSolver: the run SolveComplex needs complex result vectors from Init");
}

TEST(ArpackMatInterface, ShiftsAndQuadraticOperators) {
  // Q(sigma) = sigma^2 B + sigma C + A on 2 x 2 complex matrices.
  const UInt n = 2;
  auto A = CrsFromDense<C>(n, {C(4), C(1), C(1), C(3)});
  auto B = CrsFromDense<C>(n, {C(2), C(0.5), C(0.5), C(1)});
  auto Cm = CrsFromDense<C>(n, {C(0.1, 1), C(0.2), C(0.2), C(0.3)});
  ArpackMatInterface op(A.get(), B.get(), Cm.get());
  // The linearised problem has twice the size of the matrices, 2 * 2 = 4.
  EXPECT_EQ(op.GetSize(), 4u);
  Setting s;
  auto solver = std::unique_ptr<BaseSolver>(GenerateSolver(*A, s.strategy, s.solverList, InfoRoot()));
  IdPrecondStd id(nullptr, InfoRoot());
  const C sigma(0.5, 0.25);
  op.SetScaleFac(2.0);
  op.SetQuadraticShift(solver.get(), &id, sigma);
  EXPECT_EQ(op.GetScaleFac(), 2.0);
  const StdMatrix* q = op.GetSolveMatrix();
  C qv;
  q->GetMatrixEntry(0, 0, qv);
  // With sigma^2 = 0.1875 + 0.25i the entry is (0.375 + 0.5i) + (-0.2 + 0.525i) + 4 = 4.175 +
  // 1.025i. The factor 2.0 here is B(0,0), not the scaling factor of the same value, which does
  // not enter Q.
  EXPECT_LT(std::abs(qv - (sigma * sigma * 2.0 + sigma * C(0.1, 1) + 4.0)), 1e-14);
  // Same shift: nothing rebuilt.
  op.SetQuadraticShift(solver.get(), &id, sigma);
  EXPECT_EQ(op.GetSolveMatrix(), q);
  // y = (cA - sigma cB)^-1 x checks against cA y - sigma cB y = x.
  const C x0[4] = {C(1, 0), C(0, 1), C(2, -1), C(0.5, 0.5)};
  // The solve gets a copy, so x0 remains the reference whatever happens to x.
  C x[4] = {x0[0], x0[1], x0[2], x0[3]}, y[4], ay[4], by[4], t[2];
  op.SolveOPQuadratic(x, y);
  // Builds cA y by hand from its two halves: the first is -(C y1 + A y2), the second the scaling
  // factor times y1. With y1 = lambda y2 the first half gives back the quadratic problem.
  // MultCHalf takes the first two entries of y, so MultAHalf is handed y + 2.
  op.MultCHalf(y, ay);
  op.MultAHalf(y + 2, t);
  for (int i = 0; i < 2; ++i)
    ay[i] = -(ay[i] + t[i]);
  op.MultBQuadratic(y, by);
  for (int i = 0; i < 2; ++i)
    ay[2 + i] = op.GetScaleFac() * y[i];
  for (int i = 0; i < 4; ++i)
    EXPECT_LT(std::abs(ay[i] - sigma * by[i] - x0[i]), 1e-12) << i;
  // A new shift rebuilds Q and keeps the configured scaling.
  op.SetQuadraticShift(solver.get(), &id, 1.0);
  // The pointer is fetched again, since a rebuild may replace the matrix. With shift 1 the entry
  // is 2 + (0.1 + i) + 4 = 6.1 + i.
  q = op.GetSolveMatrix();
  q->GetMatrixEntry(0, 0, qv);
  EXPECT_LT(std::abs(qv - (2.0 + C(0.1, 1) + 4.0)), 1e-14);
  EXPECT_EQ(op.GetScaleFac(), 2.0);

  // Standard problem: MultB copies, a solve before any shift is refused.
  auto R = Scrs<double>(3, Laplace1DUpper(3));
  ArpackMatInterface standard(R.get());
  const double u[3] = {1, 2, 3};
  double v[3] = {0, 0, 0};
  standard.MultB(u, v);
  EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>(u, u + 3));
  EXPECT_EQ(ErrorOf([&] { standard.SolveOP(u, v); }),
            "ArpackMatInterface: a shifted solve needs a shift set first");
  // A complex shift on real matrices is refused by the real matrix.
  auto rs = std::unique_ptr<BaseSolver>(GenerateSolver(*R, s.strategy, s.solverList, InfoRoot()));
  ArpackMatInterface general(R.get(), R.get());
  // The message comes from the matrix class and not from the interface, so the test asks for an
  // error but not for its wording.
  EXPECT_FALSE(ErrorOf([&] { general.SetShift(rs.get(), &id, C(0, 1), nullptr, nullptr); }).empty());
}

TEST(ArpackEigenSolver, SettingsSortingScalingAndFrequencies) {
  // Frequencies: eigenvalues 0, (2 pi)^2 and -1 give 0, 1 and -1.
  const double w = 4.0 * PI * PI;
  // With shift 0.1 the three nearest eigenvalues are 0, -1 and w; the large entries lie far off
  // and fill the matrix up to a size that allows three requests.
  auto D = Scrs<double>(6, {{0, 0, 0.0}, {1, 1, w}, {2, 2, -1.0}, {3, 3, 1e3}, {4, 4, 2e3}, {5, 5, 3e3}});
  Setting s;
  auto eig = s.Make();
  eig->SetupStandardFreq(*D, 3, 0.1);
  EXPECT_EQ(s.xml->Get("which")->As<std::string>(), "LM");
  Vector<double> freqs, errs;
  eig->CalcEigenFrequencies(freqs, errs);
  ASSERT_EQ(freqs.GetSize(), 3u);
  std::vector<double> f(freqs.GetPointer(), freqs.GetPointer() + 3);
  std::sort(f.begin(), f.end());
  // A negative eigenvalue is not turned into a frequency by its root, which would give about 0.159
  // in magnitude; -1 comes back as -1.
  EXPECT_NEAR(f[0], -1.0, 1e-12);
  // The root magnifies errors near zero: an eigenvalue off by 1e-13 already gives a frequency of
  // about 5e-8, hence the wider tolerance.
  EXPECT_NEAR(f[1], 0.0, 1e-7);
  EXPECT_NEAR(f[2], 1.0, 1e-12);

  // Sorting: eigenvalues 2, -3, 1 come out ascending with the flag.
  auto S = Scrs<double>(6, {{0, 0, 2.0}, {1, 1, -3.0}, {2, 2, 1.0}, {3, 3, 50.0}, {4, 4, 60.0}, {5, 5, 70.0}});
  auto I = Scrs<double>(6, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}, {3, 3, 1.0}, {4, 4, 1.0}, {5, 5, 1.0}});
  // Without the flag the order is left open and just the set of values is checked; with it each
  // position must match as well.
  for (bool sort : {false, true}) {
    Setting t;
    auto e = t.Make();
    CapturedStdout([&] {
      WarningsOf([&] {
        e->SetupGeneralizedFreq(*S, *I, 3, 0.0, sort, false);
        e->CalcEigenValues(freqs, errs, 3, 0.0);
      });
    });
    ASSERT_EQ(freqs.GetSize(), 3u);
    std::vector<double> got(freqs.GetPointer(), freqs.GetPointer() + 3);
    std::vector<double> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    const double expected[3] = {-3.0, 1.0, 2.0};
    for (UInt i = 0; i < 3; ++i) {
      EXPECT_NEAR(sorted[i], expected[i], 1e-12);
      if (sort) {
        EXPECT_EQ(got[i], sorted[i]);
      }
    }
  }

  // scale_B with a mass matrix of mean diagonal 4: factor 0.25, eigenvalues
  // four times those of (A, B), modes times 0.5.
  const UInt n = 12;
  auto A = Scrs<double>(n, Laplace1DUpper(n));
  Triplets<double> b;
  for (const auto& [r, c, v] : Laplace1DUpper(n))
    b.push_back({r, c, r == c ? 4.0 : 0.0});
  auto B = Scrs<double>(n, b);
  Setting plain, scaled(KV{{"scale_B", "true"}});
  auto e1 = plain.Make(), e2 = scaled.Make();
  e1->SetupGeneralized(*A, *B, false);
  e2->SetupGeneralized(*A, *B, false);
  EXPECT_EQ(e2->GetScaleFactorB(), 0.25);
  Vector<double> v1, v2, r1, r2;
  e1->CalcEigenValues(v1, r1, 2, 0.1);
  // Scaling B by 0.25 multiplies the eigenvalues by 4, so the shift must follow, 0.1 becoming 0.4,
  // for both runs to find the same pairs.
  e2->CalcEigenValues(v2, r2, 2, 0.4);
  ASSERT_EQ(v1.GetSize(), 2u);
  ASSERT_EQ(v2.GetSize(), 2u);
  std::vector<double> a1(v1.GetPointer(), v1.GetPointer() + 2), a2(v2.GetPointer(), v2.GetPointer() + 2);
  std::sort(a1.begin(), a1.end());
  std::sort(a2.begin(), a2.end());
  for (UInt i = 0; i < 2; ++i)
    EXPECT_NEAR(a2[i], 4.0 * a1[i], 1e-10);
  Vector<C> m1, m2;
  e2->GetEigenModeUnscaled(0, m1);
  e2->GetEigenMode(0, m2);
  for (UInt i = 0; i < n; ++i)
    EXPECT_NEAR(std::abs(m2[i]), 0.5 * std::abs(m1[i]), 1e-14);
  // The factor is the root of 0.25: if x has length one in 0.25 B, then 0.5 x has length one in B.
  // Magnitudes suffice, since both modes come from the same run.
  EXPECT_EQ(ErrorOf([&] { e1->CalcEigenValuesInInterval(v1, r1, 0, 1); }), "Not implemented yet!");
  EXPECT_EQ(ErrorOf([&] { e1->CalcEigenValuesFromSettings(v1, r1); }), "Not implemented yet!");
}

TEST(ArpackEigenSolver, FactoryBuildsIt) {
  Setting s;
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  // The last argument selects the element by its id, which Setting gave to the arpack node in
  // eigenList.
  std::unique_ptr<BaseEigenSolver> e(
      GenerateEigenSolver(strategy, s.eigenList, s.solverList, s.precondList, s.info, "eig"));
  EXPECT_EQ(e->GetEigenSolverType(), EIGEN_ARPACK);
  EXPECT_NE(dynamic_cast<ArpackEigenSolver*>(e.get()), nullptr);
  // No set-up has run yet, so the timer node must already come from building the solver.
  EXPECT_TRUE(s.info->Has("summary/setup_arpack/timer"));
}

} // namespace
} // namespace Tessaron::Test
