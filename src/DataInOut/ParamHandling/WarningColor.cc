/*
 * Supplies a red text manipulator by handing its escape sequence to WriteConsoleColor.
 */
#include "DataInOut/ParamHandling/WarningColor.hh"

#include "General/ConsoleColor.hh"

namespace Tessaron {

std::ostream& ColorRed(std::ostream& os) { return WriteConsoleColor(os, "\033[91m"); }

} // namespace Tessaron
