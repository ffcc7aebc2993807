/*
 * Improves x by repeatedly solving for the current residual with the given solver, then measures
 * what remains relative to b.
 */
#include "VELAX/utils/math/IterativeRefinement.hh"

#include <cmath>

#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/StdMatrix.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

Double IterativeRefinement::Refine(BaseSolver& solver, const BaseMatrix& A, BaseVector& x, const BaseVector& b,
                                   UInt steps, UInt) {
  const StdMatrix& mat = dynamic_cast<const StdMatrix&>(A);
  if (!residual_ || residual_->GetSize() != mat.GetNumCols()) {
    residual_.reset();
    correction_.reset();
    residual_.reset(GenerateVectorObject(mat.GetEntryType(), mat.GetNumCols()));
    correction_.reset(GenerateVectorObject(mat.GetEntryType(), mat.GetNumCols()));
  }
  for (UInt i = 0; i < steps; ++i) {
    mat.CompRes(*residual_, x, b);
    solver.Solve(mat, *residual_, *correction_);
    x.Add(*correction_);
  }
  // The residual left by the loop predates the last correction, and with steps = 0 none was
  // computed for this x.
  mat.CompRes(*residual_, x, b);
  const Double residualNorm = residual_->NormL2();
  const Double rhsNorm = b.NormL2();
  if (rhsNorm > 0.0)
    return residualNorm / rhsNorm;
  // Reached for a zero or NaN norm of b: a nonzero or NaN residual then reports infinity.
  return residualNorm == 0.0 ? 0.0 : HUGE_VAL;
}

} // namespace Tessaron
