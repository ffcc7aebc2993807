/*
 * Defines the two shared trees; both pointers start out empty.
 */
#include "vrttool/ToolGlobals.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"

namespace Tessaron {

std::shared_ptr<ParamNode> toolOptions;
std::shared_ptr<ParamNode> toolInfo;

} // namespace Tessaron
