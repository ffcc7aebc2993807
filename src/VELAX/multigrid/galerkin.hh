#ifndef TESSARON_VELAX_MULTIGRID_GALERKIN_HH
#define TESSARON_VELAX_MULTIGRID_GALERKIN_HH

// The Galerkin coarse operators of the multigrid as one fused sparse triple
// product on plain compressed-row arrays.

#include <memory>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SparseMatMat.hh"

namespace Tessaron {

//! The arrays of a real compressed-row matrix, read in ascending column
//! order within each row: diagFirst marks rows stored with the diagonal
//! first and the other columns ascending (LEX_DIAG_FIRST).
struct OrderedCsr {
  CsrView view;
  bool diagFirst = false;
};

//! m's arrays with its row order.
OrderedCsr OrderedView(const CRS_Matrix<Double>& m);

//! C = L M Q (L r x n, M n x n, Q n x c) row by row of L in one pass, with
//! a dense accumulator and marker per thread; no partial product is stored.
//! The rows are computed in the order of their first column in L (which
//! keeps the reads of M and Q local) by blocks of that order, one per
//! thread, and then copied to their places. Every
//! structural entry is kept, also one whose terms cancel to 0. Columns of C
//! ascend. Each row is summed in a fixed order (L's row, M's row in
//! ascending columns, Q's row), so C is the same with any number of threads
//! and with either row order of M.
CsrArrays TripleProduct(const CsrView& L, const OrderedCsr& M, const CsrView& Q);

//! True when a and b hold the same rows: equal row pointers, and every row
//! the same columns with the same values in ascending column order. Then
//! TripleProduct gives the same C for both.
bool SameEntries(const OrderedCsr& a, const OrderedCsr& b);

//! A square matrix owning a copy of c, whose columns ascend in every row,
//! in the given sub-format (LEX or LEX_DIAG_FIRST).
std::unique_ptr<CRS_Matrix<Double>> SquareFromArrays(const CsrArrays& c, CRS_SubFormat format);

} // namespace Tessaron

#endif
