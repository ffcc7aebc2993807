#include "VELAX/multigrid/smoother.hh"

#include <cmath>
#include <utility>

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
SmootherRows<T> RowsOf(const StdMatrix& A) {
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  return {crs.GetNumRows(), crs.GetRowPointer(), crs.GetColPointer(), crs.GetDiagPointer(),
          crs.GetDataPointer()};
}

template <class T>
bool PointSmoother<T>::Setup(const StdMatrix& A) {
  const SmootherRows<T> a = RowsOf<T>(A);
  invDiag.resize(a.n);
  for (UInt i = 0; i < a.n; ++i) {
    const UInt d = a.diagPos[i];
    if (a.rowPtr[i] == a.rowPtr[i + 1] || a.colInd[d] != i || !IsFiniteNonZero(a.val[d]))
      return false;
    invDiag[i] = T(1.0) / a.val[d];
  }
  size = int(a.n);
  this->isSetup = true;
  return true;
}

template <class T>
void PointSmoother<T>::Reset() {
  invDiag.clear();
  size = 0;
  omega = 1.0;
  this->isSetup = false;
}

template <class T>
bool Jacobi<T>::Setup(const StdMatrix& A) {
  if (!PointSmoother<T>::Setup(A))
    return false;
  work.resize(this->size);
  return true;
}

template <class T>
void Jacobi<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                       bool forceSetup) {
  Sweeps(A, rhs, sol, 1, false, forceSetup);
}

template <class T>
void Jacobi<T>::SmoothSweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                             int count, bool zeroStart) {
  Sweeps(A, rhs, sol, count, zeroStart, false);
}

template <class T>
void Jacobi<T>::Sweeps(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int count,
                       bool zeroStart, bool forceSetup) {
  if (count <= 0 || !this->Prepare(A, forceSetup))
    return;
  const SmootherRows<T> a = RowsOf<T>(A);
  const T* b = rhs.GetPointer();
  const T* inv = this->invDiag.data();
  const int n = this->size;
  const double om = this->omega;
  const bool parallel = n >= JACOBI_PARALLEL_MIN;
  T* x = sol.GetPointer();
  T* from = x;
  T* to = work.data();
  int sweep = 0;
  if (zeroStart) {
    // rhs - A 0 is rhs: the first sweep needs no product.
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i)
      x[i] = om * inv[i] * b[i];
    sweep = 1;
  }
  for (; sweep < count; ++sweep) {
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i) {
      T s = b[i];
      for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k)
        s -= a.val[k] * from[a.colInd[k]];
      to[i] = om * inv[i] * s + from[i];
    }
    std::swap(from, to);
  }
  if (from != x) {
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < n; ++i)
      x[i] = from[i];
  }
}

template <class T>
void Jacobi<T>::Reset() {
  work.clear();
  PointSmoother<T>::Reset();
}

template <class T>
void GaussSeidel<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                            bool forceSetup) {
  if (!this->Prepare(A, forceSetup))
    return;
  const SmootherRows<T> a = RowsOf<T>(A);
  const T* b = rhs.GetPointer();
  const T* inv = this->invDiag.data();
  const double om = this->omega;
  T* x = sol.GetPointer();
  for (int i = 0; i < this->size; ++i) {
    T s = b[i];
    for (UInt k = a.rowPtr[i]; k < a.rowPtr[i + 1]; ++k)
      if (k != a.diagPos[i])
        s -= a.val[k] * x[a.colInd[k]];
    if (om != 1.0)
      x[i] += om * (s * inv[i] - x[i]);
    else
      x[i] = s * inv[i];
  }
}

template class PointSmoother<Double>;
template class PointSmoother<Complex>;
template class Jacobi<Double>;
template class Jacobi<Complex>;
template class GaussSeidel<Double>;
template class GaussSeidel<Complex>;
template const CRS_Matrix<Double>& SmootherMatrix(const StdMatrix&);
template const CRS_Matrix<Complex>& SmootherMatrix(const StdMatrix&);
template SmootherRows<Double> RowsOf(const StdMatrix&);
template SmootherRows<Complex> RowsOf(const StdMatrix&);

} // namespace Tessaron
