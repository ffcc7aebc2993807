#ifndef TESSARON_VRTTOOL_TOOLEXIT_HH
#define TESSARON_VRTTOOL_TOOLEXIT_HH

namespace Tessaron {

//! Ends the run with an exit code from deep inside a mode: thrown, and caught
//! by main only, which returns the code without writing the run-information
//! file. It is not a std::exception, so handlers for errors let it pass, and
//! unwinding releases every grid, reader and writer on the way.
struct ToolExit {
  int code;
};

//! Flushes the standard streams and ends the run with code.
[[noreturn]] void ExitTool(int code);

} // namespace Tessaron

#endif
