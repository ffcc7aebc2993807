// The L D L^T solve, the LDL^T direct solver and the incomplete LDL^T
// preconditioner with its four factorisers, on small hand-computed cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "SolverFixtures.hh"
#include "VELAX/precond/ILDLPrecond/ildlcnfactoriser.hh"
#include "VELAX/precond/ILDLPrecond/ildlkfactoriser.hh"
#include "VELAX/precond/ILDLPrecond/ildltpfactoriser.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/precond/ILDLPrecond/ildlprecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"
#include "VELAX/solver/LDLSolver.hh"
#include "VELAX/utils/math/LDLSystemSolve.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// Checks three layers against factors worked out by hand: the bare triangular solve, the direct
// solver that computes a full factor, and the incomplete factorisers with the preconditioner that
// drives them. Small dense arrays are turned into sparse matrices, handed to Setup or Factorise,
// and the resulting diagonal, row pointers, columns and values are compared before a right-hand
// side is solved. Factors hold D and the strict upper part U = L^T by rows, the unit diagonal
// being implied. Options travel in parameter elements, into which Setup also writes defaults, and
// expected errors and warnings are compared as text. Solves come after a successful Setup except
// where the refusal itself is under test.
const Complex I(0.0, 1.0);

// Copies entry by entry into a Vector of the same length. T has to be named at the call, as in
// VectorOf<Double>({7.0}), because a braced list gives the compiler nothing to deduce it from.
template <class T>
Vector<T> VectorOf(const std::vector<T>& values) {
  Vector<T> v(UInt(values.size()));
  for (UInt i = 0; i < v.GetSize(); ++i)
    v[i] = values[i];
  return v;
}

TEST(LDLSystemSolve, SolvesWithTheStoredFactor) {
  LDLSystemSolve<Double> s;
  // n = 0 leaves the solution untouched.
  Vector<Double> sol = VectorOf<Double>({7.0}), rhs = VectorOf<Double>({1.0});
  // All four array pointers are null, so with n = 0 the solver may not read the factor at all.
  s.Solve(nullptr, nullptr, nullptr, nullptr, sol, rhs, 0);
  EXPECT_EQ(sol[0], 7.0);
  // No off-diagonal entries: a division by D.
  const UInt zeros[] = {0, 0, 0};
  const Double invD[] = {0.5, 0.25};
  rhs = VectorOf<Double>({1.0, 2.0});
  // Null columns and values are acceptable since the row pointers are all 0 and no entry is ever
  // reached. sol still has length 1 from above, so reading sol[1] below relies on Solve giving it
  // length n.
  s.Solve(nullptr, zeros, nullptr, invD, sol, rhs, 2);
  EXPECT_EQ(sol[0], 0.5);
  EXPECT_EQ(sol[1], 0.5);
  // A = [[4,2],[2,5]] = L D L^T with L(1,0) = 1/2, D = (4, 4); in place.
  const UInt rowPtr[] = {0, 1, 1}, colInd[] = {1};
  const Double u[] = {0.5}, inv[] = {0.25, 0.25};
  Vector<Double> b = VectorOf<Double>({6.0, 7.0});
  // b is both solution and right-hand side, so no entry may be overwritten before its old value
  // has been used. Forward: 7 - 0.5 * 6 = 4; diagonal: (6, 4) * 0.25 = (1.5, 1); backward: 1.5 -
  // 0.5 * 1 = 1.
  s.Solve(colInd, rowPtr, u, inv, b, b, 2);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_DOUBLE_EQ(b[1], 1.0);
  // Complex symmetric [[1, i], [i, 0]]: L(1,0) = i, D = (1, 1); plain transpose.
  LDLSystemSolve<Complex> c;
  const Complex ui[] = {I}, ones[] = {1.0, 1.0};
  Vector<Complex> x(2), r = VectorOf<Complex>({1.0, 0.0});
  // Forward gives (1, -i), D changes nothing, and backward gives 1 - i * (-i) = 0. A conjugated
  // transpose would end with 2 in x[0].
  c.Solve(colInd, rowPtr, ui, ones, x, r, 2);
  EXPECT_EQ(x[0], Complex(0.0));
  EXPECT_EQ(x[1], -I);
}

//! [[4,1,1],[1,4,0],[1,0,4]]: row 1 stores only its diagonal, row 0 couples 1 and 2.
std::unique_ptr<SCRS_Matrix<Double>> FillCase() { return ScrsFromDense<Double>(3, {4, 1, 1, 1, 4, 0, 1, 0, 4}); }

// Eliminating row 0 couples rows 1 and 2, which A leaves uncoupled, so the symbolic phase has to
// reserve a place for that fill. Its value is (0 - 0.25 * 0.25 * 4) / 3.75 = -1/15, and the last
// pivot is 4 - 0.25 - 3.75 / 225 = 56/15.
TEST(LDLSolver, FactorsWithFillAndWritesTheFactorFile) {
  TempDir dir;
  auto A = FillCase();
  auto xml = Element("directLDL", {{"saveFacFile", dir.File("fac.out")}});
  auto info = InfoRoot();
  LDLSolver<Double> ldl(xml, info);
  ldl.Setup(*A);
  // Two entries come from A and the third is the fill at (1, 2). The diagonal is kept apart and is
  // not counted here.
  ASSERT_EQ(ldl.GetNnzU(), 3u);
  EXPECT_EQ(ldl.GetFactorColInd(), (std::vector<UInt>{1, 2, 2}));
  EXPECT_DOUBLE_EQ(ldl.GetFactorValues()[0], 0.25);
  EXPECT_DOUBLE_EQ(ldl.GetFactorValues()[1], 0.25);
  EXPECT_DOUBLE_EQ(ldl.GetFactorValues()[2], -1.0 / 15.0);
  // The solver keeps reciprocal pivots so that a solve multiplies instead of dividing; the test
  // inverts them back to compare with D.
  EXPECT_DOUBLE_EQ(1.0 / ldl.GetFactorInvDiag()[1], 15.0 / 4.0);
  EXPECT_DOUBLE_EQ(1.0 / ldl.GetFactorInvDiag()[2], 56.0 / 15.0);
  // The ratio matches three off-diagonal factor entries over the five entries that A stores, three
  // on the diagonal and two above it.
  EXPECT_DOUBLE_EQ(info->Get("directLDL/process/setup/fillFactor")->As<double>(), 3.0 / 5.0);
  // The key was not in the element handed in, so its presence shows that Setup writes the default
  // back.
  EXPECT_TRUE(xml->Has("savePatternOnly"));
  // Indices in the file count from 1, and all pivots come first, as D and not as the stored
  // reciprocals. The size line therefore says 6 = 3 pivots + 3 entries of U.
  EXPECT_EQ(ReadFile(dir.File("fac.out")),
            "%%MatrixMarket matrix coordinate real general\n"
            "%\n% LDL^T factorisation matrix F = D + L^T  computed by LDLSolver\n%\n"
            "3\t3\t6\n"
            "     1\t     1\t  4.0000000000000000E+00\n"
            "     2\t     2\t  3.7500000000000000E+00\n"
            "     3\t     3\t  3.7333333333333334E+00\n"
            "     1\t     2\t  2.5000000000000000E-01\n"
            "     1\t     3\t  2.5000000000000000E-01\n"
            "     2\t     3\t -6.6666666666666666E-02\n");
  // The right-hand side holds the row sums of A, 4 + 1 + 1 = 6 and twice 1 + 4 = 5, which makes
  // the solution all ones.
  Vector<Double> b = VectorOf<Double>({6.0, 5.0, 5.0}), x(3);
  ldl.Solve(*A, b, x);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_NEAR(x[i], 1.0, 1e-15) << i;
}

TEST(LDLSolver, PatternFileOnceAndComplexSymmetricFactor) {
  TempDir dir;
  auto A = ScrsFromDense<Complex>(3, {2.0, I, 0.0, I, 2.0, 1.0, 0.0, 1.0, 3.0});
  auto xml = Element("directLDL", {{"saveFacFile", dir.File("pat.out")}, {"savePatternOnly", "true"}});
  LDLSolver<Complex> ldl(xml, InfoRoot());
  ldl.Setup(*A);
  // A is tridiagonal, so elimination adds no entry and the pattern has 3 diagonal and 2 upper
  // positions. Each line ends in a tab because no value follows.
  EXPECT_EQ(ReadFile(dir.File("pat.out")),
            "%%MatrixMarket matrix coordinate pattern general\n"
            "%\n% Sparsity pattern of LDL^T factorisation matrix F = D + L^T\n% computed by LDLSolver\n%\n"
            "3\t3\t5\n     1\t     1\t\n     2\t     2\t\n     3\t     3\t\n     1\t     2\t\n     2\t     3\t\n");
  // With the file deleted, a second Setup on the same structure would have to create it anew to be
  // noticed. The pattern is written once only, as long as the structure stays the same.
  std::filesystem::remove(dir.File("pat.out"));
  ldl.Setup(*A);
  EXPECT_FALSE(std::filesystem::exists(dir.File("pat.out")));
  // L(1,0) = i/2, D(1) = 2 - (i/2)^2 2 = 2.5: no conjugation.
  EXPECT_EQ(ldl.GetFactorValues()[0], I * 0.5);
  // With a conjugate the pivot would be 2 - 0.5 = 1.5 instead of 2.5, so this number alone
  // separates the symmetric from the Hermitian factorisation.
  EXPECT_EQ(Complex(1.0) / ldl.GetFactorInvDiag()[1], Complex(2.5));
  const Vector<Complex> b = VectorOf<Complex>({2.0 + I, I + 3.0, 4.0});
  Vector<Complex> x(3);
  ldl.Solve(*A, b, x);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_LT(std::abs(x[i] - 1.0), 1e-14) << i;
}

TEST(LDLSolver, ASecondSetupWithAnotherPatternRedoesTheSymbolicPhase) {
  // Same size, the coupling moves from (0, 2) to (1, 2): a factor made from
  // the first structure would lose the entry.
  auto first = ScrsFromDense<Double>(3, {4, 1, 1, 1, 4, 0, 1, 0, 4});
  auto second = ScrsFromDense<Double>(3, {4, 0, 0, 0, 4, 2, 0, 2, 4});
  LDLSolver<Double> ldl(Element("directLDL", {{"itRefSteps", "0"}}), InfoRoot());
  ldl.Setup(*first);
  ldl.Setup(*second);
  // These are the row sums of the second matrix, 4, 4 + 2 and 2 + 4, so the solution is all ones
  // only if the factor belongs to that matrix. The equal size matters too, since a changed
  // dimension is refused with an error.
  Vector<Double> b = VectorOf<Double>({4.0, 6.0, 6.0}), x(3);
  ldl.Solve(*second, b, x);
  for (UInt i = 0; i < 3; ++i)
    EXPECT_NEAR(x[i], 1.0, 1e-15) << i;
}

// Each case pairs one misuse with the exact message it must raise. Rows and columns in these
// messages count from 0, unlike those in the factor files.
TEST(LDLSolver, Refusals) {
  InitStartupTables();
  auto crs = CrsFromDense<Double>(3, {4, 1, 0, 1, 4, 0, 0, 0, 4});
  auto small = ScrsFromDense<Double>(2, {4, 1, 1, 4});
  // The matrix is invertible, with determinant -1, but elimination meets 1 - 1 * 1 = 0 in row 1.
  // The solver reports this instead of exchanging rows.
  auto singular = ScrsFromDense<Double>(3, {1, 1, 0, 1, 1, 1, 0, 1, 4});
  // The NaN must be found while the entries of A are scanned in Setup, before elimination could
  // spread it into other pivots.
  auto nan = ScrsFromDense<Double>(3, {4, 1, 0, 1, std::nan(""), 0, 0, 0, 4});
  // Finite entries whose elimination overflows: the pivot of row 1 is -inf.
  auto overflow = ScrsFromDense<Double>(3, {1e-300, 1e300, 0, 1e300, 1, 0, 0, 0, 4});
  // Serves to change the dimension from 3 to 4 between two Setups of one solver, which is refused
  // although another pattern of equal size is accepted.
  auto four = ScrsFromDense<Double>(4, Laplace1D(4));
  auto good = FillCase();
  Vector<Double> v3(3), v4(4);
  // The lambdas capture by reference, so the matrices and vectors above have to outlive the table,
  // which they do by being declared first.
  struct Case {
    std::function<void(LDLSolver<Double>&)> run;
    const char* message;
  } cases[] = {
      {[&](auto& s) { s.Setup(*crs); },
       "LDLSolver::Setup: The LDLSolver requires the system matrix to be an SCRS_Matrix, i.e. sparseSym. The "
       "system matrix you supplied is a matrix in 'sparseNonSym' format."},
      {[&](auto& s) { s.Setup(*small); },
       "Sorry but your problem is too small for the LDLSolver! We only solve problems with n > 2!"},
      {[&](auto& s) { s.Solve(*good, v3, v3); },
       "LDLSolver::Solve: No factorisation available. Call Setup() first!"},
      {[&](auto& s) { s.Setup(*singular); }, "LDLSolver::Factorise: Zero pivot in row 1!"},
      {[&](auto& s) { s.Setup(*nan); }, "LDLSolver::Setup: Non-finite matrix entry nan in row 1, column 1!"},
      {[&](auto& s) { s.Setup(*overflow); }, "LDLSolver::Factorise: Non-finite pivot -inf in row 1!"},
      {[&](auto& s) { s.Setup(*good); s.Setup(*four); },
       "LDLSolver::Setup: newMatrixPattern = false, but matrix dimension changed from 3 to 4"},
      {[&](auto& s) { s.Setup(*good); s.Solve(*good, v4, v3); },
       "LDLSolver::Solve: The right-hand side has 4 and the solution 3 entries, while the factorised matrix "
       "is 3 x 3"},
      {[&](auto& s) { s.SetNewMatrixPattern(); }, "SetNewMatrixPattern not implemented!"},
  };
  // Every case starts from a new solver, because a factor left by an earlier case would hide the
  // errors about a solve before Setup.
  for (const Case& c : cases) {
    LDLSolver<Double> ldl(Element("directLDL"), InfoRoot());
    EXPECT_EQ(MessageOf([&] { c.run(ldl); }), c.message);
  }
  // A failed factorisation leaves no factor to solve with.
  LDLSolver<Double> ldl(Element("directLDL"), InfoRoot());
  // Only the fact that something was thrown counts here, the wording having been checked in the
  // table. MessageOf gives this marker when the callable returns normally.
  EXPECT_NE(MessageOf([&] { ldl.Setup(*singular); }), "<no exception>");
  EXPECT_EQ(MessageOf([&] { ldl.Solve(*singular, v3, v3); }),
            "LDLSolver::Solve: No factorisation available. Call Setup() first!");
}

// Both matrices can be factorised, so these are warnings and Setup must still finish.
TEST(LDLSolver, WarnsOnADiagonalMatrixAndATinyPivot) {
  auto diag = ScrsFromDense<Double>(3, {2, 0, 0, 0, 4, 0, 0, 0, 8});
  LDLSolver<Double> ldl(Element("directLDL"), InfoRoot());
  const auto warnings = WarningsOf([&] { ldl.Setup(*diag); });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "First row has no off-diagonal entry! I'm frightened! Can this be correct my master?");
  // An empty U is a valid factor: the solve then reduces to a multiplication by the reciprocal
  // pivots.
  EXPECT_EQ(ldl.GetNnzU(), 0u);
  // The pivot of row 1 is (1 + 1e-15) - 1, about 1.1e-15 after rounding. It is not zero, so it
  // passes the zero-pivot check, but against the largest diagonal entry of about 1 it is small
  // enough to warn.
  auto tiny = ScrsFromDense<Double>(3, {1, 1, 0, 1, 1 + 1e-15, 0, 0, 0, 1});
  LDLSolver<Double> t(Element("directLDL"), InfoRoot());
  const auto w = WarningsOf([&] { t.Setup(*tiny); });
  ASSERT_EQ(w.size(), 2u);
  // A match at position 0 means the warning begins with this text. The ratio that follows is left
  // open because its digits depend on rounding.
  EXPECT_EQ(w[1].rfind("LDLSolver::Factorise: the ratio of the pivot of row 1 to the largest diagonal entry is ", 0),
            0u)
      << w[1];
}

// ---- incomplete factors

std::shared_ptr<ParamNode> IldlElement(const std::string& variant,
                                       const std::vector<std::pair<std::string, std::string>>& sub = {}) {
  auto xml = Element(variant);
  // Options of a variant live in a child that bears the variant's own name, so level is reached as
  // ILDLK/level. Options of the preconditioner as a whole, such as saveFacFile, are put on the
  // outer element by the tests that need them.
  auto child = xml->Get(variant, ParamNode::INSERT);
  for (const auto& [k, v] : sub)
    child->Get(k, ParamNode::APPEND)->SetValue(v);
  return xml;
}

//! The 2-D 5-point Laplacian on a k x k grid.
std::unique_ptr<SCRS_Matrix<Double>> Laplace2D(UInt k) {
  // The matrix is built dense, with n = k * k unknowns and hence k^4 entries, so k has to stay
  // small: k = 4 already gives 256.
  std::vector<Double> d(k * k * k * k, 0.0);
  const UInt n = k * k;
  for (UInt y = 0; y < k; ++y)
    for (UInt x = 0; x < k; ++x) {
      // Points are numbered along x first; on a 4 x 4 grid x = 1, y = 2 is unknown 9.
      const UInt i = x + k * y;
      d[i * n + i] = 4;
      // Without this guard the end of one grid line would be tied to the start of the next, for k
      // = 4 unknown 3 to unknown 4. Each coupling is written on both sides of the diagonal to keep
      // the matrix symmetric.
      if (x + 1 < k)
        d[i * n + i + 1] = d[(i + 1) * n + i] = -1;
      if (y + 1 < k)
        d[i * n + i + k] = d[(i + k) * n + i] = -1;
    }
  return ScrsFromDense<Double>(n, d);
}

// Owns what a factoriser returns. Entry p of row i is U(i, colInd[p]), which is also L(colInd[p],
// i). Here diag is D itself, whereas LDLSolver hands out reciprocals.
template <class T>
struct Factor {
  std::vector<T> diag, values;
  std::vector<UInt> rowPtr, colInd;
};

// The factoriser is taken by reference and may be used again, as the zero-fill one is below, first
// on 5 and then on 16 unknowns. The result holds its own vectors and stays valid when the matrix
// is gone.
template <class T>
Factor<T> FactorOf(BaseILDLFactoriser<T>& f, const SCRS_Matrix<T>& A) {
  Factor<T> out;
  f.Factorise(A, out.diag, out.rowPtr, out.colInd, out.values, true);
  return out;
}

TEST(ILDLFactorisers, ExactOnTridiagonalAndZeroFillEqualsLevelZero) {
  auto tri = ScrsFromDense<Double>(5, Laplace1D(5));
  // Exact L D L^T of tridiag(-1, 2, -1): d_i = (i + 2) / (i + 1), u_i = -1 / d_i.
  auto check = [](const Factor<Double>& f, const char* what) {
    // ASSERT_EQ leaves only this lambda, not the test, and protects the loop from indexing values
    // that are not there. The last row pointer repeats 4 because the last row has nothing right of
    // its diagonal.
    ASSERT_EQ(f.rowPtr, (std::vector<UInt>{0, 1, 2, 3, 4, 4})) << what;
    for (UInt i = 0; i < 5; ++i) {
      // Gives the pivots 2, 3/2, 4/3, 5/4, 6/5 and the entries -1/2, -2/3, -3/4, -4/5.
      EXPECT_NEAR(f.diag[i], (i + 2.0) / (i + 1.0), 1e-15) << what << i;
      if (i < 4) {
        EXPECT_NEAR(f.values[i], -(i + 1.0) / (i + 2.0), 1e-15) << what << i;
      }
    }
  };
  auto xml0 = IldlElement("ILDL0");
  ILDL0Factoriser<Double> zero(xml0, InfoRoot());
  check(FactorOf(zero, *tri), "ILDL0");
  // A tridiagonal matrix creates no fill, so the permitted level must make no difference.
  for (const char* level : {"0", "3"}) {
    ILDLKFactoriser<Double> k(IldlElement("ILDLK", {{"level", level}}), InfoRoot());
    check(FactorOf(k, *tri), "ILDLK");
  }
  // This variant warns on use, and WarningsOf keeps that out of the test output. Threshold 1 is
  // the upper end of the accepted range and still may not drop the single coupling of a row.
  WarningsOf([&] {
    ILDLTPFactoriser<Double> tp(IldlElement("ILDLTP", {{"threshold", "1"}}), InfoRoot());
    check(FactorOf(tp, *tri), "ILDLTP");
  });
  // On the 2-D Laplacian level 0 keeps A's pattern and equals ILDL0; level 1 fills.
  auto lap = Laplace2D(4);
  ILDLKFactoriser<Double> k0(IldlElement("ILDLK", {{"level", "0"}}), InfoRoot());
  const Factor<Double> a = FactorOf(zero, *lap), b = FactorOf(k0, *lap);
  EXPECT_EQ(a.rowPtr, b.rowPtr);
  EXPECT_EQ(a.colInd, b.colInd);
  // Values and pivots are compared without tolerance, so both factorisers have to round in the
  // same way, not just agree closely.
  EXPECT_EQ(a.values, b.values);
  EXPECT_EQ(a.diag, b.diag);
  // GetNnz counts both triangles: the 4 x 4 grid has 24 couplings, so (64 - 16) / 2 = 24 upper
  // entries remain.
  EXPECT_EQ(a.rowPtr.back(), (lap->GetNnz() - 16) / 2);
  // No level is given, so the default of 1 applies. Unknowns 1 and 4, for instance, both couple to
  // 0 and now get an entry of their own.
  ILDLKFactoriser<Double> k1(IldlElement("ILDLK"), InfoRoot());
  EXPECT_GT(FactorOf(k1, *lap).rowPtr.back(), a.rowPtr.back());
}

TEST(ILDLFactorisers, FillLevelsFile) {
  TempDir dir;
  // [[4,1,1],[1,4,0],[1,0,4]]: the fill (1, 2) has level 1, shown as 2.
  auto xml = IldlElement("ILDLK", {{"saveLevelsFile", dir.File("lev.mtx")}});
  ILDLKFactoriser<Double> k(xml, InfoRoot());
  // The temporary matrix lives until the end of this statement, which is enough because the factor
  // is copied out. Factorise itself writes the levels file.
  const Factor<Double> f = FactorOf(k, *FillCase());
  EXPECT_EQ(f.rowPtr.back(), 3u);
  EXPECT_DOUBLE_EQ(f.values[2], -1.0 / 15.0);
  // Levels are printed one higher than they are: entries present in A have level 0 and appear as
  // 1.
  EXPECT_EQ(ReadFile(dir.File("lev.mtx")),
            "%%MatrixMarket matrix coordinate real general\n%\n% Fill-levels of entries in matrix factor U = L^T\n"
            "3\t3\t3\n     1\t     2\t     1\n     1\t     3\t     1\n     2\t     3\t     2\n");
  // The level was not set above, so this value is the default written back into the element.
  EXPECT_EQ(xml->Get("ILDLK/level")->As<UInt>(), 1u);
}

TEST(ILDLFactorisers, ThresholdTiesAndRowNormEstimates) {
  // Row 0 holds three entries of equal modulus; the mean upper row length of
  // A rounds to 1, so fillVal 1 keeps one: the smallest column.
  auto A = ScrsFromDense<Double>(4, {4, 1, -1, 1, 1, 4, 0, 0, -1, 0, 4, 0, 1, 0, 0, 4});
  std::vector<std::string> warnings = WarningsOf([&] {
    ILDLTPFactoriser<Double> tp(IldlElement("ILDLTP", {{"fillVal", "1"}, {"threshold", "0.1"}}), InfoRoot());
    const Factor<Double> f = FactorOf(tp, *A);
    EXPECT_EQ(f.colInd, (std::vector<UInt>{1}));
    // With two of its three entries gone, row 0 has no pair left that could create fill, so rows 1
    // to 3 stay empty as well.
    EXPECT_EQ(f.rowPtr, (std::vector<UInt>{0, 1, 1, 1, 1}));
  });
  EXPECT_EQ(warnings, (std::vector<std::string>{"The ILDLTPFactoriser is still in an experimental state. Do not "
                                                "use is for production runs!"}));
  // ILDLCN: e_0 = -1 gives the bound tau itself, so 0.5 drops every 0.5
  // entry of row 0 and keeps the 0.6 one.
  auto B = ScrsFromDense<Double>(3, {4, 0.5, 0.6, 0.5, 4, 0, 0.6, 0, 4});
  WarningsOf([&] {
    ILDLCNFactoriser<Double> cn(IldlElement("ILDLCN", {{"threshold", "0.5"}}), InfoRoot());
    // The estimate goes to stderr and not through the warnings, so it needs a capture of its own.
    // Googletest permits one stderr capture at a time, hence it is closed before anything is
    // checked.
    testing::internal::CaptureStderr();
    const Factor<Double> f = FactorOf(cn, *B);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.colInd, (std::vector<UInt>{2}));
    // Only the first line, the estimate for row 0, is fixed; later output is free to change.
    EXPECT_EQ(err.rfind(" Row norm estimate = 1\n", 0), 0u) << err;
  });
}

TEST(ILDLFactorisers, ComplexSymmetricFactorIsExactWithoutDropping) {
  // The matrix is symmetric but not Hermitian, as its complex diagonal shows. The zero at (0, 2)
  // makes it tridiagonal, so the default level loses nothing and the product can be compared with
  // A itself.
  const std::vector<Complex> dense = {2.0 + I, I, 0.0, I, 3.0, 1.0 - I, 0.0, 1.0 - I, 4.0};
  auto A = ScrsFromDense<Complex>(3, dense);
  ILDLKFactoriser<Complex> k(IldlElement("ILDLK"), InfoRoot());
  const Factor<Complex> f = FactorOf(k, *A);
  // L D L^T with the plain transpose reproduces A.
  Complex L[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The factor stores U by rows, so row and column swap places when L is filled; the unit diagonal
  // is not stored and had to be preset.
  for (UInt i = 0; i < 3; ++i)
    for (UInt p = f.rowPtr[i]; p < f.rowPtr[i + 1]; ++p)
      L[f.colInd[p]][i] = f.values[p];
  for (UInt r = 0; r < 3; ++r)
    for (UInt c = 0; c < 3; ++c) {
      Complex s = 0.0;
      for (UInt m = 0; m < 3; ++m)
        s += L[r][m] * f.diag[m] * L[c][m];
      EXPECT_LT(std::abs(s - dense[r * 3 + c]), 1e-15) << r << c;
    }
}

TEST(ILDLPrecond, FactorFilesAndApply) {
  TempDir dir;
  // The last diagonal entry is chosen so that its pivot becomes purely imaginary: 0.25 + 2i - 1 *
  // 1 / 4 = 2i.
  auto A = ScrsFromDense<Complex>(3, {4.0, 1.0, 1.0, 1.0, 4.0, 0.0, 1.0, 0.0, 0.25 + 2.0 * I});
  auto xml = IldlElement("ILDL0", {});
  xml->Get("saveFacFile", ParamNode::INSERT)->SetValue(dir.File("ildl.out"));
  ILDLPrecond<Complex> p(*A, xml, InfoRoot());
  EXPECT_EQ(p.GetPrecondType(), PRECOND_ILDL0);
  SetupAs(p, *A);
  EXPECT_TRUE(xml->Has("savePatternOnly"));
  // Zero fill leaves out the position (2, 3), so 3 pivots and 2 entries make 5 lines, each with a
  // real and an imaginary column.
  EXPECT_EQ(ReadFile(dir.File("ildl.out")),
            "%%MatrixMarket matrix coordinate complex general\n"
            "%\n% LDL^T factorisation matrix F = D + L^T  computed by ILDLPrecond\n%\n"
            "3\t3\t5\n"
            "     1\t     1\t  4.0000000000000000E+00  0.0000000000000000E+00\n"
            "     2\t     2\t  3.7500000000000000E+00  0.0000000000000000E+00\n"
            "     3\t     3\t -0.0000000000000000E+00  2.0000000000000000E+00\n"
            "     1\t     2\t  2.5000000000000000E-01  0.0000000000000000E+00\n"
            "     1\t     3\t  2.5000000000000000E-01  0.0000000000000000E+00\n");
  // 1 / (1 / 2i) keeps the sign of the zero real part of the reciprocal.
  // M = L D L^T of the zero-fill factor: L(1,0) = L(2,0) = 1/4, D = (4, 3.75, 2i).
  const Vector<Complex> r = VectorOf<Complex>({1.0, 2.0, 3.0});
  Vector<Complex> z(3);
  ApplyAs(p, *A, r, z);
  const Complex d[] = {4.0, 3.75, 2.0 * I};
  // Instead of solving by hand, the test multiplies z back: y = D L^T z here, then L y on the next
  // line. The result is compared with r through M and not through A, because dropping the fill
  // makes them differ: M(1, 2) = 0.25 * 4 * 0.25 = 0.25, where A has 0.
  const Complex y[] = {d[0] * (z[0] + 0.25 * z[1] + 0.25 * z[2]), d[1] * z[1], d[2] * z[2]};
  const Complex Mz[] = {y[0], 0.25 * y[0] + y[1], 0.25 * y[0] + y[2]};
  for (UInt i = 0; i < 3; ++i)
    EXPECT_LT(std::abs(Mz[i] - r[i]), 1e-14) << i;
  // The same matrix with the default level 1 keeps the fill, so the pattern below has 6 positions
  // against 5 above.
  auto pattern = IldlElement("ILDLK", {});
  pattern->Get("saveFacFile", ParamNode::INSERT)->SetValue(dir.File("pat.out"));
  pattern->Get("savePatternOnly", ParamNode::INSERT)->SetValue(true);
  ILDLPrecond<Complex> q(*A, pattern, InfoRoot());
  SetupAs(q, *A);
  EXPECT_EQ(ReadFile(dir.File("pat.out")),
            "%%MatrixMarket matrix coordinate pattern general\n"
            "%\n% Sparsity pattern of LDL^T factorisation matrix F = D + L^T\n% computed by ILDLPrecond\n%\n"
            "3\t3\t6\n     1\t     1\t\n     2\t     2\t\n     3\t     3\t\n     1\t     2\t\n     1\t     3\t\n"
            "     2\t     3\t\n");
}

TEST(ILDLPrecond, Refusals) {
  InitStartupTables();
  auto crs = CrsFromDense<Double>(3, {4, 1, 0, 1, 4, 0, 0, 0, 4});
  auto three = FillCase();
  auto four = ScrsFromDense<Double>(4, Laplace1D(4));
  auto singular = ScrsFromDense<Double>(3, {1, 1, 0, 1, 1, 1, 0, 1, 4});
  Vector<Double> r(3), z(3);
  struct Case {
    std::string variant;
    std::vector<std::pair<std::string, std::string>> sub;
    std::function<void(BasePrecond&)> run;
    const char* message;
  } cases[] = {
      {"ILDLK", {}, [&](BasePrecond& p) { p.Setup(*crs); },
       "ILDLPrecond::Setup: The ILDLPrecond requires the system matrix to be an SCRS_Matrix, i.e. sparseSym. "
       "The system matrix you supplied is a matrix in 'sparseNonSym' format."},
      {"ILDL0", {}, [&](BasePrecond& p) { p.Setup(*three); p.Setup(*four); },
       "ILDLPrecond::Setup: newMatrixPattern = false, but matrix dimension changed from 3 to 4"},
      {"ILDLK", {}, [&](BasePrecond& p) { p.Apply(*three, r, z); }, "Preconditioner used before Setup!"},
      {"ILDL0", {}, [&](BasePrecond& p) { p.Setup(*singular); }, "ILDL0Factoriser::Factorise: Zero pivot in row 1!"},
      {"ILDLK", {}, [&](BasePrecond& p) { p.Setup(*singular); }, "ILDLKFactoriser::Factorise: Zero pivot in row 1!"},
      {"ILDLTP", {{"threshold", "0"}}, [&](BasePrecond& p) { p.Setup(*three); },
       "ILDLTPFactoriser::Factorise: Dropping threshold tau = 0, but should be in (0,1]. Check setting of "
       "ILDLPRECOND_tau parameter"},
      {"ILDLTP", {{"fillVal", "0"}}, [&](BasePrecond& p) { p.Setup(*three); },
       "ILDLTPFactoriser::Factorise: fill value factor fillVal = 0, but should be positive integer. Check "
       "setting of ILDLPRECOND_fillVal parameter"},
      {"ILDLCN", {{"threshold", "1.5"}}, [&](BasePrecond& p) { p.Setup(*three); },
       "ILDLCNFactoriser::Factorise: Dropping threshold tau = 1.5, but should be in (0,1]. Check setting of "
       "ILDLPRECOND_tau parameter"},
  };
  // All preconditioners are constructed outside MessageOf, so a threshold or fillVal out of range
  // must pass the constructor and be refused only by Setup. WarningsOf swallows the notices of the
  // experimental variants.
  for (const Case& c : cases)
    WarningsOf([&] {
      ILDLPrecond<Double> p(*three, IldlElement(c.variant, c.sub), InfoRoot());
      EXPECT_EQ(MessageOf([&] { c.run(p); }), c.message) << c.variant;
      // If factorising failed, the object may not claim to be set up. The other cases are exempt:
      // after the refused change from 3 to 4 rows, for example, this check says nothing about the
      // earlier factor.
      EXPECT_FALSE(p.IsSetup() && std::string(c.message).find("Factorise") != std::string::npos);
    });
  // An unknown variant, in contrast, is refused by the constructor already.
  EXPECT_EQ(MessageOf([&] { ILDLPrecond<Double>(*three, Element("Jacobi"), InfoRoot()); }),
            "ILDLPrecond: The constructor detected an error in the 'ILDLPRECOND_subType' parameter! The value "
            "'Jacobi' is not a valid variant.");
}

TEST(FactorFiles, AnUnopenableFileIsAnError) {
  TempDir dir;
  // The directory missing is never created, so opening a file inside it fails.
  const std::string file = dir.File("missing/fac.out");
  auto A = FillCase();
  LDLSolver<Double> ldl(Element("directLDL", {{"saveFacFile", file}}), InfoRoot());
  EXPECT_EQ(MessageOf([&] { ldl.Setup(*A); }),
            "LDLSolver::ExportFactorisation: Cannot open file " + file + " for writing!");
  auto xml = IldlElement("ILDLK", {{"saveLevelsFile", file}});
  // Both files get the same bad path, so the message tells which is written first: the fill
  // levels, during factorisation, and then the factor.
  xml->Get("saveFacFile", ParamNode::INSERT)->SetValue(file);
  ILDLPrecond<Double> p(*A, xml, InfoRoot());
  EXPECT_EQ(MessageOf([&] { p.Setup(*A); }), "ILDLPrecond::ExportFillLevels: Cannot open file " + file + " for writing!");
  // With the levels file no longer asked for, a second Setup of the same object reaches the factor
  // file. This also needs the option to be read again on each Setup.
  xml->Get("ILDLK/saveLevelsFile")->SetValue(std::string());
  EXPECT_EQ(MessageOf([&] { p.Setup(*A); }),
            "ILDLPrecond::ExportFactorisation: Cannot open file " + file + " for writing!");
}

TEST(LDLFactories, BuildTheSolverAndThePreconditioners) {
  auto real = FillCase();
  auto cplx = ScrsFromDense<Complex>(3, {4.0, 1.0, 1.0, 1.0, 4.0, 0.0, 1.0, 0.0, 4.0});
  auto solverList = Element("solverList");
  solverList->Get("directLDL", ParamNode::APPEND)->Get("id")->SetValue("default");
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  std::unique_ptr<BaseSolver> s(GenerateSolver(*cplx, strategy, solverList, InfoRoot()));
  // The cast succeeds only for the complex instance, so the factory has to take the scalar type
  // from the matrix.
  EXPECT_NE(dynamic_cast<LDLSolver<Complex>*>(s.get()), nullptr);
  // The direct solver is in the list because it can also be requested as a preconditioner.
  for (const char* kind : {"ILDL0", "ILDLK", "ILDLTP", "ILDLCN", "directLDL"}) {
    auto list = Element("precondList");
    list->Get(kind, ParamNode::APPEND)->Get("id")->SetValue("p");
    WarningsOf([&] {
      std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*real, "p", list, InfoRoot()));
      // ILDLCN prints its row norm estimates during Setup; they are caught and thrown away.
      testing::internal::CaptureStderr();
      p->Setup(*real);
      testing::internal::GetCapturedStderr();
      // Every kind solves this small system exactly (no fill is dropped by more than rounding).
      Vector<Double> b = VectorOf<Double>({6.0, 5.0, 5.0}), x(3);
      p->Apply(*real, b, x);
      // ILDL0 is left out because it drops the fill at (1, 2). Its M times ones is (6, 5.25, 5.25)
      // and not b, so it cannot return all ones.
      if (std::string(kind) != "ILDL0") {
        for (UInt i = 0; i < 3; ++i)
          EXPECT_NEAR(x[i], 1.0, 1e-14) << kind << i;
      }
      // The direct solver is recognised by its class; the incomplete kinds share one class and are
      // told apart by the type they report.
      if (std::string(kind) == "directLDL")
        EXPECT_NE(dynamic_cast<LDLSolver<Double>*>(p.get()), nullptr);
      else
        EXPECT_EQ(PrecondTypeEnum.ToString(p->GetPrecondType()), kind);
    });
  }
}

} // namespace
} // namespace Tessaron::Test
