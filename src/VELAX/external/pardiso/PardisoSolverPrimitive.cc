/*
 * Drives one PardisoCall through a fixed sequence: Setup analyses only when BeginSetup asks for it
 * and then factorises, and Solve reuses that factorisation.
 */
#include "VELAX/external/pardiso/PardisoSolverPrimitive.hh"

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
PardisoSolverPrimitive<T>::PardisoSolverPrimitive(ParamPtr, ParamPtr) : call_("PardisoSolverPrimitive") {}

template <class T>
PardisoSolverPrimitive<T>::~PardisoSolverPrimitive() = default;

template <class T>
void PardisoSolverPrimitive<T>::Setup(BaseMatrix& sysMat) {
  const bool analyse = call_.BeginSetup(sysMat);
  call_.ChooseMatrixType(false, false, false);
  if (analyse)
    call_.InitHandle();
  // A nonzero first entry makes the SuiteSparse layer read this array; with 0 it would use its own
  // defaults and ignore the entries set here.
  call_.iparm[0] = 1;
  call_.SetOrdering(NESTED_DISSECTION);
  call_.iparm[18] = 0;
  call_.SetFixedParameters(false);
  typename PardisoCall<T>::IndexShift shift(call_);
  if (analyse)
    call_.Analyse();
  call_.FactoriseNumerically();
  call_.factorised = true;
}

template <class T>
void PardisoSolverPrimitive<T>::Solve(const BaseMatrix&, const BaseVector& rhs, BaseVector& sol) {
  call_.Solve(rhs, sol);
  // Entry 7 is the step limit and entry 6 the steps taken. A limit of 0 means no refinement, where
  // 0 == 0 must not warn.
  const int limit = call_.iparm[7];
  if (limit >= 1 && call_.iparm[6] == limit)
    RaiseWarning("PARDISO reached the maximum number of iterative refinement steps ("
                 << limit << ").\n This could indicate that the solution is incorrect!\n"
                 << " You may need to increase the iterRefineSteps parameter in"
                 << " order to obtain\n a correct solution.");
}

template class PardisoSolverPrimitive<Double>;
template class PardisoSolverPrimitive<Complex>;

} // namespace Tessaron
