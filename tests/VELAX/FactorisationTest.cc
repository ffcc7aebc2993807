// SSOR, ILU(0), IC(0), the Crout LU with ILU(k) and ILUTP, their factory
// rows and factor files, and iterative refinement: hand-computed small
// cases and the errors.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SolverFixtures.hh"
#include "VELAX/precond/IC0Precond.hh"
#include "VELAX/precond/ILU0Precond.hh"
#include "VELAX/precond/ILUK_Precond.hh"
#include "VELAX/precond/ILUTP_Precond.hh"
#include "VELAX/precond/SSORPrecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/CroutLU.hh"
#include "VELAX/utils/math/IterativeRefinement.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

// The tests use this unit in complex symmetric matrices such as [[1, i], [i, 1]], where a
// conjugated product would give other numbers than a plain one.
const Complex I(0.0, 1.0);

//! The Crout factorisation keeping every entry: the complete LU.
template <class T>
class CompleteLU : public CroutLU<T> {
public:
  // Both value and index pairs arrive by reference, so an empty body keeps what the factorisation
  // computed. Entries that cancel to an exact zero are still not stored, as the test with the
  // cancelled fill shows.
  void DropEntries(UInt, std::vector<T>&, std::vector<UInt>&, std::vector<T>&, std::vector<UInt>&) override {}
};

// T cannot be deduced from a braced list, so callers with literal values have to name it, as in
// Vec<Double>({5, 5}). An empty list gives a vector of size zero.
template <class T>
Vector<T> Vec(const std::vector<T>& values) {
  Vector<T> v(UInt(values.size()));
  for (UInt i = 0; i < v.GetSize(); ++i)
    v[i] = values[i];
  return v;
}

//! A CRS matrix without rows.
std::unique_ptr<CRS_Matrix<Double>> Empty() {
  // Compressed rows need one pointer more than there are rows, so even zero rows take the single
  // pointer 0, while the column and value arrays stay empty.
  auto m = std::make_unique<CRS_Matrix<Double>>(0, 0, 0);
  m->SetFromCSR(StdVector<UInt>{0}, StdVector<UInt>{}, StdVector<Double>{});
  return m;
}

// Widening to Complex lets real and complex cases share one table type and one comparison loop.
template <class T>
std::vector<Complex> AsComplex(const std::vector<T>& v) {
  return std::vector<Complex>(v.begin(), v.end());
}

template <class T>
std::vector<Complex> AsComplex(const Vector<T>& v) {
  // This overload copies element by element through GetSize() and operator[]; the one above relies
  // on a pair of iterators.
  std::vector<Complex> out;
  for (UInt i = 0; i < v.GetSize(); ++i)
    out.push_back(v[i]);
  return out;
}

template <class P, class M, class T>
std::vector<Complex> Applied(P& p, const M& A, const std::vector<T>& r) {
  // z is a vector of its own and not an alias of r, because the SSOR preconditioner refuses to
  // work in place. The preconditioner must already be set up.
  Vector<T> rv = Vec(r), z(rv.GetSize());
  ApplyAs(p, A, rv, z);
  return AsComplex(z);
}

template <class T>
std::vector<Complex> IluFactor(UInt n, const std::vector<T>& dense) {
  // The factor lies in one array in the row order of A's pattern. L sits below the diagonal
  // without its ones and the pivots are stored as they are, not as reciprocals. The preconditioner
  // dies on return, so the values are copied out first.
  auto A = CrsFromDense<T>(n, dense);
  ILU0Precond<T> ilu(*A, Element("ILU0"), InfoRoot());
  SetupAs(ilu, *A);
  return AsComplex(ilu.GetFactorValues());
}

template <class T>
std::vector<Complex> Ic0Factor(UInt n, const std::vector<T>& dense) {
  // The dense input gives the full symmetric matrix, while the factor comes back as the rows of
  // the upper triangle, each starting with its diagonal. For [[4, 2], [2, 5]] that is sqrt(4) = 2,
  // 2 / 2 = 1 and sqrt(5 - 1 * 1) = 2.
  auto A = ScrsFromDense<T>(n, dense);
  IC0Precond<T> ic(*A, Element("IC0"), InfoRoot());
  SetupAs(ic, *A);
  return AsComplex(ic.GetFactorValues());
}

//! U values (reciprocal diagonals) followed by L values of the complete LU.
template <class T>
std::vector<Complex> CroutFactors(UInt n, const std::vector<T>& dense) {
  // U is stored by rows and L by columns in separate arrays. Chaining them gives one list to
  // compare, with n pivot reciprocals spread through its first part, one at the start of each row
  // of U.
  auto A = CrsFromDense<T>(n, dense);
  CompleteLU<T> lu;
  lu.Factorise(*A);
  std::vector<Complex> out = AsComplex(lu.GetUValues());
  for (const T& v : lu.GetLValues())
    out.push_back(v);
  return out;
}

std::vector<Complex> SsorApplied(UInt n, const std::vector<Double>& dense, const char* omega,
                                 const std::vector<Double>& r) {
  // Omega is passed as text because it goes through the parameter element like a user setting.
  // With omega 1, r = (1, 1) and [[2, -1], [-1, 2]] the forward sweep gives (0.5, 0.75). The
  // backward sweep leaves 0.75 and lifts the first value to (1 + 0.75) / 2 = 0.875.
  auto A = CrsFromDense<Double>(n, dense);
  SSORPrecond<Double> ssor(*A, Element("SSOR", {{"omega", omega}}), InfoRoot());
  SetupAs(ssor, *A);
  return Applied(ssor, *A, r);
}

TEST(Factorisations, HandComputedSmallCases) {
  // Elimination by hand: L(1, 0) = -1 / 2, U(1, 1) = 2 - 0.5 = 1.5, L(2, 1) = -1 / 1.5 = -2/3 and
  // U(2, 2) = 2 - 2/3 = 4/3. A tridiagonal matrix creates no fill, so nothing is lost.
  const std::vector<Double> tri = {2, -1, 0, -1, 2, -1, 0, -1, 2};
  // Eliminating column 0 would put 0 - (-0.25)(-1) = -0.25 at (1, 2) and (2, 1). As these are
  // dropped, the last pivot stays 4 - 0.25 = 3.75 and gets no further correction from row 1.
  const std::vector<Double> dropped = {4, -1, -1, -1, 4, 0, -1, 0, 4};
  const std::vector<Double> spd2 = {4, 2, 2, 5};
  // Cholesky by hand: sqrt(4) = 2, -1 / 2 = -0.5, sqrt(4 - 0.25) = s, -1 / s, and last sqrt(4 - 1
  // / s^2), where s^2 = 3.75.
  const std::vector<Double> tri4 = {4, -1, 0, -1, 4, -1, 0, -1, 4};
  const Double s = std::sqrt(3.75);
  // The work sits in a function object, so a case runs inside the loop below and its failure is
  // reported under its name. The lambdas capture the matrices above by reference, which outlive
  // the table.
  struct Case {
    const char* name;
    std::function<std::vector<Complex>()> compute;
    std::vector<Complex> expected;
  } cases[] = {
      // ILU(0) of a tridiagonal matrix is its exact LU: A z = r is solved.
      {"ILU0 tridiagonal factor", [&] { return IluFactor<Double>(3, tri); },
       {2, -1, -0.5, 1.5, -1, -2.0 / 3.0, 4.0 / 3.0}},
      {"ILU0 tridiagonal apply",
       [&] {
         // The right-hand side (1, 0, 1) is A times (1, 1, 1), so an exact factor must return
         // ones.
         auto A = CrsFromDense<Double>(3, tri);
         ILU0Precond<Double> ilu(*A, Element("ILU0"), InfoRoot());
         SetupAs(ilu, *A);
         return Applied(ilu, *A, std::vector<Double>{1, 0, 1});
       },
       {1, 1, 1}},
      // The fill (1, 2) and (2, 1) is not in the pattern and is dropped.
      {"ILU0 dropped fill", [&] { return IluFactor<Double>(3, dropped); },
       {4, -1, -1, -0.25, 3.75, -0.25, 3.75}},
      {"ILU0 complex symmetric", [&] { return IluFactor<Complex>(2, {1, I, I, 1}); }, {1, I, I, 2.0}},
      {"IC0 [[4,2],[2,5]] factor", [&] { return Ic0Factor<Double>(2, spd2); }, {2, 1, 2}},
      {"IC0 [[4,2],[2,5]] apply",
       [&] {
         // The right-hand side is again A times ones: 4 + 2 = 6 and 2 + 5 = 7.
         auto A = ScrsFromDense<Double>(2, spd2);
         IC0Precond<Double> ic(*A, Element("IC0"), InfoRoot());
         SetupAs(ic, *A);
         return Applied(ic, *A, std::vector<Double>{6, 7});
       },
       {1, 1}},
      {"IC0 tridiagonal exact Cholesky", [&] { return Ic0Factor<Double>(3, tri4); },
       {2, -0.5, s, -1 / s, std::sqrt(4 - 1 / 3.75)}},
      {"IC0 sqrt(2i)", [&] { return Ic0Factor<Complex>(2, {2.0 * I, 0, 0, 1}); }, {Complex(1, 1), 1}},
      // U row 0 = (4, 1), U(1, 1) = 2.5 stored as reciprocals, L(1, 0) = 0.5.
      {"Crout [[4,1],[2,3]]", [&] { return CroutFactors<Double>(2, {4, 1, 2, 3}); }, {0.25, 1, 0.4, 0.5}},
      {"Crout [[4,1],[2,3]] solve",
       [&] {
         // With b = (5, 5) the forward step gives y = (5, 5 - 0.5 * 5) = (5, 2.5). The backward
         // step multiplies by the stored reciprocals: x1 = 2.5 * 0.4 = 1 and x0 = (5 - 1) * 0.25 =
         // 1.
         auto A = CrsFromDense<Double>(2, {4, 1, 2, 3});
         CompleteLU<Double> lu;
         lu.Factorise(*A);
         Vector<Double> y = Vec<Double>({5, 5}), x(2);
         lu.Solve(y, x);
         return AsComplex(x);
       },
       {1, 1}},
      // No conjugation: U(1, 1) = 0 - i * i = 1.
      {"Crout [[1,i],[i,0]]", [&] { return CroutFactors<Complex>(2, {1, I, I, 0}); }, {1, I, 1, I}},
      {"SSOR omega 1", [&] { return SsorApplied(2, {2, -1, -1, 2}, "1", {1, 1}); }, {0.875, 0.75}},
      {"SSOR diagonal omega 1.7", [&] { return SsorApplied(2, {2, 0, 0, 4}, "1.7", {1, 1}); },
       {0.51 / 2, 0.51 / 4}},
      {"SSOR diagonal omega 1", [&] { return SsorApplied(2, {2, 0, 0, 4}, "1", {1, 1}); }, {0.5, 0.25}},
  };
  for (const Case& c : cases) {
    const std::vector<Complex> got = c.compute();
    // This must be an ASSERT: with differing sizes the loop below would read past the end of the
    // shorter list.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_LT(std::abs(got[k] - c.expected[k]), 1e-14) << c.name << " entry " << k << ": " << got[k];
  }
}

TEST(Factorisations, FactorFilesAreByteExact) {
  TempDir dir;
  auto tri = CrsFromDense<Double>(3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
  const std::string iluFile = dir.File("ilu0_fac.out");
  // The factor file is written during set-up, so it can be read straight after SetupAs. Its
  // indices are 1-based and follow the rows. The ones on the diagonal of L do not appear, which is
  // the meaning of F = L + U - I.
  ILU0Precond<Double> ilu(*tri, Element("ILU0", {{"saveFacFile", iluFile}}), InfoRoot());
  SetupAs(ilu, *tri);
  EXPECT_EQ(ReadFile(iluFile),
            "%%MatrixMarket matrix coordinate real general\n"
            "%\n"
            "% (I)LU0 factorisation matrix F = L + U - I \n"
            "3\t3\t7\n"
            "     1\t     1\t  2.0000000000000000E+00\n"
            "     1\t     2\t -1.0000000000000000E+00\n"
            "     2\t     1\t -5.0000000000000000E-01\n"
            "     2\t     2\t  1.5000000000000000E+00\n"
            "     2\t     3\t -1.0000000000000000E+00\n"
            "     3\t     2\t -6.6666666666666663E-01\n"
            "     3\t     3\t  1.3333333333333335E+00\n");

  auto A = CrsFromDense<Double>(2, {4, 1, 2, 3});
  const std::string croutFile = dir.File("crout_fac.out");
  // The matrix is full, so the default fill level already gives the complete LU. The file lists
  // the rows of U first and then the columns of L, which puts entry (2, 1) last. The diagonal is
  // written as the pivots 4 and 2.5, although the factor stores 0.25 and 0.4.
  ILUK_Precond<Double> iluk(*A, Element("ILUK", {{"saveFacFile", croutFile}}), InfoRoot());
  SetupAs(iluk, *A);
  EXPECT_EQ(ReadFile(croutFile),
            "%%MatrixMarket matrix coordinate real general\n"
            "%\n"
            "% (I)LU factorisation matrix F = L + U - I computed by CroutLU\n"
            "%\n"
            "2\t2\t4\n"
            "     1\t     1\t  4.0000000000000000E+00\n"
            "     1\t     2\t  1.0000000000000000E+00\n"
            "     2\t     2\t  2.5000000000000000E+00\n"
            "     2\t     1\t  5.0000000000000000E-01\n");

  // Complex entries take two number columns, real part then imaginary part, and the header line
  // changes from real to complex.
  auto C = CrsFromDense<Complex>(2, {1, I, I, 0});
  CompleteLU<Complex> lu;
  lu.Factorise(*C);
  lu.ExportILUFactorisation(dir.File("complex.out"));
  EXPECT_EQ(ReadFile(dir.File("complex.out")),
            "%%MatrixMarket matrix coordinate complex general\n"
            "%\n"
            "% (I)LU factorisation matrix F = L + U - I computed by CroutLU\n"
            "%\n"
            "2\t2\t4\n"
            "     1\t     1\t  1.0000000000000000E+00  0.0000000000000000E+00\n"
            "     1\t     2\t  0.0000000000000000E+00  1.0000000000000000E+00\n"
            "     2\t     2\t  1.0000000000000000E+00  0.0000000000000000E+00\n"
            "     2\t     1\t  0.0000000000000000E+00  1.0000000000000000E+00\n");

  // A matrix without rows: the header and a size line of zeros.
  auto empty = Empty();
  // Zero rows count as a successful factorisation. Otherwise Solve and the export that follow
  // would fail for want of factors.
  CompleteLU<Double> none;
  none.Factorise(*empty);
  Vector<Double> y, x;
  none.Solve(y, x);
  none.ExportILUFactorisation(dir.File("empty.out"));
  EXPECT_EQ(ReadFile(dir.File("empty.out")),
            "%%MatrixMarket matrix coordinate real general\n%\n"
            "% (I)LU factorisation matrix F = L + U - I computed by CroutLU\n%\n0\t0\t0\n");
}

//! A non-symmetric pattern with fill: (0, 3) and (3, 1) have no partner.
std::vector<Double> Unsymmetric() {
  // The 15 nonzeros include (2, 1) and (3, 1), whose mirror positions are zero. Each diagonal
  // entry exceeds the sum of the others in its row, so elimination without pivoting meets no zero
  // pivot. One fill entry is U(1, 3) = 0 - 0.2 * 2 = -0.4.
  return {5, 1, 0, 2, 0,  //
          1, 6, 0, 0, 1,  //
          0, 2, 7, 1, 0,  //
          1, 3, 0, 8, 2,  //
          0, 0, 1, 0, 9};
}

//! Dense L U from the Crout arrays.
std::vector<Double> Product(const CroutLU<Double>& lu) {
  // The check multiplies the factors back together, so it depends on the storage layout and not on
  // hand-computed factor values.
  const UInt n = lu.GetDimension();
  std::vector<Double> L(n * n, 0.0), U(n * n, 0.0), P(n * n, 0.0);
  for (UInt j = 0; j < n; ++j) {
    // The unit diagonal of L is implied and has no place in the arrays, so it is added here.
    L[j * n + j] = 1.0;
    for (UInt p = lu.GetLColPointers()[j]; p < lu.GetLColPointers()[j + 1]; ++p)
      L[lu.GetLRowIndices()[p] * n + j] = lu.GetLValues()[p];
  }
  for (UInt i = 0; i < n; ++i) {
    const UInt lo = lu.GetURowPointers()[i];
    // The first entry of a U row is the reciprocal of its pivot and has to be inverted again. The
    // loop below therefore starts one entry later.
    U[i * n + i] = 1.0 / lu.GetUValues()[lo];
    for (UInt p = lo + 1; p < lu.GetURowPointers()[i + 1]; ++p)
      U[i * n + lu.GetUColIndices()[p]] = lu.GetUValues()[p];
  }
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      for (UInt k = 0; k < n; ++k)
        P[i * n + j] += L[i * n + k] * U[k * n + j];
  return P;
}

TEST(CroutLU, CompleteFactorsReproduceAnUnsymmetricPatternInEverySubFormat) {
  const std::vector<Double> dense = Unsymmetric();
  auto lex = CrsFromDense<Double>(5, dense);
  // The reference has to come from rows in ascending column order, since the other two formats are
  // compared against it.
  ASSERT_EQ(lex->GetSubFormat(), LEX);
  CompleteLU<Double> ref;
  ref.Factorise(*lex);
  const std::vector<Double> P = Product(ref);
  for (UInt k = 0; k < 25; ++k)
    EXPECT_NEAR(P[k], dense[k], 1e-14) << k;
  EXPECT_GT(ref.GetNumLEntries() + ref.GetNumUEntries(), 14u); // fill was kept

  auto diagFirst = CrsFromDense<Double>(5, dense);
  // This reorders the stored rows so that the diagonal entry comes first; the matrix itself stays
  // the same.
  diagFirst->ConvertToSubFormat(LEX_DIAG_FIRST);
  // UNSORTED: every row reversed in place.
  auto unsorted = CrsFromDense<Double>(5, dense);
  // Columns and values are swapped together, so the matrix keeps its meaning. Row 3 with columns
  // 0, 1, 3, 4 becomes 4, 3, 1, 0. The loop relies on non-empty rows, because hi is unsigned and
  // is the row end minus one.
  for (UInt i = 0; i < 5; ++i) {
    UInt lo = unsorted->GetRowPointer()[i], hi = unsorted->GetRowPointer()[i + 1] - 1;
    for (; lo < hi; ++lo, --hi) {
      std::swap(unsorted->GetColPointer()[lo], unsorted->GetColPointer()[hi]);
      std::swap(unsorted->GetDataPointer()[lo], unsorted->GetDataPointer()[hi]);
    }
  }
  // The entries were moved by hand, so the matrix has to be told that its rows are no longer
  // sorted.
  unsorted->SetSubFormat(UNSORTED);
  for (CRS_Matrix<Double>* A : {diagFirst.get(), unsorted.get()}) {
    CompleteLU<Double> lu;
    lu.Factorise(*A);
    // Exact equality is intended: once the rows are in the same order, the same operations run in
    // the same sequence and give the same bits.
    EXPECT_EQ(lu.GetUValues(), ref.GetUValues());
    EXPECT_EQ(lu.GetUColIndices(), ref.GetUColIndices());
    EXPECT_EQ(lu.GetLValues(), ref.GetLValues());
    EXPECT_EQ(lu.GetLRowIndices(), ref.GetLRowIndices());
  }
  // Factorise sorts the matrix it is given, so the caller's object changes. ILU0 behaves
  // differently and works on a copy, as the next test checks.
  EXPECT_EQ(unsorted->GetSubFormat(), LEX);
}

TEST(ILU0, RowsOfAnotherSubFormatAreSortedInItsCopy) {
  const std::vector<Double> dense = Unsymmetric();
  auto lex = CrsFromDense<Double>(5, dense);
  ILU0Precond<Double> ref(*lex, Element("ILU0"), InfoRoot());
  SetupAs(ref, *lex);
  auto diagFirst = CrsFromDense<Double>(5, dense);
  diagFirst->ConvertToSubFormat(LEX_DIAG_FIRST);
  ILU0Precond<Double> ilu(*diagFirst, Element("ILU0"), InfoRoot());
  SetupAs(ilu, *diagFirst);
  // Values and columns must agree bit for bit, which shows that the diagonal-first order has no
  // influence on the elimination.
  EXPECT_EQ(ilu.GetFactorValues(), ref.GetFactorValues());
  EXPECT_EQ(ilu.GetFactorColumns(), ref.GetFactorColumns());
  EXPECT_EQ(diagFirst->GetSubFormat(), LEX_DIAG_FIRST); // the matrix itself is not touched
  // Row 0 of the factor is row 0 of A; L(1, 0) = 1 / 5.
  EXPECT_EQ(ref.GetFactorValues()[3], 0.2);
}

TEST(CroutLU, CancelledFillIsNotStoredAndRefactorisingStartsAfresh) {
  // U(1, 2) = a(1, 2) - L(1, 0) U(0, 2) = 1 - 1 cancels exactly and is not
  // stored; L(2, 1) is fill from a(2, 1) = 0.
  const std::vector<Double> dense = {1, 1, 1,  //
                                     1, 2, 1,  //
                                     1, 0, 3};
  auto A = CrsFromDense<Double>(3, dense);
  CompleteLU<Double> lu;
  lu.Factorise(*A);
  // Row 1 of U holds its diagonal alone, so the row pointers advance by 3, 1 and 1. The row
  // indices of L are 1, 2 for column 0 and 2 for column 1.
  EXPECT_EQ(lu.GetUColIndices(), (std::vector<UInt>{0, 1, 2, 1, 2}));
  EXPECT_EQ(lu.GetURowPointers(), (std::vector<UInt>{0, 3, 4, 5}));
  EXPECT_EQ(lu.GetLRowIndices(), (std::vector<UInt>{1, 2, 2}));
  // The value of L(2, 1) = (0 - 1 * 1) / 1 = -1 and U(2, 2) = 3 - 1 - 0 = 2.
  EXPECT_EQ(lu.GetLValues().back(), -1.0);
  // The stored value is the reciprocal of the pivot 2.
  EXPECT_EQ(lu.GetUValues().back(), 0.5);
  // This has to be a copy: the next Factorise call overwrites the arrays inside lu.
  const auto first = lu.GetUValues();
  // The second pivot is 1 - 1 * 1, an exact zero, so the failure comes after row 0 has already
  // been processed.
  auto singular = CrsFromDense<Double>(2, {1, 1, 1, 1});
  EXPECT_EQ(MessageOf([&] { lu.Factorise(*singular); }), "CroutLU::Factorise: the pivot of row 1 is zero");
  // A failed run must not leave the factors of the previous matrix in use. The repeat with A then
  // has to reproduce the first values exactly, without remains of the singular attempt.
  EXPECT_FALSE(lu.HasFactors());
  lu.Factorise(*A);
  EXPECT_EQ(lu.GetUValues(), first);
}

TEST(ILUK, LevelBoundSelectsThePattern) {
  // The 5-point Laplacian on a 3 x 3 grid: level 0 keeps A's pattern, and a
  // high level gives the complete LU.
  const UInt m = 3, n = m * m;
  std::vector<Double> dense(n * n, 0.0);
  for (UInt a = 0; a < m; ++a)
    for (UInt b = 0; b < m; ++b) {
      // Grid point (a, b) becomes unknown a * m + b. The bounds on a and b keep the last point of
      // one grid row from being linked to the first of the next, for instance unknowns 2 and 3.
      const UInt i = a * m + b;
      dense[i * n + i] = 4;
      if (b + 1 < m)
        dense[i * n + i + 1] = dense[(i + 1) * n + i] = -1;
      if (a + 1 < m)
        dense[i * n + i + m] = dense[(i + m) * n + i] = -1;
    }
  auto A = CrsFromDense<Double>(n, dense);
  auto zero = Element("ILUK", {{"level", "0"}});
  ILUK_Precond<Double> ilu0(*A, zero, InfoRoot());
  SetupAs(ilu0, *A);
  // U counts its diagonal and L does not, so on A's own pattern both together hold exactly the
  // stored entries: 9 diagonal plus 2 * 12 neighbour entries, 33 in all.
  EXPECT_EQ(ilu0.GetNumUEntries() + ilu0.GetNumLEntries(), A->GetNnz());
  ILU0Precond<Double> reference(*A, Element("ILU0"), InfoRoot());
  SetupAs(reference, *A);
  // ILU0 stores its pivots and the Crout factor their reciprocals, so the two results may differ
  // in the last digits. Hence the tolerance in place of equality.
  Vector<Double> r(n), z1(n), z2(n);
  for (UInt i = 0; i < n; ++i)
    r[i] = 1.0 + i;
  ApplyAs(ilu0, *A, r, z1);
  ApplyAs(reference, *A, r, z2);
  for (UInt i = 0; i < n; ++i)
    EXPECT_NEAR(z1[i], z2[i], 1e-14);

  // The element is kept in a variable because set-up writes the default level into it, which is
  // read back below.
  auto defaults = Element("ILUK");
  ILUK_Precond<Double> iluk(*A, defaults, InfoRoot());
  SetupAs(iluk, *A);
  EXPECT_EQ(defaults->Get("level")->As<int>(), 1);
  EXPECT_EQ(iluk.GetLevelBound(), 1u);
  // Level 1 admits fill between two neighbours of an eliminated point. Removing unknown 0 couples
  // unknowns 1 and 3, which A does not connect, so U must grow.
  EXPECT_GT(iluk.GetNumUEntries(), ilu0.GetNumUEntries());

  // Level 100 drops nothing on nine unknowns, so applying the preconditioner solves A x = r up to
  // rounding. Multiplying x by A must give r back.
  ILUK_Precond<Double> full(*A, Element("ILUK", {{"level", "100"}}), InfoRoot());
  SetupAs(full, *A);
  Vector<Double> x(n), b(n);
  ApplyAs(full, *A, r, x);
  A->Mult(x, b);
  for (UInt i = 0; i < n; ++i)
    EXPECT_NEAR(b[i], r[i], 1e-12);
  EXPECT_EQ(full.GetPrecondType(), PRECOND_ILUK);
}

TEST(ILUTP, IsNotOperationalButReadsItsSettings) {
  auto A = CrsFromDense<Double>(2, {4, 1, 2, 3});
  auto xml = Element("ILUTP");
  ILUTP_Precond<Double> ilutp(*A, xml, InfoRoot());
  // The set-up raises this error, but only after it has read the settings; the defaults for tau
  // and aux are in the element afterwards.
  EXPECT_EQ(MessageOf([&] { SetupAs(ilutp, *A); }), "ILUTP_Precond currently not operational");
  EXPECT_EQ(xml->Get("tau")->As<double>(), 0.01);
  EXPECT_EQ(xml->Get("aux")->As<int>(), -2);
  Vector<Double> r(2, 1.0), z(2);
  // The failed set-up must not count as one, so applying is refused as if Setup had not been
  // called.
  EXPECT_EQ(MessageOf([&] { ApplyAs(ilutp, *A, r, z); }), "Preconditioner used before Setup!");
  EXPECT_EQ(ilutp.GetPrecondType(), PRECOND_ILUTP);

  // 10 rows with 50 entries and aux = -3: p = (5 - 1) * 3.
  std::vector<Double> dense(100, 0.0);
  // The modulo wraps the columns, so each row gets exactly five entries. Row 8, for example, fills
  // columns 8, 9, 0, 1 and 2.
  for (UInt i = 0; i < 10; ++i)
    for (UInt d = 0; d < 5; ++d)
      dense[i * 10 + (i + d) % 10] = 1.0 + d;
  auto B = CrsFromDense<Double>(10, dense);
  ASSERT_EQ(B->GetNnz(), 50u);
  ILUTP_Precond<Double> withAux(*B, Element("ILUTP", {{"aux", "-3"}}), InfoRoot());
  // Only the fact that it throws matters here. The value of p is computed before that and can
  // still be read.
  EXPECT_NE(MessageOf([&] { SetupAs(withAux, *B); }), "<no exception>");
  EXPECT_EQ(withAux.GetP(), 12);

  // A matrix without rows is the one it can set up.
  TempDir dir;
  auto empty = Empty();
  ILUTP_Precond<Double> onEmpty(*empty, Element("ILUTP", {{"saveFacFile", dir.File("f.out")}}), InfoRoot());
  SetupAs(onEmpty, *empty);
  Vector<Double> none;
  // With no rows the same vector may serve as input and output.
  ApplyAs(onEmpty, *empty, none, none);
  // The six characters compared are the size line: three zeros, two tabs and the line end.
  EXPECT_EQ(ReadFile(dir.File("f.out")).substr(ReadFile(dir.File("f.out")).size() - 6), "0\t0\t0\n");
}

TEST(SSOR, InsertsTheDefaultOmegaAndNeedsDistinctVectors) {
  auto A = CrsFromDense<Double>(2, {2, -1, -1, 2});
  auto xml = Element("SSOR");
  SSORPrecond<Double> ssor(*A, xml, InfoRoot());
  SetupAs(ssor, *A);
  // The start value 99 shows that z is overwritten and does not act as an initial guess.
  Vector<Double> r(2, 1.0), z(2, 99.0);
  ApplyAs(ssor, *A, r, z);
  EXPECT_EQ(xml->Get("omega")->As<double>(), 1.7);
  // Forward sweep 1.7 * (0.5, (1 + 0.85) / 2); the backward sweep corrects both rows.
  const Double f0 = 0.85, f1 = 1.7 * (1 + f0) / 2;
  const Double b1 = f1 + 1.7 * (1 - (2 * f1 - f0)) / 2;
  // Row 0 comes last in the backward sweep, so it has to use the corrected b1 and not f1.
  const Double b0 = f0 + 1.7 * (1 - (2 * f0 - b1)) / 2;
  EXPECT_NEAR(z[0], b0, 1e-15);
  EXPECT_NEAR(z[1], b1, 1e-15);
  // The backward sweep needs the right-hand side once more after z has been written, so sharing
  // one vector would spoil the result.
  EXPECT_EQ(MessageOf([&] { ApplyAs(ssor, *A, r, r); }), "SSOR preconditioner: r and z must be different vectors");

  // A zero diagonal keeps its infinite reciprocal but is named once.
  auto singular = CrsFromDense<Double>(3, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  SSORPrecond<Double> zero(*singular, Element("SSOR"), InfoRoot());
  // The catcher has to exist before the set-up that it observes. Rows 1 and 2 both have a zero
  // diagonal, yet a single message naming the first of them is expected.
  WarningCatcher warnings;
  SetupAs(zero, *singular);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "SSOR preconditioner: the diagonal entry of row 1 is zero; its reciprocal is infinite");
}

TEST(IC0, BreakdownRestartsWithAScaledDiagonalAndEnds) {
  // Tridiagonal with 1.5 on the diagonal is indefinite: its exact Cholesky
  // breaks down; the diagonal doubled makes it dominant.
  auto mild = ScrsFromDense<Double>(6, Laplace1D(6, -0.5));
  IC0Precond<Double> ic(*mild, Element("IC0"), InfoRoot());
  WarningCatcher warnings;
  SetupAs(ic, *mild);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_NE(warnings.messages[0].find("breakdown at row"), std::string::npos);
  EXPECT_EQ(ic.GetFactorValues()[0], std::sqrt(3.0));

  // A negative diagonal never recovers: an error after ten restarts.
  auto negative = ScrsFromDense<Double>(6, Laplace1D(6, -3.0));
  IC0Precond<Double> bad(*negative, Element("IC0"), InfoRoot());
  EXPECT_EQ(MessageOf([&] { SetupAs(bad, *negative); }),
            "IC0 preconditioner: breakdown at row 0 after 10 restarts with the diagonal scaled up to 20");
  EXPECT_FALSE(bad.IsSetup());

  // A second set-up replaces the factor.
  auto A = ScrsFromDense<Double>(2, {4, 0, 0, 9});
  auto B = ScrsFromDense<Double>(2, {16, 0, 0, 1});
  IC0Precond<Double> twice(*A, Element("IC0"), InfoRoot());
  SetupAs(twice, *A);
  // The factor of diag(4, 9) would turn (16, 1) into (4, 1/9); only the factor of diag(16, 1)
  // gives (1, 1).
  SetupAs(twice, *B);
  EXPECT_EQ(Applied(twice, *B, std::vector<Double>{16, 1}), (std::vector<Complex>{1, 1}));
}

TEST(Factorisations, Errors) {
  TempDir dir;
  auto crs2 = CrsFromDense<Double>(2, {1, 0, 0, 1});
  auto crs3 = CrsFromDense<Double>(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  auto scrs3 = ScrsFromDense<Double>(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // This matrix is invertible, but only with row exchanges. The factorisations here do not pivot,
  // so they must stop at row 0.
  auto swap = CrsFromDense<Double>(2, {0, 1, 1, 0});
  // Position (1, 1) is missing from the pattern altogether, unlike a stored zero, and ILU0 reports
  // the two cases with different texts.
  auto noDiag = CrsOf<Double>(2, {{0, 0}, {0, 1}, {1, 0}});
  noDiag->SetMatrixEntry(0, 0, 1.0, false);
  noDiag->SetMatrixEntry(0, 1, 1.0, false);
  noDiag->SetMatrixEntry(1, 0, 1.0, false);
  // Column 1 is empty. The Crout code builds its pivot from nothing, gets 0 and reports a zero
  // pivot rather than a missing entry.
  auto lowerOnly = CrsOf<Double>(2, {{0, 0}, {1, 0}});
  lowerOnly->SetMatrixEntry(0, 0, 1.0, false);
  lowerOnly->SetMatrixEntry(1, 0, 1.0, false);
  // Three rows and four columns with one entry per row, so only the shape can be the reason for
  // the error.
  auto rect = std::make_unique<CRS_Matrix<Double>>(3, 4, 3);
  rect->SetFromCSR(StdVector<UInt>{0, 1, 2, 3}, StdVector<UInt>{0, 1, 3}, StdVector<Double>{1, 1, 1});
  // NaN compares unequal to zero, so a test for a zero pivot alone would let it through; the code
  // needs its own check for finite values.
  auto nan = CrsFromDense<Double>(2, {NAN, 1, 1, 1});
  Vector<Double> v2(2, 1.0), v3(3, 1.0);
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"ILU0 zero pivot",
       [&] {
         ILU0Precond<Double> p(*swap, Element("ILU0"), InfoRoot());
         SetupAs(p, *swap);
       },
       "Zero pivot in ILU setup! The pivot of row 0 is zero"},
      {"ILU0 missing diagonal",
       [&] {
         ILU0Precond<Double> p(*noDiag, Element("ILU0"), InfoRoot());
         SetupAs(p, *noDiag);
       },
       "Zero pivot in ILU setup! Row 1 has no stored diagonal entry"},
      {"ILU0 other row count",
       [&] {
         ILU0Precond<Double> p(*crs3, Element("ILU0"), InfoRoot());
         SetupAs(p, *crs2);
       },
       "ILU0 preconditioner built for 3 rows cannot work with a 2 x 2 matrix"},
      {"ILU0 short vector",
       [&] {
         ILU0Precond<Double> p(*crs3, Element("ILU0"), InfoRoot());
         SetupAs(p, *crs3);
         ApplyAs(p, *crs3, v2, v3);
       },
       "ILU0 preconditioner of 3 rows cannot apply to vectors of size 2 and 3"},
      {"ILU0 factor file in a missing folder",
       [&] {
         // Set-up is run twice on purpose. The first failure must leave the object not set up, and
         // the second must raise the same error, which is the message the table compares. The text
         // names CroutLU although ILU0 writes the file.
         const std::string name = dir.File("missing/ilu0_fac.out");
         ILU0Precond<Double> p(*crs2, Element("ILU0", {{"saveFacFile", name}}), InfoRoot());
         EXPECT_NE(MessageOf([&] { SetupAs(p, *crs2); }), "<no exception>");
         EXPECT_FALSE(p.IsSetup());
         SetupAs(p, *crs2);
       },
       "CroutLU::ExportILUFactorisation: Cannot open file " + dir.File("missing/ilu0_fac.out") +
           " for writing!"},
      {"SSOR other row count",
       [&] {
         SSORPrecond<Double> p(*crs2, Element("SSOR"), InfoRoot());
         SetupAs(p, *crs3);
       },
       "SSOR preconditioner built for 2 rows cannot work with a 3 x 3 matrix"},
      {"SSOR short vector",
       [&] {
         SSORPrecond<Double> p(*crs3, Element("SSOR"), InfoRoot());
         SetupAs(p, *crs3);
         ApplyAs(p, *crs3, v3, v2);
       },
       "SSOR preconditioner of 3 rows cannot apply to vectors of size 3 and 2"},
      {"IC0 other row count",
       [&] {
         IC0Precond<Double> p(*crs2, Element("IC0"), InfoRoot());
         SetupAs(p, *scrs3);
       },
       "IC0 preconditioner built for 2 rows cannot work with a 3 x 3 matrix"},
      {"IC0 short vector",
       [&] {
         IC0Precond<Double> p(*scrs3, Element("IC0"), InfoRoot());
         SetupAs(p, *scrs3);
         ApplyAs(p, *scrs3, v2, v2);
       },
       "IC0 preconditioner of 3 rows cannot apply to vectors of size 2 and 2"},
      {"Crout zero first pivot",
       [&] {
         ILUK_Precond<Double> p(*swap, Element("ILUK"), InfoRoot());
         SetupAs(p, *swap);
       },
       "CroutLU::Factorise: the pivot of row 0 is zero"},
      {"Crout non-finite pivot",
       [&] {
         CompleteLU<Double> lu;
         lu.Factorise(*nan);
       },
       "CroutLU::Factorise: the pivot of row 0 is not finite (nan)"},
      {"Crout missing diagonal",
       [&] {
         CompleteLU<Double> lu;
         lu.Factorise(*lowerOnly);
       },
       "CroutLU::Factorise: the pivot of row 1 is zero"},
      {"Crout not square",
       [&] {
         CompleteLU<Double> lu;
         lu.Factorise(*rect);
       },
       "CroutLU::Factorise encountered a 3 x 4system matrix. Should be square, however."},
      {"Crout solve before factorising",
       [&] {
         CompleteLU<Double> lu;
         // The missing factors are reported before the arguments are looked at.
         lu.Solve(v2, v2);
       },
       "CroutLU::Solve cannot perform a solve, since there are no factors L and U available. Call Factorise() "
       "first"},
      {"Crout solve with a wrong size",
       [&] {
         CompleteLU<Double> lu;
         lu.Factorise(*crs2);
         // The right-hand side y comes first and the solution x second, while the message names x
         // first: 3 for x, 2 for y.
         lu.Solve(v2, v3);
       },
       "CroutLU::Solve: The size of the input vectors is x = 3 and y = 2, while matrix is 2 x 2"},
      {"ILUK apply before set-up",
       [&] {
         ILUK_Precond<Double> p(*crs2, Element("ILUK"), InfoRoot());
         ApplyAs(p, *crs2, v2, v2);
       },
       "Preconditioner used before Setup!"},
      {"ILUK negative level",
       [&] {
         // A negative level has to be reported as the number given and not wrapped into a huge
         // unsigned bound.
         ILUK_Precond<Double> p(*crs2, Element("ILUK", {{"level", "-1"}}), InfoRoot());
         SetupAs(p, *crs2);
       },
       "ILUK_Precond: the fill level must not be negative, but 'level' is -1"},
  };
  // A case that throws nothing yields the text "<no exception>", which matches none of the
  // expected messages.
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.run), c.message) << c.name;
}

TEST(Factorisations, FailedSetupLeavesNoUsableFactor) {
  auto good = CrsFromDense<Double>(2, {2, 0, 0, 2});
  auto bad = CrsFromDense<Double>(2, {0, 1, 1, 0});
  ILU0Precond<Double> ilu(*good, Element("ILU0"), InfoRoot());
  SetupAs(ilu, *good);
  // The second matrix has a zero first pivot. The factor of the good matrix existed before this
  // call and must not be used afterwards, not even for the good matrix again.
  EXPECT_NE(MessageOf([&] { SetupAs(ilu, *bad); }), "<no exception>");
  Vector<Double> r(2, 1.0), z(2);
  EXPECT_EQ(MessageOf([&] { ApplyAs(ilu, *good, r, z); }), "Preconditioner used before Setup!");
}

TEST(PrecondFactory, BuildsTheFactorisationPreconditioners) {
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  auto ccrs = CrsFromDense<Complex>(2, {2, 0, 0, 4});
  auto scrs = ScrsFromDense<Double>(2, {2, 0, 0, 4});
  auto cscrs = ScrsFromDense<Complex>(2, {2, 0, 0, 4});
  struct Case {
    const char* kind;
    // The pointers do not own the matrices; the smart pointers above keep them alive while the
    // cases run.
    const StdMatrix* matrix;
    const char* infoChild;
    PrecondType type;
    // The type code is the same for real and complex entries, so only the cast to the concrete
    // class tells whether the factory picked the entry type of the matrix. The pointer returned by
    // the lambda converts to bool.
    std::function<bool(BasePrecond*)> isClass;
  } cases[] = {
      {"SSOR", crs.get(), "ssor", PRECOND_SSOR, [](BasePrecond* p) { return dynamic_cast<SSORPrecond<Double>*>(p); }},
      {"ILU0", ccrs.get(), "ilu0", PRECOND_ILU0,
       [](BasePrecond* p) { return dynamic_cast<ILU0Precond<Complex>*>(p); }},
      {"ILUK", crs.get(), "iluk", PRECOND_ILUK, [](BasePrecond* p) { return dynamic_cast<ILUK_Precond<Double>*>(p); }},
      {"ILUTP", ccrs.get(), "ilutp", PRECOND_ILUTP,
       [](BasePrecond* p) { return dynamic_cast<ILUTP_Precond<Complex>*>(p); }},
      {"IC0", scrs.get(), "ic0", PRECOND_IC0, [](BasePrecond* p) { return dynamic_cast<IC0Precond<Double>*>(p); }},
      {"IC0", cscrs.get(), "ic0", PRECOND_IC0, [](BasePrecond* p) { return dynamic_cast<IC0Precond<Complex>*>(p); }},
  };
  for (const Case& c : cases) {
    auto list = Element("precondList");
    // The child is named after the kind and carries the id by which the factory call below finds
    // it.
    list->Get(c.kind, ParamNode::APPEND)->Get("id")->SetValue(std::string("p"));
    auto info = InfoRoot();
    // The factory returns a raw pointer, and the caller has to take ownership.
    std::unique_ptr<BasePrecond> p(GeneratePrecondObject(*c.matrix, "p", list, info));
    EXPECT_EQ(p->GetPrecondType(), c.type) << c.kind;
    EXPECT_TRUE(c.isClass(p.get())) << c.kind;
    const std::string name = PrecondTypeEnum.ToString(c.type);
    EXPECT_TRUE(info->Has(std::string(c.infoChild) + "/summary/precond_" + name + "_setup/timer")) << c.kind;
  }
}

//! A deliberately inexact solver: x = D^-1 b with D the diagonal of A.
class DiagonalSolve : public BaseSolver {
public:
  // Nothing needs preparing, because Solve reads the diagonal directly from the matrix it is
  // given.
  void Setup(BaseMatrix&) override {}
  void SetNewMatrixPattern() override {}
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override {
    // A reference cast throws std::bad_cast when the matrix is not real. The last check of the
    // refinement test depends on this.
    const auto& M = dynamic_cast<const CRS_Matrix<Double>&>(A);
    const auto& bb = dynamic_cast<const Vector<Double>&>(b);
    auto& xx = dynamic_cast<Vector<Double>&>(x);
    for (UInt i = 0; i < bb.GetSize(); ++i)
      xx[i] = bb[i] / M.GetDiagValue(i);
    ++solves;
  }
  SolverType GetSolverType() const override { return SolverType(0); }
  // Counts the calls, so a test can tell how many refinement steps were carried out.
  int solves = 0;
};

TEST(IterativeRefinement, AddsTheCorrectionsOfTheGivenSteps) {
  // A = [[4, 1], [1, 2]], b = (5, 3): x = (1, 1). Jacobi-type corrections:
  // x0 = (1.25, 1.5); r1 = (-1.5, -1.25), x1 = (0.875, 0.875);
  // r2 = (0.625, 0.375), x2 = (1.03125, 1.0625).
  auto A = CrsFromDense<Double>(2, {4, 1, 1, 2});
  Vector<Double> b = Vec<Double>({5, 3}), x = Vec<Double>({1.25, 1.5});
  DiagonalSolve solver;
  IterativeRefinement refinement;
  // The fifth argument is the number of steps, each with one solve. The numbers involved are exact
  // in binary, which is why the results can be compared with EXPECT_EQ.
  refinement.Refine(solver, *A, x, b, 2, 2);
  EXPECT_EQ(solver.solves, 2);
  EXPECT_EQ(x[0], 1.03125);
  EXPECT_EQ(x[1], 1.0625);
  const BaseVector* residual = refinement.GetResidual();
  // Zero steps leave x alone but still prepare the residual vector. It is reused while size and
  // entry type fit.
  refinement.Refine(solver, *A, x, b, 0, 0);
  EXPECT_EQ(refinement.GetResidual(), residual); // same size: kept

  auto B = CrsFromDense<Double>(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  Vector<Double> x3(3), b3(3, 1.0);
  // The residual must grow from 2 to 3 entries. With the identity as matrix, one step gives x + (b
  // - x) = b.
  refinement.Refine(solver, *B, x3, b3, 1, 0);
  EXPECT_EQ(refinement.GetResidual()->GetSize(), 3u);
  EXPECT_EQ(x3[2], 1.0);

  auto C = CrsFromDense<Complex>(2, {1, 0, 0, 1});
  Vector<Complex> xc(2), bc(2);
  // A complex matrix replaces the real residual by a complex one. No step is made here, as
  // DiagonalSolve handles real matrices only; the call with one step below therefore throws.
  refinement.Refine(solver, *C, xc, bc, 0, 0);
  EXPECT_EQ(refinement.GetResidual()->GetEntryType(), COMPLEX);
  EXPECT_THROW(refinement.Refine(solver, *C, xc, bc, 1, 0), std::bad_cast);
}

} // namespace
} // namespace Tessaron::Test
