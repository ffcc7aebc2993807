/*
 * Turns 1-based compressed rows into 0-based compressed columns in two stages. Build counts,
 * places and sorts the pattern and records for each entry its source position and, for Hermitian
 * matrices, how its value is taken. Gather then fills the values through that map, so it needs a
 * successful Build first and can be repeated for new values.
 */
#include "VELAX/external/suitesparse/LayerMatrix.hh"

#include <climits>
#include <cstdint>

namespace Tessaron::PardisoLayer {

namespace {

//! Checks the 1-based row pointers: ia[0] = 1, never decreasing.
bool RowPointersValid(int n, const int* ia) {
  if (ia[0] != 1)
    return false;
  for (int i = 0; i < n; ++i)
    if (ia[i + 1] < ia[i])
      return false;
  return true;
}

} // namespace

int LayerMatrix::Build(int n, const int* ia, const int* ja, Half half, bool complex,
                       bool hermitian) {
  if (n < 1 || ia == nullptr || ja == nullptr || !RowPointersValid(n, ia))
    return -1;
  n_ = n;
  half_ = half;
  complex_ = complex;
  hermitian_ = hermitian && complex;
  sourceNnz_ = ia[n] - 1;
  const bool triangle = half != Half::FULL;

  // Count the entries of every column, checking the indices on the way.
  std::vector<Index> count(std::size_t(n) + 1, 0);
  for (int i = 0; i < n; ++i)
    for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
      const int j = ja[k] - 1;
      if (j < 0 || j >= n || (triangle && j < i))
        return -1;
      ++count[j + 1];
      if (half == Half::MIRRORED && j != i)
        ++count[i + 1];
    }
  // Turns counts into column starts: columns of 2, 1 and 3 entries, held as 0, 2, 1, 3, become 0,
  // 2, 3, 6, the last being the total.
  for (int j = 0; j < n; ++j)
    count[j + 1] += count[j];

  colPtr_.assign(count.begin(), count.end());
  const std::size_t nnz = std::size_t(count[n]);
  rowInd_.assign(nnz, 0);
  source_.assign(nnz, 0);
  op_.assign(hermitian_ ? nnz : 0, COPY);
  std::vector<Index> next(colPtr_.begin(), colPtr_.end() - 1);
  for (int i = 0; i < n; ++i)
    for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
      const int j = ja[k] - 1;
      const Index p = next[j]++;
      rowInd_[p] = i;
      source_[p] = k;
      if (hermitian_ && i == j)
        op_[p] = REAL_PART;
      // The mirror of (i, j) goes to column i with the same source position; the diagonal is its
      // own mirror and is stored once.
      if (half == Half::MIRRORED && j != i) {
        const Index q = next[i]++;
        rowInd_[q] = j;
        source_[q] = k;
        if (hermitian_)
          op_[q] = CONJUGATE;
      }
    }
  // Rows are visited in ascending order, so only mirrored entries, appended in the caller's column
  // order, can need sorting.
  if (!SortColumns())
    return -1;
  values_.assign(nnz * (complex ? 2 : 1), 0.0);
  return 0;
}

bool LayerMatrix::SortColumns() {
  for (int j = 0; j < n_; ++j) {
    const Index lo = colPtr_[j], hi = colPtr_[j + 1];
    // Insertion sort: columns are short and mostly sorted already.
    for (Index p = lo + 1; p < hi; ++p) {
      const Index row = rowInd_[p];
      const int src = source_[p];
      const unsigned char op = op_.empty() ? static_cast<unsigned char>(COPY) : op_[p];
      Index q = p;
      while (q > lo && rowInd_[q - 1] > row) {
        rowInd_[q] = rowInd_[q - 1];
        source_[q] = source_[q - 1];
        if (!op_.empty())
          op_[q] = op_[q - 1];
        --q;
      }
      rowInd_[q] = row;
      source_[q] = src;
      if (!op_.empty())
        op_[q] = op;
    }
    // After sorting, equal rows are neighbours, so this finds every repeated entry.
    for (Index p = lo + 1; p < hi; ++p)
      if (rowInd_[p] == rowInd_[p - 1])
        return false;
  }
  return true;
}

void LayerMatrix::Gather(const void* a) {
  const Index nnz = Nnz();
  const int* src = source_.data();
  double* v = values_.data();
  if (!complex_) {
    const double* in = static_cast<const double*>(a);
    for (Index p = 0; p < nnz; ++p)
      v[p] = in[src[p]];
    return;
  }
  const double* in = static_cast<const double*>(a);
  for (Index p = 0; p < nnz; ++p) {
    // Widened before doubling: position 1500000000 gives 3000000000, too large for a 32-bit int.
    v[2 * p] = in[2 * std::size_t(src[p])];
    v[2 * p + 1] = in[2 * std::size_t(src[p]) + 1];
  }
  if (!hermitian_)
    return;
  // A source value (3, 4) becomes (3, -4) in the mirrored half and (3, 0) on the diagonal.
  const unsigned char* op = op_.data();
  for (Index p = 0; p < nnz; ++p)
    if (op[p] == CONJUGATE)
      v[2 * p + 1] = -v[2 * p + 1];
    else if (op[p] == REAL_PART)
      v[2 * p + 1] = 0.0;
}

double LayerMatrix::MemoryBytes() const {
  return double(colPtr_.size() + rowInd_.size()) * sizeof(Index) +
         double(source_.size()) * sizeof(int) + double(op_.size()) +
         double(values_.size()) * sizeof(double);
}

} // namespace Tessaron::PardisoLayer
