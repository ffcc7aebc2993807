#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLPRECOND_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_ILDLPRECOND_HH

#include <memory>
#include <vector>

#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/precond/BNPrecond.hh"
#include "VELAX/precond/ILDLPrecond/baseildlfactoriser.hh"
#include "VELAX/utils/math/LDLSystemSolve.hh"

namespace Tessaron {

//! Incomplete L D L^T preconditioner of a sparseSym matrix (complex:
//! complex symmetric). The name of its parameter element picks the
//! factoriser: ILDL0 (zero fill), ILDLK (level of fill), ILDLTP (threshold
//! and fill limit) or ILDLCN (row-norm estimate). Apply solves with the
//! factor; saveFacFile ("ildl_fac.out") with savePatternOnly writes it.
template <class T>
class ILDLPrecond : public BNPrecond<ILDLPrecond<T>, SCRS_Matrix<T>, T>, public LDLSystemSolve<T> {
public:
  ILDLPrecond(const BaseMatrix& sysMat, BasePrecond::ParamPtr precondNode, BasePrecond::ParamPtr parentInfo);
  ~ILDLPrecond() override;

  //! Refuses another storage than sparseSym and a changed dimension, then
  //! factorises anew.
  void Setup(BaseMatrix& sysMat) override;
  void Apply(const SCRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return precondType_; }

  //! Writes F = D + L^T (or its pattern) as a MatrixMarket file.
  void ExportFactorisation(const char* fileName, bool patternOnly) const;

  const std::vector<UInt>& GetFactorRowPtr() const { return factorRowPtr_; }
  const std::vector<UInt>& GetFactorColInd() const { return factorColInd_; }
  const std::vector<T>& GetFactorValues() const { return factorValues_; }
  //! 1 / D after Setup.
  const std::vector<T>& GetFactorInvDiag() const { return factorDiag_; }

private:
  void GenerateFactoriserObject();

  std::unique_ptr<BaseILDLFactoriser<T>> factoriser_;
  PrecondType precondType_ = NO_PRECOND;
  bool isFactorised_ = false;
  UInt sysMatDim_ = 0;
  bool logging_ = false;
  std::vector<T> factorValues_;
  std::vector<UInt> factorColInd_;
  std::vector<UInt> factorRowPtr_;
  std::vector<T> factorDiag_;
};

extern template class ILDLPrecond<Double>;
extern template class ILDLPrecond<Complex>;

} // namespace Tessaron

#endif
