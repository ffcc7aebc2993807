// Preconditioner interface, identity, typed wrapper, point and block Jacobi.

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "SolverFixtures.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Apply is called without a preceding Setup on purpose: the identity keeps no matrix data, whereas
// Jacobi refuses the same order of calls.
TEST(IdPrecond, AppliesWithoutSetupAndNamesItsTimers) {
  auto info = InfoRoot();
  IdPrecondStd id(nullptr, info);
  id.InitTimers();
  EXPECT_EQ(id.GetPrecondType(), PRECOND_ID);
  EXPECT_TRUE(info->Has("idPrecond/summary/precond_Id_setup/timer"));
  EXPECT_TRUE(info->Has("idPrecond/summary/precond_Id_run/timer"));
  // Pointer equality, not equal times: the timer handed out must be the very node in the info
  // tree, otherwise measured time would never reach the summary.
  EXPECT_EQ(id.GetSetupTimer(), info->Get("idPrecond/summary/precond_Id_setup/timer")->AsTimer());
  auto A = CrsFromDense<Double>(2, {1, 0, 0, 1});
  Vector<Double> r(2), z(2);
  r[0] = 3;
  r[1] = -4;
  id.Apply(*A, r, z);
  EXPECT_EQ(z[0], 3);
  EXPECT_EQ(z[1], -4);
}

TEST(IdPrecond, FallBackExportZeroesTheTargetAndWarns) {
  IdPrecondStd id(nullptr, InfoRoot());
  auto A = CrsFromDense<Double>(2, {1, 2, 3, 4});
  // The catcher has to exist before Export runs, or the warning is not recorded.
  WarningCatcher warnings;
  id.Export(*A);
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "Using fall-back default export for preconditioner matrix");
  // All four stored values were nonzero before the call, so zeros at the first and last position
  // can only come from Export.
  EXPECT_EQ(A->GetDataPointer()[0], 0.0);
  EXPECT_EQ(A->GetDataPointer()[3], 0.0);
}

TEST(PrecondTypes, TableIsCaseSensitiveAndHasHoles) {
  EXPECT_EQ(PrecondTypeEnum.Parse("noPrecond"), NO_PRECOND);
  // The spelling differs from the accepted one in a single letter's case. The error is matched by
  // the table's title, not by its full text.
  EXPECT_NE(MessageOf([] { PrecondTypeEnum.Parse("noprecond"); }).find("Preconditioner Types"),
            std::string::npos);
  // The cast compiles for a number without a table entry, so the gap shows up at run time, when
  // the name is looked up.
  EXPECT_EQ(MessageOf([] { PrecondTypeEnum.ToString(PrecondType(16)); }),
            "Invalid key 16 for 'Preconditioner Types'");
}

TEST(TypedWrapper, ApplyChecksCastsBeforeTheSetupState) {
  auto scrs = ScrsFromDense<Double>(2, {2, 0, 0, 4});
  auto crs = CrsFromDense<Double>(2, {2, 0, 0, 4});
  JacPrecond<SCRS_Matrix<Double>, Double> jac(*scrs, nullptr, InfoRoot());
  Vector<Double> r(2, 1.0), z(2);
  Vector<Complex> rc(2), zc(2);
  // Calls go through the base class, whose arguments are untyped matrices and vectors; the wrapper
  // has to cast them back to its own types at run time.
  BasePrecond& p = jac;
  // The object is not set up yet, so a state check placed first would throw the message expected
  // below instead of std::bad_cast. Both matrices hold the same values; just the storage type
  // differs.
  EXPECT_THROW(p.Apply(*crs, r, z), std::bad_cast);
  EXPECT_THROW(p.Apply(*scrs, rc, zc), std::bad_cast);
  EXPECT_EQ(MessageOf([&] { p.Apply(*scrs, r, z); }),
            "Preconditioner used before Setup!");
  // An auxiliary set-up is refused instead of marking the object as set up.
  EXPECT_NE(MessageOf([&] { p.SetupAux(*scrs, *scrs, 0, {}, {}); }), "<no exception>");
  EXPECT_FALSE(jac.IsSetup());
}

TEST(Jacobi, AppliesReciprocalsAndExportsThem) {
  // The off-diagonal 1 must not influence anything: with r = (1, 1) the result is (1/2, 1/4).
  auto A = CrsFromDense<Double>(2, {2, 1, 0, 4});
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  BasePrecond& p = jac;
  p.Setup(*A);
  Vector<Double> r(2, 1.0), z(2);
  p.Apply(*A, r, z);
  EXPECT_EQ(z[0], 0.5);
  EXPECT_EQ(z[1], 0.25);
  // Applying in place is allowed: each entry reads only its own.
  p.Apply(*A, r, r);
  EXPECT_EQ(r[1], 0.25);
  // Filling the target with 7 shows that Export overwrites the diagonal and also clears stored
  // off-diagonal entries, rather than leaving them.
  auto target = CrsFromDense<Double>(2, {7, 7, 7, 7});
  p.Export(*target);
  Double v;
  target->GetMatrixEntry(0, 0, v);
  EXPECT_EQ(v, 0.5);
  target->GetMatrixEntry(0, 1, v);
  EXPECT_EQ(v, 0.0);
  target->GetMatrixEntry(1, 1, v);
  EXPECT_EQ(v, 0.25);
}

TEST(Jacobi, SecondSetupReplacesTheFirst) {
  auto A = ScrsFromDense<Double>(2, {2, 0, 0, 4});
  auto B = ScrsFromDense<Double>(2, {8, 0, 0, 1});
  JacPrecond<SCRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  SetupAs(jac, *A);
  // Both matrices have the two rows the object was built for. Reciprocals kept from the first
  // matrix would give 0.5 and 0.25; those of the second give 1/8 and 1.
  SetupAs(jac, *B);
  Vector<Double> r(2, 1.0), z(2);
  ApplyAs(jac, *B, r, z);
  EXPECT_EQ(z[0], 0.125);
  EXPECT_EQ(z[1], 1.0);
}

TEST(Jacobi, ComplexReciprocal) {
  auto A = CrsFromDense<Complex>(1, {Complex(1, 1)});
  JacPrecond<CRS_Matrix<Complex>, Complex> jac(*A, nullptr, InfoRoot());
  SetupAs(jac, *A);
  Vector<Complex> r(1, Complex(1, 0)), z(1);
  ApplyAs(jac, *A, r, z);
  // 1 / (1 + i) = (1 - i) / 2, hence 0.5 and -0.5. A reciprocal taken per component would give a
  // positive imaginary part.
  EXPECT_DOUBLE_EQ(z[0].real(), 0.5);
  EXPECT_DOUBLE_EQ(z[0].imag(), -0.5);
}

TEST(Jacobi, ZeroDiagonalWarnsOnceNamingTheRow) {
  auto A = CrsFromDense<Double>(3, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  WarningCatcher warnings;
  SetupAs(jac, *A);
  // Rows 1 and 2 both have a zero diagonal, yet one warning is expected, and it names the first of
  // them.
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_NE(warnings.messages[0].find("row 1 "), std::string::npos);
  Vector<Double> r(3), z(3);
  r[0] = 1;
  r[1] = 1;
  ApplyAs(jac, *A, r, z);
  // The reciprocal of zero is kept as infinity: 1 * inf stays infinite in row 1, while row 2,
  // where r is left at zero, gives 0 * inf = NaN.
  EXPECT_TRUE(std::isinf(z[1]));
  EXPECT_TRUE(std::isnan(z[2]));
}

TEST(Jacobi, RefusesAnotherRowCountAndShortVectors) {
  auto A = CrsFromDense<Double>(2, {1, 0, 0, 1});
  auto B = CrsFromDense<Double>(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  JacPrecond<CRS_Matrix<Double>, Double> jac(*A, nullptr, InfoRoot());
  EXPECT_EQ(MessageOf([&] { SetupAs(jac, *B); }),
            "Jacobi preconditioner built for 2 rows cannot be set up with a matrix of 3 rows");
  // A refused Setup must leave the object not set up, and still usable: the matching matrix is
  // accepted right after.
  EXPECT_FALSE(jac.IsSetup());
  SetupAs(jac, *A);
  Vector<Double> r(1), z(2);
  EXPECT_NE(MessageOf([&] { ApplyAs(jac, *A, r, z); }), "<no exception>");
}

//! An SCRS matrix whose graph defines diagonal blocks of the given sizes.
std::unique_ptr<SCRS_Matrix<Double>> BlockMatrix(UInt n, const std::vector<Double>& dense,
                                                 const std::vector<UInt>& blockSizes) {
  StdVector<StdVector<UInt>> blocks;
  // Blocks are consecutive row ranges, and start is the first row of the next one: sizes {2, 1}
  // give the rows {0, 1} and {2}.
  UInt start = 0;
  for (UInt size : blockSizes) {
    StdVector<UInt> rows;
    for (UInt k = 0; k < size; ++k)
      rows.Push_back(start + k);
    blocks.Push_back(rows);
    start += size;
  }
  BaseGraph graph(n, n, 4);
  // The graph gets the address of blocks, which is declared before it and therefore outlives it.
  graph.SetSubBlocks(&blocks);
  // The diagonal is part of the pattern even where its value is zero, so a singular block can be
  // stored and reaches the factorization.
  for (UInt i = 0; i < n; ++i)
    for (UInt j = 0; j < n; ++j)
      if (i == j || dense[i * n + j] != 0.0)
        graph.AddCouplings({i}, {j});
  Permutation perm;
  // Without reordering the rows keep their numbers, so the block lists and the indices used for
  // the entries below refer to the same rows.
  graph.FinaliseAssembly(NO_REORDERING, false, &perm, nullptr);
  auto m = std::make_unique<SCRS_Matrix<Double>>(n, n, graph.GetNnz());
  m->SetSparsityPattern(graph);
  // Values are taken from the upper triangle alone, so dense has to be symmetric to describe the
  // matrix meant.
  for (UInt i = 0; i < n; ++i)
    for (UInt j = i; j < n; ++j)
      if (i == j || dense[i * n + j] != 0.0)
        m->SetMatrixEntry(i, j, dense[i * n + j], true);
  return m;
}

TEST(BlockJacobi, InvertsEachDiagonalBlock) {
  // Blocks [[4, 1], [1, 3]] and [2]; the coupling 0.5 outside them is ignored.
  auto A = BlockMatrix(3, {4, 1, 0.5, 1, 3, 0, 0.5, 0, 2}, {2, 1});
  BlockJacPrecond<SCRS_Matrix<Double>, Double> bj(*A, nullptr, InfoRoot());
  SetupAs(bj, *A);
  ASSERT_EQ(bj.GetNumBlocks(), 2u);
  // The determinant is 4 * 3 - 1 * 1 = 11, so the inverse of the first block is [[3, -1], [-1, 4]]
  // / 11.
  const auto& inv = bj.GetInvBlock(0);
  EXPECT_NEAR(inv(0, 0), 3.0 / 11, 1e-15);
  EXPECT_NEAR(inv(0, 1), -1.0 / 11, 1e-15);
  EXPECT_NEAR(inv(1, 1), 4.0 / 11, 1e-15);
  // z starts at 9, so a result added to the old content instead of replacing it would be noticed.
  Vector<Double> r(3), z(3, 9.0);
  r[0] = 1;
  r[2] = 1;
  ApplyAs(bj, *A, r, z);
  EXPECT_NEAR(z[0], 3.0 / 11, 1e-15);
  EXPECT_NEAR(z[1], -1.0 / 11, 1e-15);
  EXPECT_NEAR(z[2], 0.5, 1e-15);
}

TEST(BlockJacobi, AMatrixWithoutBlocksActsAsPointJacobi) {
  // A pattern that defines no diagonal blocks: every row is a point row.
  auto A = ScrsFromDense<Double>(3, {4, 1, 0.5, 1, 3, 0, 0.5, 0, 2});
  BlockJacPrecond<SCRS_Matrix<Double>, Double> bj(*A, nullptr, InfoRoot());
  SetupAs(bj, *A);
  EXPECT_EQ(bj.GetNumBlocks(), 0u);
  EXPECT_EQ(bj.GetNumPointRows(), 3u);
  Vector<Double> r(3), z(3, 9.0);
  r[0] = 1;
  r[1] = 2;
  r[2] = 3;
  // Each row is divided by its own diagonal: 1/4, 2/3 and 3/2. The couplings 1 and 0.5 play no
  // part.
  ApplyAs(bj, *A, r, z);
  EXPECT_DOUBLE_EQ(z[0], 0.25);
  EXPECT_DOUBLE_EQ(z[1], 2.0 / 3);
  EXPECT_DOUBLE_EQ(z[2], 1.5);
  // A point row with a zero diagonal has no inverse: refused, not infinite.
  auto Z = ScrsFromDense<Double>(2, {1, 0, 0, 0});
  BlockJacPrecond<SCRS_Matrix<Double>, Double> bz(*Z, nullptr, InfoRoot());
  EXPECT_EQ(MessageOf([&] { SetupAs(bz, *Z); }),
            "Block Jacobi preconditioner: row 1 lies in no diagonal block of the matrix (which "
            "defines 0 blocks over 0 rows) and its diagonal entry is zero, so it has no "
            "point-Jacobi inverse either");
}

TEST(BlockJacobi, SingularBlockAndComplexEntriesAreRefused) {
  auto A = BlockMatrix(3, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2});
  BlockJacPrecond<SCRS_Matrix<Double>, Double> bj(*A, nullptr, InfoRoot());
  // Block 0 is the invertible [1]; block 1 is a 2x2 block of zeros. The number in the message
  // counts from 0.
  EXPECT_EQ(MessageOf([&] { SetupAs(bj, *A); }),
            "Error during LU-factorization of block #1. Error value is 1");
  EXPECT_FALSE(bj.IsSetup());

  auto C = ScrsFromDense<Complex>(1, {Complex(1, 0)});
  // Construction for complex entries succeeds; the refusal comes from Setup, and Apply afterwards
  // still sees an object that is not set up.
  BlockJacPrecond<SCRS_Matrix<Complex>, Complex> cbj(*C, nullptr, InfoRoot());
  EXPECT_EQ(MessageOf([&] { SetupAs(cbj, *C); }), "Not imeplemented for the general case");
  Vector<Complex> r(1), z(1);
  EXPECT_EQ(MessageOf([&] { ApplyAs(cbj, *C, r, z); }), "Preconditioner used before Setup!");
}

} // namespace
} // namespace Tessaron::Test
