// Compressed-row array exchange (SetFromCSR, CopyToCSR, CopyToCSC) and the
// Galerkin triple product against scipy.

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "NumpyReference.hh"
#include "SparseFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using Test::CrsOf;
using Test::Entries;
using Test::ErrorOf;

//! A rows x cols matrix of the distinct entries, columns ascending, values 0.
template <class T>
std::unique_ptr<CRS_Matrix<T>> RectOf(UInt rows, UInt cols, Entries entries) {
  // Pairs sort by row and then by column, which is the order in which colInd is filled. Sorting
  // must also come before unique, which removes only neighbouring duplicates.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  StdVector<UInt> rowPtr(rows + 1, 0), colInd;
  for (const auto& [r, c] : entries) {
    // Each row is counted one slot further on, so that the running sum below turns counts into row
    // starts. For 2 rows with (0,2), (1,0) and (1,2) the counts 0, 1, 2 become 0, 1, 3. Row
    // numbers must be below rows.
    ++rowPtr[r + 1];
    colInd.Push_back(c);
  }
  for (UInt i = 0; i < rows; ++i)
    rowPtr[i + 1] += rowPtr[i];
  // The matrix starts without a pattern because SetFromCSR refuses one that already has it.
  auto m = std::make_unique<CRS_Matrix<T>>(rows, cols, 0);
  m->SetFromCSR(rowPtr, colInd, StdVector<T>(colInd.GetSize(), T()));
  return m;
}

template <class T>
std::vector<T> Of(const StdVector<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

TEST(CRS_MatrixExchange, SetFromCSRRecordsTheDiagonal) {
  CRS_Matrix<Double> a(3, 3, 0);
  a.SetFromCSR({0, 1, 3, 4}, {0, 1, 2, 2}, {1, 2, 3, 4});
  // The diagonal pointer holds positions in the entry arrays: row 0 has its diagonal at 0, row 1
  // with columns 1 and 2 at 1, and row 2 at 3.
  EXPECT_EQ(std::vector<UInt>(a.GetDiagPointer(), a.GetDiagPointer() + 3),
            (std::vector<UInt>{0, 1, 3}));
  EXPECT_EQ(a.GetNnz(), 4u);
  EXPECT_EQ(a.GetDiagValue(2), 4.0);
  // The reported format is UNSORTED even though the columns of every row ascend here.
  EXPECT_EQ(a.GetSubFormat(), UNSORTED);
  // Largest column 1: row 2 has no diagonal, and reads as 0.
  CRS_Matrix<Double> b(3, 3, 0);
  b.SetFromCSR({0, 1, 3, 4}, {0, 0, 1, 1}, {1, 2, 3, 4});
  EXPECT_EQ(b.GetDiagValue(1), 3.0);
  EXPECT_EQ(b.GetDiagValue(2), 0.0);
}

TEST(CRS_MatrixExchange, SetFromCSRRefusesBadArraysUnchanged) {
  const std::string taken = "There seems to already be a sparsity pattern!";
  struct Case {
    StdVector<UInt> rowPtr, colInd;
    StdVector<Double> values;
    std::string message;
  };
  // Most cases break a single rule of a 3 x 3 matrix with two entries. The first has three row
  // pointers where four are needed, and gets the same message as a matrix that already has a
  // pattern.
  const std::vector<Case> cases = {
      {{0, 1, 2}, {0, 1}, {1, 2}, taken},
      {{1, 1, 2, 2}, {0, 1}, {1, 2}, "CRS_Matrix::SetFromCSR: the row pointers run from 1 to 2, "
                                     "not from 0 to the 2 column indices"},
      {{0, 2, 1, 2}, {0, 1}, {1, 2}, "CRS_Matrix::SetFromCSR: the row pointers decrease at row 1"},
      {{0, 1, 2, 3}, {0, 1}, {1, 2}, "CRS_Matrix::SetFromCSR: the row pointers run from 0 to 3, "
                                     "not from 0 to the 2 column indices"},
      {{0, 1, 2, 2}, {0, 3}, {1, 2}, "CRS_Matrix::SetFromCSR: column index 3 at position 1 is not "
                                     "below the column count 3"},
      {{0, 1, 2, 2}, {0, 1}, {1}, "CRS_Matrix::SetFromCSR: 1 values for 2 entries"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // The entry count of 5 matches none of the cases, so finding it again after the refusal, along
    // with a null row pointer, shows that nothing was taken over.
    CRS_Matrix<Double> a(3, 3, 5);
    EXPECT_EQ(ErrorOf([&] { a.SetFromCSR(cases[k].rowPtr, cases[k].colInd, cases[k].values); }),
              cases[k].message) << k;
    EXPECT_EQ(a.GetRowPointer(), nullptr) << k;
    EXPECT_EQ(a.GetNnz(), 5u) << k;
  }
  // These arrays would be valid for a 2 x 2 matrix, so only the existing pattern can be the reason
  // for the refusal.
  auto withPattern = CrsOf<Double>(2, {{0, 0}});
  EXPECT_EQ(ErrorOf([&] { withPattern->SetFromCSR({0, 1, 1}, {0}, {1}); }), taken);
}

//! Heap arrays of the given values, as a matrix takes them over.
template <class V>
std::unique_ptr<V[]> HeapOf(std::vector<V> values) {
  // An empty vector still gives a non-null array of length zero, which is different from passing
  // nullptr.
  auto block = std::make_unique<V[]>(values.size());
  std::copy(values.begin(), values.end(), block.get());
  return block;
}

TEST(CRS_MatrixExchange, TakesOverCheckedArrays) {
  // 2 x 3: row 0 holds columns 0 and 2, row 1 column 2 only (no diagonal).
  CRS_Matrix<Double> a(2, 3, HeapOf<UInt>({0, 2, 3}), HeapOf<UInt>({0, 2, 2}),
                       HeapOf<Double>({1.5, -2.0, 4.0}));
  EXPECT_EQ(a.GetNnz(), 3u);
  EXPECT_EQ(a.GetDiagValue(0), 1.5);
  EXPECT_EQ(a.GetDiagValue(1), 0.0);
  Double v = 0.0;
  a.GetMatrixEntry(0, 2, v);
  EXPECT_EQ(v, -2.0);
  // Without entries the column and value arrays may be null. Further down the same null arrays are
  // refused, because the row pointers there announce one entry.
  CRS_Matrix<Double> empty(2, 2, HeapOf<UInt>({0, 0, 0}), nullptr, nullptr);
  EXPECT_EQ(empty.GetNnz(), 0u);
  struct Case {
    std::vector<UInt> rowPtr, colInd;
    std::string message;
  };
  // In the second case the last pointer, 1, agrees with the single column index, so that only the
  // step from 2 down to 1 is wrong.
  const std::vector<Case> cases = {
      {{1, 1, 2}, {0, 1}, "CRS_Matrix: row pointers run from 1 to 2 but the matrix has 2 entries"},
      {{0, 2, 1}, {0}, "CRS_Matrix: row pointers decrease at row 1"},
      {{0, 1, 2}, {0, 3}, "CRS_Matrix: column index 3 is not below 3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] {
                // The arrays are handed over without their lengths, so the entry count can come
                // only from the last row pointer. Columns and values must be at least that long.
                // HeapOf copies its argument and leaves the case intact.
                CRS_Matrix<Double>(2, 3, HeapOf(c.rowPtr), HeapOf(c.colInd),
                                   HeapOf(std::vector<Double>(c.colInd.size(), 1.0)));
              }),
              c.message);
  EXPECT_EQ(ErrorOf([] { CRS_Matrix<Double>(2, 2, HeapOf<UInt>({0, 1, 1}), nullptr, nullptr); }),
            "CRS_Matrix: 2 x 2 arrays to take over are missing");
}

TEST(CRS_MatrixExchange, CopiesToRowsAndColumns) {
  auto a = RectOf<Complex>(2, 3, {{0, 2}, {1, 0}, {1, 2}});
  a->SetMatrixEntry(0, 2, Complex(1, 1), false);
  a->SetMatrixEntry(1, 0, Complex(2), false);
  a->SetMatrixEntry(1, 2, Complex(3), false);
  // The caller provides the room: one pointer more than there are columns, and one row index and
  // value per entry.
  UInt colPtr[4], rowInd[3];
  Complex val[3];
  a->CopyToCSC(colPtr, rowInd, val);
  // Column 0 holds the 2 of row 1, column 1 is empty and so repeats the pointer 1, and column 2
  // holds the entries of rows 0 and 1 in that order.
  EXPECT_EQ(std::vector<UInt>(colPtr, colPtr + 4), (std::vector<UInt>{0, 1, 1, 3}));
  EXPECT_EQ(std::vector<UInt>(rowInd, rowInd + 3), (std::vector<UInt>{1, 0, 1}));
  EXPECT_EQ(std::vector<Complex>(val, val + 3),
            (std::vector<Complex>{Complex(2), Complex(1, 1), Complex(3)}));

  auto b = CrsOf<Double>(3, {{0, 1}, {2, 0}, {2, 2}});
  StdVector<UInt> ci(3), rp(4);
  StdVector<Double> v(3);
  b->SetMatrixEntry(2, 2, 5.0, false);
  // The column indices come first here and the row pointers second, the reverse of SetFromCSR. All
  // three arrays must already have their full size.
  b->CopyToCSR(ci, rp, v);
  EXPECT_EQ(Of(rp), (std::vector<UInt>{0, 1, 1, 3}));
  EXPECT_EQ(Of(ci), (std::vector<UInt>{1, 0, 2}));
  EXPECT_EQ(Of(v), (std::vector<Double>{0, 0, 5}));
  StdVector<UInt> none, shortRp(3);
  // An array without any elements fails with the vector's own message, while one that is merely
  // too short gets the message listing the sizes.
  EXPECT_EQ(ErrorOf([&] { b->CopyToCSR(none, rp, v); }), "Vector: undefined Vector");
  EXPECT_EQ(ErrorOf([&] { b->CopyToCSR(ci, shortRp, v); }),
            "CRS_Matrix::CopyToCSR: arrays of 3, 3 and 3 entries cannot take 4, 3 and 3");
}

TEST(CRS_MatrixTriple, SmallExampleAndChecksFirst) {
  auto eye = CrsOf<Double>(2, {{0, 0}, {1, 1}});
  eye->SetDiagEntry(0, 1.0);
  eye->SetDiagEntry(1, 1.0);
  auto column = RectOf<Double>(2, 1, {{0, 0}, {1, 0}});
  auto row = RectOf<Double>(1, 2, {{0, 0}, {0, 1}});
  // RectOf leaves all values at zero, so the two entries of each matrix are set to one here.
  for (auto* p : {column.get(), row.get()})
    for (UInt k = 0; k < 2; ++k)
      p->GetDataPointer()[k] = 1.0;
  StdVector<UInt> rp, ci;
  StdVector<Double> v;
  CRS_Matrix<Double> coarse(1, 1, 0);
  // With the identity in the middle the product is 1 * 1 + 1 * 1 = 2. The last argument is true,
  // and the result is then read from coarse itself.
  coarse.MultTriple_MKL(*eye, *column, rp, ci, v, 1, true);
  EXPECT_EQ(coarse.GetDiagValue(0), 2.0);
  CRS_Matrix<Double> unused(0, 0, 0);
  // Type 2 takes the 1 x 2 matrix, the transpose of the one above, and gives the same 2. With
  // false as the last argument the result is read from the three arrays, and a 0 x 0 object is
  // enough to make the call.
  unused.MultTriple_MKL(*eye, *row, rp, ci, v, 2, false);
  EXPECT_EQ(Of(rp), (std::vector<UInt>{0, 1}));
  EXPECT_EQ(Of(ci), (std::vector<UInt>{0}));
  EXPECT_EQ(Of(v), (std::vector<Double>{2.0}));

  auto wide = RectOf<Double>(1, 2, {{0, 0}});
  // Type 1 needs as many rows in P as B has, and type 2 as many columns, so each shape that worked
  // above is refused under the other type. The last case has matching shapes and fails because the
  // receiver is complex.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { unused.MultTriple_MKL(*wide, *column, rp, ci, v, 1, false); },
       "MultTriple_MKL: Matrix B assumed to be square"},
      {[&] { unused.MultTriple_MKL(*eye, *row, rp, ci, v, 1, false); },
       "MultTriple_MKL: Matrices have wrong dimension"},
      {[&] { unused.MultTriple_MKL(*eye, *column, rp, ci, v, 2, false); },
       "MultTriple_MKL: Matrices have wrong dimension"},
      {[&] { CRS_Matrix<Complex>(1, 1, 0).MultTriple_MKL(*eye, *column, rp, ci, v, 1, false); },
       "CRS_Matrix<T>::MultTriple_MKL Not implemented for the general case"},
  };
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
  EXPECT_EQ(Of(v), (std::vector<Double>{2.0})) << "refusals wrote into the output";
}

// Indices arrive as doubles and are cast back to integers. The type 2 result is compared with the
// product around the transposed B, which differs from type 1 for an unsymmetric B. Columns must
// ascend, as the pattern is compared with sorted indices. Products may differ by 1e-14 relative to
// the largest entry, or absolutely if that is below one, while the CSC copy must match exactly. A
// mismatch ends the script with status 1.
constexpr const char* TRIPLE_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.sparse as sp
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
def csr(name, rows, cols):
    return sp.csr_matrix((f(name + "_val"), f(name + "_ind").astype(np.int64),
                          f(name + "_ptr").astype(np.int64)), shape=(rows, cols))
n, m = f("meta").astype(np.int64)
B = csr("B", n, n)
P = csr("P", n, m)
refs = {"t1": P.T @ B @ P, "t2": P.T @ B.T @ P}
fail = []
for k, R in refs.items():
    R = sp.csr_matrix(R)
    R.sort_indices()
    C = csr(k, m, m)
    if not (np.array_equal(C.indptr, R.indptr) and np.array_equal(C.indices, R.indices)):
        fail.append(k + ": pattern")
    elif np.max(np.abs(C.data - R.data), initial=0) > 1e-14 * max(1, np.max(np.abs(R.data))):
        fail.append(k + ": values")
S = B.tocsc()
if not (np.array_equal(f("csc_ptr"), S.indptr) and np.array_equal(f("csc_ind"), S.indices)
        and np.array_equal(f("csc_val"), S.data)):
    fail.append("csc")
if fail:
    print(fail)
    sys.exit(1)
)PY";

void WriteArrays(const ref::TempDir& dir, const std::string& name, const UInt* ptr, UInt rows,
                 const UInt* ind, const Double* val) {
  // The last pointer gives the number of entries, so the same function also writes CSC arrays when
  // rows is given the number of columns.
  const UInt nnz = ptr[rows];
  std::vector<double> p(ptr, ptr + rows + 1), i(ind, ind + nnz);
  ref::WriteDoubles(dir.File(name + "_ptr"), p.data(), p.size());
  ref::WriteDoubles(dir.File(name + "_ind"), i.data(), i.size());
  ref::WriteDoubles(dir.File(name + "_val"), val, nnz);
}

//! The type 1 and type 2 products of a random B (n x n, empty rows) with a
//! random interpolation P (n x m, rows without aggregate) and its transpose,
//! checked against scipy with the CSC copy of B. With hub, every fine row
//! also interpolates from coarse unknown 0: rows of P^T B and of the product
//! with more distinct columns than the accumulator's table takes.
void CheckTripleProductsAgainstScipy(UInt n, UInt m, bool hub) {
  // The fixed seed gives the same matrices on every run. The order of the draws is part of that:
  // an added draw changes everything after it.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<UInt> col(0, n - 1), agg(0, m - 1);
  Entries bEntries, pEntries;
  for (UInt i = 0; i < n; ++i) {
    if (i % 17 == 3)
      continue; // empty rows of B
    for (int k = 0; k < 6; ++k)
      bEntries.push_back({i, col(gen)});
    if (i % 11 != 0) // rows of P without aggregate
      pEntries.push_back({i, agg(gen)});
    // The aggregate drawn above may also be 0; RectOf then drops the duplicate, and the row keeps
    // a single entry.
    if (hub)
      pEntries.push_back({i, 0});
  }
  auto b = CrsOf<Double>(n, bEntries);
  auto p = RectOf<Double>(n, m, pEntries);
  for (UInt k = 0; k < b->GetNnz(); ++k)
    b->GetDataPointer()[k] = u(gen);
  // These values lie between 0.9 and 1.1, so no stored entry of P is zero.
  for (UInt k = 0; k < p->GetNnz(); ++k)
    p->GetDataPointer()[k] = 1.0 + u(gen) * 0.1;
  // Type 2 takes P from the fine to the coarse level: the transpose of p.
  auto pt = std::make_unique<CRS_Matrix<Double>>(m, n, 0);
  {
    StdVector<UInt> rp(m + 1), ci(p->GetNnz());
    StdVector<Double> v(p->GetNnz());
    // The column arrays of an n x m matrix, read as row arrays, describe its m x n transpose, so
    // no separate transposition is needed.
    p->CopyToCSC(rp.GetPointer(), ci.GetPointer(), v.GetPointer());
    pt->SetFromCSR(rp, ci, v);
  }
  ref::TempDir dir;
  const double meta[] = {double(n), double(m)};
  ref::WriteDoubles(dir.File("meta"), meta, 2);
  WriteArrays(dir, "B", b->GetRowPointer(), n, b->GetColPointer(), b->GetDataPointer());
  WriteArrays(dir, "P", p->GetRowPointer(), n, p->GetColPointer(), p->GetDataPointer());
  CRS_Matrix<Double> unused(0, 0, 0);
  for (int type : {1, 2}) {
    StdVector<UInt> rp, ci;
    StdVector<Double> v;
    unused.MultTriple_MKL(*b, type == 1 ? *p : *pt, rp, ci, v, type, false);
    // WriteArrays reads the pointer at position m, so a result of the wrong size has to end the
    // function first.
    ASSERT_EQ(rp.GetSize(), m + 1);
    WriteArrays(dir, "t" + std::to_string(type), rp.GetPointer(), m, ci.GetPointer(),
                v.GetPointer());
  }
  std::vector<UInt> colPtr(n + 1), rowInd(b->GetNnz());
  std::vector<Double> val(b->GetNnz());
  b->CopyToCSC(colPtr.data(), rowInd.data(), val.data());
  WriteArrays(dir, "csc", colPtr.data(), n, rowInd.data(), val.data());
  std::string log;
  // The script's output goes into the failure message, where it names the products or arrays that
  // differ.
  EXPECT_EQ(ref::RunReference(dir, TRIPLE_SCRIPT, &log), 0) << "n " << n << ", m " << m << "\n" << log;
}


TEST(CRS_MatrixTriple, AggregationProductsEqualScipy) {
  // Without the hub, rows 0, 11, 22 and so on of P are empty, so those fine unknowns add nothing
  // to the coarse product.
  CheckTripleProductsAgainstScipy(300, 40, false);
  // A coarse unknown in every row of P: rows of 1500 and 700 distinct columns.
  CheckTripleProductsAgainstScipy(1500, 700, true);
}

} // namespace
} // namespace Tessaron
