#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_BANDCHOLESKY_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_BANDCHOLESKY_HH

#include <vector>

#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! Band Cholesky factorisation (xPBTRF, lower band) of a symmetric positive
//! definite matrix given in symmetric compressed rows, and solves with it
//! (xPBTRS). The stored row i, column j >= i entry a(i,j) goes to band row
//! j - i of column i, that is A(j,i): complex values are conjugated on the
//! way, so a complex matrix is read as the Hermitian matrix of its upper
//! triangle, and a diagonal entry with an imaginary part is refused, as is
//! a non-finite entry. The half-width kd is found anew at every Setup; the
//! band array grows when a later matrix needs more room. A factor whose
//! condition estimate (xPBCON) is below max(1e-14, n * eps) warns that the
//! matrix is singular to working precision.
template <class T>
class BandCholesky {
public:
  //! Copies and factorises A (not changed).
  void Setup(const SCRS_Matrix<T>& A);
  //! Solves with the factorisation of the last Setup; b and x must have n entries.
  void Solve(const Vector<T>& b, Vector<T>& x);
  bool IsFactorised() const { return factorised_; }
  UInt GetBandHalfWidth() const { return kd_; }

private:
  //! xPBCON on the factor; anorm is the 1-norm of the matrix.
  void WarnIfSingular(double anorm) const;

  UInt n_ = 0;
  UInt kd_ = 0;
  std::vector<T> band_;
  bool hasBand_ = false;
  bool factorised_ = false;
  std::vector<T> work_;
};

extern template class BandCholesky<Double>;
extern template class BandCholesky<Complex>;

} // namespace Tessaron

#endif
