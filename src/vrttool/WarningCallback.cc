#include "vrttool/WarningCallback.hh"

#include <iostream>

#include "General/ConsoleColor.hh"
#include "General/Exception.hh"

namespace Tessaron {

void WriteWarning(const Exception& e, std::ostream& out) {
  const std::string message = e.GetMsg();
  const std::string file = e.GetFile();
  const unsigned int line = static_cast<unsigned int>(e.GetLine());
  out << "\n " << ColorBrightBlue << "WARNING:" << ColorReset << "\n " << message << std::endl;
  out << "\n(" << file << ", Line " << line << ")\n\n";
}

void WarningCallback(Exception& e) {
  try {
    WriteWarning(e, std::cerr);
  } catch (...) {
    // A warning must never turn into an error of its own.
  }
}

} // namespace Tessaron
