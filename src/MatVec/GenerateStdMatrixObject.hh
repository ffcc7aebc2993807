#ifndef TESSARON_MATVEC_GENERATESTDMATRIXOBJECT_HH
#define TESSARON_MATVEC_GENERATESTDMATRIXOBJECT_HH

#include "MatVec/StdMatrix.hh"

namespace Tessaron {

//! A new empty single-block matrix of the entry and storage type, owned by
//! the caller: SCRS (sparseSym), CRS (sparseNonSym), Diag (diag, n = rows),
//! VBR (variableBlockRow), or the square band matrix of the solver library
//! (lapackGBMatrix, through the maker it installs). Null for an entry type
//! other than double or complex.
StdMatrix* GenerateStdMatrixObject(MatrixEntryType entryType, MatrixStorageType storageType,
                                   UInt nrows, UInt ncols, UInt nnz);

//! Makes a new empty n x n band matrix of the entry type (double or complex).
using BandMatrixMaker = StdMatrix* (*)(MatrixEntryType entryType, UInt n);

//! Installs the maker of the lapackGBMatrix requests. The band matrix belongs
//! to the solver library (VELAX), which builds on this one; it installs its
//! maker during static initialisation in every program that links it.
void SetBandMatrixMaker(BandMatrixMaker maker);

//! A new copy of src in its own format (CRS, SCRS or VBR), owned by the
//! caller; a diagonal or band matrix cannot be copied.
StdMatrix* GenerateStdMatrixObject(const StdMatrix& src);

} // namespace Tessaron

#endif
