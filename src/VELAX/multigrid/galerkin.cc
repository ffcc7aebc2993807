#include "VELAX/multigrid/galerkin.hh"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <omp.h>

#include "MatVec/SparseCounts.hh"

namespace Tessaron {

namespace {

//! Below this many rows of L the product stays on one thread.
constexpr UInt PARALLEL_ROWS = 4096;
//! Marker of a column no row has touched yet.
constexpr UInt NO_ROW = 0xFFFFFFFFu;

//! The number of entries of row i of m stored after a leading diagonal
//! with columns below i; 0 for a row read in storage order.
inline UInt BelowDiagonal(const OrderedCsr& m, UInt i) {
  const UInt lo = m.view.rowPtr[i], hi = m.view.rowPtr[i + 1];
  const UInt* col = m.view.colInd;
  if (!m.diagFirst || lo == hi || col[lo] != i)
    return 0;
  UInt k = lo + 1;
  while (k < hi && col[k] < i)
    ++k;
  return k - lo - 1;
}

//! The position of the t-th entry in ascending column order of a row from
//! lo with below entries under a leading diagonal (see BelowDiagonal).
inline UInt AscendingPosition(UInt lo, UInt below, UInt t) {
  return t < below ? lo + 1 + t : t == below ? lo : lo + t;
}

//! f(k) for every position k of row i of m, in ascending column order.
template <class F>
inline void ForRowAscending(const OrderedCsr& m, UInt i, F&& f) {
  const UInt lo = m.view.rowPtr[i], hi = m.view.rowPtr[i + 1];
  const UInt below = BelowDiagonal(m, i);
  if (below == 0) {
    for (UInt k = lo; k < hi; ++k)
      f(k);
    return;
  }
  for (UInt k = lo + 1; k <= lo + below; ++k)
    f(k);
  f(lo);
  for (UInt k = lo + below + 1; k < hi; ++k)
    f(k);
}

//! An accumulator slot of the dense row: the last row that touched the
//! column and its sum, side by side so one cache line serves both.
struct Slot {
  Double sum = 0.0;
  UInt row = NO_ROW;
};

//! A block of consecutive rows of C: their lengths, columns and values.
struct RowBlock {
  std::vector<UInt> colInd;
  std::vector<Double> values;
};

//! Row r of L M Q appended to out, columns ascending; returns its length.
UInt AppendRow(const CsrView& L, const OrderedCsr& M, const CsrView& Q, UInt r,
               std::vector<Slot>& slots, std::vector<UInt>& cols, RowBlock& out) {
  cols.clear();
  const Double* mVal = M.view.values;
  const UInt* mCol = M.view.colInd;
  for (UInt a = L.rowPtr[r]; a < L.rowPtr[r + 1]; ++a) {
    const UInt i = L.colInd[a];
    const Double l = L.values[a];
    ForRowAscending(M, i, [&](UInt b) {
      const UInt k = mCol[b];
      const Double lm = l * mVal[b];
      for (UInt c = Q.rowPtr[k]; c < Q.rowPtr[k + 1]; ++c) {
        Slot& slot = slots[Q.colInd[c]];
        if (slot.row != r) {
          slot.row = r;
          slot.sum = 0.0;
          cols.push_back(Q.colInd[c]);
        }
        slot.sum += lm * Q.values[c];
      }
    });
  }
  std::sort(cols.begin(), cols.end());
  for (const UInt j : cols) {
    out.colInd.push_back(j);
    out.values.push_back(slots[j].sum);
  }
  return UInt(cols.size());
}

} // namespace

OrderedCsr OrderedView(const CRS_Matrix<Double>& m) {
  if (m.GetRowPointer() == nullptr)
    RaiseError("AMG: a " << m.GetNumRows() << " x " << m.GetNumCols()
               << " matrix without sparsity pattern cannot be multiplied");
  return {{m.GetNumRows(), m.GetNumCols(), m.GetRowPointer(), m.GetColPointer(), m.GetDataPointer()},
          m.GetSubFormat() == LEX_DIAG_FIRST};
}

CsrArrays TripleProduct(const CsrView& L, const OrderedCsr& M, const CsrView& Q) {
  if (L.cols != M.view.rows || M.view.rows != M.view.cols || M.view.cols != Q.rows)
    RaiseError("AMG: a Galerkin product of " << L.rows << " x " << L.cols << ", "
               << M.view.rows << " x " << M.view.cols << " and " << Q.rows << " x " << Q.cols
               << " matrices");
  CsrArrays C;
  C.rows = L.rows;
  C.cols = Q.cols;
  const UInt n = L.rows;
  const int blocks = n > PARALLEL_ROWS ? std::max(1, omp_get_max_threads()) : 1;
  // One pass: every thread fills a block of consecutive rows, which are
  // then joined in order. The row lengths land in rowPtr[r + 1].
  std::vector<RowBlock> parts(blocks);
  C.rowPtr.assign(std::size_t(n) + 1, 0);
#pragma omp parallel num_threads(blocks) if (blocks > 1)
  {
    std::vector<Slot> slots(Q.cols);
    std::vector<UInt> cols;
#pragma omp for schedule(static, 1)
    for (int t = 0; t < blocks; ++t) {
      const UInt first = UInt(std::uint64_t(n) * t / blocks);
      const UInt last = UInt(std::uint64_t(n) * (t + 1) / blocks);
      for (UInt r = first; r < last; ++r)
        C.rowPtr[r + 1] = AppendRow(L, M, Q, r, slots, cols, parts[t]);
    }
  }
  std::uint64_t total = 0;
  for (UInt r = 0; r < n; ++r) {
    total += C.rowPtr[r + 1];
    C.rowPtr[r + 1] = CheckedCount(total, "AMG: entries of a Galerkin product");
  }
  if (blocks == 1) {
    C.colInd = std::move(parts[0].colInd);
    C.values = std::move(parts[0].values);
    return C;
  }
  C.colInd.resize(total);
  C.values.resize(total);
  std::vector<std::size_t> offset(blocks, 0);
  for (int t = 1; t < blocks; ++t)
    offset[t] = offset[t - 1] + parts[t - 1].colInd.size();
#pragma omp parallel for schedule(static, 1) num_threads(blocks)
  for (int t = 0; t < blocks; ++t) {
    std::copy(parts[t].colInd.begin(), parts[t].colInd.end(), C.colInd.begin() + offset[t]);
    std::copy(parts[t].values.begin(), parts[t].values.end(), C.values.begin() + offset[t]);
  }
  return C;
}

bool SameEntries(const OrderedCsr& a, const OrderedCsr& b) {
  const CsrView& x = a.view;
  const CsrView& y = b.view;
  if (x.rows != y.rows || x.cols != y.cols || !std::equal(x.rowPtr, x.rowPtr + x.rows + 1, y.rowPtr))
    return false;
  for (UInt i = 0; i < x.rows; ++i) {
    // Both rows in ascending column order, position by position.
    const UInt lo = x.rowPtr[i], len = x.rowPtr[i + 1] - lo;
    const UInt belowA = BelowDiagonal(a, i), belowB = BelowDiagonal(b, i);
    for (UInt t = 0; t < len; ++t) {
      const UInt p = AscendingPosition(lo, belowA, t), q = AscendingPosition(lo, belowB, t);
      if (x.colInd[p] != y.colInd[q] || x.values[p] != y.values[q])
        return false;
    }
  }
  return true;
}

std::unique_ptr<CRS_Matrix<Double>> SquareFromArrays(const CsrArrays& c, CRS_SubFormat format) {
  auto m = std::make_unique<CRS_Matrix<Double>>(c.rows, c.cols, UInt(c.colInd.size()),
                                                c.rowPtr.data(), c.colInd.data(),
                                                c.values.data());
  // The columns already ascend: only the indicator changes for LEX.
  m->SetSubFormat(LEX);
  m->ConvertToSubFormat(format);
  return m;
}

} // namespace Tessaron
