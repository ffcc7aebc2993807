// The matrix library in a program that links it alone: the factory, the
// products and the matrix vocabularies work without the solver library and
// without any start-up call.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/GenerateStdMatrixObject.hh"
#include "MatVec/Vector.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Makes matrices through GenerateStdMatrixObject and checks their reported types, the factory's
// error texts and a small product. The tests own each matrix through a unique_ptr and share no
// state, so they can run in any order. Band storage is the special case: its name is known to the
// vocabulary, but asking the factory for such a matrix must fail here.
TEST(MatVecAlone, FactoryMakesEveryOwnStorageAndNamesIt) {
  struct Case {
    MatrixStorageType storage;
    const char* name;
  };
  const Case cases[] = {{SPARSE_SYM, "sparseSym"},
                        {SPARSE_NON_SYM, "sparseNonSym"},
                        {DIAG, "diag"},
                        {VARIABLE_BLOCK_ROW, "variableBlockRow"}};
  for (const Case& c : cases)
    for (MatrixEntryType entry : {DOUBLE, COMPLEX}) {
      std::unique_ptr<StdMatrix> m(GenerateStdMatrixObject(entry, c.storage, 4, 4, 8));
      ASSERT_NE(m, nullptr) << c.name;
      EXPECT_EQ(m->GetStorageType(), c.storage);
      EXPECT_EQ(m->GetEntryType(), entry);
      EXPECT_EQ(MatrixStorageTypeEnum.ToString(m->GetStorageType()), c.name);
    }
  EXPECT_EQ(MatrixEntryTypeEnum.ToString(COMPLEX), "complex");
  EXPECT_EQ(MatrixStorageTypeEnum.Parse("lapackGBMatrix"), LAPACK_GB_MATRIX);
}

TEST(MatVecAlone, BandMatrixNeedsTheSolverLibrary) {
  // The request is square, so it passes the shape check and reaches the message about the library;
  // the 5 x 6 request below stops earlier.
  EXPECT_EQ(MessageOf([] { GenerateStdMatrixObject(DOUBLE, LAPACK_GB_MATRIX, 5, 5, 0); }),
            "GenerateStdMatrixObject: the band matrix (lapackGBMatrix) comes with the solver library, "
            "which this program does not link");
  // The factory's own checks come first.
  EXPECT_EQ(MessageOf([] { GenerateStdMatrixObject(DOUBLE, LAPACK_GB_MATRIX, 5, 6, 0); }),
            "Request for a non-square LapackGBMatrix");
  EXPECT_EQ(MessageOf([] { GenerateStdMatrixObject(DOUBLE, NO_STORAGE_TYPE, 5, 5, 0); }),
            "GenerateStdMatrixObject: Request for unknown MatrixStorageType");
}

TEST(MatVecAlone, DiagonalProductAndNorm) {
  std::unique_ptr<StdMatrix> m(GenerateStdMatrixObject(DOUBLE, DIAG, 3, 3, 0));
  // The cast to a reference throws std::bad_cast if the factory returned another class, so a wrong
  // type cannot go on to the product.
  auto& d = dynamic_cast<Diag_Matrix<Double>&>(*m);
  const double diag[3] = {2.0, -3.0, 0.5};
  for (UInt i = 0; i < 3; ++i)
    d.SetDiagEntry(i, diag[i]);
  Vector<Double> x(3, 2.0), y(3);
  d.Mult(x, y);
  // All values are exact in binary, so plain equality holds: 2 * 2 = 4, -3 * 2 = -6 and 0.5 * 2 =
  // 1, with squares adding up to 16 + 36 + 1 = 53.
  EXPECT_EQ(y[0], 4.0);
  EXPECT_EQ(y[1], -6.0);
  EXPECT_EQ(y[2], 1.0);
  EXPECT_EQ(y.NormL2(), std::sqrt(53.0));
}

} // namespace
} // namespace Tessaron::Test
