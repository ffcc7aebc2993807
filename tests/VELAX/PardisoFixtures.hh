#ifndef TESSARON_TESTS_VELAX_PARDISOFIXTURES_HH
#define TESSARON_TESTS_VELAX_PARDISOFIXTURES_HH

// Grid operators in the suite's compressed-row and symmetric compressed-row
// matrices for the PARDISO solver tests, and residuals computed from their
// arrays.

#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "SparseFixtures.hh"

namespace Tessaron::Test {

//! value(row, col, dir) of the 5-point operator of a k x k grid: dir 0 on
//! the diagonal, +1 towards the right or upper neighbour, -1 back.
using GridValue = std::function<Complex(UInt, UInt, int)>;

inline void ForGridEntries(UInt k, const std::function<void(UInt, UInt, int)>& f) {
  for (UInt y = 0; y < k; ++y)
    for (UInt x = 0; x < k; ++x) {
      const UInt row = x + k * y;
      if (y > 0) f(row, row - k, -1);
      if (x > 0) f(row, row - 1, -1);
      f(row, row, 0);
      if (x + 1 < k) f(row, row + 1, 1);
      if (y + 1 < k) f(row, row + k, 1);
    }
}

template <class T> T Entry(const Complex& v) {
  if constexpr (IsComplexV<T>)
    return v;
  else
    return v.real();
}

//! The whole operator in compressed rows.
template <class T>
std::unique_ptr<CRS_Matrix<T>> GridCrs(UInt k, const GridValue& value) {
  Entries entries;
  ForGridEntries(k, [&](UInt r, UInt c, int) { entries.push_back({r, c}); });
  auto m = CrsOf<T>(k * k, entries);
  ForGridEntries(k, [&](UInt r, UInt c, int dir) { m->SetMatrixEntry(r, c, Entry<T>(value(r, c, dir)), false); });
  return m;
}

//! The upper triangle of the operator in symmetric compressed rows.
template <class T>
std::unique_ptr<SCRS_Matrix<T>> GridScrs(UInt k, const GridValue& value) {
  Entries upper;
  ForGridEntries(k, [&](UInt r, UInt c, int) { if (c > r) upper.push_back({r, c}); });
  auto m = ScrsOf<T>(k * k, Symmetric(k * k, upper));
  ForGridEntries(k, [&](UInt r, UInt c, int dir) {
    if (c >= r)
      m->SetMatrixEntry(r, c, Entry<T>(value(r, c, dir)), true);
  });
  return m;
}

//! How the stored arrays stand for the full matrix.
enum StoredHalf { FULL_MATRIX = 0, SYMMETRIC_UPPER = 1, HERMITIAN_UPPER = 2 };

//! max |b - op(A) x| / max |b| from the stored arrays; op is A, A^T
//! (transpose) or A^H (conjugate, with transpose).
template <class T>
double RelativeResidual(const SparseVELAXMatrix<T>& A, StoredHalf half, const Vector<T>& x,
                        const Vector<T>& b, bool transpose = false, bool conjugate = false) {
  const UInt n = A.GetNumRows();
  std::vector<Complex> r(b.GetPointer(), b.GetPointer() + n);
  auto op = [&](Complex v) { return conjugate ? std::conj(v) : v; };
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const T* val = A.GetDataPointer();
  for (UInt i = 0; i < n; ++i)
    for (UInt k = rp[i]; k < rp[i + 1]; ++k) {
      const UInt j = ci[k];
      const Complex a = val[k];
      const Complex mirrored = half == HERMITIAN_UPPER ? std::conj(a) : a;
      // a is A(i, j); the mirrored entry is A(j, i).
      if (!transpose)
        r[i] -= op(a) * Complex(x[j]);
      else
        r[j] -= op(a) * Complex(x[i]);
      if (half != FULL_MATRIX && j != i) {
        if (!transpose)
          r[j] -= op(mirrored) * Complex(x[i]);
        else
          r[i] -= op(mirrored) * Complex(x[j]);
      }
    }
  double worst = 0, scale = 1e-300;
  for (UInt i = 0; i < n; ++i) {
    worst = std::max(worst, std::abs(r[i]));
    scale = std::max(scale, std::abs(Complex(b[i])));
  }
  return worst / scale;
}

//! A copy of the index arrays, to show that they are numbered from 0 again.
struct IndexSnapshot {
  std::vector<UInt> rows, cols;
  template <class T> explicit IndexSnapshot(const SparseVELAXMatrix<T>& A)
      : rows(A.GetRowPointer(), A.GetRowPointer() + A.GetNumRows() + 1),
        cols(A.GetColPointer(), A.GetColPointer() + A.GetRowPointer()[A.GetNumRows()]) {}
  template <class T> bool Same(const SparseVELAXMatrix<T>& A) const {
    return IndexSnapshot(A).rows == rows && IndexSnapshot(A).cols == cols;
  }
};

} // namespace Tessaron::Test

#endif
