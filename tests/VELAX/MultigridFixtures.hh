#ifndef TESSARON_TESTS_VELAX_MULTIGRIDFIXTURES_HH
#define TESSARON_TESTS_VELAX_MULTIGRIDFIXTURES_HH

// Matrices for the multigrid tests: rows given entry by entry, and grid
// Laplacians with the diagonal first in every row.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "MatVec/CRS_Matrix.hh"

namespace Tessaron::Test {

using Row = std::vector<std::pair<UInt, double>>;

//! A rows.size() x cols matrix holding the entries in the given order.
template <class T = Double>
std::unique_ptr<CRS_Matrix<T>> FromRows(const std::vector<Row>& rows, UInt cols,
                                        CRS_SubFormat format) {
  StdVector<UInt> rp, ci;
  StdVector<T> val;
  rp.Push_back(0);
  for (const Row& row : rows) {
    for (auto [c, v] : row) {
      ci.Push_back(c);
      val.Push_back(T(v));
    }
    rp.Push_back(ci.GetSize());
  }
  auto m = std::make_unique<CRS_Matrix<T>>(UInt(rows.size()), cols, ci.GetSize());
  m->SetFromCSR(rp, ci, val);
  m->SetSubFormat(format);
  return m;
}

//! The same matrix with every row sorted by column (LEX).
template <class T = Double>
std::unique_ptr<CRS_Matrix<T>> LexFromRows(const std::vector<Row>& rows, UInt cols) {
  auto m = FromRows<T>(rows, cols, UNSORTED);
  m->ConvertToSubFormat(LEX);
  return m;
}

//! The 3-point (dims 1), 5-point (dims 2) or 7-point (dims 3) Laplacian of
//! an n^dims grid with Dirichlet boundary, rows diagonal first.
inline std::vector<Row> GridLaplacian(UInt n, int dims) {
  UInt size = 1;
  for (int d = 0; d < dims; ++d)
    size *= n;
  std::vector<Row> rows(size);
  const UInt stride[3] = {1, n, n * n};
  for (UInt i = 0; i < size; ++i) {
    Row& row = rows[i];
    row.push_back({i, 2.0 * dims});
    UInt rest = i;
    for (int d = 0; d < dims; ++d) {
      const UInt coord = rest % n;
      rest /= n;
      if (coord > 0)
        row.push_back({i - stride[d], -1.0});
      if (coord + 1 < n)
        row.push_back({i + stride[d], -1.0});
    }
    std::sort(row.begin() + 1, row.end());
  }
  return rows;
}

//! The 1-D Laplacian tridiag(-1, 2, -1), rows diagonal first.
inline std::vector<Row> ChainLaplacian(UInt n) { return GridLaplacian(n, 1); }

} // namespace Tessaron::Test

#endif
