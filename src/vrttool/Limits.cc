/*
 * Prints the compile-time grid limits as plain name and value pairs or as CMake commands.
 */
#include "vrttool/Limits.hh"

namespace Tessaron {

void PrintLimits(const std::string& value, std::ostream& out) {
  // Exact match only; any other value, even "CMake", selects plain lines: "SOFT_NODE_LIMIT 800"
  // instead of "SET(SOFT_NODE_LIMIT 800)".
  const bool cmake = value == "cmake";
  const std::pair<const char*, unsigned int> limits[] = {{"SOFT_NODE_LIMIT", SOFT_NODE_LIMIT},
                                                         {"HARD_NODE_LIMIT", HARD_NODE_LIMIT},
                                                         {"SOFT_ELEM_LIMIT", SOFT_ELEM_LIMIT},
                                                         {"HARD_ELEM_LIMIT", HARD_ELEM_LIMIT}};
  out << std::endl;
  for (const auto& [name, limit] : limits) {
    if (cmake)
      out << "SET(" << name << " " << limit << ")" << std::endl;
    else
      out << name << " " << limit << std::endl;
  }
  out << std::endl;
}

} // namespace Tessaron
