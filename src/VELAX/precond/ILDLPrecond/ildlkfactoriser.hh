#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLKFACTORISER_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLKFACTORISER_HH

#include <string>

#include "VELAX/precond/ILDLPrecond/baseildlfactoriser.hh"

namespace Tessaron {

//! Level-of-fill ILDL(k): entries of A have level 0, a fill entry from
//! U(k,i) and U(k,j) gets their levels plus 1, and entries above the bound
//! `level` (default 1) of the child element ILDLK are dropped. With
//! saveLevelsFile set, the levels of the factor are written to that file.
template <class T>
class ILDLKFactoriser : public BaseILDLFactoriser<T> {
public:
  using typename BaseILDLFactoriser<T>::ParamPtr;

  ILDLKFactoriser(ParamPtr xml, ParamPtr infoNode);

  void Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                 std::vector<UInt>& colInd, std::vector<T>& values, bool newPattern) override;

  //! Writes the fill levels (plus 1, so an entry of A shows 1) of U as a
  //! MatrixMarket coordinate file.
  static void ExportFillLevels(const std::string& fileName, const std::vector<UInt>& rowPtr,
                               const std::vector<UInt>& colInd, const std::vector<UInt>& levels);

private:
  bool logging_ = false;
  UInt level_ = 1;
};

//! Zero fill: the factor keeps exactly the strict upper pattern of A.
template <class T>
class ILDL0Factoriser : public BaseILDLFactoriser<T> {
public:
  using typename BaseILDLFactoriser<T>::ParamPtr;

  ILDL0Factoriser(ParamPtr xml, ParamPtr infoNode) : BaseILDLFactoriser<T>(std::move(xml), std::move(infoNode)) {}

  void Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                 std::vector<UInt>& colInd, std::vector<T>& values, bool newPattern) override;
};

extern template class ILDLKFactoriser<Double>;
extern template class ILDLKFactoriser<Complex>;
extern template class ILDL0Factoriser<Double>;
extern template class ILDL0Factoriser<Complex>;

} // namespace Tessaron

#endif
