/*
 * Setup stores reciprocal diagonal entries, and Apply combines them with the off-diagonal values
 * of the matrix passed in for a forward and a backward sweep. That matrix must therefore still
 * have the diagonal seen by Setup.
 */
#include "VELAX/precond/SSORPrecond.hh"

namespace Tessaron {

template <class T>
SSORPrecond<T>::SSORPrecond(BaseMatrix& sysMat, BasePrecond::ParamPtr xmlNode, BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "ssor");
  size_ = sysMat.GetNumRows();
  invDiag_.assign(size_, T(0.0));
}

template <class T>
void SSORPrecond<T>::Setup(CRS_Matrix<T>& A) {
  CheckPrecondMatrix("SSOR preconditioner", size_, A);
  bool warned = false;
  for (UInt i = 0; i < size_; ++i) {
    const T d = A.GetDiagValue(i);
    invDiag_[i] = T(1.0) / d;
    if (d == T(0.0) && !warned) {
      RaiseWarning("SSOR preconditioner: the diagonal entry of row " << i
                   << " is zero; its reciprocal is infinite");
      warned = true;
    }
  }
}

template <class T>
void SSORPrecond<T>::Apply(const CRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z) {
  const Double omega = this->Setting("omega", 1.7);
  CheckPrecondVectors("SSOR preconditioner", size_, r, z);
  CheckPrecondMatrix("SSOR preconditioner", size_, A);
  if (&r == &z)
    RaiseError("SSOR preconditioner: r and z must be different vectors");
  const UInt n = size_;
  const UInt* rowPtr = A.GetRowPointer();
  const UInt* colInd = A.GetColPointer();
  const T* val = A.GetDataPointer();
  const T* inv = invDiag_.data();
  const T* rr = r.GetPointer();
  z.Init();
  T* zz = z.GetPointer();
  // Forward sweep: z still holds zeros right of row i, so only the strictly
  // lower entries contribute.
  for (UInt i = 0; i < n; ++i) {
    T c = rr[i];
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      c -= val[k] * zz[colInd[k]];
    // Plain assignment suffices, as zz[i] was still zero in c. For rows (2, 1) and (1, 2), r = (2,
    // 2) and omega = 1, this sweep gives z = (1, 0.5).
    zz[i] = omega * inv[i] * c;
  }
  // Backward sweep: a correction of every row with the current z.
  for (UInt i = n; i-- > 0;) {
    T c = rr[i];
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k)
      c -= val[k] * zz[colInd[k]];
    // Here c is the full residual including the diagonal term, hence the addition. The example
    // continues with z1 unchanged at 0.5 and z0 = 1 - 0.25 = 0.75.
    zz[i] += omega * inv[i] * c;
  }
}

template class SSORPrecond<Double>;
template class SSORPrecond<Complex>;

} // namespace Tessaron
