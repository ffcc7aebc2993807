/*
 * Holds the shared base of the preconditioners, the identity preconditioner and the helpers that
 * concrete ones call. Timers hang below infoNode, which a constructor must fill before InitTimers
 * runs. The two checks raise on a size mismatch, so that a caller may loop over raw arrays
 * afterwards.
 */
#include "VELAX/precond/BasePrecond.hh"

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"

namespace Tessaron {

BasePrecond::~BasePrecond() {
  runTimer.reset();
  setupTimer.reset();
  infoNode.reset();
  xml.reset();
}

// Needs the finished object: called from a base constructor, the virtual GetPrecondType would
// still give NO_PRECOND and so the wrong timer name.
void BasePrecond::InitTimers() {
  const std::string name = PrecondTypeEnum.ToString(GetPrecondType());
  ParamNode::SharedPtr summary = infoNode->Get("summary");
  setupTimer = summary->Get("precond_" + name + "_setup/timer")->AsTimer();
  runTimer = summary->Get("precond_" + name + "_run/timer")->AsTimer();
}

void BasePrecond::SetupAux(BaseMatrix&, BaseMatrix&, int, const StdVector<StdVector<UInt>>&,
                           const StdVector<UInt>&) {}

void BasePrecond::Export(BaseMatrix& target) {
  RaiseWarning("Using fall-back default export for preconditioner matrix");
  target.Init();
}

IdPrecondStd::IdPrecondStd(ParamPtr, ParamPtr info) {
  infoNode = info->Get("idPrecond");
}

// Does not look at isSetup, which the empty Setup leaves false.
void IdPrecondStd::Apply(const BaseMatrix&, const BaseVector& r, BaseVector& z) {
  z = r;
}

// A null programOptions counts as not detailed, so repeated calls then share one child.
ParamNode::SharedPtr PrecondInfoChild(const ParamNode::SharedPtr& info, const std::string& name) {
  const bool detailed = programOptions && programOptions->IsDetailed();
  return info->Get(name, detailed ? ParamNode::APPEND : ParamNode::INSERT);
}

void CheckPrecondMatrix(const char* name, UInt size, const BaseMatrix& A) {
  if (A.GetNumRows() != size || A.GetNumCols() != size)
    RaiseError(name << " built for " << size << " rows cannot work with a " << A.GetNumRows() << " x "
               << A.GetNumCols() << " matrix");
}

void CheckPrecondVectors(const char* name, UInt size, const BaseVector& r, const BaseVector& z) {
  if (r.GetSize() != size || z.GetSize() != size)
    RaiseError(name << " of " << size << " rows cannot apply to vectors of size " << r.GetSize()
               << " and " << z.GetSize());
}

} // namespace Tessaron
