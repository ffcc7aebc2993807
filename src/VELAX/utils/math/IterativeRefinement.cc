#include "VELAX/utils/math/IterativeRefinement.hh"

#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/StdMatrix.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

void IterativeRefinement::Refine(BaseSolver& solver, const BaseMatrix& A, BaseVector& x, const BaseVector& b,
                                 UInt steps, UInt) {
  const StdMatrix& mat = dynamic_cast<const StdMatrix&>(A);
  const UInt n = mat.GetNumCols();
  if (!residual_ || residual_->GetSize() != n) {
    residual_.reset(GenerateVectorObject(mat.GetEntryType(), n));
    correction_.reset(GenerateVectorObject(mat.GetEntryType(), n));
  }
  for (UInt i = 0; i < steps; ++i) {
    mat.CompRes(*residual_, x, b);
    solver.Solve(mat, *residual_, *correction_);
    x.Add(*correction_);
  }
}

} // namespace Tessaron
