#ifndef TESSARON_VELAX_PRECOND_ILUTP_PRECOND_HH
#define TESSARON_VELAX_PRECOND_ILUTP_PRECOND_HH

#include "VELAX/precond/BNPrecond.hh"
#include "VELAX/utils/math/CroutLU.hh"

namespace Tessaron {

//! Incomplete LU with threshold and pivoting. Its dropping rule is not
//! operational: the set-up of any matrix with rows reads the settings tau
//! and aux and then fails.
template <class T>
class ILUTP_Precond : public BNPrecond<ILUTP_Precond<T>, CRS_Matrix<T>, T>, public CroutLU<T> {
public:
  ILUTP_Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(CRS_Matrix<T>& A);
  void Apply(const CRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_ILUTP; }

  void DropEntries(UInt k, std::vector<T>& z, std::vector<UInt>& zCols, std::vector<T>& w,
                   std::vector<UInt>& wRows) override;

  Double GetTau() const { return tau_; }
  int GetP() const { return p_; }

private:
  bool factorised_ = false;
  Double tau_ = 0.0;
  int p_ = 0;
};

extern template class ILUTP_Precond<Double>;
extern template class ILUTP_Precond<Complex>;

} // namespace Tessaron

#endif
