#ifndef TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOSOLVER_HH
#define TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOSOLVER_HH

#include <memory>

#include "General/Enum.hh"
#include "VELAX/external/pardiso/PardisoCall.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The direct sparse solver on the PARDISO interface (keyword pardiso), for
//! compressed-row and symmetric compressed-row matrices; also a
//! preconditioner (Apply solves). Setup reads the settings of the parameter
//! element, factorises (the analysis only at the first Setup and after a new
//! pattern: SetNewMatrixPattern, or row starts or column indices that differ
//! from those analysed) and records memory, times and the fill in the run
//! information. A non-finite entry or right-hand side is refused, and a
//! matrix singular to working precision fails with the zero-pivot error.
//! The multilevel iterative mode (type other than "direct") is not
//! available: Setup refuses it. T is Double or Complex.
template <class T>
class PardisoSolver : public BaseDirectSolver {
public:
  PardisoSolver(ParamPtr xml, ParamPtr info);
  ~PardisoSolver() override;

  void Setup(BaseMatrix& sysMat) override;
  void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) override;
  //! Every later Setup releases the factorisation and analyses anew.
  void SetNewMatrixPattern() override { call_.newPattern = true; }
  SolverType GetSolverType() const override { return PARDISO; }
  //! The system of the next solves: 1 A^H x = b, 2 A^T x = b, else A x = b.
  void SetTransposeMode(int mode) override;

  //! The calling state, for inspection.
  const PardisoCall<T>& GetCall() const { return call_; }

private:
  //! The matrix-type flags and the dparm settings, written and recorded.
  void ReadMatrixSettings(bool& posDef);
  void ReadSolveSettings(bool posDef);
  void Factorise(bool analyse);

  PardisoCall<T> call_;
  bool isIterative = false;
  bool loggingPerformance = false;
  std::shared_ptr<Timer> analysisTimer_;
  std::shared_ptr<Timer> factorisationTimer_;
  Enum<int> adjointTypes;
};

extern template class PardisoSolver<Double>;
extern template class PardisoSolver<Complex>;

} // namespace Tessaron

#endif
