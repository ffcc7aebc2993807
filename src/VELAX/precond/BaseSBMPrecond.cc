/*
 * Applies one preconditioner per diagonal block of a block matrix. SetPrecond fills the slots
 * first; Setup and Apply then narrow the abstract operands to block types and walk the slots in
 * ascending order, handing each block its own sub-vectors. No block's result enters another's, so
 * couplings between blocks have no effect on z.
 */
#include "VELAX/precond/BaseSBMPrecond.hh"

#include "General/Exception.hh"

namespace Tessaron {

BaseSBMPrecond::BaseSBMPrecond(UInt blocks, ParamPtr info)
    : numBlocks(blocks), blockPreconds(blocks) {
  infoNode = info->Get("SBMPrecond");
}

BaseSBMPrecond::~BaseSBMPrecond() { blockPreconds.clear(); }

void BaseSBMPrecond::CheckBlockCount(const SBM_Matrix& A, const char* operation) const {
  if (A.GetNumRows() != numBlocks)
    RaiseError("SBM preconditioner " << operation << ": it was made for " << numBlocks
               << " block rows, the matrix has " << A.GetNumRows());
}

// Tests the column count first because a block matrix may have fewer columns than rows. The
// message counts blocks from 1, so i = 0 is reported as #1.
StdMatrix& BaseSBMPrecond::DiagonalBlock(const SBM_Matrix& A, UInt i, const char* operation) {
  if (i >= A.GetNumCols() || !A.GetPointer(i, i))
    RaiseError("SBM preconditioner " << operation << ": the diagonal block #" << i + 1
               << " of the block matrix is missing");
  return *A.GetPointer(i, i);
}

void BaseSBMPrecond::Setup(BaseMatrix& sysMat) { Setup(dynamic_cast<SBM_Matrix&>(sysMat)); }

// An operand of another class raises std::bad_cast here, before z is touched.
void BaseSBMPrecond::Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) {
  Apply(dynamic_cast<const SBM_Matrix&>(sysMat), dynamic_cast<const SBM_Vector&>(r),
        dynamic_cast<SBM_Vector&>(z));
}

void BaseSBMPrecond::Setup(SBM_Matrix& A) {
  CheckBlockCount(A, "Setup");
  for (UInt i = 0; i < numBlocks; ++i)
    if (blockPreconds[i])
      blockPreconds[i]->Setup(DiagonalBlock(A, i, "Setup"));
}

void BaseSBMPrecond::Apply(const SBM_Matrix& A, const SBM_Vector& r, SBM_Vector& z) {
  CheckBlockCount(A, "Apply");
  for (UInt i = 0; i < numBlocks; ++i) {
    if (!blockPreconds[i])
      continue;
    // Looked up only for occupied slots, so a missing diagonal block is no error where no
    // preconditioner was assigned.
    const StdMatrix& block = DiagonalBlock(A, i, "Apply");
    const SingleVector& ri = r.GetSubVector(i);
    BeforeBlockApply(i, block, ri);
    blockPreconds[i]->Apply(block, ri, z.GetSubVector(i));
  }
}

void BaseSBMPrecond::Export(BaseMatrix& target) {
  auto& sbm = dynamic_cast<SBM_Matrix&>(target);
  CheckBlockCount(sbm, "Export");
  for (UInt i = 0; i < numBlocks; ++i) {
    if (blockPreconds[i])
      blockPreconds[i]->Export(DiagonalBlock(sbm, i, "Export"));
    // Runs for empty slots too, while their diagonal block keeps its content. With 3 x 3 blocks,
    // row 0 zeroes (0,1) and (0,2), and row 1 zeroes (1,2).
    for (UInt j = i + 1; j < sbm.GetNumCols(); ++j)
      if (StdMatrix* block = sbm.GetPointer(i, j))
        block->Init();
  }
}

void BaseSBMPrecond::SetPrecond(UInt block, BasePrecond* p) {
  if (block >= numBlocks)
    RaiseError("Can not assign a standard preconditioner for block #" << block
               << " as the system has only size of " << numBlocks);
  if (blockPreconds[block])
    RaiseError("Can not set preconditioner for SBM block #" << block
               << " as there is already a preconditioner of type "
               << PrecondTypeEnum.ToString(blockPreconds[block]->GetPrecondType()) << " assigned.");
  // Ownership passes only after both checks, as the last step.
  blockPreconds[block].reset(p);
}

BasePrecond* BaseSBMPrecond::GetBlockPrecond(UInt block) const {
  return block < numBlocks ? blockPreconds[block].get() : nullptr;
}

} // namespace Tessaron
