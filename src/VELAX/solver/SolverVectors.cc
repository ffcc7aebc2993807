#include "VELAX/solver/SolverVectors.hh"

#include "General/Exception.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Matrix.hh"

namespace Tessaron {

namespace {

//! The block matrix A, refused when a diagonal block is missing: a work
//! vector needs the size of every block.
const SBM_Matrix& BlockOperand(const BaseMatrix& A) {
  const auto& sbm = dynamic_cast<const SBM_Matrix&>(A);
  for (UInt i = 0; i < sbm.GetNumCols(); ++i)
    if (i >= sbm.GetNumRows() || !sbm.GetPointer(i, i))
      RaiseError("The solvers need every diagonal block of a block matrix: block (" << i + 1
                 << ", " << i + 1 << ") is missing");
  return sbm;
}

} // namespace

std::unique_ptr<BaseVector> NewVectorLike(const BaseMatrix& A) {
  if (A.GetStructureType() == SBM)
    return std::unique_ptr<BaseVector>(GenerateVectorObject(BlockOperand(A), A.GetEntryType()));
  if (A.GetStructureType() != SPARSE)
    RaiseError("The solvers take sparse single-block or block matrices only");
  return std::unique_ptr<BaseVector>(GenerateVectorObject(A.GetEntryType(), A.GetNumCols()));
}

void ShapeLike(std::unique_ptr<BaseVector>& v, const BaseMatrix& A) {
  // Block sizes may change with the same block count, so a block vector is
  // always made anew.
  if (!v || v->GetEntryType() != A.GetEntryType() || A.GetStructureType() == SBM)
    v = NewVectorLike(A);
  else if (v->GetSize() != A.GetNumCols())
    v->Resize(A.GetNumCols());
  v->Init();
}

UInt ScalarColumns(const BaseMatrix& A) {
  if (A.GetStructureType() != SBM)
    return A.GetNumCols();
  const SBM_Matrix& sbm = BlockOperand(A);
  UInt n = 0;
  for (UInt i = 0; i < sbm.GetNumCols(); ++i)
    n += sbm.GetPointer(i, i)->GetNumCols();
  return n;
}

} // namespace Tessaron
