#include "General/ConsoleColor.hh"

#include <iostream>
#include <unistd.h>

namespace Tessaron {

namespace {
// Select Graphic Rendition codes: bright blue foreground, and the default
// rendition that the terminal had before the program coloured anything.
const char* const brightBlue = "\033[94m";
const char* const defaultRendition = "\033[0m";

// The descriptor behind one of the two standard streams, or -1 for any other
// stream (files, string streams, streams on other buffers).
int ConsoleDescriptor(const std::ostream& os) {
  if (&os == &std::cout)
    return STDOUT_FILENO;
  if (&os == &std::cerr)
    return STDERR_FILENO;
  return -1;
}
} // namespace

bool consoleColors = true;

ConsoleColorState consoleColorState = {STDOUT_FILENO, isatty(STDOUT_FILENO) == 1, defaultRendition};

std::ostream& WriteConsoleColor(std::ostream& os, const char* code) {
  os.flush();
  if (!consoleColors)
    return os;
  const int fd = ConsoleDescriptor(os);
  if (fd < 0)
    return os;
  consoleColorState.console = fd;
  consoleColorState.isTerminal = isatty(fd) == 1;
  if (consoleColorState.isTerminal)
    os << code << std::flush;
  return os;
}

std::ostream& ColorBrightBlue(std::ostream& os) {
  return WriteConsoleColor(os, brightBlue);
}

std::ostream& ColorReset(std::ostream& os) {
  return WriteConsoleColor(os, consoleColorState.originalAttributes);
}

} // namespace Tessaron
