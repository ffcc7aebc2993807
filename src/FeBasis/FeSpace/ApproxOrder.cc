/*
 * Answers order queries for isotropic and anisotropic records alike, branching on isIsotropic.
 */
#include "FeBasis/FeSpace/ApproxOrder.hh"

#include "General/Exception.hh"

namespace Tessaron {

std::string ApproxOrder::ToString() const {
  if (isIsotropic)
    return std::to_string(isoOrder);
  return anisoOrders.ToString(ToStringFormat(2), "");
}

UInt ApproxOrder::GetIsoOrder() const {
  if (!isIsotropic)
    RaiseWarning("Approximation is not isotropic!");
  return isoOrder;
}

// Isotropic records ignore dof, and with dim still 0 they give an empty vector. Otherwise one
// matrix column is copied: with 3 rows and 2 columns, dof 1 yields three orders and dof 2 is
// refused.
StdVector<UInt> ApproxOrder::GetAnisoOrder(UInt dof) const {
  if (isIsotropic)
    return StdVector<UInt>(dim, isoOrder);
  if (dof >= anisoOrders.GetNumCols())
    RaiseError("ApproxOrder: dof " << dof << " was asked for, but the orders are given for "
               << anisoOrders.GetNumCols() << " dofs");
  StdVector<UInt> orders(anisoOrders.GetNumRows());
  for (UInt r = 0; r < orders.GetSize(); ++r)
    orders[r] = anisoOrders[r][dof];
  return orders;
}

} // namespace Tessaron
