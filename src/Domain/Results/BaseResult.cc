/*
 * Gives result containers the virtual destructor through which they are destroyed.
 */
#include "Domain/Results/BaseResult.hh"

namespace Tessaron {

BaseResult::~BaseResult() = default;

} // namespace Tessaron
