#ifndef TESSARON_VELAX_UTILS_MATH_COLUMNINDEX_HH
#define TESSARON_VELAX_UTILS_MATH_COLUMNINDEX_HH

#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! A column-wise index over some entries of compressed rows: for column c,
//! positions start[c] .. start[c + 1] - 1 of pos and row hold the entries
//! (their positions in the row arrays and their rows), rows ascending.
struct ColumnIndex {
  std::vector<UInt> start;
  std::vector<UInt> pos;
  std::vector<UInt> row;

  //! Indexes the entries (r, c) of the n rows (columns below n) for which
  //! keep(r, c) holds; a counting sort, two passes over the rows.
  template <class Keep>
  void Build(UInt n, const UInt* rowPtr, const UInt* colInd, Keep keep) {
    start.assign(std::size_t(n) + 1, 0);
    for (UInt r = 0; r < n; ++r)
      for (UInt p = rowPtr[r]; p < rowPtr[r + 1]; ++p)
        if (keep(r, colInd[p]))
          ++start[colInd[p] + 1];
    for (UInt c = 0; c < n; ++c)
      start[c + 1] += start[c];
    pos.resize(start[n]);
    row.resize(start[n]);
    std::vector<UInt> fill(start.begin(), start.end() - 1);
    for (UInt r = 0; r < n; ++r)
      for (UInt p = rowPtr[r]; p < rowPtr[r + 1]; ++p)
        if (keep(r, colInd[p])) {
          const UInt slot = fill[colInd[p]]++;
          pos[slot] = p;
          row[slot] = r;
        }
  }
};

} // namespace Tessaron

#endif
