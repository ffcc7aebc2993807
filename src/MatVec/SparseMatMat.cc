#include "MatVec/SparseMatMat.hh"

#include <algorithm>

#include "MatVec/SparseCounts.hh"

namespace Tessaron {

namespace {

//! Below this many rows the product stays on one thread.
constexpr UInt PARALLEL_ROWS = 5000;
//! Marker of a column no row has seen yet.
constexpr UInt NO_ROW = 0xFFFFFFFFu;

//! The distinct columns of row i of a*b, in any order, into cols; marker
//! holds the last row that saw each column.
inline void RowColumns(const CsrView& a, const CsrView& b, UInt i, std::vector<UInt>& marker,
                       std::vector<UInt>& cols) {
  cols.clear();
  for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
    const UInt j = a.colInd[k];
    for (UInt l = b.rowPtr[j]; l < b.rowPtr[j + 1]; ++l) {
      const UInt c = b.colInd[l];
      if (marker[c] != i) {
        marker[c] = i;
        cols.push_back(c);
      }
    }
  }
}

} // namespace

CsrArrays TransposeCsr(const CsrView& a) {
  CsrArrays t;
  t.rows = a.cols;
  t.cols = a.rows;
  const UInt nnz = a.rowPtr[a.rows];
  t.rowPtr.assign(std::size_t(a.cols) + 1, 0);
  for (UInt k = 0; k < nnz; ++k)
    ++t.rowPtr[a.colInd[k] + 1];
  for (UInt j = 0; j < a.cols; ++j)
    t.rowPtr[j + 1] += t.rowPtr[j];
  t.colInd.resize(nnz);
  t.values.resize(nnz);
  std::vector<UInt> next(t.rowPtr.begin(), t.rowPtr.end() - 1);
  for (UInt i = 0; i < a.rows; ++i)
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
      const UInt p = next[a.colInd[k]]++;
      t.colInd[p] = i;
      t.values[p] = a.values[k];
    }
  return t;
}

CsrArrays MultiplyCsr(const CsrView& a, const CsrView& b) {
  CsrArrays c;
  c.rows = a.rows;
  c.cols = b.cols;
  const UInt n = a.rows;
  std::vector<std::uint64_t> counts(std::size_t(n) + 1, 0);
  const bool parallel = n > PARALLEL_ROWS;
  // Symbolic pass: the length of every row.
#pragma omp parallel if (parallel)
  {
    std::vector<UInt> marker(b.cols, NO_ROW);
    std::vector<UInt> cols;
#pragma omp for schedule(static)
    for (UInt i = 0; i < n; ++i) {
      RowColumns(a, b, i, marker, cols);
      counts[i + 1] = cols.size();
    }
  }
  for (UInt i = 0; i < n; ++i)
    counts[i + 1] += counts[i];
  const UInt nnz = CheckedCount(counts[n], "Sparse matrix product: number of entries");
  c.rowPtr.assign(counts.begin(), counts.end());
  c.colInd.resize(nnz);
  c.values.resize(nnz);
  // Numeric pass: each row accumulated densely, its columns sorted.
#pragma omp parallel if (parallel)
  {
    std::vector<UInt> marker(b.cols, NO_ROW);
    std::vector<UInt> cols;
    std::vector<Double> acc(b.cols, 0.0);
#pragma omp for schedule(static)
    for (UInt i = 0; i < n; ++i) {
      RowColumns(a, b, i, marker, cols);
      for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k) {
        const UInt j = a.colInd[k];
        const Double v = a.values[k];
        for (UInt l = b.rowPtr[j]; l < b.rowPtr[j + 1]; ++l)
          acc[b.colInd[l]] += v * b.values[l];
      }
      std::sort(cols.begin(), cols.end());
      UInt p = c.rowPtr[i];
      for (UInt col : cols) {
        c.colInd[p] = col;
        c.values[p++] = acc[col];
        acc[col] = 0.0;
      }
    }
  }
  return c;
}

} // namespace Tessaron
