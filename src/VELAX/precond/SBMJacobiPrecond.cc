/*
 * Dumps the current block and residual under fixed names, replacing the preceding block's files.
 */
#include "VELAX/precond/SBMJacobiPrecond.hh"

namespace Tessaron {

void SBMJacobiPrecond::BeforeBlockApply(UInt, const StdMatrix& A, const SingleVector& r) {
  A.ExportMatrixMarket("currentBlock", "currentBlock");
  r.Export("currentRHS", MATRIX_MARKET);
}

} // namespace Tessaron
