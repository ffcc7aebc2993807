#ifndef TESSARON_VELAX_SOLVER_CGSOLVER_HH
#define TESSARON_VELAX_SOLVER_CGSOLVER_HH

#include <memory>

#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! Preconditioned conjugate gradients for symmetric (Hermitian) positive
//! definite systems. Settings (read at every solve, defaults inserted):
//! maxIter 50, tol 1e-6, resDirectly 50 (recompute r = b - A x every that
//! many iterations), consoleConvergence false; the stopping rule of the base.
//! A zero or non-finite p^H A p or previous rho ends the iteration (breakdown)
//! instead of writing non-finite values into x; a convergence of the
//! recurrence is checked against the true residual.
template <class T>
class CGSolver : public BaseIterativeSolver {
public:
  CGSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return CG; }

private:
  std::unique_ptr<BaseVector> r_, z_, p_, q_;
  int resDirectly_ = 0;
};

} // namespace Tessaron

#endif
