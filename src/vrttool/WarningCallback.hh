#ifndef TESSARON_VRTTOOL_WARNINGCALLBACK_HH
#define TESSARON_VRTTOOL_WARNINGCALLBACK_HH

#include <ostream>

namespace Tessaron {

class Exception;

//! The tool's warning hook: prints the warning's message with its source file
//! and line on the standard error. Never throws.
void WarningCallback(Exception& e);

//! The text of WarningCallback, written on out.
void WriteWarning(const Exception& e, std::ostream& out);

} // namespace Tessaron

#endif
