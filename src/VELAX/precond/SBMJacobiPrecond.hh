#ifndef TESSARON_VELAX_PRECOND_SBMJACOBIPRECOND_HH
#define TESSARON_VELAX_PRECOND_SBMJACOBIPRECOND_HH

#include "VELAX/precond/BaseSBMPrecond.hh"

namespace Tessaron {

//! Block-diagonal preconditioner with objects of one configured kind for
//! every diagonal block. Before each block's application it writes the block
//! to "currentBlock" (MatrixMarket) and the residual block to
//! "currentRHS.mtx" in the working folder, so that after an Apply both hold
//! the last block that has a preconditioner. Its type is SBMDiag.
class SBMJacobiPrecond : public BaseSBMPrecond {
public:
  SBMJacobiPrecond(UInt numBlocks, ParamPtr info) : BaseSBMPrecond(numBlocks, info) {}

protected:
  void BeforeBlockApply(UInt block, const StdMatrix& A, const SingleVector& r) override;
};

} // namespace Tessaron

#endif
