#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLTPFACTORISER_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLTPFACTORISER_HH

#include "VELAX/precond/ILDLPrecond/baseildlfactoriser.hh"

namespace Tessaron {

//! Threshold ILDL with a fill limit (experimental): in each computed row,
//! entries below threshold (child element ILDLTP, default 0.01, in (0, 1])
//! times the row's 1-norm are dropped, then at most fillVal (default 2)
//! times the mean number of strictly upper entries per row of A are kept,
//! the largest by modulus, ties by smallest column.
template <class T>
class ILDLTPFactoriser : public BaseILDLFactoriser<T> {
public:
  using typename BaseILDLFactoriser<T>::ParamPtr;

  ILDLTPFactoriser(ParamPtr xml, ParamPtr infoNode);

  void Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                 std::vector<UInt>& colInd, std::vector<T>& values, bool newPattern) override;
};

extern template class ILDLTPFactoriser<Double>;
extern template class ILDLTPFactoriser<Complex>;

} // namespace Tessaron

#endif
