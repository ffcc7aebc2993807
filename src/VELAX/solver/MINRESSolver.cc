/*
 * Solves symmetric or Hermitian systems by a preconditioned Lanczos recurrence, improving x in
 * every completed step. Solve sizes the work vectors through Setup, derives the stopping threshold
 * from ReferenceNorm and then iterates with three-term recurrences. The helper norms use work_ and
 * zNext_ as scratch space, so they may only be called when neither holds a needed Lanczos vector.
 * The run information gets a residual norm recomputed from x, not the running estimate.
 */
#include "VELAX/solver/MINRESSolver.hh"

#include <cmath>
#include <limits>

#include "General/Exception.hh"
#include "VELAX/solver/SolverVectors.hh"

namespace Tessaron {

template <class T>
MINRESSolver<T>::MINRESSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "minres");
}

template <class T>
void MINRESSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
void MINRESSolver<T>::Setup(BaseMatrix& A) {
  for (auto* v : {&zPrev_, &zCur_, &zNext_, &qCur_, &qNext_, &dPrev_, &dCur_, &work_})
    ShapeLike(*v, A);
}

template <class T>
Double MINRESSolver<T>::PrecondNorm(const BaseMatrix& A, const BaseVector& r, BaseVector& z) {
  precond->Apply(A, r, z);
  T rz;
  r.Inner(z, rz);
  const Double square = std::real(rz);
  if (square < 0.0) {
    RaiseWarning("MINRESSolver: r^H M^-1 r = " << square
                 << " is negative: the preconditioner is not positive definite");
    // NaN fails IsFiniteNorm, so the caller stops, and it fails the >= tests too, so it can never
    // count as convergence.
    return std::numeric_limits<Double>::quiet_NaN();
  }
  return std::sqrt(square);
}

template <class T>
Double MINRESSolver<T>::ReferenceNorm(const BaseMatrix& A, const BaseVector& b, Double r0Norm) {
  // Without a reference right-hand side b itself is measured. For a norm of 200 and tol 1e-6 the
  // threshold in Solve becomes 2e-4.
  if (!ReferenceRhs())
    return PrecondNorm(A, b, *work_);
  // A penalty system: the right-hand side with the Dirichlet values moved
  // over, its penalty rows weighed; zero (no load, homogeneous values)
  // falls back to the initial residual.
  *zNext_ = *ReferenceRhs();
  Weigh(*zNext_);
  const Double norm = PrecondNorm(A, *zNext_, *work_);
  return norm == 0.0 ? r0Norm : norm;
}

// Overwrites work_ with the residual and zNext_ with its preconditioned form.
template <class T>
Double MINRESSolver<T>::ResidualNorm(const BaseMatrix& A, const BaseVector& x, const BaseVector& b) {
  A.CompRes(*work_, x, b);
  Weigh(*work_);
  return PrecondNorm(A, *work_, *zNext_);
}

template <class T>
void MINRESSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  RequirePrecond();
  RequireXml();
  CheckOperands(A, b, x);
  Setup(const_cast<BaseMatrix&>(A));
  const Double tol = Setting("tol", 1e-6);
  const UInt maxIter = Setting("maxIter", UInt(50));
  // The last step, k = maxIter, writes g_[maxIter + 1], hence the two extra entries; index 0 stays
  // unused.
  g_.Resize(maxIter + 2);
  g_.Init();

  A.CompRes(*zCur_, x, b);
  Double beta = PrecondNorm(A, *zCur_, *qCur_);
  const Double threshold = tol * ReferenceNorm(A, b, beta);
  g_[1] = T(beta);

  // Rotations of the two previous steps; the first ones are the identity.
  Double cOld = 1.0, c = 1.0;
  Double sOld = 0.0, s = 0.0;
  // A preconditioner that maps a nonzero residual to zero (one without
  // blocks, say) gives beta = 0 too: that is no solution.
  bool converged = beta == 0.0 && zCur_->NormL2() == 0.0;
  bool stop = beta == 0.0 || !IsFiniteNorm(beta) || !IsFiniteNorm(threshold);
  if (!IsFiniteNorm(beta) || !IsFiniteNorm(threshold))
    RaiseWarning("MINRESSolver: the norm of the right-hand side or of the initial residual is not "
                 "finite; the solve stops without iterating");
  else if (beta == 0.0 && !converged)
    RaiseWarning("MINRESSolver: the preconditioner maps the nonzero initial residual to zero; the solve "
                 "stops without iterating");
  UInt k = 1;
  int done = 0;
  while (!stop && k <= maxIter) {
    zCur_->ScalarDiv(T(beta));
    qCur_->ScalarDiv(T(beta));
    BaseVector &zNext = *zNext_;
    A.Mult(*qCur_, zNext);
    T deltaT;
    zNext.Inner(*qCur_, deltaT);
    const Double delta = std::real(deltaT);
    zNext.Add(T(-delta), *zCur_);
    // At k = 1 beta is the norm of the initial residual, not a Lanczos coefficient, so zPrev_ must
    // start as zero for this term to vanish.
    zNext.Add(T(-beta), *zPrev_);
    const Double betaNext = PrecondNorm(A, zNext, *qNext_);
    if (!IsFiniteNorm(betaNext))
      break;

    // Column k of the tridiagonal matrix after the two earlier rotations.
    const Double alpha0 = c * delta - cOld * s * beta;
    // In the first step c = cOld = 1 and s = 0, so this entry equals beta; dCur_ must therefore
    // start as zero.
    const Double alpha2 = s * delta + cOld * c * beta;
    const Double alpha3 = sOld * beta;
    Double cNew, sNew, alpha1;
    rotation_.ComputeGivensRotation(alpha0, betaNext, cNew, sNew, alpha1);
    if (alpha1 == 0.0) {
      RaiseWarning("MINRESSolver: break down at iteration " << k << ". Returning best solution so far.");
      break;
    }
    // d_k = (q_k - alpha3 d_{k-2} - alpha2 d_{k-1}) / alpha1, into d_{k-2}'s storage.
    dPrev_->Add(T(1.0 / alpha1), *qCur_, T(-alpha3 / alpha1), *dPrev_);
    dPrev_->Add(T(-alpha2 / alpha1), *dCur_);
    std::swap(dPrev_, dCur_);
    // Uses the old g_[k] and so has to precede the next line. With cNew = 0.6 and sNew = 0.8,
    // g_[k] = 10 gives g_[k + 1] = -8 and then g_[k] = 6.
    g_[k + 1] = -sNew * g_[k];
    g_[k] = cNew * g_[k];
    x.Add(g_[k], *dCur_);
    ++done;

    // Moves the vectors on by swapping pointers. Afterwards zNext_ holds the oldest vector, which
    // is no longer needed, so ResidualNorm below may overwrite it.
    std::swap(zPrev_, zCur_);
    std::swap(zCur_, zNext_);
    std::swap(qCur_, qNext_);
    cOld = c;
    sOld = s;
    c = cNew;
    s = sNew;
    beta = betaNext;

    const Double predicted = std::abs(g_[k + 1]);
    if (threshold >= predicted || beta == 0.0) {
      const Double actual = ResidualNorm(A, x, b);
      if (threshold >= actual) {
        converged = true;
      } else {
        RaiseWarning(" MINRESSolver::Solve\n" << " False convergence detected.\n"
                     << " Predicted res.norm = " << predicted << "\n"
                     << " Actual res.norm = " << actual);
        // An exhausted Krylov space cannot go on.
        if (beta == 0.0)
          break;
      }
    }
    ++k;
    stop = converged;
  }
  const Double finalNorm = ResidualNorm(A, x, b);
  // Written as a negated >= so that a NaN norm also withdraws the convergence.
  if (converged && !(threshold >= finalNorm))
    converged = false;
  ParamNode::SharedPtr solver = infoNode->Get("process")->Get("solver");
  solver->Get("finalNorm")->SetValue(finalNorm);
  solver->Get("numIter")->SetValue(done);
  solver->Get("solutionIsOkay")->SetValue(converged);
}

template class MINRESSolver<Double>;
template class MINRESSolver<Complex>;

} // namespace Tessaron
