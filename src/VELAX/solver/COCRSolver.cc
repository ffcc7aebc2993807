/*
 * Solves a system by a preconditioned conjugate residual iteration whose inner products go through
 * Dot, without conjugation. Besides x and r, the loop carries the direction p, its product Ap and
 * the preconditioned residual s, all advanced by recurrences. One iteration thus costs one matrix
 * product and one preconditioner call. The true residual is computed after the loop and decides
 * what is reported.
 */
#include "VELAX/solver/COCRSolver.hh"

#include <cmath>
#include <iostream>

#include "General/Exception.hh"
#include "MatVec/Vector.hh"
#include "VELAX/solver/SolverVectors.hh"

namespace Tessaron {

namespace {

//! sum a_i b_i without conjugation.
template <class T> T Dot(const BaseVector& a, const BaseVector& b) {
  // The reference casts throw std::bad_cast when a vector does not have entry type T.
  const auto& va = dynamic_cast<const Vector<T>&>(a);
  const auto& vb = dynamic_cast<const Vector<T>&>(b);
  if constexpr (IsComplexV<T>)
    return va.InnerNoConj(vb);
  else
    return va.Inner(vb);
}

//! A plain number is read as such; anything else is evaluated by the
//! domain's expression parser, which not every program has.
Double ReadExpression(const ParamNode& node) {
  if (node.HasValue()) {
    try {
      return node.As<double>();
    } catch (const Exception&) {
    }
  }
  return node.MathParse();
}

} // namespace

template <class T>
COCRSolver<T>::COCRSolver(ParamPtr xmlNode, ParamPtr info) {
  Attach(xmlNode, info, "cocr");
  // Without a parameter element the defaults stay, but Solve is still refused later, when
  // InitStoppingCriterion calls RequireXml.
  if (xml) {
    xml->GetValue("maxIter", maxIter_, ParamNode::INSERT);
    if (xml->Has("tol"))
      tol_ = ReadExpression(*xml->Get("tol"));
    xml->GetValue("consoleConvergence", console_, ParamNode::INSERT);
  }
}

template <class T>
void COCRSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented for COCRSolver!");
}

template <class T>
void COCRSolver<T>::Setup(BaseMatrix& A) {
  if (A.GetStructureType() == SBM)
    RaiseError("COCRSolver currently supports StdMatrix (single-field) problems only. "
               "SBM_Matrix (multi-physics) is not yet supported.");
  // The work vectors follow the new system, smaller or larger.
  const bool fresh = !r_ || r_->GetEntryType() != A.GetEntryType();
  if (fresh || A.GetNumCols() != vectorSize_) {
    for (auto* v : {&r_, &p_, &Ap_, &s_, &w_, &As_}) {
      // Vectors of another entry type are dropped first; after a mere size change the existing
      // ones are handed to ShapeLike.
      if (fresh)
        v->reset();
      ShapeLike(*v, A);
    }
    vectorSize_ = A.GetNumCols();
  }
  for (auto* v : {&r_, &p_, &Ap_, &s_, &w_, &As_})
    (*v)->Init();
}

template <class T>
void COCRSolver<T>::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (!precond)
    RaiseError("COCRSolver requires a preconditioner. Set <Precond><Id/></Precond> for "
               "unpreconditioned operation.");
  CheckOperands(A, b, x);
  if (!r_ || r_->GetSize() != A.GetNumCols())
    Setup(const_cast<BaseMatrix&>(A));
  BaseVector &r = *r_, &p = *p_, &Ap = *Ap_, &s = *s_, &w = *w_, &As = *As_;
  A.CompRes(r, x, b);
  Double r0Norm = 0.0;
  const Double threshold = InitStoppingCriterion(tol_, b, r, r0Norm, false);
  Double norm = r0Norm;
  // With >= a zero residual meets a zero threshold, so an already solved system skips the loop. A
  // NaN norm compares false and is stopped below.
  bool converged = threshold >= r0Norm;
  int i = 0;
  if (RefuseNonFinite(r0Norm)) {
    WriteSolveReport(0, r0Norm, false, false);
    return;
  }
  if (!converged) {
    precond->Apply(A, r, p);
    A.Mult(p, Ap);
    // Copies p into s: at the start both are the preconditioned residual.
    s.Init();
    s.Add(p);
    while (true) {
      converged = false;
      if (i >= maxIter_)
        break;
      ++i;
      precond->Apply(A, Ap, w);
      const T mu = Dot<T>(w, Ap);
      // Written as a negation so that a NaN mu also ends the iteration.
      if (!(std::abs(mu) >= 1e-30)) {
        RaiseWarning("COCRSolver: break down at iteration " << i << " (|rho| = " << std::abs(mu)
                     << "). Returning best solution so far.");
        break;
      }
      const T alpha = Dot<T>(r, w) / mu;
      x.Add(alpha, p);
      r.Add(-alpha, Ap);
      norm = StopNorm(r);
      if (console_)
        std::cout << "COCR iter " << i << "  ||r|| = " << norm << std::endl;
      if (threshold >= norm) {
        converged = true;
        break;
      }
      // Keeps s equal to the preconditioned r without another Apply, which holds only if the
      // preconditioner is linear and unchanged during the solve.
      s.Add(-alpha, w);
      A.Mult(s, As);
      // Chosen so that the new Ap has a zero product with the current w: if Dot(As, w) = -6 and mu
      // = 12, beta is 0.5 and -6 + 0.5 * 12 = 0.
      const T beta = -Dot<T>(As, w) / mu;
      p.Add(T(1.0), s, beta, p);
      // The same combination as for p keeps Ap equal to A p without a second matrix product.
      Ap.Add(T(1.0), As, beta, Ap);
    }
    const Double recurrence = norm;
    A.CompRes(r, x, b);
    norm = StopNorm(r);
    // The check works one way: it can withdraw a success, but a small true residual after a
    // breakdown or the iteration limit does not grant one.
    if (converged && !(threshold >= norm)) {
      RaiseWarning("COCRSolver: false convergence detected.\n" << " Recurrence residual norm = "
                   << recurrence << "\n" << " True residual norm       = " << norm);
      converged = false;
    }
  }
  WriteSolveReport(i, norm, converged, refNorm_ > 0.0);
}

template class COCRSolver<Double>;
template class COCRSolver<Complex>;

} // namespace Tessaron
