#ifndef TESSARON_VELAX_SOLVER_RICHARDSONSOLVER_HH
#define TESSARON_VELAX_SOLVER_RICHARDSONSOLVER_HH

#include <memory>

#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! Damped preconditioned Richardson iteration x <- x + omega M^-1 (b - A x).
//! Settings (read at every solve, defaults inserted): maxIter 1, tol 1e-6
//! (an absolute bound on ||b - A x||), consoleConvergence false, omega 1.0.
//! The reduction in the statistics is relative to ||r0||.
template <class T>
class RichardsonSolver : public BaseIterativeSolver {
public:
  RichardsonSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return RICHARDSON; }

private:
  std::unique_ptr<BaseVector> r_, z_;
};

} // namespace Tessaron

#endif
