/*
 * Defines the destructor out of line, so its code is emitted here.
 */
#include "General/Excitation/Excitation.hh"

namespace Tessaron {

Excitation::~Excitation() = default;

} // namespace Tessaron
