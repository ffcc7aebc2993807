/*
 * Ties a linear form to its function and delivers the equation numbers of an entity. SetFeFunction
 * must come before GetEqns, which locks the weakly held function and raises an error if it is
 * gone.
 */
#include "Forms/Assembly/LinearFormContext.hh"

#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/LinearForm.hh"
#include "General/Exception.hh"

namespace Tessaron {

LinearFormContext::LinearFormContext(LinearForm* form) : form_(form) {
  if (!form_)
    RaiseError("LinearFormContext: no linear form given");
}

// Defined here because deleting form_ needs the complete LinearForm, which the header only
// declares.
LinearFormContext::~LinearFormContext() = default;

void LinearFormContext::SetFeFunction(const std::shared_ptr<BaseFeFunction>& fct) {
  if (!fct)
    RaiseError("LinearFormContext for form '" << form_->GetName() << "': no function given");
  fct_ = fct;
  result_ = fct->GetResultInfo();
  pde_ = fct->GetPDE();
  form_->SetFeSpace(fct->GetFeSpace());
}

std::shared_ptr<BaseFeFunction> LinearFormContext::GetFunction() const {
  std::shared_ptr<BaseFeFunction> fct = fct_.lock();
  if (!fct)
    RaiseError("LinearFormContext for form '" << form_->GetName()
               << "': the function is not set or no longer exists");
  return fct;
}

void LinearFormContext::GetEqns(const EntityIterator& ent, StdVector<int>& eqns, int& fctId) const {
  const std::shared_ptr<BaseFeFunction> fct = GetFunction();
  fct->GetFeSpace()->GetEqns(eqns, ent);
  fctId = fct->GetFctId();
}

bool LinearFormContext::GetPassFlag() const {
  switch (typeOfLinearForm_) {
  case 0:
    return form_->IsMarked();
  case 1:
    return false;
  case 2:
    return true;
  // SetTypeOfLinearForm stores its value unchecked, so a kind outside 0 to 2 raises an error only
  // here.
  default:
    RaiseError("WRONG type_of_linear_form chosen");
  }
}

} // namespace Tessaron
