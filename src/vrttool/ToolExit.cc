/*
 * Throws the code only after flushing, so printed output precedes the unwinding.
 */
#include "vrttool/ToolExit.hh"

#include <iostream>

namespace Tessaron {

void ExitTool(int code) {
  std::cout.flush();
  std::cerr.flush();
  throw ToolExit{code};
}

} // namespace Tessaron
