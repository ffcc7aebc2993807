#ifndef TESSARON_MATVEC_BLOCKSCATTER_HH
#define TESSARON_MATVEC_BLOCKSCATTER_HH

// The addition of a dense block (an element matrix) into compressed rows.
// The positions of the block's entries are found row by row: the block's
// columns are sorted once, and each target row is walked once in ascending
// column order, instead of one search (and one virtual call) per entry.
// The values are then added in the block's own order, entry by entry, so
// the sums come out exactly as with single additions.

#include <algorithm>
#include <vector>

#include <omp.h>

#include "General/Exception.hh"
#include "MatVec/AtomicAdd.hh"
#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Position of an entry that the row does not store.
inline constexpr UInt BLOCK_ENTRY_MISSING = 0xFFFFFFFFu;
//! Position of an entry that the storage leaves out on purpose (the lower
//! triangle of a symmetric matrix).
inline constexpr UInt BLOCK_ENTRY_SKIPPED = 0xFFFFFFFEu;

//! Per-thread work arrays of the scatter: the sorted column order and the
//! position table. They only grow, so a thread's scatters allocate once.
struct BlockScatterScratch {
  std::vector<UInt> order;
  std::vector<UInt> pos;
};
BlockScatterScratch& ThreadBlockScatterScratch();

//! order receives 0 .. n - 1 sorted by keys, equal keys in their order.
//! Element blocks are short: insertion sort, without the allocation of a
//! stable library sort.
inline void SortByKey(const UInt* keys, UInt n, UInt* order) {
  constexpr UInt SHORT_LIST = 32;
  for (UInt k = 0; k < n; ++k)
    order[k] = k;
  if (n > SHORT_LIST) {
    std::sort(order, order + n,
              [keys](UInt a, UInt b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
    return;
  }
  for (UInt k = 1; k < n; ++k) {
    const UInt q = order[k], key = keys[q];
    UInt m = k;
    for (; m > 0 && keys[order[m - 1]] > key; --m)
      order[m] = order[m - 1];
    order[m] = q;
  }
}

//! For the n columns cols (visited ascending through order) the positions in
//! colInd[lo, hi), whose columns ascend strictly; columns below minCol are
//! skipped, missing ones marked. One forward walk serves every column; it
//! jumps by bisection over long stretches, so a long row costs no more than
//! a search per entry.
inline void LocateInSortedRow(const UInt* colInd, UInt lo, UInt hi, const UInt* cols,
                              const UInt* order, UInt n, UInt minCol, UInt* pos) {
  constexpr UInt SHORT_STRETCH = 16;
  UInt cur = lo;
  for (UInt k = 0; k < n; ++k) {
    const UInt q = order[k], c = cols[q];
    if (c < minCol) {
      pos[q] = BLOCK_ENTRY_SKIPPED;
      continue;
    }
    if (hi - cur > SHORT_STRETCH)
      cur = UInt(std::lower_bound(colInd + cur, colInd + hi, c) - colInd);
    else
      while (cur < hi && colInd[cur] < c)
        ++cur;
    pos[q] = (cur < hi && colInd[cur] == c) ? cur : BLOCK_ENTRY_MISSING;
  }
}

//! Adds the row-major numRows x numCols block values: values[p * numCols + q]
//! goes to (rows[p], cols[q]), with transposed to (cols[q], rows[p]).
//! locateRow(row, cols, order, n, pos) fills the positions of one target
//! row (rows outside the matrix marked missing); fail(row, col) raises for
//! a missing entry. A block with a missing entry changes nothing. Outside a
//! parallel region nobody else adds, so the additions need not be atomic.
template <class T, class Locate, class Fail>
void ScatterBlock(T* data, UInt numRows, const UInt* rows, UInt numCols, const UInt* cols,
                  const T* values, bool transposed, Locate&& locateRow, Fail&& fail) {
  const UInt nr = transposed ? numCols : numRows, nc = transposed ? numRows : numCols;
  const UInt* targetRows = transposed ? cols : rows;
  const UInt* targetCols = transposed ? rows : cols;
  BlockScatterScratch& scratch = ThreadBlockScatterScratch();
  if (scratch.order.size() < nc)
    scratch.order.resize(nc);
  if (scratch.pos.size() < std::size_t(nr) * nc)
    scratch.pos.resize(std::size_t(nr) * nc);
  UInt* order = scratch.order.data();
  UInt* pos = scratch.pos.data();
  SortByKey(targetCols, nc, order);
  for (UInt a = 0; a < nr; ++a)
    locateRow(targetRows[a], targetCols, order, nc, pos + std::size_t(a) * nc);

  // Entry (p, q) of the block sits at pos[p * numCols + q], or transposed at
  // pos[q * numRows + p].
  const std::size_t stepP = transposed ? 1 : numCols, stepQ = transposed ? numRows : 1;
  for (UInt p = 0; p < numRows; ++p)
    for (UInt q = 0; q < numCols; ++q)
      if (pos[p * stepP + q * stepQ] == BLOCK_ENTRY_MISSING) {
        transposed ? fail(cols[q], rows[p]) : fail(rows[p], cols[q]);
        RaiseError("ScatterBlock: entry (" << rows[p] << ", " << cols[q] << ") is not stored");
      }
  const bool atomic = omp_in_parallel() != 0;
  for (UInt p = 0; p < numRows; ++p) {
    const T* v = values + std::size_t(p) * numCols;
    for (UInt q = 0; q < numCols; ++q) {
      const UInt k = pos[p * stepP + q * stepQ];
      if (k == BLOCK_ENTRY_SKIPPED)
        continue;
      if (atomic)
        AtomicAdd(data[k], v[q]);
      else
        data[k] += v[q];
    }
  }
}

} // namespace Tessaron

#endif
