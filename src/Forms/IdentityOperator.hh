#ifndef TESSARON_FORMS_IDENTITYOPERATOR_HH
#define TESSARON_FORMS_IDENTITYOPERATOR_HH

#include "Forms/BaseBOperator.hh"
#include "General/Exception.hh"

namespace Tessaron {

//! The operator of the shape-function values themselves, one row per
//! component: it maps an element's coefficients to the function's value at a
//! point. FE is the element family (FeH1 or FeHCurl), D the space dimension,
//! DOFS the components per node, T the entry type of the function using it.
//! The operator matrix is not built yet: asking for it raises.
template <class FE, UInt D, UInt DOFS, class T>
class IdentityOperator : public BaseBOperator {
public:
  IdentityOperator() = default;
  IdentityOperator* Clone() const override { return new IdentityOperator(*this); }

  using BaseBOperator::CalcOpMat;
  using BaseBOperator::CalcOpMatTransposed;
  void CalcOpMat(Matrix<double>&, const LocPointMapped&, BaseFE*) override { NotBuilt(); }
  void CalcOpMatTransposed(Matrix<double>&, const LocPointMapped&, BaseFE*) override { NotBuilt(); }

  UInt GetDiffOrder() const override { return 0; }
  UInt GetDimDof() const override { return DOFS; }
  UInt GetDimSpace() const override { return D; }
  UInt GetDimElem() const override { return D; }
  UInt GetDimDMat() const override { return 1; }

private:
  [[noreturn]] static void NotBuilt() { RaiseError("IdentityOperator: the operator matrix is not built yet"); }
};

} // namespace Tessaron

#endif
