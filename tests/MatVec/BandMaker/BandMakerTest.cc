// The matrix factory makes the band matrix in a program that links the
// solver library without referring to any of its band-matrix code.

#include <gtest/gtest.h>

#include <memory>

#include "MatVec/GenerateStdMatrixObject.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

TEST(MatVecBandMaker, FactoryMakesTheBandMatrixOfBothEntryTypes) {
  for (MatrixEntryType entry : {DOUBLE, COMPLEX}) {
    std::unique_ptr<StdMatrix> m(GenerateStdMatrixObject(entry, LAPACK_GB_MATRIX, 5, 5, 0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetStorageType(), LAPACK_GB_MATRIX);
    EXPECT_EQ(m->GetEntryType(), entry == DOUBLE ? F77_REAL8 : F77_COMPLEX16);
    EXPECT_EQ(m->GetNumRows(), 5u);
    EXPECT_EQ(m->GetNumCols(), 5u);
  }
  EXPECT_EQ(MessageOf([] { GenerateStdMatrixObject(DOUBLE, LAPACK_GB_MATRIX, 5, 6, 0); }),
            "Request for a non-square LapackGBMatrix");
  EXPECT_EQ(MessageOf([] { GenerateStdMatrixObject(INTEGER, LAPACK_GB_MATRIX, 5, 5, 0); }),
            "Unable to generate LapackGBMatrix");
}

} // namespace
} // namespace Tessaron::Test
