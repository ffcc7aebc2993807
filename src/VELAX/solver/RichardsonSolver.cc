/*
 * Runs the damped Richardson iteration for real and complex systems. Each step adds omega times
 * the preconditioned residual to x and then recomputes the residual from A, x and b instead of
 * updating it, so the norm tested belongs to the current x. Work vectors are made by Setup, which
 * Solve calls itself when they no longer fit the matrix.
 */
#include "VELAX/solver/RichardsonSolver.hh"

#include "General/Exception.hh"
#include "VELAX/solver/SolverVectors.hh"

namespace Tessaron {

template <class T>
RichardsonSolver<T>::RichardsonSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "richardson");
}

template <class T>
void RichardsonSolver<T>::Setup(BaseMatrix& A) {
  r_ = NewVectorLike(A);
  z_ = NewVectorLike(A);
}

template <class T>
void RichardsonSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void RichardsonSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  RequirePrecond();
  CheckOperands(A, b, x);
  if (!r_ || r_->GetSize() != A.GetNumCols() || r_->GetEntryType() != A.GetEntryType())
    Setup(const_cast<BaseMatrix&>(A));
  BaseVector &r = *r_, &z = *z_;
  r.Init();
  z.Init();
  const int maxIter = Setting("maxIter", 1);
  const Double tol = Setting("tol", 1e-6);
  const bool console = Setting("consoleConvergence", false);
  const T omega = T(Setting("omega", 1.0));

  A.CompRes(r, x, b);
  Double norm = StopNorm(r);
  refNorm_ = norm;
  if (RefuseNonFinite(norm)) {
    WriteSolveReport(0, norm, false, false);
    return;
  }
  precond->Apply(A, r, z);
  // A zero residual counts as converged even with tol 0, which the strict comparison would miss; x
  // then stays as given.
  bool converged = tol > norm || norm == 0.0;
  int i = 0;
  while (i < maxIter && !converged) {
    ++i;
    x.Add(omega, z);
    A.CompRes(r, x, b);
    precond->Apply(A, r, z);
    norm = StopNorm(r);
    if (console)
      PrintResidual(i, norm);
    converged = tol > norm;
  }
  WriteSolveReport(i, norm, converged, refNorm_ > 0.0);
}

template class RichardsonSolver<Double>;
template class RichardsonSolver<Complex>;

} // namespace Tessaron
