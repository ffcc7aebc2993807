/*
 * Provides the defaults of the finite elements: function counts and directional orders are derived
 * from what the concrete element reports, and most other queries raise until overridden.
 */
#include "FeBasis/Elements/BaseFE.hh"

namespace Tessaron {

UInt BaseFE::GetNumFncsOfType(EntityType type, UInt dof) {
  StdVector<UInt> counts;
  GetNumFncsPerEntity(counts, type, dof);
  // Adds up the counts per entity: three edges with 2 functions each give 6.
  UInt sum = 0;
  for (UInt c : counts)
    sum += c;
  return sum;
}

// Leaves the permutation as passed in.
void BaseFE::GetNodalPermutation(StdVector<UInt>&, const Elem*, EntityType, UInt) {}

UInt BaseFE::GetIsoOrder() const {
  RaiseError("Not implemented");
}

UInt BaseFE::GetMaxOrder() const {
  RaiseError("Not implemented");
}

void BaseFE::GetAnisoOrder(StdVector<UInt>& order) const {
  // The global table is only read here: a type without an entry has dimension 0.
  auto entry = Elem::shapes.find(feType);
  const UInt dim = entry == Elem::shapes.end() ? 0 : entry->second.dim;
  // Raises unless the concrete element overrides GetIsoOrder; asked before the resize, so order is
  // then still unchanged.
  const UInt iso = GetIsoOrder();
  order.Resize(dim);
  order.Init(iso);
}

void BaseFE::Triangulate(StdVector<StdVector<UInt>>&) const {
  RaiseError("Triangulation not available for the selected element type!");
}

void BaseFE::ComputeMonomialCoefficients(Matrix<UInt>&, Matrix<double>&) {
  RaiseError("Not implemented in base class");
}

std::string BaseFE::GetSpaceName() const {
  RaiseError("Not implemented in base class");
}

} // namespace Tessaron
