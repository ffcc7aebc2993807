#ifndef TESSARON_VELAX_EIGENSOLVER_BASEEIGENSOLVER_HH
#define TESSARON_VELAX_EIGENSOLVER_BASEEIGENSOLVER_HH

#include "MatVec/BaseMatrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! The interface of the eigensolvers as the algebraic system uses it: the
//! condition-number estimate of a matrix.
class BaseEigenSolver {
public:
  virtual ~BaseEigenSolver() = default;

  //! The condition number of mat with its extremal eigenvalues and their
  //! error bounds; raises an Exception when the estimate does not converge.
  virtual void CalcConditionNumber(const BaseMatrix& mat, Double& condNumber,
                                   Vector<Double>& eigenValues, Vector<Double>& errBounds) = 0;

protected:
  BaseEigenSolver() = default;
};

} // namespace Tessaron

#endif
