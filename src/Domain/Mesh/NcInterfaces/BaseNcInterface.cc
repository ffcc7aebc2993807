/*
 * Keeps the grid as a plain pointer, which the destructor leaves alone.
 */
#include "Domain/Mesh/NcInterfaces/BaseNcInterface.hh"

namespace Tessaron {

BaseNcInterface::BaseNcInterface(Grid* g) : grid(g) {}

BaseNcInterface::~BaseNcInterface() = default;

} // namespace Tessaron
