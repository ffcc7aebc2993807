/*
 * Moves matrices between CRS_Matrix and the bare arrays of the triple product. One direction lends
 * out a matrix's own arrays together with its row order, the other gives computed arrays to a new
 * matrix, and a third path copies a matrix while bringing the diagonals to the front.
 */
#include "VELAX/multigrid/galerkin.hh"

namespace Tessaron {

OrderedCsr OrderedView(const CRS_Matrix<Double>& m) {
  if (m.GetRowPointer() == nullptr)
    RaiseError("AMG: a " << m.GetNumRows() << " x " << m.GetNumCols()
               << " matrix without sparsity pattern cannot be multiplied");
  return {{m.GetNumRows(), m.GetNumCols(), m.GetRowPointer(), m.GetColPointer(), m.GetDataPointer()},
          m.GetSubFormat() == LEX_DIAG_FIRST};
}

std::unique_ptr<CRS_Matrix<Double>> MatrixFromArrays(CsrArrays&& c, CRS_SubFormat format) {
  auto m = std::make_unique<CRS_Matrix<Double>>(c.rows, c.cols, c.rowPtr.Release(),
                                                c.colInd.Release(), c.values.Release());
  // The columns already ascend: only the indicator changes for LEX.
  m->SetSubFormat(LEX);
  m->ConvertToSubFormat(format);
  return m;
}

std::unique_ptr<CRS_Matrix<Double>> DiagonalFirstCopy(const CRS_Matrix<Double>& m,
                                                      CsrArrays&& storage) {
  // The diagonal search below stops at the first column not less than the row, which is valid only
  // for ascending columns.
  if (m.GetSubFormat() != LEX)
    RaiseError("AMG: a diagonal-first copy needs a matrix with ascending columns (LEX)");
  const OrderedCsr v = OrderedView(m);
  const UInt n = v.view.rows, nnz = v.view.rowPtr[n];
  CsrArrays c;
  c.rows = n;
  c.cols = v.view.cols;
  c.rowPtr = HeapArray<UInt>(std::size_t(n) + 1);
  // A reused array may be longer than nnz; the row pointers alone bound the entries in use.
  c.colInd = storage.colInd.size() >= nnz ? std::move(storage.colInd) : HeapArray<UInt>(nnz);
  c.values = storage.values.size() >= nnz ? std::move(storage.values) : HeapArray<Double>(nnz);
  std::copy_n(v.view.rowPtr, std::size_t(n) + 1, c.rowPtr.data());
  const UInt* col = v.view.colInd;
  const Double* val = v.view.values;
  for (UInt i = 0; i < n; ++i) {
    const UInt lo = v.view.rowPtr[i], hi = v.view.rowPtr[i + 1];
    // Row 2 with columns 0 2 5 gives d = lo + 1 and is written as 2 0 5. With columns 0 5 the scan
    // stops at 5, which is no diagonal.
    UInt d = lo;
    while (d < hi && col[d] < i)
      ++d;
    UInt to = lo;
    if (d < hi && col[d] == i) {
      c.colInd[to] = i;
      c.values[to++] = val[d];
    } else {
      // With d = hi the test k != d below skips nothing.
      d = hi; // no diagonal: the row stays as it is
    }
    for (UInt k = lo; k < hi; ++k)
      if (k != d) {
        c.colInd[to] = col[k];
        c.values[to++] = val[k];
      }
  }
  auto copy = std::make_unique<CRS_Matrix<Double>>(n, c.cols, c.rowPtr.Release(), c.colInd.Release(),
                                                   c.values.Release());
  copy->SetSubFormat(LEX_DIAG_FIRST);
  return copy;
}

} // namespace Tessaron
