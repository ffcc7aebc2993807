#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKLL_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKLL_HH

#include <memory>

#include "VELAX/external/lapack/BandCholesky.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The direct solver of symmetric positive definite systems in symmetric
//! compressed rows (lapackLL): LAPACK's band Cholesky of the matrix copied
//! into the lower band. Complex matrices are read as the Hermitian matrix of
//! their upper triangle. One object serves real and complex matrices alike;
//! it reads no settings and never changes the matrix.
class Lapack_LL : public BaseDirectSolver {
public:
  Lapack_LL(ParamPtr xml, ParamPtr info);
  ~Lapack_LL() override;

  void Setup(BaseMatrix& sysMat) override;
  //! Needs a Setup before (no factorisation on demand).
  void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return LAPACK_LL; }

private:
  template <class T> BandCholesky<T>& KernelOf();

  std::unique_ptr<BandCholesky<Double>> real_;
  std::unique_ptr<BandCholesky<Complex>> complex_;
};

} // namespace Tessaron

#endif
