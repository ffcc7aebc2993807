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

//! The matrix of c, whose columns ascend in every row, in the given
//! sub-format (LEX or LEX_DIAG_FIRST); it takes over c's arrays.
std::unique_ptr<CRS_Matrix<Double>> MatrixFromArrays(CsrArrays&& c, CRS_SubFormat format);

//! A copy of the LEX matrix m in LEX_DIAG_FIRST, made in one pass: every
//! stored diagonal moves to the front of its row, the rest keep their order.
//! The copy takes storage's column and value arrays where they hold nnz(m)
//! entries (their contents do not matter), else arrays of its own.
std::unique_ptr<CRS_Matrix<Double>> DiagonalFirstCopy(const CRS_Matrix<Double>& m,
                                                      CsrArrays&& storage = {});

} // namespace Tessaron

#endif
