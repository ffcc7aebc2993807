#ifndef TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOSOLVERPRIMITIVE_HH
#define TESSARON_VELAX_EXTERNAL_PARDISO_PARDISOSOLVERPRIMITIVE_HH

#include "VELAX/external/pardiso/PardisoCall.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The slim direct solver on the PARDISO interface for the coarsest level of
//! the algebraic multigrid: no settings and no run information; symmetric
//! indefinite or general matrix types, nested-dissection ordering. T is
//! Double or Complex.
template <class T>
class PardisoSolverPrimitive : public BaseDirectSolver {
public:
  //! Neither node is kept.
  PardisoSolverPrimitive(ParamPtr xml, ParamPtr info);
  ~PardisoSolverPrimitive() override;

  void Setup(BaseMatrix& sysMat) override;
  //! Warns (without stopping) when the refinement used all its steps.
  void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) override;
  //! Every later Setup releases the factorisation and analyses anew.
  void SetNewMatrixPattern() override { call_.newPattern = true; }
  SolverType GetSolverType() const override { return PARDISO; }

  //! The calling state, for inspection.
  const PardisoCall<T>& GetCall() const { return call_; }

private:
  PardisoCall<T> call_;
};

extern template class PardisoSolverPrimitive<Double>;
extern template class PardisoSolverPrimitive<Complex>;

} // namespace Tessaron

#endif
