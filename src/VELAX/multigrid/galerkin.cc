#include "VELAX/multigrid/galerkin.hh"

namespace Tessaron {

OrderedCsr OrderedView(const CRS_Matrix<Double>& m) {
  if (m.GetRowPointer() == nullptr)
    RaiseError("AMG: a " << m.GetNumRows() << " x " << m.GetNumCols()
               << " matrix without sparsity pattern cannot be multiplied");
  return {{m.GetNumRows(), m.GetNumCols(), m.GetRowPointer(), m.GetColPointer(), m.GetDataPointer()},
          m.GetSubFormat() == LEX_DIAG_FIRST};
}

std::unique_ptr<CRS_Matrix<Double>> SquareFromArrays(const CsrArrays& c, CRS_SubFormat format) {
  auto m = std::make_unique<CRS_Matrix<Double>>(c.rows, c.cols, UInt(c.colInd.size()),
                                                c.rowPtr.data(), c.colInd.data(),
                                                c.values.data());
  // The columns already ascend: only the indicator changes for LEX.
  m->SetSubFormat(LEX);
  m->ConvertToSubFormat(format);
  return m;
}

} // namespace Tessaron
