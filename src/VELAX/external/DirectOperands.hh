#ifndef TESSARON_VELAX_EXTERNAL_DIRECTOPERANDS_HH
#define TESSARON_VELAX_EXTERNAL_DIRECTOPERANDS_HH

#include <string>

#include "General/Exception.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! The right-hand side and the solution of a direct solve as dense vectors
//! of T with n entries each; anything else is refused, naming the solver.
template <class T>
struct DirectOperands {
  const Vector<T>& b;
  Vector<T>& x;
};

template <class T>
DirectOperands<T> NarrowOperands(const BaseVector& rhs, BaseVector& sol, UInt n,
                                 const std::string& solver) {
  const auto* b = dynamic_cast<const Vector<T>*>(&rhs);
  auto* x = dynamic_cast<Vector<T>*>(&sol);
  if (b == nullptr || x == nullptr)
    RaiseError(solver << ": the right-hand side and the solution must be vectors of "
               << (IsComplexV<T> ? "complex" : "real") << " entries, as the matrix");
  if (b->GetSize() != n || x->GetSize() != n)
    RaiseError(solver << ": the right-hand side has " << b->GetSize() << " and the solution "
               << x->GetSize() << " entries, the factorised matrix " << n << " rows");
  return {*b, *x};
}

} // namespace Tessaron

#endif
