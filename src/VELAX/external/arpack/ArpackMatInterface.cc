/*
 * Applies the matrix products and shifted solves of an eigenvalue iteration directly on slices of
 * the caller's arrays. A shift must be set first: it assembles the shifted matrix, then sets up
 * the preconditioner and the inner solver on it, and later solves reuse that setup until the shift
 * changes or Release is called. The quadratic problem works on vectors of twice the matrix size
 * but solves with a matrix of the original size.
 */
#include "VELAX/external/arpack/ArpackMatInterface.hh"

#include <vector>

#include "General/Exception.hh"
#include "MatVec/GenerateStdMatrixObject.hh"
#include "MatVec/Vector.hh"
#include "Utils/Timer.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

namespace {

//! A vector over n entries of a caller's array, without copying or owning.
template <class T> struct ArrayView {
  // Replace takes a mutable pointer, hence the cast; a view made from a const array must only be
  // read through.
  ArrayView(const T* data, UInt n) { v.Replace(const_cast<T*>(data), n, 0); }
  Vector<T> v;
};

void Timed(const std::shared_ptr<Timer>& timer, bool start) {
  if (!timer)
    return;
  if (start)
    timer->Start();
  else
    timer->Stop();
}

void Reparent(const std::shared_ptr<Timer>& timer, const std::shared_ptr<Timer>& parent) {
  if (timer && parent)
    timer->SetParent(parent);
}

} // namespace

ArpackMatInterface::ArpackMatInterface(const StdMatrix* A) : size_(A->GetNumRows()), matA_(A) {}

ArpackMatInterface::ArpackMatInterface(const StdMatrix* A, const StdMatrix* B)
    : size_(A->GetNumRows()), matA_(A), matB_(B), hasB_(true) {}

ArpackMatInterface::ArpackMatInterface(const StdMatrix* A, const StdMatrix* B, const StdMatrix* C)
    : size_(2 * A->GetNumRows()), matA_(A), matB_(B), matC_(C), hasB_(true) {}

ArpackMatInterface::~ArpackMatInterface() = default;

template <class S> void ArpackMatInterface::BuildShifted(const S& sigma) {
  // The former matrix is freed before the new one is made, so the two never take up memory
  // together.
  solveMat_.reset();
  if (hasB_) {
    solveMat_.reset(GenerateStdMatrixObject(*matB_));
    solveMat_->Scale(-sigma);
    solveMat_->Add(1.0, *matA_);
    return;
  }
  solveMat_.reset(GenerateStdMatrixObject(*matA_));
  for (UInt i = 0; i < solveMat_->GetNumRows(); ++i) {
    S d;
    solveMat_->GetDiagEntry(i, d);
    solveMat_->SetDiagEntry(i, d - sigma);
  }
}

// Horner's scheme forms Q(sigma) in a single matrix. For sigma = 2 the steps are B, 2B, 2B + C, 4B
// + 2C and 4B + 2C + A.
template <class S> void ArpackMatInterface::BuildQuadratic(const S& sigma) {
  solveMat_.reset();
  solveMat_.reset(GenerateStdMatrixObject(*matB_));
  solveMat_->Scale(sigma);
  solveMat_->Add(1.0, *matC_);
  solveMat_->Scale(sigma);
  solveMat_->Add(1.0, *matA_);
}

void ArpackMatInterface::SetupInner() {
  Timed(precond_->GetSetupTimer(), true);
  precond_->Setup(*solveMat_);
  Timed(precond_->GetSetupTimer(), false);
  Timed(solver_->GetSolverSetupTimer(), true);
  solver_->Setup(*solveMat_);
  Timed(solver_->GetSolverSetupTimer(), false);
}

namespace {

void PrepareShift(BaseSolver* solver, BasePrecond* precond, const std::shared_ptr<Timer>& setupParent,
                  const std::shared_ptr<Timer>& solveParent) {
  // The solver must know its preconditioner before SetupInner runs, as the callers do next.
  solver->SetPrecond(precond);
  Reparent(precond->GetSetupTimer(), setupParent);
  Reparent(precond->GetRunTimer(), solveParent);
  Reparent(solver->GetSolverSetupTimer(), setupParent);
  Reparent(solver->GetSolveTimer(), solveParent);
}

} // namespace

void ArpackMatInterface::SetShift(BaseSolver* solver, BasePrecond* precond, Double sigma,
                                  const std::shared_ptr<Timer>& setupParent,
                                  const std::shared_ptr<Timer>& solveParent) {
  complexShift_ = false;
  solver_ = solver;
  precond_ = precond;
  shift_ = Complex(sigma, 0.0);
  BuildShifted(sigma);
  PrepareShift(solver, precond, setupParent, solveParent);
  SetupInner();
}

void ArpackMatInterface::SetShift(BaseSolver* solver, BasePrecond* precond, const Complex& sigma,
                                  const std::shared_ptr<Timer>& setupParent,
                                  const std::shared_ptr<Timer>& solveParent) {
  complexShift_ = true;
  solver_ = solver;
  precond_ = precond;
  shift_ = sigma;
  BuildShifted(sigma);
  PrepareShift(solver, precond, setupParent, solveParent);
  SetupInner();
}

void ArpackMatInterface::SetQuadraticShift(BaseSolver* solver, BasePrecond* precond, Double sigma) {
  solver_ = solver;
  precond_ = precond;
  complexShift_ = false;
  // An unchanged shift keeps the existing setup, which saves the costly step when the same shift
  // is used again. This relies on the solver still holding the setup of the earlier call. After
  // Release there is no matrix, so even the same sigma builds again.
  if (solveMat_ && shift_ == Complex(sigma, 0.0))
    return;
  shift_ = Complex(sigma, 0.0);
  BuildQuadratic(sigma);
  SetupInner();
}

void ArpackMatInterface::SetQuadraticShift(BaseSolver* solver, BasePrecond* precond,
                                           const Complex& sigma) {
  solver_ = solver;
  precond_ = precond;
  complexShift_ = true;
  if (solveMat_ && shift_ == sigma)
    return;
  shift_ = sigma;
  BuildQuadratic(sigma);
  SetupInner();
}

template <class T> void ArpackMatInterface::Mult(const StdMatrix& M, const T* x, T* y, UInt n) {
  ArrayView<T> xv(x, n), yv(y, n);
  M.Mult(xv.v, yv.v);
}

template <class T> void ArpackMatInterface::Solve(const T* x, T* y, UInt n) const {
  if (!solveMat_ || !solver_)
    RaiseError("ArpackMatInterface: a shifted solve needs a shift set first");
  ArrayView<T> xv(x, n), yv(y, n);
  Timed(solver_->GetSolveTimer(), true);
  solver_->Solve(*solveMat_, xv.v, yv.v);
  Timed(solver_->GetSolveTimer(), false);
}

template <class T> void ArpackMatInterface::MultA(const T* x, T* y) const {
  Mult(*matA_, x, y, size_);
}

template <class T> void ArpackMatInterface::MultB(const T* x, T* y) const {
  if (hasB_) {
    Mult(*matB_, x, y, size_);
    return;
  }
  // Without B the product is with the identity, so x is copied.
  for (UInt i = 0; i < size_; ++i)
    y[i] = x[i];
}

template <class T> void ArpackMatInterface::SolveOP(const T* x, T* y) const { Solve(x, y, size_); }

void ArpackMatInterface::MultBQuadratic(const Complex* x, Complex* y) const {
  const UInt n = size_ / 2;
  Mult(*matB_, x, y, n);
  for (UInt i = 0; i < n; ++i)
    y[n + i] = scaleFac_ * x[n + i];
}

// With x = [x1; x2], the second block row gives y1 = sigma y2 + t, where t = x2 / s. Put into the
// first row this leaves Q(sigma) y2 = -(x1 + sigma B t + C t). For scalars A = 2, B = C = sigma =
// 1, s = 2 and x = [4; 4]: t = 2, the right-hand side is -8, Q = 4, so y2 = -2 and y1 = 0.
void ArpackMatInterface::SolveOPQuadratic(Complex* x, Complex* y) const {
  // Solve makes the same test, but only after x has been overwritten; testing here leaves x intact
  // on refusal.
  if (!solveMat_ || !solver_)
    RaiseError("ArpackMatInterface: a shifted solve needs a shift set first");
  const UInt n = size_ / 2;
  std::vector<Complex> t(n), p(n), q(n);
  for (UInt i = 0; i < n; ++i)
    t[i] = x[n + i] * (1.0 / scaleFac_);
  Mult(*matC_, t.data(), p.data(), n);
  Mult(*matB_, t.data(), q.data(), n);
  for (UInt i = 0; i < n; ++i)
    x[i] = -(x[i] + (shift_ * q[i] + p[i]));
  Solve(static_cast<const Complex*>(x), y + n, n);
  // The first half needs the solved second half, so it is filled last.
  for (UInt i = 0; i < n; ++i)
    y[i] = shift_ * y[n + i] + t[i];
}

void ArpackMatInterface::MultAHalf(const Complex* x, Complex* y) const { Mult(*matA_, x, y, size_ / 2); }
void ArpackMatInterface::MultBHalf(const Complex* x, Complex* y) const { Mult(*matB_, x, y, size_ / 2); }
void ArpackMatInterface::MultCHalf(const Complex* x, Complex* y) const { Mult(*matC_, x, y, size_ / 2); }

void ArpackMatInterface::ScaleHalf(Complex* v) const {
  for (UInt i = 0; i < size_ / 2; ++i)
    v[i] *= scaleFac_;
}

void ArpackMatInterface::Release() {
  // The shifted matrix is owned and deleted; solver and preconditioner are borrowed, so only the
  // pointers are dropped.
  solveMat_.reset();
  solver_ = nullptr;
  precond_ = nullptr;
}

// The templates are defined in this source file, so other sources can link only the instances
// listed here.
template void ArpackMatInterface::MultA(const Double*, Double*) const;
template void ArpackMatInterface::MultA(const Complex*, Complex*) const;
template void ArpackMatInterface::MultB(const Double*, Double*) const;
template void ArpackMatInterface::MultB(const Complex*, Complex*) const;
template void ArpackMatInterface::SolveOP(const Double*, Double*) const;
template void ArpackMatInterface::SolveOP(const Complex*, Complex*) const;

} // namespace Tessaron
