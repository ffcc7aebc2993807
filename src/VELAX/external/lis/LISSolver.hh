#ifndef TESSARON_VELAX_EXTERNAL_LIS_LISSOLVER_HH
#define TESSARON_VELAX_EXTERNAL_LIS_LISSOLVER_HH

#include <string>

#include "VELAX/external/lis/LisLayer.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The iterative solvers of the Lis-shaped layer behind the solver
//! interface, for real CRS matrices. Settings (each read only when present):
//! maxIter 10000, tolerance 1e-12, minimalTolerance 1e-11, logging false,
//! zeroInitialValue false, and the elements solver and precond, whose second
//! child names the method and holds its own keys. Lis applies its own
//! preconditioner; the base class's stopping rule and preconditioner are not
//! used. The matrix given to Setup must outlive the solver's use of it: the
//! layer refers to its arrays. A layer error outside the solve raises an
//! Exception naming the routine and its code.
class LISSolver : public BaseIterativeSolver {
public:
  LISSolver(ParamPtr xml, ParamPtr info);
  ~LISSolver() override;

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return LIS; }

  //! " -i <number>" and the solver's own option, or "" without a solver.
  std::string GetSolverOptions(const ParamPtr& xml) const;
  //! " -p <number>" and the preconditioner's options, or "".
  std::string GetPrecondOptions(const ParamPtr& xml) const;
  //! The whole option string; also stored as the info node's "config".
  std::string BuildOptionString(const ParamPtr& xml);

private:
  int maxIter = 10000;
  double tolerance = 1e-12;
  double minimalTolerance = 1e-11;
  bool logging = false;
  bool zeroInitialValue = false;
  bool firstSetup = true;

  lis::LIS_MATRIX lisMatrix = nullptr;
  lis::LIS_MATRIX lisMatrixCsr = nullptr;
  lis::LIS_VECTOR lisRhs = nullptr;
  lis::LIS_VECTOR lisSol = nullptr;
  lis::LIS_SOLVER lisSolver = nullptr;
  lis::LIS_PRECON lisPrecon = nullptr;
};

} // namespace Tessaron

#endif
