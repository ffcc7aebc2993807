/*
 * Solves a diagonal system by handing b to the Jacobi preconditioner, with no iteration and no
 * solve report.
 */
#include "VELAX/solver/DiagSolver.hh"

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
DiagSolver<T>::DiagSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "diagsolver");
}

template <class T>
void DiagSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void DiagSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  // Another preconditioner would return only an approximation of its own kind, so its type is
  // checked first.
  if (!precond || precond->GetPrecondType() != PRECOND_JACOBI)
    RaiseError("Diagonal solver needs Jacobi-preconditioner");
  CheckOperands(A, b, x);
  precond->Apply(A, b, x);
}

template class DiagSolver<Double>;
template class DiagSolver<Complex>;

} // namespace Tessaron
