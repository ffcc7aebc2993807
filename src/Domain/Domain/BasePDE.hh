#ifndef TESSARON_DOMAIN_DOMAIN_BASEPDE_HH
#define TESSARON_DOMAIN_DOMAIN_BASEPDE_HH

#include "General/AnalysisTypes.hh"

namespace Tessaron {

//! The partial differential equation of an analysis as the domain hands it
//! out. The conversion tool solves none, so this holds what readers and
//! writers ask of a PDE: the number of the analysis step it is in, which
//! changes whenever the analysis moves to another time or frequency step.
//! Equations of a simulation derive from it.
class BasePDE : public BasePDEEnums {
public:
  virtual ~BasePDE() = default;

  virtual int GetActStep() const { return actStep_; }
  void SetActStep(int step) { actStep_ = step; }

protected:
  int actStep_ = 0;
};

} // namespace Tessaron

#endif
