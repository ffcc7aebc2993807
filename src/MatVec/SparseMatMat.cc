#include "MatVec/SparseMatMat.hh"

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

//! An array that grows at its end, in one new[] block, so that its storage
//! can be handed on as a HeapArray.
template <class V>
class GrowingArray {
public:
  void reserve(std::size_t n) {
    if (n > capacity)
      Regrow(n);
  }
  void push_back(V v) {
    if (count == capacity)
      Regrow(std::max<std::size_t>(16, 2 * capacity));
    data[count++] = v;
  }
  const V* begin() const { return data.get(); }
  //! The whole block, capacity values; the array is empty after.
  HeapArray<V> Release() {
    HeapArray<V> block(std::move(data), capacity);
    count = capacity = 0;
    return block;
  }

private:
  void Regrow(std::size_t n) {
    std::unique_ptr<V[]> bigger(new V[n]);
    std::copy_n(data.get(), count, bigger.get());
    data = std::move(bigger);
    capacity = n;
  }

  std::unique_ptr<V[]> data;
  std::size_t count = 0;
  std::size_t capacity = 0;
};

//! The rows of C a thread computed, one after the other in the order it
//! computed them: their columns and values.
struct RowBlock {
  GrowingArray<UInt> colInd;
  GrowingArray<Double> values;
};

//! An accumulator slot: the last row that touched it, its column and its
//! sum, side by side so one cache line serves all three.
struct Slot {
  Double sum = 0.0;
  UInt col = 0;
  UInt row = NO_ROW;
};

//! The sums per column of the terms of one row: a small open-addressing
//! table keyed by column, which stays in the first-level cache; a row with
//! more distinct columns than it takes falls back to a dense array over all
//! columns. Either way every column sums its terms in the order they come.
class ColumnSums {
public:
  explicit ColumnSums(UInt cols) : numCols(cols), table(TABLE_SIZE) {}

  //! Sums the terms that terms(add) hands to add(column, value), for row r
  //! (r marks the slots, so no two rows may share it). After it, Count()
  //! columns in the order of their first term, Entry(t) the t-th.
  template <class Terms>
  void Sum(UInt r, Terms&& terms) {
    if (!Collect<true>(r, terms)) {
      if (dense.empty())
        dense.resize(numCols);
      Collect<false>(r, terms);
    }
  }

  std::size_t Count() const { return used.size(); }
  const Slot& Entry(std::size_t t) const { return slots[used[t]]; }

  //! The summed columns ascending, with their sums, appended to out.
  template <class Out>
  void AppendAscending(Out& out) {
    keys.clear();
    for (const UInt s : used)
      keys.push_back(std::uint64_t(slots[s].col) << 32 | s);
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
      const Slot& slot = slots[UInt(key)];
      out.colInd.push_back(slot.col);
      out.values.push_back(slot.sum);
    }
  }

private:
  static constexpr UInt TABLE_BITS = 10;
  static constexpr UInt TABLE_SIZE = 1u << TABLE_BITS;
  //! Distinct columns a row may have in the table (half full at most).
  static constexpr std::size_t TABLE_LIMIT = TABLE_SIZE / 2;

  //! The table position of column j in row r: its slot or the free one
  //! where it goes.
  UInt Find(UInt j, UInt r) const {
    UInt h = (j * 0x9E3779B1u) >> (32 - TABLE_BITS);
    while (table[h].row == r && table[h].col != j)
      h = (h + 1) & (TABLE_SIZE - 1);
    return h;
  }

  //! The terms summed in the table (HASHED) or in the dense array; false
  //! when the table cannot take the row.
  template <bool HASHED, class Terms>
  bool Collect(UInt r, Terms& terms) {
    used.clear();
    slots = HASHED ? table.data() : dense.data();
    Slot* __restrict s = slots;
    bool full = false;
    terms([&](UInt j, Double v) {
      const UInt h = HASHED ? Find(j, r) : j;
      Slot& slot = s[h];
      if (slot.row != r) {
        if (HASHED && (full || used.size() == TABLE_LIMIT)) {
          full = true;
          return;
        }
        slot.row = r;
        slot.col = j;
        slot.sum = 0.0;
        used.push_back(h);
      }
      slot.sum += v;
    });
    if (full) {
      // The table's entries of row r must not be read as another row's.
      for (const UInt h : used)
        table[h].row = NO_ROW;
      return false;
    }
    return true;
  }

  UInt numCols;
  std::vector<Slot> table;
  std::vector<Slot> dense;
  Slot* slots = nullptr;
  std::vector<UInt> used;
  std::vector<std::uint64_t> keys;
};

//! One row of C = L M Q as the product is defined: first the row of L M
//! (each l_ra m_ab summed per column b), then that row times Q (each
//! w_b q_bj summed per column j, b in the order of its first term).
class RowAccumulator {
public:
  RowAccumulator(UInt middleCols, UInt cols) : lm(middleCols), lmq(cols) {}

  //! Row r of L M Q appended to out, columns ascending; returns its length.
  UInt AppendRow(const CsrView& L, const OrderedCsr& M, const CsrView& Q, UInt r, RowBlock& out) {
    const UInt* __restrict mPtr = M.view.rowPtr;
    const Double* __restrict mVal = M.view.values;
    const UInt* __restrict mCol = M.view.colInd;
    const UInt* __restrict qPtr = Q.rowPtr;
    const UInt* __restrict qCol = Q.colInd;
    const Double* __restrict qVal = Q.values;
    lm.Sum(r, [&](auto&& add) {
      const UInt end = L.rowPtr[r + 1];
      for (UInt a = L.rowPtr[r]; a < end; ++a) {
        // The rows of M and Q are what the product waits for: fetched ahead.
        if (a + 1 < end) {
          const UInt next = mPtr[L.colInd[a + 1]];
          __builtin_prefetch(mCol + next);
          __builtin_prefetch(mVal + next);
        }
        const Double l = L.values[a];
        ForRowAscending(M, L.colInd[a], [&](UInt b) {
          __builtin_prefetch(qPtr + mCol[b]);
          add(mCol[b], l * mVal[b]);
        });
      }
    });
    lmq.Sum(r, [&](auto&& add) {
      const std::size_t count = lm.Count();
      for (std::size_t t = 0; t < count; ++t) {
        if (t + PREFETCH_AHEAD < count) {
          const UInt ahead = qPtr[lm.Entry(t + PREFETCH_AHEAD).col];
          __builtin_prefetch(qCol + ahead);
          __builtin_prefetch(qVal + ahead);
        }
        const Slot& w = lm.Entry(t);
        const UInt stop = qPtr[w.col + 1];
        for (UInt c = qPtr[w.col]; c < stop; ++c)
          add(qCol[c], w.sum * qVal[c]);
      }
    });
    lmq.AppendAscending(out);
    return UInt(lmq.Count());
  }

private:
  //! Columns of L M between the fetch of a row of Q and its use.
  static constexpr std::size_t PREFETCH_AHEAD = 4;

  ColumnSums lm;
  ColumnSums lmq;
};

//! The rows of L by ascending first column (stable; empty rows last), and
//! a copy of L with its rows in that order. Rows whose first columns lie
//! close together read neighbouring rows of M and Q, so computing C's rows
//! in this order keeps those reads in cache whatever the numbering of L's
//! rows.
std::vector<UInt> WalkOrder(const CsrView& L, CsrArrays& walk) {
  std::vector<UInt> start(std::size_t(L.cols) + 2, 0);
  auto key = [&](UInt r) { return L.rowPtr[r] < L.rowPtr[r + 1] ? L.colInd[L.rowPtr[r]] : L.cols; };
  for (UInt r = 0; r < L.rows; ++r)
    ++start[key(r) + 1];
  for (UInt c = 0; c <= L.cols; ++c)
    start[c + 1] += start[c];
  std::vector<UInt> order(L.rows);
  for (UInt r = 0; r < L.rows; ++r)
    order[start[key(r)]++] = r;
  walk.rows = L.rows;
  walk.cols = L.cols;
  walk.rowPtr = HeapArray<UInt>(std::size_t(L.rows) + 1, 0);
  walk.colInd = HeapArray<UInt>(L.rowPtr[L.rows]);
  walk.values = HeapArray<Double>(L.rowPtr[L.rows]);
  for (UInt p = 0; p < L.rows; ++p) {
    const UInt lo = L.rowPtr[order[p]], len = L.rowPtr[order[p] + 1] - lo;
    std::copy_n(L.colInd + lo, len, walk.colInd.begin() + walk.rowPtr[p]);
    std::copy_n(L.values + lo, len, walk.values.begin() + walk.rowPtr[p]);
    walk.rowPtr[p + 1] = walk.rowPtr[p] + len;
  }
  return order;
}

} // namespace

CsrArrays TransposeCsr(const CsrView& a) {
  CsrArrays t;
  t.rows = a.cols;
  t.cols = a.rows;
  const UInt nnz = a.rowPtr[a.rows];
  t.rowPtr = HeapArray<UInt>(std::size_t(a.cols) + 1, 0);
  for (UInt k = 0; k < nnz; ++k)
    ++t.rowPtr[a.colInd[k] + 1];
  for (UInt j = 0; j < a.cols; ++j)
    t.rowPtr[j + 1] += t.rowPtr[j];
  t.colInd = HeapArray<UInt>(nnz);
  t.values = HeapArray<Double>(nnz);
  std::vector<UInt> next(t.rowPtr.begin(), t.rowPtr.end() - 1);
  for (UInt i = 0; i < a.rows; ++i)
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
      const UInt p = next[a.colInd[k]]++;
      t.colInd[p] = i;
      t.values[p] = a.values[k];
    }
  return t;
}

CsrArrays TripleProduct(const CsrView& L, const OrderedCsr& M, const CsrView& Q,
                        CsrArrays* spare) {
  if (L.cols != M.view.rows || M.view.rows != M.view.cols || M.view.cols != Q.rows)
    RaiseError("a triple product of " << L.rows << " x " << L.cols << ", "
               << M.view.rows << " x " << M.view.cols << " and " << Q.rows << " x " << Q.cols
               << " matrices");
  CsrArrays C;
  C.rows = L.rows;
  C.cols = Q.cols;
  const UInt n = L.rows;
  const int blocks = n > PARALLEL_ROWS ? std::max(1, omp_get_max_threads()) : 1;
  CsrArrays walk;
  const std::vector<UInt> order = WalkOrder(L, walk);
  const CsrView W = walk.View();
  // One pass: every thread computes a block of consecutive rows of the
  // walk order; the rows are then copied to their places. The row lengths
  // land in rowPtr[r + 1]. A row's value does not depend on when it is
  // computed, so C is the same in any walk order.
  std::vector<RowBlock> parts(blocks);
  C.rowPtr = HeapArray<UInt>(std::size_t(n) + 1, 0);
  const double perRow = M.view.rows ? 4.0 * double(M.view.rowPtr[M.view.rows]) / M.view.rows : 0.0;
#pragma omp parallel num_threads(blocks) if (blocks > 1)
  {
    RowAccumulator acc(M.view.cols, Q.cols);
#pragma omp for schedule(static, 1)
    for (int t = 0; t < blocks; ++t) {
      const UInt first = UInt(std::uint64_t(n) * t / blocks);
      const UInt last = UInt(std::uint64_t(n) * (t + 1) / blocks);
      // Reserved generously: pages never written cost nothing.
      const std::size_t guess = std::size_t(perRow * (last - first)) + 16;
      parts[t].colInd.reserve(guess);
      parts[t].values.reserve(guess);
      for (UInt p = first; p < last; ++p)
        C.rowPtr[order[p] + 1] = acc.AppendRow(W, M, Q, p, parts[t]);
    }
  }
  std::uint64_t total = 0;
  for (UInt r = 0; r < n; ++r) {
    total += C.rowPtr[r + 1];
    C.rowPtr[r + 1] = CheckedCount(total, "Triple product: number of entries");
  }
  C.colInd = HeapArray<UInt>(total);
  C.values = HeapArray<Double>(total);
#pragma omp parallel for schedule(static, 1) num_threads(blocks) if (blocks > 1)
  for (int t = 0; t < blocks; ++t) {
    const UInt first = UInt(std::uint64_t(n) * t / blocks);
    const UInt last = UInt(std::uint64_t(n) * (t + 1) / blocks);
    std::size_t from = 0;
    for (UInt p = first; p < last; ++p) {
      const UInt r = order[p];
      const UInt to = C.rowPtr[r], len = C.rowPtr[r + 1] - to;
      std::copy_n(parts[t].colInd.begin() + from, len, C.colInd.begin() + to);
      std::copy_n(parts[t].values.begin() + from, len, C.values.begin() + to);
      from += len;
    }
  }
  if (spare != nullptr && blocks == 1) {
    // One block holds all of C's entries: its storage can take another copy.
    spare->colInd = parts[0].colInd.Release();
    spare->values = parts[0].values.Release();
  }
  return C;
}

CsrArrays GalerkinArrays(const OrderedCsr& B, const CsrView& T, int mode) {
  const CsrArrays tt = TransposeCsr(T);
  if (mode == 1)
    return TripleProduct(tt.View(), B, T);
  const CsrArrays bt = TransposeCsr(B.view);
  return TripleProduct(T, {bt.View(), false}, tt.View());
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

} // namespace Tessaron
