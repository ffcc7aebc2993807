#ifndef TESSARON_VELAX_SOLVER_MINRESSOLVER_HH
#define TESSARON_VELAX_SOLVER_MINRESSOLVER_HH

#include <memory>

#include "MatVec/Vector.hh"
#include "VELAX/solver/BaseSolver.hh"
#include "VELAX/utils/math/GivensRotation.hh"

namespace Tessaron {

//! MINRES for symmetric (Hermitian) systems with a symmetric positive
//! definite preconditioner M: Lanczos in the M-inner product, the QR of the
//! tridiagonal matrix kept by Givens rotations, minimising ||b - A x|| in the
//! M^-1 norm (for the identity the Euclidean norm). Settings of its parameter
//! element (required; defaults inserted, read at every solve): tol 1e-6
//! (relative to ||b|| in the M^-1 norm), maxIter 50. Every predicted
//! convergence is checked against the recomputed residual. With penalty
//! stopping the reference is the given right-hand side and both it and the
//! checked residual have their penalty rows weighed.
template <class T>
class MINRESSolver : public BaseIterativeSolver {
public:
  MINRESSolver(ParamPtr xml, ParamPtr info);

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return MINRES; }

private:
  //! sqrt(r^H M^-1 r), with M^-1 r left in z; a negative value is NaN.
  Double PrecondNorm(const BaseMatrix& A, const BaseVector& r, BaseVector& z);
  //! The norm the tolerance is relative to: ||b|| in the preconditioner's
  //! norm, or for a penalty system that of its reference right-hand side.
  Double ReferenceNorm(const BaseMatrix& A, const BaseVector& b, Double r0Norm);
  //! ||b - A x|| in the preconditioner's norm, the penalty rows weighed.
  Double ResidualNorm(const BaseMatrix& A, const BaseVector& x, const BaseVector& b);

  // Lanczos vectors z (residual space) and q = M^-1 z, directions d, work.
  std::unique_ptr<BaseVector> zPrev_, zCur_, zNext_, qCur_, qNext_, dPrev_, dCur_, work_;
  Vector<T> g_;
  GivensRotation rotation_{1};
};

} // namespace Tessaron

#endif
