#ifndef TESSARON_VELAX_SOLVER_DIAGSOLVER_HH
#define TESSARON_VELAX_SOLVER_DIAGSOLVER_HH

#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! x = D^-1 b through one application of a Jacobi preconditioner (which it
//! requires); the initial x is not used.
template <class T>
class DiagSolver : public BaseIterativeSolver {
public:
  DiagSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix&) override {}
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return DIAGSOLVER; }
};

} // namespace Tessaron

#endif
