#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLCNFACTORISER_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLCNFACTORISER_HH

#include "VELAX/precond/ILDLPrecond/baseildlfactoriser.hh"

namespace Tessaron {

//! ILDL with dropping relative to a running row-norm estimate
//! (experimental): row i picks e_i from 1 - v_i and -1 - v_i, the larger by
//! modulus, adds value * e_i to the sums v_j of its columns, prints the
//! estimate |e_i| on standard error, and drops entries not above
//! threshold / |e_i| (child element ILDLCN, default 0.01, in (0, 1]).
template <class T>
class ILDLCNFactoriser : public BaseILDLFactoriser<T> {
public:
  using typename BaseILDLFactoriser<T>::ParamPtr;

  ILDLCNFactoriser(ParamPtr xml, ParamPtr infoNode);

  void Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                 std::vector<UInt>& colInd, std::vector<T>& values, bool newPattern) override;
};

extern template class ILDLCNFactoriser<Double>;
extern template class ILDLCNFactoriser<Complex>;

} // namespace Tessaron

#endif
