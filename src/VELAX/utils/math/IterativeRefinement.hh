#ifndef TESSARON_VELAX_UTILS_MATH_ITERATIVEREFINEMENT_HH
#define TESSARON_VELAX_UTILS_MATH_ITERATIVEREFINEMENT_HH

#include <memory>

#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"

namespace Tessaron {

class BaseSolver;

//! A fixed number of correction steps after a direct solve: r = b - A x,
//! e = A^-1 r with the solver's own factors, x += e. The two work vectors
//! are made for the first matrix and kept while the column count stays.
class IterativeRefinement {
public:
  //! A must be a StdMatrix (std::bad_cast otherwise, x unchanged).
  //! verbosity is accepted for the callers; the refinement writes nothing.
  //! Returns ||b - A x|| / ||b|| of the refined x (0 for b = 0 = r), the
  //! residual recomputed after the last step, so that the caller can tell
  //! a solution from the remains of a singular factor.
  Double Refine(BaseSolver& solver, const BaseMatrix& A, BaseVector& x, const BaseVector& b, UInt steps,
              UInt verbosity);

  const BaseVector* GetResidual() const { return residual_.get(); }
  const BaseVector* GetCorrection() const { return correction_.get(); }

private:
  std::unique_ptr<BaseVector> residual_;
  std::unique_ptr<BaseVector> correction_;
};

} // namespace Tessaron

#endif
