#include "FeBasis/FeSpace/ApproxOrder.hh"

namespace Tessaron {

std::string ApproxOrder::ToString() const {
  if (isIsotropic)
    return std::to_string(isoOrder);
  return anisoOrders.ToString(ToStringFormat(2), "");
}

} // namespace Tessaron
