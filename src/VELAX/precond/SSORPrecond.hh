#ifndef TESSARON_VELAX_PRECOND_SSORPRECOND_HH
#define TESSARON_VELAX_PRECOND_SSORPRECOND_HH

#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/precond/BNPrecond.hh"

namespace Tessaron {

//! Symmetric successive over-relaxation: one forward and one backward SOR
//! sweep with the factor omega (read at every apply, default 1.7) from
//! z = 0. The set-up keeps only the reciprocal diagonal; the sweeps read the
//! matrix itself. Complex matrices are complex symmetric (no conjugation).
template <class T>
class SSORPrecond : public BNPrecond<SSORPrecond<T>, CRS_Matrix<T>, T> {
public:
  SSORPrecond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(CRS_Matrix<T>& A);
  //! z = M^-1 r. z is zeroed before r is read, so both must be distinct.
  void Apply(const CRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_SSOR; }

private:
  std::vector<T> invDiag_;
  UInt size_ = 0;
};

extern template class SSORPrecond<Double>;
extern template class SSORPrecond<Complex>;

} // namespace Tessaron

#endif
