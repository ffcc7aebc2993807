#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKLU_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKLU_HH

#include <memory>

#include "VELAX/external/lapack/BandLU.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The direct solver of the band matrix (lapackLU): LAPACK's band LU with
//! partial pivoting, optionally equilibrated (setting tryScaling, default
//! true) and with iterative refinement of every solution (refineSol, default
//! true). One object serves real and complex band matrices alike.
class Lapack_LU : public BaseDirectSolver {
public:
  Lapack_LU(ParamPtr xml, ParamPtr info);
  ~Lapack_LU() override;

  void Setup(BaseMatrix& sysMat) override;
  //! Factorises first when no Setup came before.
  void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return LAPACK_LU; }

private:
  template <class T> std::unique_ptr<BandLU<T>>& Kernel();
  //! The kernel of the entry type, created when missing.
  template <class T> BandLU<T>& KernelOf();
  template <class T> void SolveAs(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol);

  std::unique_ptr<BandLU<Double>> real_;
  std::unique_ptr<BandLU<Complex>> complex_;
};

} // namespace Tessaron

#endif
