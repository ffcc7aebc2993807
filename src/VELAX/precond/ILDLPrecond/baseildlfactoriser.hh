#ifndef TESSARON_VELAX_PRECOND_ILDLPRECOND_BASEILDLFACTORISER_HH
#define TESSARON_VELAX_PRECOND_ILDLPRECOND_BASEILDLFACTORISER_HH

#include <memory>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/SCRS_Matrix.hh"

namespace Tessaron {

//! Computes an incomplete L D L^T factor of a sparseSym matrix for the ILDL
//! preconditioner, in the layout of LDLSystemSolve: diag holds D itself (not
//! inverted), rowPtr/colInd/values the strict upper factor U = L^T with
//! ascending columns per row. Complex factors are complex symmetric.
template <class T>
class BaseILDLFactoriser {
public:
  using ParamPtr = std::shared_ptr<ParamNode>;

  BaseILDLFactoriser(ParamPtr xml, ParamPtr infoNode) : xml_(std::move(xml)), infoNode_(std::move(infoNode)) {}
  virtual ~BaseILDLFactoriser() = default;

  //! Empties and fills the four vectors with the factor of A; newPattern is
  //! accepted for the callers and not used.
  virtual void Factorise(const SCRS_Matrix<T>& A, std::vector<T>& diag, std::vector<UInt>& rowPtr,
                         std::vector<UInt>& colInd, std::vector<T>& values, bool newPattern) = 0;

  UInt GetDimension() const { return sysMatDim_; }

protected:
  ParamPtr xml_;
  ParamPtr infoNode_;
  UInt sysMatDim_ = 0;
};

} // namespace Tessaron

#endif
