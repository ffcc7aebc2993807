// The wvt mode needs the finite-element spaces and forms, which are not part
// of this build yet: it reports that it is not available (the run ends on
// the error path with exit code 255). The file modes live in vrttool/modes.

#include "General/Exception.hh"
#include "vrttool/Modes.hh"

namespace Tessaron {

void RunWvt(const std::shared_ptr<ParamNode>&, const std::shared_ptr<ParamNode>&) {
  RaiseError("The mode 'wvt' is not available in this build: it needs the finite-element spaces "
             "and forms, which are not part of it.");
}

} // namespace Tessaron
