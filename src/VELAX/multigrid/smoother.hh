#ifndef TESSARON_VELAX_MULTIGRID_SMOOTHER_HH
#define TESSARON_VELAX_MULTIGRID_SMOOTHER_HH

#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! A smoother of one multigrid level: sweeps that reduce the oscillating
//! part of the error of sol for A sol = rhs.
template <class T>
class Smoother {
public:
  virtual ~Smoother() = default;
  //! Prepares the smoother for A; false when A cannot be smoothed.
  virtual bool Setup(const StdMatrix&) {
    isSetup = true;
    return true;
  }
  //! One sweep; pass is 0 before and 1 after the coarse correction. Sets
  //! itself up first when it is not or when forceSetup is given.
  virtual void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
                      bool forceSetup) = 0;
  virtual void Reset() { isSetup = false; }

protected:
  //! The set-up a sweep needs first; false when there is nothing to smooth with.
  bool Prepare(const StdMatrix& A, bool forceSetup) {
    return (isSetup && !forceSetup) || Setup(A);
  }

  bool isSetup = false;
};

//! Damped point Jacobi: x += omega D^-1 (rhs - A x), all rows from the old x.
template <class T>
class Jacobi : public Smoother<T> {
public:
  ~Jacobi() override { Reset(); }
  //! The reciprocal diagonal; false for a missing, zero or non-finite diagonal.
  bool Setup(const StdMatrix& A) override;
  void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
              bool forceSetup) override;
  void Reset() override;

  double omega = 2.0 / 3.0;

private:
  std::vector<T> invDiag;
  std::vector<T> work;
  int size = 0;
};

//! Forward point Gauss-Seidel with over-relaxation omega: every row uses
//! the values already updated in the sweep.
template <class T>
class GaussSeidel : public Smoother<T> {
public:
  ~GaussSeidel() override { Reset(); }
  bool Setup(const StdMatrix& A) override;
  void Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int pass,
              bool forceSetup) override;
  void Reset() override;

  double omega = 1.0;

private:
  std::vector<T> invDiag;
  int size = 0;
};

//! The reciprocal diagonal of A (any sub-format); false when a row has no
//! stored diagonal or a zero or non-finite one.
template <class T>
bool InvertDiagonal(const CRS_Matrix<T>& A, std::vector<T>& invDiag);

//! A as the compressed-row matrix of the smoothers, or an error.
template <class T>
const CRS_Matrix<T>& SmootherMatrix(const StdMatrix& A);

extern template class Jacobi<Double>;
extern template class Jacobi<Complex>;
extern template class GaussSeidel<Double>;
extern template class GaussSeidel<Complex>;

} // namespace Tessaron

#endif
