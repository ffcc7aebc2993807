#include "VELAX/utils/math/LDLSystemSolve.hh"

#include <algorithm>

namespace Tessaron {

template <class T>
void LDLSystemSolve<T>::Solve(const UInt* colInd, const UInt* rowPtr, const T* data, const T* invDiag,
                              Vector<T>& sol, const Vector<T>& rhs, UInt n) const {
  if (n == 0)
    return;
  T* x = sol.GetPointer();
  const T* b = rhs.GetPointer();
  if (x != b)
    std::copy_n(b, n, x);
  // Forward with L, column by column: x[i] is final at step i.
  for (UInt i = 0; i < n; ++i) {
    const T xi = x[i];
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      x[colInd[k]] -= data[k] * xi;
  }
  // D^-1, then backward with L^T, row by row.
  for (UInt i = n; i-- > 0;) {
    T s = invDiag[i] * x[i];
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      s -= data[k] * x[colInd[k]];
    x[i] = s;
  }
}

template class LDLSystemSolve<Double>;
template class LDLSystemSolve<Complex>;

} // namespace Tessaron
