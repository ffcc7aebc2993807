#ifndef TESSARON_VELAX_PRECOND_ILUK_PRECOND_HH
#define TESSARON_VELAX_PRECOND_ILUK_PRECOND_HH

#include "VELAX/precond/BNPrecond.hh"
#include "VELAX/utils/math/CroutLU.hh"

namespace Tessaron {

//! Incomplete LU with dropping by level of fill, ILU(k), on the Crout
//! factorisation: a candidate whose level exceeds the setting level
//! (default 1) is dropped. Level 0 keeps exactly the pattern of A. The
//! factor file is written when the setting saveFacFile is present.
template <class T>
class ILUK_Precond : public BNPrecond<ILUK_Precond<T>, CRS_Matrix<T>, T>, public CroutLU<T> {
public:
  ILUK_Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(CRS_Matrix<T>& A);
  void Apply(const CRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_ILUK; }

  void DropEntries(UInt k, std::vector<T>& z, std::vector<UInt>& zCols, std::vector<T>& w,
                   std::vector<UInt>& wRows) override;

  UInt GetLevelBound() const { return levelBound_; }

private:
  UInt levelBound_ = 0;
};

extern template class ILUK_Precond<Double>;
extern template class ILUK_Precond<Complex>;

} // namespace Tessaron

#endif
