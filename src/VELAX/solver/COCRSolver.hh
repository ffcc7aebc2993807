#ifndef TESSARON_VELAX_SOLVER_COCRSOLVER_HH
#define TESSARON_VELAX_SOLVER_COCRSOLVER_HH

#include <memory>

#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! Conjugate orthogonal conjugate residual iteration for complex symmetric
//! (A = A^T) systems, with unconjugated inner products; for real matrices a
//! conjugate residual method. Settings read once at construction: maxIter
//! 5000 and consoleConvergence false (inserted when missing), tol 1e-4 (an
//! expression, only when present). A breakdown or a convergence that the
//! true residual refutes is reported with solutionIsOkay false.
template <class T>
class COCRSolver : public BaseIterativeSolver {
public:
  COCRSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return COCR; }

private:
  int maxIter_ = 5000;
  Double tol_ = 1e-4;
  bool console_ = false;
  std::unique_ptr<BaseVector> r_, p_, Ap_, s_, w_, As_;
  UInt vectorSize_ = 0;
};

} // namespace Tessaron

#endif
