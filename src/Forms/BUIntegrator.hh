#ifndef TESSARON_FORMS_BUINTEGRATOR_HH
#define TESSARON_FORMS_BUINTEGRATOR_HH

#include <memory>
#include <string>
#include <type_traits>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Forms/BaseBOperator.hh"
#include "Forms/LinearForm.hh"

namespace Tessaron {

//! The right-hand-side integrator factor · ∫ Bᵀ c dΩ of a coefficient c
//! tested with the operator B. N plays no part. The element vector itself
//! is not built yet: the base refuses it.
template <class T, UInt N>
class BUIntegrator : public LinearForm {
public:
  //! Takes ownership of bOp.
  BUIntegrator(BaseBOperator* bOp, const T& factor, std::shared_ptr<CoefFunction> coef, bool updatedGeo,
               bool coefPerIntPoint, bool realPartOfComplex, const std::string& tag)
      : LinearForm(updatedGeo), bOp_(bOp), factor_(factor), tag_(tag), coefPerIntPoint_(coefPerIntPoint),
        coef_(std::move(coef)) {
    name_ = "RhsBUIntegrator";
    realPartOfComplex_ = realPartOfComplex;
  }
  BUIntegrator(const BUIntegrator& other)
      : LinearForm(other), bOp_(other.bOp_ ? other.bOp_->Clone() : nullptr), factor_(other.factor_),
        tag_(other.tag_), coefPerIntPoint_(other.coefPerIntPoint_), coef_(other.coef_), numDofs_(other.numDofs_) {}
  BUIntegrator* Clone() const override { return new BUIntegrator(*this); }

  bool IsComplex() const override { return std::is_same_v<T, Complex>; }
  //! Also takes the space's number of dofs per node.
  void SetFeSpace(std::shared_ptr<FeSpace> space) override {
    LinearForm::SetFeSpace(space);
    numDofs_ = feSpace_ ? feSpace_->GetNumDofs() : 0;
  }
  void PrepareAssembly() override {
    if (coef_)
      coef_->ModelNoOperation();
  }
  std::shared_ptr<CoefFunction> GetCoef() const { return coef_; }
  std::string GetTag() const { return tag_; }

  BaseBOperator* GetBOp() const { return bOp_.get(); }
  const T& GetFactor() const { return factor_; }
  bool EvaluatesPerIntPoint() const { return coefPerIntPoint_; }
  UInt GetNumDofs() const { return numDofs_; }

private:
  std::unique_ptr<BaseBOperator> bOp_;
  T factor_;
  std::string tag_;
  //! False: the coefficient is taken once at the element's midpoint.
  bool coefPerIntPoint_;
  std::shared_ptr<CoefFunction> coef_;
  UInt numDofs_ = 0;
};

} // namespace Tessaron

#endif
