#ifndef TESSARON_FORMS_BBINT_HH
#define TESSARON_FORMS_BBINT_HH

#include <memory>
#include <type_traits>

#include "Forms/BiLinearForm.hh"

namespace Tessaron {

//! The bilinear integrator Bᵀ c B with a scalar coefficient c and a constant
//! factor (the mass integrator of projections with B the identity). The
//! element matrix itself is not built yet: the base refuses it.
template <class T, class D>
class BBInt : public BaseBDBInt {
public:
  //! Takes ownership of bOp; a coefficient that is not scalar is refused.
  BBInt(BaseBOperator* bOp, std::shared_ptr<CoefFunction> coef, const T& factor, bool updatedGeo)
      : BaseBDBInt(updatedGeo), bOp_(bOp), factor_(factor), coef_(std::move(coef)) {
    if (!coef_ || coef_->GetDimType() != SCALAR)
      RaiseError("BBInt: the coefficient of a BBInt integrator must be scalar");
    kind_ = 2;
    name_ = "BBInt";
    formFlag_ = true;
  }
  BBInt(const BBInt& other)
      : BaseBDBInt(other), bOp_(other.bOp_->Clone()), kernel_(other.kernel_), factor_(other.factor_),
        coef_(other.coef_) {}
  BBInt* Clone() const override { return new BBInt(*this); }

  void SetFeSpace(std::shared_ptr<FeSpace> space) override { StoreSpaces(space, colSpace_); }
  void SetFeSpace(std::shared_ptr<FeSpace> rowSpace, std::shared_ptr<FeSpace> colSpace) override {
    StoreSpaces(std::move(rowSpace), std::move(colSpace));
  }
  bool IsComplex() const override { return std::is_same_v<T, Complex>; }
  bool IsSolutionOrSpaceDependent() const override {
    return coef_->GetDependType() == SOLUTION || coef_->GetDependType() == SPACE;
  }
  CoefDependType GetCoefDependency() const override { return coef_->GetDependType(); }
  void SetBCoefFunctionOpB(std::shared_ptr<CoefFunction> coef) override { bOp_->SetCoef(std::move(coef)); }

  BaseBOperator* GetBOp() override { return bOp_.get(); }
  std::shared_ptr<CoefFunction> GetCoef() override { return coef_; }
  const T& GetFactor() const { return factor_; }

private:
  std::unique_ptr<BaseBOperator> bOp_;
  //! Work matrix of the kernel.
  Matrix<T> kernel_;
  T factor_;
  std::shared_ptr<CoefFunction> coef_;
};

} // namespace Tessaron

#endif
