#ifndef TESSARON_VELAX_MULTIGRID_GALERKIN_HH
#define TESSARON_VELAX_MULTIGRID_GALERKIN_HH

// The matrices of the multigrid as the arrays of the fused triple product
// (MatVec/SparseMatMat) and back.

#include <memory>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SparseMatMat.hh"

namespace Tessaron {

//! m's arrays with its row order.
OrderedCsr OrderedView(const CRS_Matrix<Double>& m);

//! A square matrix owning a copy of c, whose columns ascend in every row,
//! in the given sub-format (LEX or LEX_DIAG_FIRST).
std::unique_ptr<CRS_Matrix<Double>> SquareFromArrays(const CsrArrays& c, CRS_SubFormat format);

} // namespace Tessaron

#endif
