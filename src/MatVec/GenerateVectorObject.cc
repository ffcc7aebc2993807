/*
 * Creates vectors behind the base interfaces: from an entry type and size, to fit a matrix, or as
 * a copy. The matrix form calls itself for the diagonal blocks of a block matrix and ends in the
 * size form for a single block.
 */
#include "MatVec/GenerateVectorObject.hh"

#include <memory>

#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

SingleVector* GenerateVectorObject(MatrixEntryType type, UInt size) {
  switch (static_cast<int>(type)) {
  case 2:
  case 5:
    return new Vector<Double>(size, 0.0);
  case 3:
  case 6:
    return new Vector<Complex>(size, Complex(0.0, 0.0));
  default:
    RaiseError("GenerateVectorObject: Failed to generate vector object");
  }
}

BaseVector* GenerateVectorObject(const BaseMatrix& mat, MatrixEntryType type) {
  const MatrixStructureType structure = mat.GetStructureType();
  const UInt n = mat.GetNumCols();
  if (structure == SBM) {
    const auto& sbm = dynamic_cast<const SBM_Matrix&>(mat);
    // The loop below visits (i,i) for each block column: 3 x 2 blocks give two parts, while 2 x 3
    // is refused because (2,2) does not exist.
    if (sbm.GetNumRows() < n)
      RaiseError("GenerateVectorObject: a block matrix of " << sbm.GetNumRows() << " x " << n
                 << " blocks has no diagonal block for every block column");
    auto vec = std::make_unique<SBM_Vector>(n, NO_ENTRY_TYPE);
    for (UInt i = 0; i < n; ++i)
      if (const StdMatrix* block = sbm.GetPointer(i, i)) {
        // type is passed on unchanged, so with NO_ENTRY_TYPE each part takes the entry type of its
        // own diagonal block.
        std::unique_ptr<BaseVector> part(GenerateVectorObject(*block, type));
        vec->SetSubVector(dynamic_cast<SingleVector*>(part.get()), i);
        // Ownership is given up only after SetSubVector has returned; if it throws, part still
        // frees the vector.
        part.release();
      }
    vec->Init();
    return vec.release();
  }
  if (structure == SPARSE) {
    const auto& single = dynamic_cast<const StdMatrix&>(mat);
    return GenerateVectorObject(type == NO_ENTRY_TYPE ? single.GetEntryType() : type, n);
  }
  RaiseError("GenerateVectorObject: Unkown matrix type");
}

SingleVector* GenerateVectorObject(const SingleVector& src) {
  switch (static_cast<int>(src.GetEntryType())) {
  case 2:
  case 5:
    // The entry type picks the cast, and a src of another class makes the reference cast throw
    // std::bad_cast.
    return new Vector<Double>(dynamic_cast<const Vector<Double>&>(src));
  case 3:
  case 6:
    return new Vector<Complex>(dynamic_cast<const Vector<Complex>&>(src));
  default:
    RaiseError("GenerateVectorObject: Failed to generate vector object");
  }
}

} // namespace Tessaron
