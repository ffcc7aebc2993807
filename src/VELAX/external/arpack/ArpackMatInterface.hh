#ifndef TESSARON_VELAX_EXTERNAL_ARPACK_ARPACKMATINTERFACE_HH
#define TESSARON_VELAX_EXTERNAL_ARPACK_ARPACKMATINTERFACE_HH

#include <memory>

#include "MatVec/opdefs.hh"
#include "MatVec/StdMatrix.hh"

namespace Tessaron {

class BasePrecond;
class BaseSolver;
class Timer;

//! The operators ARPACK's reverse communication asks for, applied in place
//! on slices of its work arrays: products with the problem's matrices and
//! the shifted inverse through an inner solver of the system.
//!
//! Standard and generalised problems: A x = lambda B x (B = I without B),
//! shifted matrix A - sigma B. The quadratic problem
//! (lambda^2 B + lambda C + A) u = 0 runs on its linearisation of twice the
//! size, with z = [lambda u; u] and s the scaling of the second block:
//!   cA = [[-C, -A], [s I, 0]],  cB = [[B, 0], [0, s I]],
//! whose shifted inverse needs one solve with Q(sigma) = sigma^2 B + sigma C + A.
//! The matrices are borrowed and must outlive the interface.
class ArpackMatInterface {
public:
  explicit ArpackMatInterface(const StdMatrix* A);
  ArpackMatInterface(const StdMatrix* A, const StdMatrix* B);
  //! Quadratic problem on complex matrices: A constant, B of lambda^2, C of lambda.
  ArpackMatInterface(const StdMatrix* A, const StdMatrix* B, const StdMatrix* C);
  ~ArpackMatInterface();
  ArpackMatInterface(const ArpackMatInterface&) = delete;
  ArpackMatInterface& operator=(const ArpackMatInterface&) = delete;

  //! Builds A - sigma B (A - sigma I) anew and sets the preconditioner and
  //! the solver up on it; their timers go below the two given parents.
  void SetShift(BaseSolver* solver, BasePrecond* precond, Double sigma,
                const std::shared_ptr<Timer>& setupParent, const std::shared_ptr<Timer>& solveParent);
  void SetShift(BaseSolver* solver, BasePrecond* precond, const Complex& sigma,
                const std::shared_ptr<Timer>& setupParent, const std::shared_ptr<Timer>& solveParent);
  //! Builds Q(sigma) and sets up on it, unless sigma equals the last shift.
  void SetQuadraticShift(BaseSolver* solver, BasePrecond* precond, Double sigma);
  void SetQuadraticShift(BaseSolver* solver, BasePrecond* precond, const Complex& sigma);

  //! y = A x, y = B x (y = x without B), y = (shifted matrix)^-1 x; size_ entries.
  template <class T> void MultA(const T* x, T* y) const;
  template <class T> void MultB(const T* x, T* y) const;
  template <class T> void SolveOP(const T* x, T* y) const;

  //! y = cB x on 2n entries.
  void MultBQuadratic(const Complex* x, Complex* y) const;
  //! y = (cA - sigma cB)^-1 x on 2n entries; the first half of x is scratch.
  void SolveOPQuadratic(Complex* x, Complex* y) const;
  //! y = A x, B x, C x on n = size_/2 entries.
  void MultAHalf(const Complex* x, Complex* y) const;
  void MultBHalf(const Complex* x, Complex* y) const;
  void MultCHalf(const Complex* x, Complex* y) const;
  //! The first n entries of v times s.
  void ScaleHalf(Complex* v) const;

  //! Deletes the shifted matrix and forgets solver and preconditioner.
  void Release();

  UInt GetSize() const { return size_; }
  Complex GetShift() const { return shift_; }
  bool IsComplexShift() const { return complexShift_; }
  Double GetScaleFac() const { return scaleFac_; }
  //! A factor that is not positive is ignored.
  void SetScaleFac(Double s) {
    if (s > 0.0)
      scaleFac_ = s;
  }
  const StdMatrix* GetSolveMatrix() const { return solveMat_.get(); }

private:
  template <class S> void BuildShifted(const S& sigma);
  template <class S> void BuildQuadratic(const S& sigma);
  //! Preconditioner and solver set up on the shifted matrix, each timed.
  void SetupInner();
  //! y = M x on n entries.
  template <class T> static void Mult(const StdMatrix& M, const T* x, T* y, UInt n);
  //! y = solveMat^-1 x on n entries, timed.
  template <class T> void Solve(const T* x, T* y, UInt n) const;

  UInt size_ = 0;
  bool complexShift_ = false;
  Complex shift_ = Complex(0.0, 0.0);
  const StdMatrix* matA_ = nullptr;
  const StdMatrix* matB_ = nullptr;
  const StdMatrix* matC_ = nullptr;
  std::unique_ptr<StdMatrix> solveMat_;
  Double scaleFac_ = 1.0;
  BaseSolver* solver_ = nullptr;
  BasePrecond* precond_ = nullptr;
  bool hasB_ = false;
};

} // namespace Tessaron

#endif
