// The LU direct solver on small hand-computed cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "SolverFixtures.hh"
#include "VELAX/solver/LUSolver.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// Checks an LU solver without row exchanges by comparing its stored factors, its factor file and
// its solutions with values worked out by hand. A matrix goes through Setup, which factorises it,
// and Solve then uses that factor. U is held by rows with the reciprocal pivot first in each row,
// L by columns without its unit diagonal, and the tests that rebuild or read the factors depend on
// this layout. Further tests demand that entry order within a row and earlier use of a solver
// leave the factor unchanged, and that misuse ends in a definite message.
const Complex I(0.0, 1.0);

TEST(LUSolver, FactorsSolvesAndWritesTheFactorFile) {
  TempDir dir;
  auto A = CrsFromDense<Double>(2, {4, 1, 2, 3});
  auto xml = Element("directLU", {{"saveFacFile", dir.File("fac.out")}});
  auto info = InfoRoot();
  LUSolver<Double> lu(xml, info);
  lu.Setup(*A);
  EXPECT_EQ(lu.GetUColInd(), (std::vector<UInt>{0, 1, 1}));
  // For [[4, 1], [2, 3]] the multiplier is 2 / 4 = 0.5 and the second pivot 3 - 0.5 * 1 = 2.5.
  // Stored are 1/4, the entry 1, and 1/2.5 = 0.4.
  EXPECT_EQ(lu.GetUValues(), (std::vector<Double>{0.25, 1.0, 0.4}));
  EXPECT_EQ(lu.GetLRowInd(), (std::vector<UInt>{1}));
  EXPECT_EQ(lu.GetLValues(), (std::vector<Double>{0.5}));
  // Three entries of U and one of L stand against the four of A.
  EXPECT_DOUBLE_EQ(info->Get("directLU/process/setup/fillFactor")->As<double>(), 1.0);
  // The file shows the pivots 4 and 2.5 and not their reciprocals, counts indices from 1, and
  // lists U before L.
  EXPECT_EQ(ReadFile(dir.File("fac.out")),
            "%%MatrixMarket matrix coordinate real general\n"
            "%\n% (I)LU factorisation matrix F = L + U - I computed by CroutLU\n%\n"
            "2\t2\t4\n"
            "     1\t     1\t  4.0000000000000000E+00\n"
            "     1\t     2\t  1.0000000000000000E+00\n"
            "     2\t     2\t  2.5000000000000000E+00\n"
            "     2\t     1\t  5.0000000000000000E-01\n");
  // Both rows of A sum to 5. Forward gives (5, 2.5), then 2.5 * 0.4 = 1 and (5 - 1) * 0.25 = 1.
  Vector<Double> b(2, 5.0), x(2);
  lu.Solve(*A, b, x);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 1.0);
  // Without saveFacFile no file is written and no key is added.
  auto plain = Element("directLU");
  LUSolver<Double> quiet(plain, InfoRoot());
  quiet.Setup(*A);
  EXPECT_FALSE(plain->Has("saveFacFile"));
}

TEST(LUSolver, ComplexFactorIsNotConjugated) {
  auto A = CrsFromDense<Complex>(2, {1.0, I, I, 0.0});
  LUSolver<Complex> lu(Element("directLU", {{"itRefSteps", "0"}}), InfoRoot());
  lu.Setup(*A);
  EXPECT_EQ(lu.GetLValues()[0], I);
  // The second pivot is 0 - i * i = 1; a conjugated factor would give -1.
  EXPECT_EQ(lu.GetUValues()[2], Complex(1.0));
  Vector<Complex> b(2), x(2);
  // Only b[0] is set, so the expected (0, -i) relies on a new Vector starting at zero.
  b[0] = 1.0;
  lu.Solve(*A, b, x);
  EXPECT_EQ(x[0], Complex(0.0));
  EXPECT_EQ(x[1], -I);
}

// The same matrix is given in three entry orders and must yield one factor. Its one-sided pattern
// also creates fill: L(2,0) = 0.75 times U(0,1) = 1 lands on (2, 1), where A has nothing.
TEST(LUSolver, ReproducesAnUnsymmetricPatternInEverySubFormat) {
  // A(2,0) has no partner A(0,2), A(0,3) none below: every product counts.
  const std::vector<Double> dense = {4, 1, 0, 2, 0, 5, 1, 0, 3, 0, 6, 1, 0, 2, 0, 7};
  auto reference = CrsFromDense<Double>(4, dense);
  auto diagFirst = CrsFromDense<Double>(4, dense);
  diagFirst->ConvertToSubFormat(LEX_DIAG_FIRST);
  // Rows stored backwards, marked unsorted.
  const UInt rowPtr[] = {0, 3, 5, 8, 10};
  // Row 0 reads columns 3, 1, 0 with values 2, 1, 4, the reverse of the dense row; the values have
  // to be kept in step with these columns.
  const UInt colInd[] = {3, 1, 0, 2, 1, 3, 2, 0, 3, 1};
  const Double values[] = {2, 1, 4, 1, 5, 1, 6, 3, 7, 2};
  CRS_Matrix<Double> unsorted(4, 10, rowPtr, colInd, values);
  unsorted.SetSubFormat(UNSORTED);
  LUSolver<Double> a(Element("directLU"), InfoRoot()), b(Element("directLU"), InfoRoot()),
      c(Element("directLU"), InfoRoot());
  a.Setup(*reference);
  b.Setup(*diagFirst);
  c.Setup(unsorted);
  for (LUSolver<Double>* other : {&b, &c}) {
    // Exact equality is wanted: the order of entries within a row may not affect even the
    // rounding.
    EXPECT_EQ(other->GetUColInd(), a.GetUColInd());
    EXPECT_EQ(other->GetUValues(), a.GetUValues());
    EXPECT_EQ(other->GetLRowInd(), a.GetLRowInd());
    EXPECT_EQ(other->GetLValues(), a.GetLValues());
  }
  // L U = A entry by entry.
  Double L[4][4] = {}, U[4][4] = {};
  for (UInt i = 0; i < 4; ++i) {
    L[i][i] = 1.0;
    const UInt start = a.GetURowPtr()[i];
    // The first entry of each row is the reciprocal pivot and must be inverted, and the loop over
    // the others therefore begins one further on.
    U[i][i] = 1.0 / a.GetUValues()[start];
    for (UInt p = start + 1; p < a.GetURowPtr()[i + 1]; ++p)
      U[i][a.GetUColInd()[p]] = a.GetUValues()[p];
    // L is walked by columns, so i is the column here and GetLRowInd gives the row.
    for (UInt p = a.GetLColPtr()[i]; p < a.GetLColPtr()[i + 1]; ++p)
      L[a.GetLRowInd()[p]][i] = a.GetLValues()[p];
  }
  for (UInt r = 0; r < 4; ++r)
    for (UInt s = 0; s < 4; ++s) {
      Double sum = 0.0;
      for (UInt m = 0; m < 4; ++m)
        sum += L[r][m] * U[m][s];
      EXPECT_NEAR(sum, dense[r * 4 + s], 1e-14) << r << " " << s;
    }
}

TEST(LUSolver, SetUpAgainMatchesAFreshSolverWhetherOrNotThePatternChanged) {
  // The second matrix has the pattern of the first with new values; the
  // third keeps every row's count but moves entries to other columns, the
  // fourth is of another size: each must factorise as a fresh solver does.
  const std::vector<std::vector<Double>> dense = {
      {4, 1, 0, 0, 2, 0, 5, 0, 1, 0, 0, 1, 6, 0, 1, 3, 0, 0, 7, 0, 0, 2, 1, 0, 8},
      {9, -1, 0, 0, 3, 0, 4, 0, 2, 0, 0, 2, 7, 0, 3, 1, 0, 0, 5, 0, 0, 1, 2, 0, 6},
      {4, 0, 1, 0, 2, 1, 5, 0, 0, 0, 0, 1, 6, 1, 0, 3, 0, 0, 7, 0, 2, 0, 0, 1, 8},
      {3, 1, 0, 1, 4, 1, 0, 1, 5}};
  const std::vector<UInt> sizes = {5, 5, 5, 3};
  // Each call makes a new element, so the reused and the fresh solvers share no options or
  // defaults.
  auto options = [] { return Element("directLU", {{"itRefSteps", "0"}}); };
  LUSolver<Double> reused(options(), InfoRoot());
  // The order of the matrices matters, as each pass tests the step from the one before. The third
  // has the same row counts 3, 2, 3, 2, 3 as the second, so a check of row pointers or entry
  // counts would miss the change; the columns have to be compared.
  for (std::size_t c = 0; c < dense.size(); ++c) {
    SCOPED_TRACE("matrix " + std::to_string(c));
    auto A = CrsFromDense<Double>(sizes[c], dense[c]);
    reused.Setup(*A);
    LUSolver<Double> fresh(options(), InfoRoot());
    fresh.Setup(*A);
    EXPECT_EQ(reused.GetLColPtr(), fresh.GetLColPtr());
    EXPECT_EQ(reused.GetLRowInd(), fresh.GetLRowInd());
    EXPECT_EQ(reused.GetLValues(), fresh.GetLValues());
    EXPECT_EQ(reused.GetURowPtr(), fresh.GetURowPtr());
    EXPECT_EQ(reused.GetUColInd(), fresh.GetUColInd());
    EXPECT_EQ(reused.GetUValues(), fresh.GetUValues());
    // And the solve gives A x = b.
    const UInt n = sizes[c];
    Vector<Double> b(n), x(n);
    for (UInt i = 0; i < n; ++i)
      b[i] = Double(i + 1);
    // Solving with the reused object and forming A x from the dense values catches errors that
    // both solvers might share.
    reused.Solve(*A, b, x);
    for (UInt i = 0; i < n; ++i) {
      Double row = 0.0;
      for (UInt j = 0; j < n; ++j)
        row += dense[c][i * n + j] * x[j];
      EXPECT_NEAR(row, b[i], 1e-12);
    }
  }
}

TEST(LUSolver, Refusals) {
  InitStartupTables();
  auto scrs = ScrsFromDense<Double>(2, {4, 1, 1, 4});
  auto good = CrsFromDense<Double>(2, {4, 1, 2, 3});
  // Invertible, with determinant -1, yet the second pivot is 4 - 2 * 2 = 0 and no row exchange
  // avoids it.
  auto singular = CrsFromDense<Double>(3, {1, 2, 0, 2, 4, 1, 0, 1, 3});
  // Three rows of one entry each, the last in column 3, make a valid 3 x 4 matrix, so only its
  // shape can be the reason for refusal.
  const UInt rectRows[] = {0, 1, 2, 3}, rectCols[] = {0, 1, 3};
  const Double rectValues[] = {1, 1, 1};
  auto rect = std::make_unique<CRS_Matrix<Double>>(3, 4, 3, rectRows, rectCols, rectValues);
  Vector<Double> v2(2), v3(3);
  struct Case {
    std::function<void(LUSolver<Double>&)> run;
    const char* message;
  } cases[] = {
      {[&](auto& s) { s.Setup(*scrs); },
       "LUSolver::Setup: The LUSolver requires the system matrix to be a CRS_Matrix, i.e. sparseNonSym. The "
       "system matrix you supplied is a matrix in sparseSym format."},
      {[&](auto& s) { s.Setup(*rect); }, "CroutLU::Factorise encountered a 3 x 4system matrix. Should be square, however."},
      {[&](auto& s) { s.Solve(*good, v2, v2); }, "LUSolver::Solve: No factorisation available. Call Setup() first!"},
      {[&](auto& s) { s.Setup(*singular); }, "CroutLU::Factorise: the pivot of row 1 is zero"},
      {[&](auto& s) { s.Setup(*good); s.Solve(*good, v3, v2); },
       "CroutLU::Solve: The size of the input vectors is x = 2 and y = 3, while matrix is 2 x 2"},
      {[&](auto& s) { s.SetNewMatrixPattern(); }, "SetNewMatrixPattern not implemented!"},
  };
  // A new solver for each case keeps a factor from one from reaching the next.
  for (const Case& c : cases) {
    LUSolver<Double> lu(Element("directLU"), InfoRoot());
    EXPECT_EQ(MessageOf([&] { c.run(lu); }), c.message);
  }
  TempDir dir;
  LUSolver<Double> unwritable(Element("directLU", {{"saveFacFile", dir.File("missing/fac.out")}}), InfoRoot());
  EXPECT_EQ(MessageOf([&] { unwritable.Setup(*good); }),
            "CroutLU::ExportILUFactorisation: Cannot open file " + dir.File("missing/fac.out") + " for writing!");
  // A failed factorisation leaves nothing to solve with.
  LUSolver<Double> lu(Element("directLU"), InfoRoot());
  // The successful Setup matters: the solver already holds a factor when the second one fails.
  // That old factor must be discarded, or Solve would get past the check for a missing
  // factorisation.
  lu.Setup(*good);
  EXPECT_NE(MessageOf([&] { lu.Setup(*singular); }), "<no exception>");
  EXPECT_EQ(MessageOf([&] { lu.Solve(*singular, v3, v3); }),
            "LUSolver::Solve: No factorisation available. Call Setup() first!");
}

} // namespace
} // namespace Tessaron::Test
