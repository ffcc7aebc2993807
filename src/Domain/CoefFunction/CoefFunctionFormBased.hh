#ifndef TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONFORMBASED_HH
#define TESSARON_DOMAIN_COEFFUNCTION_COEFFUNCTIONFORMBASED_HH

#include <omp.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Forms/BiLinearForm.hh"
#include "General/Exception.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

//! A coefficient function whose values come from the forms registered per
//! region: it keeps a private copy of each form per evaluation slot, so that
//! the threads of a loop never share one form's buffers. Registration and
//! destruction belong to the serial part of the program.
//!
//! Header only: the forms it stores live above the coefficient functions.
class CoefFunctionFormBased : public CoefFunction {
public:
  using FormMap = std::map<RegionIdType, std::unique_ptr<BiLinearForm>>;

  CoefFunctionFormBased() : integrators_(NumEvaluationSlots()) { dependType_ = SOLUTION; }
  CoefFunctionFormBased(const CoefFunctionFormBased&) = delete;
  CoefFunctionFormBased& operator=(const CoefFunctionFormBased&) = delete;
  //! Inside a parallel team it cannot report an error, and deleting the
  //! forms there is not safe: it ends the process.
  ~CoefFunctionFormBased() override {
    if (omp_get_num_threads() != 1) {
      std::cerr << "CoefFunctionFormBased destroyed inside a parallel region, which is not safe" << std::endl;
      std::abort();
    }
  }

  std::string GetName() const override { return "CoefFunctionFormBased"; }

  //! Stores a clone of form for region in every slot. Refused inside a
  //! parallel team and for a region registered before (nothing is stored).
  virtual void AddIntegrator(BaseBDBInt* form, RegionIdType region) {
    if (omp_get_num_threads() != 1)
      RaiseError("Call from parallel region which is not safe!");
    if (integrators_[0].count(region) != 0)
      RaiseError("Multiply defined region");
    for (UInt slot = 0; slot < integrators_.GetNumSlots(); ++slot)
      integrators_[slot][region].reset(form->Clone());
  }
  //! Deletes every stored form copy.
  virtual void ClearIntegrators() {
    for (UInt slot = 0; slot < integrators_.GetNumSlots(); ++slot)
      integrators_[slot].clear();
  }

  //! The form copies of one slot.
  const FormMap& GetIntegrators(UInt slot = 0) const { return integrators_[slot]; }

protected:
  ThreadLocalStorage<FormMap> integrators_;
};

} // namespace Tessaron

#endif
