#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_BANDLU_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_BANDLU_HH

#include <memory>
#include <vector>

#include "MatVec/Vector.hh"
#include "VELAX/external/lapack/LapackGBMatrix.hh"

namespace Tessaron {

//! LU factorisation with partial pivoting of a square band matrix by LAPACK
//! (xGBTRF), optionally after equilibration (xGBEQU, xLAQGB), and solves
//! with it (xGBTRS), optionally refined (xGBRFS). The caller's matrix is
//! never changed: equilibration scales a private copy of its band, which
//! also serves the refinement, so a second Setup on the same matrix again
//! factorises A and not R A C. A non-finite entry is refused; a factor whose
//! condition estimate (xGBCON, of the equilibrated matrix) is below
//! max(1e-14, n * eps) warns that the matrix is singular to working
//! precision.
template <class T>
class BandLU {
public:
  //! Factorises A; a failure leaves no usable factorisation.
  void Setup(const LapackGBMatrix<T, T>& A, bool tryScaling);
  //! Solves A x = b with the factorisation of the last Setup; without one it
  //! factorises A first. b and x must have n entries.
  void Solve(const LapackGBMatrix<T, T>& A, const Vector<T>& b, Vector<T>& x, bool tryScaling,
             bool refine);
  bool IsFactorised() const { return factorised_; }
  //! LAPACK's EQUED of the last Setup: 'N', 'R', 'C' or 'B'.
  char GetEquilibration() const { return equed_; }

private:
  //! Refuses a non-finite entry of the band (LDAB ldab), naming row and column.
  void RequireFiniteBand(const T* band, int ldab) const;
  void Equilibrate(const LapackGBMatrix<T, T>& A);
  //! xGBCON on the factor; anorm is the 1-norm of the factorised matrix.
  void WarnIfSingular(double anorm) const;
  void Factorise(const T* band, int ldab);
  void Refine(const T* band, int ldab, const T* rhs, T* y);

  int n_ = 0, kl_ = 0, ku_ = 0;
  std::unique_ptr<LapackGBMatrix<T, T>> factor_;
  std::vector<int> pivots_;
  std::vector<double> rowScale_, colScale_;
  char equed_ = 'N';
  //! The equilibrated band (LDAB kl + ku + 1); empty without scaling.
  std::vector<T> scaled_;
  bool factorised_ = false;
  std::vector<T> rhs_, work_;
  std::vector<int> iwork_;
  std::vector<double> rwork_;
};

extern template class BandLU<Double>;
extern template class BandLU<Complex>;

} // namespace Tessaron

#endif
