#ifndef TESSARON_MATVEC_SPARSEMATMAT_HH
#define TESSARON_MATVEC_SPARSEMATMAT_HH

// Sparse matrix-matrix kernels on plain compressed-row arrays: transpose and
// the fused row-by-row triple product of the Galerkin coarse operators.
// Results have ascending columns and are the same with any number of threads.

#include <algorithm>
#include <cstddef>
#include <memory>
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

//! n values in one block from new[], not zero-filled: a result array that
//! a CRS_Matrix takes over (Release) instead of copying it.
template <class V>
class HeapArray {
public:
  using value_type = V;
  using iterator = V*;
  using const_iterator = const V*;

  HeapArray() = default;
  explicit HeapArray(std::size_t n) : data_(new V[n]), size_(n) {}
  //! Takes over a block of n values.
  HeapArray(std::unique_ptr<V[]> block, std::size_t n) : data_(std::move(block)), size_(data_ ? n : 0) {}
  HeapArray(std::size_t n, V value) : HeapArray(n) { std::fill_n(data_.get(), n, value); }

  std::size_t size() const { return size_; }
  V* data() { return data_.get(); }
  const V* data() const { return data_.get(); }
  V& operator[](std::size_t i) { return data_[i]; }
  const V& operator[](std::size_t i) const { return data_[i]; }
  V* begin() { return data(); }
  V* end() { return data() + size_; }
  const V* begin() const { return data(); }
  const V* end() const { return data() + size_; }
  //! The block for its new owner, which frees it with delete[]; empty after.
  std::unique_ptr<V[]> Release() {
    size_ = 0;
    return std::move(data_);
  }
  friend bool operator==(const HeapArray& a, const HeapArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  std::unique_ptr<V[]> data_;
  std::size_t size_ = 0;
};

//! Compressed-row arrays that own their storage.
struct CsrArrays {
  UInt rows = 0;
  UInt cols = 0;
  HeapArray<UInt> rowPtr;
  HeapArray<UInt> colInd;
  HeapArray<Double> values;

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

//! C = (L M) Q (L r x n, M n x n, Q n x c) row by row of L in one pass,
//! with accumulators per thread; no partial product is stored: each row of
//! L M is formed and at once multiplied by Q. The rows are computed in the
//! order of their first column in L (which keeps the reads of M and Q
//! local) by blocks of that order, one per thread, and then copied to their
//! places. Every structural entry is kept, also one whose terms cancel to
//! 0. Columns of C ascend. Each row is summed in a fixed order (the row of
//! L M over L's row and M's rows in ascending columns, then its columns in
//! the order of their first term times Q's rows), so C is the same with
//! any number of threads and with either row order of M.
//! With spare, the storage of the rows computed on one thread is handed
//! back in spare->colInd and spare->values when it can serve another matrix
//! of C's entries (at least nnz(C) each, contents undefined), else nothing.
CsrArrays TripleProduct(const CsrView& L, const OrderedCsr& M, const CsrView& Q,
                        CsrArrays* spare = nullptr);

//! The Galerkin product of B with the transfer T by TripleProduct: mode 1
//! gives T^T B T, mode 2 gives T B T^T (other modes are the caller's to refuse).
CsrArrays GalerkinArrays(const OrderedCsr& B, const CsrView& T, int mode);

//! True when a and b hold the same rows: equal row pointers, and every row
//! the same columns with the same values in ascending column order. Then
//! TripleProduct gives the same C for both.
bool SameEntries(const OrderedCsr& a, const OrderedCsr& b);

} // namespace Tessaron

#endif
