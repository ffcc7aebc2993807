#ifndef TESSARON_VELAX_SOLVER_GMRESSOLVER_HH
#define TESSARON_VELAX_SOLVER_GMRESSOLVER_HH

#include <memory>
#include <vector>

#include "MatVec/Vector.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/GivensRotation.hh"

namespace Tessaron {

//! Restarted, right-preconditioned GMRES: Arnoldi with modified Gram-Schmidt,
//! the Hessenberg QR kept by Givens rotations, one solution update per cycle.
//! Settings of its parameter element (required; defaults inserted):
//! maxKrylovDim 50 (basis vectors per cycle, at least 2), consoleConvergence
//! false, tol 1e-6, maxIter 1 (restart cycles). A zero residual ends the solve
//! as converged; an invariant Krylov space (zero subdiagonal) ends the cycle
//! with the exact update. With penalty stopping (BaseIterativeSolver::
//! SetPenaltyStopping) it runs on W A x = W b, W weighing the penalty rows,
//! so that its residual estimate is the weighed norm the rule measures.
template <class T>
class GMRESSolver : public BaseIterativeSolver {
public:
  GMRESSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return GMRES; }

private:
  //! Reads maxKrylovDim and consoleConvergence and shapes the storage.
  void Configure(const BaseMatrix& A);
  //! One restart cycle from the residual in V[1] of norm beta; returns the
  //! number of Arnoldi steps and sets converged when the estimate is met.
  UInt Cycle(const BaseMatrix& A, BaseVector& x, Double beta, Double threshold, bool& converged);
  T& H(UInt i, UInt j) { return hessenberg_[i * (m_ + 1) + j]; }

  bool console_ = false;
  Vector<T> g_;
  std::unique_ptr<BaseVector> w_;
  UInt m_ = 0;
  UInt n_ = 0;
  std::vector<Double> c_;
  std::vector<T> s_;
  std::vector<T> hessenberg_;
  std::vector<std::unique_ptr<BaseVector>> V_;
  // Raw parts of every basis vector (one per block of a block vector), their
  // lengths, and the basis and coefficients of one Arnoldi step.
  std::vector<std::vector<T*>> segments_;
  std::vector<UInt> lengths_;
  std::vector<const std::vector<T*>*> basis_;
  std::vector<T> coefs_;
  GivensRotation rotation_{1};
};

} // namespace Tessaron

#endif
