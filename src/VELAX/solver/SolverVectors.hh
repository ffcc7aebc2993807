#ifndef TESSARON_VELAX_SOLVER_SOLVERVECTORS_HH
#define TESSARON_VELAX_SOLVER_SOLVERVECTORS_HH

#include <memory>

#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"

namespace Tessaron {

//! A new zero work vector shaped like the columns of A, with A's entry type.
//! Block matrices are refused until block vectors of a block matrix exist.
std::unique_ptr<BaseVector> NewVectorLike(const BaseMatrix& A);

//! Brings v to the shape of A (creating it when empty) and zeroes it.
void ShapeLike(std::unique_ptr<BaseVector>& v, const BaseMatrix& A);

} // namespace Tessaron

#endif
