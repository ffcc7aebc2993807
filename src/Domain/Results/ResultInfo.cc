/*
 * Turns an entity kind into its name by using its numeric value as index into a fixed table.
 */
#include "Domain/Results/ResultInfo.hh"

#include "General/Exception.hh"

namespace Tessaron {

void EntityUnknownTypeToString(EntityUnknownType type, std::string& out) {
  // The order must follow the values of the enumeration, with FREE last, as the bound below relies
  // on it.
  static const char* const names[] = {"node",        "edge",          "face",       "element",
                                      "surfElement", "region",        "regionAverage",
                                      "surfRegion",  "nodeList",      "coil",       "free"};
  const int value = static_cast<int>(type);
  if (value < 0 || value > static_cast<int>(ResultInfo::FREE))
    RaiseError("Conversion of " << value << " to EntityUnkwownType not possible");
  out = names[value];
}

} // namespace Tessaron
