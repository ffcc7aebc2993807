#ifndef TESSARON_VELAX_UTILS_MATH_LDLFACTORFILE_HH
#define TESSARON_VELAX_UTILS_MATH_LDLFACTORFILE_HH

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! Writes F = D + L^T of a factor in the layout of LDLSystemSolve as a
//! MatrixMarket coordinate file: the diagonal d_i = 1 / invDiag[i] first,
//! then U row by row in stored order; a pattern file carries no values.
//! owner names the writing class in the comment and in the messages. An
//! unopenable file is an error, an unclosable one a warning.
template <class T>
void WriteLDLFactorFile(const char* fileName, const char* owner, bool patternOnly, UInt n, const UInt* rowPtr,
                        const UInt* colInd, const T* values, const T* invDiag);

} // namespace Tessaron

#endif
