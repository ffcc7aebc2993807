#include "VELAX/solver/SolverVectors.hh"

#include "General/Exception.hh"
#include "MatVec/GenerateVectorObject.hh"

namespace Tessaron {

std::unique_ptr<BaseVector> NewVectorLike(const BaseMatrix& A) {
  if (A.GetStructureType() != SPARSE)
    RaiseError("The solvers take single-block matrices only: block matrices are not built yet");
  return std::unique_ptr<BaseVector>(GenerateVectorObject(A.GetEntryType(), A.GetNumCols()));
}

void ShapeLike(std::unique_ptr<BaseVector>& v, const BaseMatrix& A) {
  if (!v || v->GetEntryType() != A.GetEntryType())
    v = NewVectorLike(A);
  else if (v->GetSize() != A.GetNumCols())
    v->Resize(A.GetNumCols());
  v->Init();
}

} // namespace Tessaron
