#ifndef TESSARON_MATVEC_GENERATEVECTOROBJECT_HH
#define TESSARON_MATVEC_GENERATEVECTOROBJECT_HH

#include "MatVec/SingleVector.hh"

namespace Tessaron {

//! A new zero vector of size entries, owned by the caller: Vector<Double> for
//! the double entry types (2, 5), Vector<Complex> for the complex ones (3, 6).
SingleVector* GenerateVectorObject(MatrixEntryType type, UInt size);

class BaseMatrix;

//! A new zero vector that fits as x of y = mat * x, owned by the caller: of
//! the column count for a single-block matrix, one block per block column
//! for a block matrix (shaped by its diagonal blocks; blocks without one
//! stay empty). Type noEntryType takes the matrix's own entry type.
BaseVector* GenerateVectorObject(const BaseMatrix& mat, MatrixEntryType type);

//! A new copy of src, owned by the caller (double or complex entries only).
SingleVector* GenerateVectorObject(const SingleVector& src);

} // namespace Tessaron

#endif
