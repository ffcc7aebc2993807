/*
 * Puts a band LU kernel behind the direct solver interface for matrices in LAPACK band storage.
 * The entry type of the matrix selects the real or the complex kernel, which is created on first
 * use and keeps its factorisation between calls. Setup factorises; Solve narrows the vectors to
 * the entry type and passes the matrix along with them.
 */
#include "VELAX/external/lapack/LapackLU.hh"

#include "VELAX/external/DirectOperands.hh"

namespace Tessaron {

namespace {

//! The band matrix behind sysMat, refused unless it is one.
MatrixEntryType BandEntryType(const BaseMatrix& sysMat) {
  const auto* stdMat = dynamic_cast<const StdMatrix*>(&sysMat);
  if (stdMat == nullptr || stdMat->GetStorageType() != LAPACK_GB_MATRIX)
    RaiseError("Expected a LAPACK_GBMATRIX");
  const MatrixEntryType e = sysMat.GetEntryType();
  if (e != F77_REAL8 && e != F77_COMPLEX16)
    RaiseError("Matrix entry type not valid for a LAPACK matrix");
  return e;
}

template <class T>
const LapackGBMatrix<T, T>& AsBand(const BaseMatrix& sysMat) {
  // The entry type is only what the matrix reports; the pointer cast confirms the class itself and
  // turns a mismatch into the solver's own error.
  const auto* band = dynamic_cast<const LapackGBMatrix<T, T>*>(&sysMat);
  if (band == nullptr)
    RaiseError("Downcast of facmat_ failed!");
  return *band;
}

} // namespace

Lapack_LU::Lapack_LU(ParamPtr xmlNode, ParamPtr info) { Attach(xmlNode, info, "lapackLU"); }

Lapack_LU::~Lapack_LU() = default;

// These map T to its member and must precede KernelOf, whose instantiations use them.
template <> std::unique_ptr<BandLU<Double>>& Lapack_LU::Kernel<Double>() { return real_; }
template <> std::unique_ptr<BandLU<Complex>>& Lapack_LU::Kernel<Complex>() { return complex_; }

template <class T>
BandLU<T>& Lapack_LU::KernelOf() {
  std::unique_ptr<BandLU<T>>& lu = Kernel<T>();
  if (!lu)
    lu = std::make_unique<BandLU<T>>();
  return *lu;
}

void Lapack_LU::Setup(BaseMatrix& sysMat) {
  // Read at every call, so a changed setting takes effect at the next Setup.
  const bool tryScaling = Setting("tryScaling", true);
  if (BandEntryType(sysMat) == F77_REAL8)
    KernelOf<Double>().Setup(AsBand<Double>(sysMat), tryScaling);
  else
    KernelOf<Complex>().Setup(AsBand<Complex>(sysMat), tryScaling);
}

template <class T>
void Lapack_LU::SolveAs(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) {
  // The matrix is needed besides the factors because iterative refinement forms residuals with the
  // unfactored values.
  const LapackGBMatrix<T, T>& A = AsBand<T>(sysMat);
  DirectOperands<T> v = NarrowOperands<T>(rhs, sol, A.GetNumRows(), "Lapack_LU");
  // A kernel without a factorisation factorises A first.
  KernelOf<T>().Solve(A, v.b, v.x, Setting("tryScaling", true), Setting("refineSol", true));
}

void Lapack_LU::Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) {
  if (BandEntryType(sysMat) == F77_REAL8)
    SolveAs<Double>(sysMat, rhs, sol);
  else
    SolveAs<Complex>(sysMat, rhs, sol);
}

void Lapack_LU::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented for Lapack LU. GetRidOfZeros for NCIs will not work.");
}

} // namespace Tessaron
