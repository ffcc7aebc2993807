#ifndef TESSARON_VELAX_SOLVER_SOLVERVECTORS_HH
#define TESSARON_VELAX_SOLVER_SOLVERVECTORS_HH

#include <memory>

#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"

namespace Tessaron {

//! A new zero work vector shaped like the columns of A, with A's entry type:
//! a single vector, or for a block matrix a block vector with one block per
//! diagonal block (every diagonal block must be present).
std::unique_ptr<BaseVector> NewVectorLike(const BaseMatrix& A);

//! Brings v to the shape of A (creating it when empty) and zeroes it.
void ShapeLike(std::unique_ptr<BaseVector>& v, const BaseMatrix& A);

//! The number of scalar unknowns of A's columns (summed over the diagonal
//! blocks of a block matrix).
UInt ScalarColumns(const BaseMatrix& A);

} // namespace Tessaron

#endif
