#ifndef TESSARON_MATVEC_SPARSEMATMAT_HH
#define TESSARON_MATVEC_SPARSEMATMAT_HH

// Sparse matrix-matrix kernels on plain compressed-row arrays: transpose and
// the fused row-by-row triple product of the Galerkin coarse operators.
// Results have ascending columns and are the same with any number of threads.

#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! A read-only view of compressed-row arrays (0-based).
struct CsrView {
  UInt rows = 0;
  UInt cols = 0;
  const UInt* rowPtr = nullptr;
  const UInt* colInd = nullptr;
  const Double* values = nullptr;
};

//! Compressed-row arrays that own their storage.
struct CsrArrays {
  UInt rows = 0;
  UInt cols = 0;
  std::vector<UInt> rowPtr;
  std::vector<UInt> colInd;
  std::vector<Double> values;

  CsrView View() const { return {rows, cols, rowPtr.data(), colInd.data(), values.data()}; }
};

//! The transpose of a, by one counting pass (columns ascending).
CsrArrays TransposeCsr(const CsrView& a);

//! The arrays of a real compressed-row matrix, read in ascending column
//! order within each row: diagFirst marks rows stored with the diagonal
//! first and the other columns ascending (LEX_DIAG_FIRST).
struct OrderedCsr {
  CsrView view;
  bool diagFirst = false;
};

//! C = L M Q (L r x n, M n x n, Q n x c) row by row of L in one pass, with
//! an accumulator per thread; no partial product is stored. The rows are
//! computed in the order of their first column in L (which keeps the reads
//! of M and Q local) by blocks of that order, one per thread, and then
//! copied to their places. Every structural entry is kept, also one whose
//! terms cancel to 0. Columns of C ascend. Each row is summed in a fixed
//! order (L's row, M's row in ascending columns, Q's row), so C is the same
//! with any number of threads and with either row order of M.
CsrArrays TripleProduct(const CsrView& L, const OrderedCsr& M, const CsrView& Q);

//! The Galerkin product of B with the transfer T by TripleProduct: mode 1
//! gives T^T B T, mode 2 gives T B T^T (other modes are the caller's to refuse).
CsrArrays GalerkinArrays(const OrderedCsr& B, const CsrView& T, int mode);

//! True when a and b hold the same rows: equal row pointers, and every row
//! the same columns with the same values in ascending column order. Then
//! TripleProduct gives the same C for both.
bool SameEntries(const OrderedCsr& a, const OrderedCsr& b);

} // namespace Tessaron

#endif
