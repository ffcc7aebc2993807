#include "VELAX/multigrid/smoother.hh"

#include <cmath>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Below this many rows a Jacobi sweep runs on one thread.
constexpr int JACOBI_PARALLEL_MIN = 1 << 15;

template <class T> bool IsFiniteNonZero(const T& v) {
  return v != T(0.0) && std::isfinite(std::abs(v));
}

} // namespace

template <class T>
const CRS_Matrix<T>& SmootherMatrix(const StdMatrix& A) {
  const auto* crs = dynamic_cast<const CRS_Matrix<T>*>(&A);
  if (crs == nullptr)
    RaiseError("AMG: the smoothers need a compressed-row system matrix (sparseNonSym)");
  return *crs;
}

template <class T>
bool InvertDiagonal(const CRS_Matrix<T>& A, std::vector<T>& invDiag) {
  const UInt n = A.GetNumRows();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const UInt* dp = A.GetDiagPointer();
  const T* val = A.GetDataPointer();
  invDiag.resize(n);
  for (UInt i = 0; i < n; ++i) {
    if (rp[i] == rp[i + 1] || ci[dp[i]] != i || !IsFiniteNonZero(val[dp[i]]))
      return false;
    invDiag[i] = T(1.0) / val[dp[i]];
  }
  return true;
}

template <class T>
bool Jacobi<T>::Setup(const StdMatrix& A) {
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  if (!InvertDiagonal(crs, invDiag))
    return false;
  size = int(crs.GetNumRows());
  work.resize(size);
  this->isSetup = true;
  return true;
}

template <class T>
void Jacobi<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                       bool forceSetup) {
  if (!this->Prepare(A, forceSetup))
    return;
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  const UInt* rp = crs.GetRowPointer();
  const UInt* ci = crs.GetColPointer();
  const T* val = crs.GetDataPointer();
  const T* b = rhs.GetPointer();
  const T* inv = invDiag.data();
  T* x = sol.GetPointer();
  T* w = work.data();
  const int n = size;
  const double om = omega;
#pragma omp parallel for schedule(static) if (n >= JACOBI_PARALLEL_MIN)
  for (int i = 0; i < n; ++i) {
    T s = b[i];
    for (UInt k = rp[i]; k < rp[i + 1]; ++k)
      s -= val[k] * x[ci[k]];
    w[i] = om * inv[i] * s + x[i];
  }
#pragma omp parallel for schedule(static) if (n >= JACOBI_PARALLEL_MIN)
  for (int i = 0; i < n; ++i)
    x[i] = w[i];
}

template <class T>
void Jacobi<T>::Reset() {
  invDiag.clear();
  work.clear();
  size = 0;
  omega = 1.0;
  this->isSetup = false;
}

template <class T>
bool GaussSeidel<T>::Setup(const StdMatrix& A) {
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  if (!InvertDiagonal(crs, invDiag))
    return false;
  size = int(crs.GetNumRows());
  this->isSetup = true;
  return true;
}

template <class T>
void GaussSeidel<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                            bool forceSetup) {
  if (!this->Prepare(A, forceSetup))
    return;
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  const UInt* rp = crs.GetRowPointer();
  const UInt* ci = crs.GetColPointer();
  const UInt* dp = crs.GetDiagPointer();
  const T* val = crs.GetDataPointer();
  const T* b = rhs.GetPointer();
  const T* inv = invDiag.data();
  T* x = sol.GetPointer();
  for (int i = 0; i < size; ++i) {
    T s = b[i];
    for (UInt k = rp[i]; k < rp[i + 1]; ++k)
      if (k != dp[i])
        s -= val[k] * x[ci[k]];
    if (omega != 1.0)
      x[i] += omega * (s * inv[i] - x[i]);
    else
      x[i] = s * inv[i];
  }
}

template <class T>
void GaussSeidel<T>::Reset() {
  invDiag.clear();
  size = 0;
  omega = 1.0;
  this->isSetup = false;
}

template class Jacobi<Double>;
template class Jacobi<Complex>;
template class GaussSeidel<Double>;
template class GaussSeidel<Complex>;
template bool InvertDiagonal(const CRS_Matrix<Double>&, std::vector<Double>&);
template bool InvertDiagonal(const CRS_Matrix<Complex>&, std::vector<Complex>&);
template const CRS_Matrix<Double>& SmootherMatrix(const StdMatrix&);
template const CRS_Matrix<Complex>& SmootherMatrix(const StdMatrix&);

} // namespace Tessaron
