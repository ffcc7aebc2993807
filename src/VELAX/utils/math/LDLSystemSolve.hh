#ifndef TESSARON_VELAX_UTILS_MATH_LDLSYSTEMSOLVE_HH
#define TESSARON_VELAX_UTILS_MATH_LDLSYSTEMSOLVE_HH

#include "MatVec/Vector.hh"

namespace Tessaron {

//! Solves L D L^T sol = rhs for a factor kept as U = L^T in compressed rows:
//! row i of U (positions rowPtr[i] .. rowPtr[i+1]-1 of colInd and data) is
//! column i of L, every column index greater than i; invDiag holds 1 / D.
//! Complex factors are complex symmetric: nothing is conjugated. The caller
//! guarantees n entries in both vectors; sol and rhs may be the same vector.
//! Shared by the incomplete LDL^T preconditioner and the LDL^T direct solver.
template <class T>
class LDLSystemSolve {
public:
  virtual ~LDLSystemSolve() = default;

  void Solve(const UInt* colInd, const UInt* rowPtr, const T* data, const T* invDiag, Vector<T>& sol,
             const Vector<T>& rhs, UInt n) const;
};

extern template class LDLSystemSolve<Double>;
extern template class LDLSystemSolve<Complex>;

} // namespace Tessaron

#endif
