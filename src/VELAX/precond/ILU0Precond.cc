/*
 * Factorises a CRS matrix on its own pattern and solves with the result. Setup copies the matrix
 * with ascending columns, locates the diagonals and eliminates in place, so data_ ends up holding
 * the strict lower factor, whose unit diagonal is implied, and the upper factor with its pivots.
 * Apply runs a forward and a backward sweep over that array. The three steps of Setup build on
 * each other and must keep their order.
 */
#include "VELAX/precond/ILU0Precond.hh"

#include <algorithm>
#include <numeric>

#include "VELAX/utils/math/FactorFile.hh"
#include "VELAX/utils/math/FiniteValue.hh"

namespace Tessaron {

namespace {
// Marks both a row without a stored diagonal (diagPtr_) and a column absent from the current row
// (the lookup table in Factorise).
constexpr UInt NOT_IN_ROW = 0xFFFFFFFFu;
} // namespace

template <class T>
ILU0Precond<T>::ILU0Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xmlNode, BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "ilu0");
  // The size is fixed here; CopySorted writes into rowPtr_ without resizing it, which is why Setup
  // checks the matrix against size_ first.
  size_ = sysMat.GetNumRows();
  rowPtr_.assign(size_ + 1, 0);
  diagPtr_.assign(size_, 0);
}

template <class T>
void ILU0Precond<T>::Setup(CRS_Matrix<T>& A) {
  logging_ = this->Setting("logging", false);
  CheckPrecondMatrix("ILU0 preconditioner", size_, A);
  CopySorted(A);
  Factorise();
  if (this->xml && this->xml->Has("saveFacFile"))
    ExportILUFactorisation(this->Setting("saveFacFile", std::string("ilu0_fac.out")));
}

template <class T>
void ILU0Precond<T>::CopySorted(const CRS_Matrix<T>& A) {
  const UInt n = size_;
  const UInt* aRow = A.GetRowPointer();
  const UInt* aCol = A.GetColPointer();
  const T* aVal = A.GetDataPointer();
  const UInt nnz = aRow[n];
  std::copy(aRow, aRow + n + 1, rowPtr_.begin());
  colInd_.assign(aCol, aCol + nnz);
  data_.assign(aVal, aVal + nnz);
  // LEX rows are taken to be in ascending order already. The order matters because Factorise and
  // Apply treat positions before the diagonal as L and those after it as U.
  if (A.GetSubFormat() == LEX)
    return;
  // Sort each row of the copy by column; A itself stays as it is.
  std::vector<UInt> order;
  std::vector<T> rowVal;
  for (UInt i = 0; i < n; ++i) {
    const UInt lo = aRow[i], len = aRow[i + 1] - lo;
    order.resize(len);
    // order holds positions in A's arrays: columns 2, 0, 1 stored from position 5 give the order
    // 6, 7, 5.
    std::iota(order.begin(), order.end(), lo);
    std::sort(order.begin(), order.end(), [&](UInt a, UInt b) { return aCol[a] < aCol[b]; });
    rowVal.resize(len);
    for (UInt k = 0; k < len; ++k) {
      colInd_[lo + k] = aCol[order[k]];
      rowVal[k] = aVal[order[k]];
    }
    std::copy(rowVal.begin(), rowVal.end(), data_.begin() + lo);
  }
}

template <class T>
void ILU0Precond<T>::FindDiagonals() {
  for (UInt i = 0; i < size_; ++i) {
    diagPtr_[i] = NOT_IN_ROW;
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
      if (colInd_[k] == i)
        diagPtr_[i] = k;
  }
}

template <class T>
void ILU0Precond<T>::Factorise() {
  FindDiagonals();
  const UInt n = size_;
  const UInt* rowPtr = rowPtr_.data();
  const UInt* colInd = colInd_.data();
  const UInt* diag = diagPtr_.data();
  T* data = data_.data();
  // Position of each column in the current row, NOT_IN_ROW elsewhere.
  std::vector<UInt> where(n, NOT_IN_ROW);
  for (UInt i = 0; i < n; ++i) {
    if (diag[i] == NOT_IN_ROW)
      RaiseError("Zero pivot in ILU setup! Row " << i << " has no stored diagonal entry");
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      where[colInd[k]] = k;
    // Ascending k is essential: data[k] must have received the updates of all earlier pivot rows
    // before it is divided. For rows (4, 2) and (2, 5), m is 2 / 4 = 0.5 and the second pivot
    // becomes 5 - 0.5 * 2 = 4.
    for (UInt k = rowPtr[i]; k < diag[i]; ++k) {
      const UInt j = colInd[k];
      const T m = data[k] / data[diag[j]];
      data[k] = m;
      for (UInt l = diag[j] + 1; l < rowPtr[j + 1]; ++l) {
        const UInt p = where[colInd[l]];
        // An update that falls outside the stored pattern is discarded; this is what keeps the
        // fill at zero.
        if (p != NOT_IN_ROW)
          data[p] -= m * data[l];
      }
    }
    // Clears just the cells this row set, so the cost follows the row length and not n.
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      where[colInd[k]] = NOT_IN_ROW;
    const T pivot = data[diag[i]];
    // Checked before the next row starts, since later rows divide by this pivot.
    if (pivot == T(0.0))
      RaiseError("Zero pivot in ILU setup! The pivot of row " << i << " is zero");
    if (!IsFiniteValue(pivot))
      RaiseError("Zero pivot in ILU setup! The pivot of row " << i << " is not finite (" << pivot << ")");
  }
}

template <class T>
void ILU0Precond<T>::Apply(const CRS_Matrix<T>&, const Vector<T>& r, Vector<T>& z) {
  CheckPrecondVectors("ILU0 preconditioner", size_, r, z);
  const UInt n = size_;
  if (n == 0)
    return;
  const UInt* rowPtr = rowPtr_.data();
  const UInt* colInd = colInd_.data();
  const UInt* diag = diagPtr_.data();
  const T* data = data_.data();
  const T* rr = r.GetPointer();
  T* zz = z.GetPointer();
  // Forward sweep with L, without a division because its diagonal is 1. r[i] is read before z[i]
  // is written and never again, so r and z may share storage.
  for (UInt i = 0; i < n; ++i) {
    T s = rr[i];
    for (UInt k = rowPtr[i]; k < diag[i]; ++k)
      s -= data[k] * zz[colInd[k]];
    zz[i] = s;
  }
  // Backward sweep with U; the test decrements the unsigned index, so rows n - 1 down to 0 are
  // visited without wrapping. With the factor above and r = (4, 6), the forward sweep gives (4, 4)
  // and this one (0.5, 1).
  for (UInt i = n; i-- > 0;) {
    T s = zz[i];
    for (UInt k = diag[i] + 1; k < rowPtr[i + 1]; ++k)
      s -= data[k] * zz[colInd[k]];
    zz[i] = s / data[diag[i]];
  }
}

template <class T>
void ILU0Precond<T>::ExportILUFactorisation(const std::string& fileName) const {
  FactorFile file(fileName, "CroutLU::ExportILUFactorisation");
  file.Text(FactorBanner<T>());
  file.Text("%\n% (I)LU0 factorisation matrix F = L + U - I \n");
  // L and U together fill exactly the stored pattern, so its entry count is the size written; the
  // unit diagonal of L is left out.
  file.SizeLine(size_, size_, rowPtr_[size_]);
  for (UInt i = 0; i < size_; ++i)
    for (UInt k = rowPtr_[i]; k < rowPtr_[i + 1]; ++k)
      file.Entry(i, colInd_[k], data_[k]);
  file.Close();
}

template class ILU0Precond<Double>;
template class ILU0Precond<Complex>;

} // namespace Tessaron
