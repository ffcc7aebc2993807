#ifndef TESSARON_VELAX_UTILS_MATH_ITERATIVEREFINEMENT_HH
#define TESSARON_VELAX_UTILS_MATH_ITERATIVEREFINEMENT_HH

#include <memory>

#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"

namespace Tessaron {

class BaseSolver;

//! Fixed-count correction of a direct solution: r = b - A x, solve A e = r
//! with the solver's own factors, x += e. The two work vectors are kept for
//! the next call while the matrix size stays the same.
class IterativeRefinement {
public:
  //! A must be a StdMatrix; verbosity is accepted for the callers and unused.
  void Refine(BaseSolver& solver, const BaseMatrix& A, BaseVector& x, const BaseVector& b, UInt steps,
              UInt verbosity);

private:
  std::unique_ptr<BaseVector> residual_;
  std::unique_ptr<BaseVector> correction_;
};

} // namespace Tessaron

#endif
