/*
 * Pins down how the dense Matrix stores, resizes, copies, combines and multiplies its entries,
 * using small matrices whose results can be checked by hand. Most results are compared as text
 * from ToString, where format 2 shows the shape through nested brackets and format 0 with a blank
 * separator puts all entries on one line. Calls that must fail go through MessageOf, which returns
 * the exception's text, or "<no exception>" if nothing was thrown. Two storage tests also read
 * counters that live outside the matrices, so they compare against a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "AllocationCounter.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/MatrixSizeStatistics.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

// type_identity_t keeps T from being deduced from the list, so Make({{1, 2}}) is a Double matrix
// and other scalars must be named. The first row sets the column count: there must be at least one
// row, and no row may be longer than the first.
template <class T = Double>
Matrix<T> Make(std::initializer_list<std::initializer_list<std::type_identity_t<T>>> rows) {
  Matrix<T> m(static_cast<UInt>(rows.size()), static_cast<UInt>(rows.begin()->size()));
  UInt i = 0;
  for (const auto& row : rows) {
    UInt j = 0;
    for (const T& v : row)
      m[i][j++] = v;
    ++i;
  }
  return m;
}

} // namespace

// The count is taken before the first matrix, so construction, Resize, copy and assignment are all
// covered. For Double, 3 x 13 = 39 entries still fit the object's own buffer while 7 x 6 = 42 do
// not; that last matrix also proves that the counter notices an allocation.
TEST(MatrixStorage, SixBySixStaysInline) {
  const std::size_t before = Tessaron::Test::AllocationCount();
  Matrix<Double> a(6, 6);
  Matrix<Complex> c(6, 6);
  Matrix<UInt> u;
  u.Resize(6, 6);
  Matrix<Double> wide(3, 13);
  Matrix<Double> copy(a);
  Matrix<Double> assigned;
  assigned = a;
  EXPECT_EQ(Tessaron::Test::AllocationCount(), before);
  Matrix<Double> big(7, 6);
  EXPECT_GT(Tessaron::Test::AllocationCount(), before);
}

TEST(MatrixStorage, ResizeKeepsEntriesOnlyForTheSameShape) {
  Matrix<Double> m = Make({{1, 2}, {3, 4}});
  m.Resize(2, 2);
  EXPECT_EQ(m.ToString(2, "", -1), "[[1, 2],[3, 4]]");

  Matrix<Double> fresh;
  fresh.Resize(3, 3);
  EXPECT_EQ(fresh.ToString(0, " ", -1), "0 0 0 0 0 0 0 0 0");

  // Shrinking keeps the larger buffer, so growing back within it needs no new one.
  Matrix<Double> big(4, 4);
  const std::size_t capacity = big.GetCapacityBytes();
  big.Resize(2, 2);
  EXPECT_EQ(big.GetCapacityBytes(), capacity);

  // A shape without entries keeps both counts but has a null pointer. Going back to 2 x 2 gives
  // zeros.
  Matrix<Double> flat(2, 2);
  flat.Resize(0, 5);
  EXPECT_EQ(flat.GetNumRows(), 0u);
  EXPECT_EQ(flat.GetNumCols(), 5u);
  EXPECT_EQ(flat.GetPointer(), nullptr);
  flat.Resize(2, 2);
  EXPECT_EQ(flat.ToString(0, " ", -1), "0 0 0 0");
}

TEST(MatrixStorage, RowPointersAreRebuiltOnCopyAndGrowth) {
  // Row pointers point into the object's own buffer; a copied pointer would
  // point into the source (ASan reports the use after the source is gone).
  StdVector<Matrix<Double>> list;
  // One to eight rows of three are at most 24 entries, so these matrices stay inline and their row
  // pointers refer to the object itself. The values encode list position, row and column: k = 9, i
  // = 1, j = 2 gives 9012.
  for (UInt k = 0; k < 40; ++k) {
    Matrix<Double> m(k % 8 + 1, 3);
    for (UInt i = 0; i < m.GetNumRows(); ++i)
      for (UInt j = 0; j < 3; ++j)
        m[i][j] = 1000.0 * k + 10 * i + j;
    list.Push_back(m);
  }
  StdVector<Matrix<Double>> copy(list);
  // The source list is emptied before the copy is read, so row pointers still aimed at it would
  // show.
  list.Resize(0);
  for (UInt k = 0; k < 40; ++k) {
    const Matrix<Double>& m = copy[k];
    ASSERT_EQ(m.GetNumRows(), k % 8 + 1);
    for (UInt i = 0; i < m.GetNumRows(); ++i) {
      EXPECT_EQ(m[i], m.GetPointer() + 3 * i);
      for (UInt j = 0; j < 3; ++j)
        EXPECT_EQ(m[i][j], 1000.0 * k + 10 * i + j);
    }
  }
}

TEST(MatrixStorage, ByteNeedBeyondFourGiBIsRefused) {
  Matrix<Double> m(2, 2);
  // 40000 * 20000 is 8e8 entries, which fits 32 bits, but at 8 bytes each they need 6.4e9 bytes.
  // The check must therefore be on bytes, not on entries.
  EXPECT_NE(MessageOf([&] { m.Resize(40000, 20000); }), "<no exception>");
  EXPECT_EQ(m.GetNumRows(), 2u); // unchanged
  Matrix<Complex> c;
  // 2^16 * 2^12 entries of 16 bytes are exactly 2^32 bytes, which would wrap to 0 in 32 bits.
  EXPECT_NE(MessageOf([&] { c.Resize(65536, 4096); }), "<no exception>");
  // Without entries there is nothing to hold: any count is accepted.
  c.Resize(4000000000u, 0);
  EXPECT_EQ(c.GetNumRows(), 4000000000u);
  EXPECT_EQ(c.GetPointer(), nullptr);
}

TEST(MatrixElementwise, AssignWithAndWithoutMismatch) {
  const Matrix<Double> m2 = Make({{1, 2}, {3, 4}});
  const Matrix<Double> m3 = Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  Matrix<Double> big = Make({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  // With true, the target keeps its own shape: the common upper left part is scaled and copied,
  // the rest of the target becomes zero, and source entries outside it are dropped.
  big.Assign(m2, 2.0, true);
  EXPECT_EQ(big.ToString(2, "", -1), "[[2, 4, 0],[6, 8, 0],[0, 0, 0]]");
  Matrix<Double> small = Make({{9, 9}, {9, 9}});
  small.Assign(m3, 2.0, true);
  EXPECT_EQ(small.ToString(2, "", -1), "[[2, 4],[8, 10]]");
  Matrix<Double> a23(2, 3), a32(3, 2);
  // With false the shapes must agree; six entries on both sides are not enough.
  EXPECT_EQ(MessageOf([&] { a32.Assign(a23, 1.0, false); }), "matrices do not match");
  Matrix<Double> same(2, 2);
  same.Assign(m2, -1.0, false);
  EXPECT_EQ(same.ToString(0, " ", -1), "-1 -2 -3 -4");

  Matrix<Complex> c = Make<Complex>({{Complex(1, 2)}});
  c *= Complex(0, 1);
  EXPECT_EQ(c[0][0], Complex(-2, 1));
}

TEST(MatrixElementwise, ComplexParts) {
  Matrix<Complex> c = Make<Complex>({{Complex(1, 2), Complex(3, 4)}});
  EXPECT_EQ(c.GetPart(ComplexPart(1)).ToString(0, "", -1), "1 3");
  EXPECT_EQ(c.GetPart(ComplexPart(2)).ToString(0, "", -1), "2 4");
  const Matrix<Double> five = Make({{5.0, 6.0}});
  Matrix<Complex> keep = c, zero = c;
  // The last argument decides the fate of the other part: 1+2i becomes 1+5i with false and 0+5i
  // with true.
  keep.SetPart(ComplexPart(2), five, false);
  zero.SetPart(ComplexPart(2), five, true);
  EXPECT_EQ(keep[0][0], Complex(1, 5));
  EXPECT_EQ(zero[0][0], Complex(0, 5));
  EXPECT_EQ(MessageOf([&] { c.GetPart(ComplexPart(3)); }),
            "Matrix<Complex>::GetPart: Only possible for REAL or IMAG part!");
  EXPECT_EQ(MessageOf([&] { c.SetPart(ComplexPart(0), five, false); }),
            "Matrix<Complex>::SetPart: Only possible for REAL or IMAG part!");
  EXPECT_EQ(MessageOf([&] { c.SetPart(ComplexPart(1), Make({{1.0}}), false); }),
            "matrices do not match");
}

TEST(MatrixSubMatrices, ByIndexListsAndOffset) {
  const Matrix<Double> m = Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  StdVector<UInt> rows, cols;
  // The comma fills the list. The order of the indices counts: row 2 comes first in the result,
  // and SetSubMatrix puts each entry back where it was taken from.
  rows = 2, 0;
  cols = 1, 2;
  Matrix<Double> out;
  m.GetSubMatrix(out, rows, cols);
  EXPECT_EQ(out.ToString(2, "", -1), "[[8, 9],[2, 3]]");
  Matrix<Double> target(3, 3);
  target.SetSubMatrix(out, rows, cols);
  EXPECT_EQ(target.ToString(2, "", -1), "[[0, 2, 3],[0, 0, 0],[0, 8, 9]]");
  Matrix<Double> t2(3, 4);
  t2.SetSubMatrix(Make({{1, 2}, {3, 4}}), 1, 2);
  EXPECT_EQ(t2.ToString(2, "", -1), "[[0, 0, 0, 0],[0, 0, 1, 2],[0, 0, 3, 4]]");
}

TEST(MatrixProducts, DeterminantAndTranspose) {
  Double det = 0;
  Make({{1, 2}, {3, 4}}).Determinant(det);
  EXPECT_EQ(det, -2.0);
  Make({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}).Determinant(det);
  EXPECT_DOUBLE_EQ(det, 6.0); // 2*(6-2) - 0 + 1*(1-3)
  Make({{7}}).Determinant(det);
  EXPECT_EQ(det, 7.0);
  EXPECT_EQ(MessageOf([&] { Matrix<Double>(4, 4).Determinant(det); }), "Dimension larger than 3!");
  EXPECT_EQ(MessageOf([&] { Matrix<Double>().Determinant(det); }), "Dimension larger than 3!");
  EXPECT_EQ(MessageOf([&] { Matrix<Double>(2, 1).Determinant(det); }),
            "Determinant of a 2 x 1 matrix: the matrix must be square");

  Matrix<Double> t;
  Make({{1, 2, 3}, {4, 5, 6}}).Transpose(t);
  EXPECT_EQ(t.ToString(2, "", -1), "[[1, 4],[2, 5],[3, 6]]");
  Matrix<Double> lazy;
  lazy = Transpose(t);
  EXPECT_EQ(lazy.ToString(2, "", -1), "[[1, 2, 3],[4, 5, 6]]");
}

TEST(MatrixProducts, ExpressionsAndMultResizeOrFillTheTarget) {
  const Matrix<Double> a = Make({{1, 2, 3}, {4, 5, 6}});          // 2 x 3
  const Matrix<Double> b = Make({{1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 0, 3}}); // 3 x 4
  Matrix<Double> c;
  c = a * b;
  EXPECT_EQ(c.ToString(2, "", -1), "[[4, 5, 4, 14],[10, 11, 13, 32]]");
  Matrix<Double> c2(2, 4);
  // Mult needs a target that already has the product's shape, whereas assigning an expression
  // sizes the target itself.
  a.Mult(b, c2);
  EXPECT_EQ(c2.ToString(2, "", -1), c.ToString(2, "", -1));
  Matrix<Double> at(3, 2);
  a.Transpose(at);
  Matrix<Double> c3(2, 4);
  // MultT multiplies by the transpose of its own matrix, so at, being a transposed, gives a * b
  // again.
  at.MultT(b, c3);
  EXPECT_EQ(c3.ToString(2, "", -1), c.ToString(2, "", -1));
  Matrix<Double> c4;
  c4 = Transpose(at) * b;
  EXPECT_EQ(c4.ToString(2, "", -1), c.ToString(2, "", -1));
  Matrix<Double> s;
  s = a * 2.0;
  EXPECT_EQ(s.ToString(2, "", -1), "[[2, 4, 6],[8, 10, 12]]");
  s = 0.5 * a;
  EXPECT_EQ(s.ToString(2, "", -1), "[[0.5, 1, 1.5],[2, 2.5, 3]]");

  const Matrix<Complex> z = Make<Complex>({{Complex(1, 1)}, {Complex(0, 2)}, {Complex(1, 0)}});
  Matrix<Complex> az;
  az = a * z;
  EXPECT_EQ(az.ToString(0, " ", -1), "4+5i 10+14i");
  Matrix<Complex> za;
  za = Make<Complex>({{Complex(0, 1), Complex(1, 0)}}) * a;
  EXPECT_EQ(za.ToString(0, " ", -1), "4+1i 5+2i 6+3i");

  Matrix<Double> wrong(3, 3);
  EXPECT_EQ(MessageOf([&] { a.Mult(b, wrong); }), "incompatible sizes");
  EXPECT_EQ(MessageOf([&] { c = a * a; }), "incompatible sizes");
  Matrix<Complex> cm;
  // The sizes do not fit here either, yet the result is bad_cast: the operand's scalar type is
  // checked before the sizes.
  EXPECT_THROW(a.Mult(cm, wrong), std::bad_cast);
}

TEST(MatrixProducts, MatrixVectorExpressions) {
  const Matrix<Double> a = Make({{1, 2, 3}, {4, 5, 6}});
  Vector<Double> v(3, 1.0), r;
  v[2] = 2.0;
  r = a * v;
  EXPECT_EQ(r.ToString(0, "", -1), "9 21");
  Vector<Double> w(2, 1.0);
  r = Transpose(a) * w;
  EXPECT_EQ(r.ToString(0, "", -1), "5 7 9");
  Vector<Complex> cv(3, Complex(0, 1)), cr;
  cr = a * cv;
  EXPECT_EQ(cr.ToString(0, "", -1), "0+6i 0+15i");
  const Matrix<Complex> ca = Make<Complex>({{Complex(0, 1), Complex(1, 0)}});
  Vector<Complex> c2(2, Complex(1, 1));
  cr = ca * c2;
  EXPECT_EQ(cr.ToString(0, "", -1), "0+2i");
  EXPECT_EQ(MessageOf([&] { r = a * w; }), "incompatible sizes");
  // Expressions combine: r = M v - u
  Vector<Double> u(2, 1.0);
  r = a * v - u;
  EXPECT_EQ(r.ToString(0, "", -1), "8 20");
}

TEST(MatrixProducts, EntryPointsUnderTheirOtherNames) {
  Matrix<Complex> m(2, 2);
  m.Init(Complex(1, 1));
  Vector<Complex> u(2, Complex(0, 1)), r;
  // Each entry is 2 * (1+i) * i = -2+2i.
  r.AssignProduct(m, u);
  EXPECT_EQ(r.ToString(0, "", -1), "-2+2i -2+2i");
  Matrix<Double> re;
  m.GetPart(re, ComplexPart(2));
  EXPECT_EQ(re.ToString(0, " ", -1), "1 1 1 1");
  Vector<Double> part;
  r.GetPart(part, ComplexPart(1));
  EXPECT_EQ(part.ToString(0, "", -1), "-2 -2");
  UInt index = 9;
  Complex value;
  // Both entries have modulus 1; on a tie the first index is reported.
  u.MaxAbs(value, index);
  EXPECT_EQ(value, Complex(0, 1));
  EXPECT_EQ(index, 0u);

  const Matrix<Double> a = Make({{1, 2}, {3, 4}});
  StdVector<UInt> rows, cols;
  rows = 1u;
  cols = 0u, 1u;
  Matrix<Double> row;
  a.ExtractSubMatrix(row, rows, cols);
  EXPECT_EQ(row.ToString(2, "", -1), "[[3, 4]]");
  Matrix<Double> b(2, 2);
  b.InsertSubMatrix(row, rows, cols);
  EXPECT_EQ(b.ToString(2, "", -1), "[[0, 0],[3, 4]]");
}

TEST(MatrixStorage, SizeStatisticsCountGrowthOnlyWhenSwitchedOn) {
  // The counts outlast a single test, so only differences from this snapshot mean anything. The
  // key is the number of entries, 100 for 10 x 10.
  const auto before = MatrixSizeStatistics::GetCounts();
  Matrix<Double> quiet(10, 10);
  EXPECT_EQ(MatrixSizeStatistics::GetCounts(), before);
  MatrixSizeStatistics::enabled = true;
  Matrix<Double> m(10, 10); // grows beyond the inline buffer: counted
  m.Resize(5, 5);           // fits the capacity: not counted
  m.Resize(3, 3);
  Matrix<Double> small(6, 6); // inline: not counted
  // Switched off again so that matrices in later tests are not counted.
  MatrixSizeStatistics::enabled = false;
  auto after = MatrixSizeStatistics::GetCounts();
  // The key may be missing from the snapshot, which stands for zero.
  EXPECT_EQ(after[100], (before.count(100) ? before.at(100) : 0u) + 1u);
  EXPECT_EQ(after.count(25), before.count(25));
  EXPECT_EQ(after.count(36), before.count(36));
}
