/*
 * Solves a system by preconditioned conjugate gradients, starting from the x passed in. Setup
 * allocates the four work vectors and Solve calls it itself when they are missing or do not fit.
 * Each iteration moves x along p, updates the residual r, applies the preconditioner to it and
 * forms the next direction. Every regular exit of Solve writes a report.
 */
#include "VELAX/solver/CGSolver.hh"

#include "General/Exception.hh"
#include "VELAX/solver/SolverVectors.hh"

namespace Tessaron {

namespace {

// NaN compares unequal to zero, so the finiteness test is what catches it. Tiny nonzero values
// pass.
template <class T> bool IsUsableDivisor(const T& v) {
  return v != T(0.0) && IsFiniteNorm(std::abs(v));
}

} // namespace

template <class T>
CGSolver<T>::CGSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "cg");
}

template <class T>
void CGSolver<T>::Setup(BaseMatrix& A) {
  r_ = NewVectorLike(A);
  z_ = NewVectorLike(A);
  p_ = NewVectorLike(A);
  q_ = NewVectorLike(A);
}

template <class T>
void CGSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void CGSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  RequirePrecond();
  CheckOperands(A, b, x);
  if (!r_ || r_->GetSize() != A.GetNumCols() || r_->GetEntryType() != A.GetEntryType())
    Setup(const_cast<BaseMatrix&>(A));
  BaseVector &r = *r_, &z = *z_, &p = *p_, &q = *q_;
  // A solver acting as preconditioner takes its output vector as initial guess, so p and z must
  // not bring values from an earlier solve.
  r.Init();
  z.Init();
  p.Init();
  q.Init();

  const int maxIter = Setting("maxIter", 50);
  const Double tol = Setting("tol", 1e-6);
  const int resDirectly = Setting("resDirectly", 50);
  const bool console = Setting("consoleConvergence", false);
  // Checked before the loop, where i % resDirectly would divide by zero.
  if (resDirectly < 1)
    RaiseError("CGSolver::CGSolver: The current value of " << "CG_resDirectly = " << resDirectly
               << "! Please choose a positive value!");
  resDirectly_ = resDirectly;

  A.CompRes(r, x, b);
  Double r0Norm = 0.0;
  const Double threshold = InitStoppingCriterion(tol, b, r, r0Norm, false);
  if (RefuseNonFinite(r0Norm)) {
    WriteSolveReport(0, r0Norm, false, false);
    return;
  }
  precond->Apply(A, r, p);
  T rho;
  r.Inner(p, rho);

  // The comparison is strict, so a zero residual with a zero threshold needs its own test.
  bool converged = threshold > r0Norm || r0Norm == 0.0;
  Double norm = r0Norm;
  int i = 0;
  while (i < maxIter && !converged) {
    ++i;
    A.Mult(p, q);
    T pi;
    p.Inner(q, pi);
    if (!IsUsableDivisor(pi)) {
      RaiseWarning("CGSolver: break down at iteration " << i << " (p^H A p = " << pi
                   << "). Returning best solution so far.");
      // x has not moved in this iteration, so it is not counted.
      --i;
      break;
    }
    // For A = 4, b = 8, x = 0 and no preconditioning, rho = 64 and pi = 256: alpha = 0.25 takes x
    // to 2 and r to 0.
    const T alpha = rho / pi;
    x.Add(alpha, p);
    if (i % resDirectly != 0)
      r.Add(-alpha, q);
    else
      A.CompRes(r, x, b);
    norm = StopNorm(r);
    if (console)
      PrintResidual(i, norm);
    precond->Apply(A, r, z);
    const T rhoOld = rho;
    r.Inner(z, rho);
    converged = threshold > norm;
    if (converged)
      break;
    if (!IsUsableDivisor(rhoOld)) {
      RaiseWarning("CGSolver: break down at iteration " << i << " (rho = " << rhoOld
                   << "). Returning best solution so far.");
      // Here x already holds this iteration's step, so i stays as it is.
      break;
    }
    p.Axpy(rho / rhoOld, z);
  }

  if (converged && i > 0) {
    // The recurrence can drift from the true residual (rounding, or a matrix
    // that is not symmetric): success is reported only when b - A x confirms it.
    A.CompRes(r, x, b);
    const Double trueNorm = StopNorm(r);
    if (!(threshold > trueNorm || trueNorm == 0.0)) {
      RaiseWarning("CGSolver: false convergence detected.\n Recurrence residual norm = "
                   << norm << "\n True residual norm       = " << trueNorm);
      // The report then shows the true norm; a confirmed solve keeps the recurrence norm.
      converged = false;
      norm = trueNorm;
    }
  }
  // A solve that does not iterate (b = 0, or x already the solution) has no
  // reduction to average; 0 / 0 would poison the statistics for good.
  WriteSolveReport(i, norm, converged, i > 0 && refNorm_ > 0.0);
}

// The member definitions live in this source file, so other entry types need their own
// instantiation here.
template class CGSolver<Double>;
template class CGSolver<Complex>;

} // namespace Tessaron
