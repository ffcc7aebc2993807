#ifndef TESSARON_MATVEC_GENERATESTDMATRIXOBJECT_HH
#define TESSARON_MATVEC_GENERATESTDMATRIXOBJECT_HH

#include "MatVec/StdMatrix.hh"

namespace Tessaron {

//! A new empty single-block matrix of the entry and storage type, owned by
//! the caller: SCRS (sparseSym), CRS (sparseNonSym), Diag (diag, n = rows)
//! or VBR (variableBlockRow). Null for an entry type other than double or
//! complex. The band matrix (lapackGBMatrix) is not available in this build.
StdMatrix* GenerateStdMatrixObject(MatrixEntryType entryType, MatrixStorageType storageType,
                                   UInt nrows, UInt ncols, UInt nnz);

//! A new copy of src in its own format (CRS, SCRS or VBR), owned by the
//! caller; a diagonal or band matrix cannot be copied.
StdMatrix* GenerateStdMatrixObject(const StdMatrix& src);

} // namespace Tessaron

#endif
