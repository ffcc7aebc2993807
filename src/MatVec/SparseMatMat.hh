#ifndef TESSARON_MATVEC_SPARSEMATMAT_HH
#define TESSARON_MATVEC_SPARSEMATMAT_HH

// Sparse matrix-matrix kernels on plain compressed-row arrays: transpose and
// the row-by-row (Gustavson) product. Results have ascending columns and
// are the same with any number of threads.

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

//! a * b; a.cols must equal b.rows.
CsrArrays MultiplyCsr(const CsrView& a, const CsrView& b);

} // namespace Tessaron

#endif
