#ifndef TESSARON_VELAX_SOLVER_PRIMITIVEDIRECTSOLVER_HH
#define TESSARON_VELAX_SOLVER_PRIMITIVEDIRECTSOLVER_HH

#include <vector>

#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The bare direct solver of the coarsest multigrid level (solver type
//! pardiso): a complete sparse LU of a CRS_Matrix<T> through the
//! PARDISO-shaped layer over UMFPACK, without iterative refinement. It reads
//! no settings and writes no run information.
template <class T>
class PrimitiveDirectSolver : public BaseDirectSolver {
public:
  PrimitiveDirectSolver(ParamPtr xml, ParamPtr info);
  ~PrimitiveDirectSolver() override;

  //! Factorises A (a square CRS_Matrix<T>) anew.
  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& rhs, BaseVector& sol) override;
  void SetNewMatrixPattern() override {}
  SolverType GetSolverType() const override { return PARDISO; }

private:
  void Release();

  void* handle_[64] = {};
  int iparm_[64] = {};
  int mtype_ = 0;
  int n_ = 0;
  bool factorised_ = false;
  std::vector<int> ia_, ja_; // 1-based pattern of the factorised matrix
  std::vector<T> values_;
};

extern template class PrimitiveDirectSolver<Double>;
extern template class PrimitiveDirectSolver<Complex>;

} // namespace Tessaron

#endif
