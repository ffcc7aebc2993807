/*
 * Puts a band Cholesky kernel behind the direct solver interface for symmetric compressed-row
 * matrices. Setup and Solve both ask the matrix for its entry type and hand over to the real or
 * the complex kernel, each created on first use and then kept. The factor lives in the kernel, so
 * Solve has to follow a Setup with a matrix of the same entry type.
 */
#include "VELAX/external/lapack/LapackLL.hh"

#include "VELAX/external/DirectOperands.hh"

namespace Tessaron {

namespace {

//! The entry type of a symmetric compressed-row sysMat, refused otherwise.
MatrixEntryType SymmetricEntryType(const BaseMatrix& sysMat) {
  const auto* stdMat = dynamic_cast<const StdMatrix*>(&sysMat);
  if (stdMat == nullptr)
    RaiseError("Lapack_LL: Expected a sparseSym matrix, but got a block matrix");
  if (stdMat->GetStorageType() != SPARSE_SYM)
    RaiseError("Lapack_LL: Expected a sparseSym matrix, but got a "
               << MatrixStorageTypeEnum.ToString(stdMat->GetStorageType()) << " matrix");
  const MatrixEntryType e = sysMat.GetEntryType();
  if (e != DOUBLE && e != COMPLEX)
    RaiseError("Matrix entry type is neither real nor complex!");
  return e;
}

template <class T>
const SCRS_Matrix<T>& AsScrs(const BaseMatrix& sysMat) {
  // A reference cast throws std::bad_cast on a mismatch, so callers run SymmetricEntryType first
  // and choose T from its result.
  return dynamic_cast<const SCRS_Matrix<T>&>(sysMat);
}

} // namespace

Lapack_LL::Lapack_LL(ParamPtr xmlNode, ParamPtr info) { Attach(xmlNode, info, "lapackLL"); }

Lapack_LL::~Lapack_LL() = default;

// Both specialisations stand before Setup and Solve, since C++ wants an explicit specialisation
// declared before its first use.
template <> BandCholesky<Double>& Lapack_LL::KernelOf<Double>() {
  if (!real_)
    real_ = std::make_unique<BandCholesky<Double>>();
  return *real_;
}
template <> BandCholesky<Complex>& Lapack_LL::KernelOf<Complex>() {
  if (!complex_)
    complex_ = std::make_unique<BandCholesky<Complex>>();
  return *complex_;
}

void Lapack_LL::Setup(BaseMatrix& sysMat) {
  if (SymmetricEntryType(sysMat) == DOUBLE)
    KernelOf<Double>().Setup(AsScrs<Double>(sysMat));
  else
    KernelOf<Complex>().Setup(AsScrs<Complex>(sysMat));
}

void Lapack_LL::Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) {
  // Here sysMat supplies its size and type, not its values.
  const UInt n = sysMat.GetNumRows();
  if (SymmetricEntryType(sysMat) == DOUBLE) {
    DirectOperands<Double> v = NarrowOperands<Double>(rhs, sol, n, "Lapack_LL");
    KernelOf<Double>().Solve(v.b, v.x);
  } else {
    DirectOperands<Complex> v = NarrowOperands<Complex>(rhs, sol, n, "Lapack_LL");
    KernelOf<Complex>().Solve(v.b, v.x);
  }
}

void Lapack_LL::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented for Lapack LL. GetRidOfZeros for NCIs will not work.");
}

} // namespace Tessaron
