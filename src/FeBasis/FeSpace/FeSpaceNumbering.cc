// Equation numbering of the carriers' dofs: free dofs first, inhomogeneous
// Dirichlet dofs after them, 0 for homogeneous Dirichlet dofs and -n for a
// slave of unknown n. Carriers are walked in ascending number so the
// numbering does not depend on hash-table order.
#include <algorithm>
#include <deque>

#include "FeBasis/FeSpace/FeSpace.hh"
#include "FeBasis/FeSpace/SortedKeys.hh"

namespace Tessaron {

void FeSpace::MapNodalEqns(int phase) {
  if (phase != 1 && phase != 2)
    RaiseError("In FeSpace::MapNodalEqns(): Supplied wrong argument for the numbering phase");
  const UInt numDofs = GetNumDofs();
  // Markers are checked before anything is numbered: a marker beyond the
  // dofs or on a carrier the space does not have would index out of range.
  for (const auto& [carrier, markers] : carrierBcTypes) {
    if (carrierEntityType.count(carrier) == 0)
      RaiseError("Carrier " << carrier << " has boundary-condition markers but is no carrier of the space");
    if (markers.GetSize() != numDofs)
      RaiseError("Carrier " << carrier << " has " << markers.GetSize()
                 << " boundary-condition markers, but the function has " << numDofs << " dofs");
  }
  if (phase == 1) {
    NumberFreeDofs(numDofs);
    return;
  }
  NumberFixedDofs(numDofs);
  ResolveConstraints(numDofs);
}

void FeSpace::NumberFreeDofs(UInt numDofs) {
  carrierEqns.reserve(carrierEntityType.size());
  for (const auto& [carrier, type] : carrierEntityType) {
    StdVector<int>& eqns = carrierEqns[carrier];
    if (eqns.GetSize() == 0 && numDofs > 0)
      eqnStore.Wrap(eqns, numDofs, unsetEqn);
    const auto marked = carrierBcTypes.find(carrier);
    for (UInt j = 0; j < numDofs; ++j) {
      const bool free = marked != carrierBcTypes.end() ? marked->second[j] == NOBC : eqns[j] == unsetEqn;
      if (!free)
        continue;
      eqns[j] = static_cast<int>(++numEqns);
      ++numFreeEqns;
    }
  }
}

void FeSpace::NumberFixedDofs(UInt numDofs) {
  for (UInt carrier : SortedKeys(carrierBcTypes)) {
    const StdVector<int>& markers = carrierBcTypes.at(carrier);
    StdVector<int>& eqns = carrierEqns[carrier];
    if (eqns.GetSize() != numDofs)
      eqns.Resize(numDofs, unsetEqn);
    for (UInt j = 0; j < numDofs; ++j) {
      if (markers[j] == IDBC)
        eqns[j] = static_cast<int>(++numEqns);
      else if (markers[j] == HDBC)
        eqns[j] = 0;
    }
  }
}

void FeSpace::ResolveConstraints(UInt numDofs) {
  std::deque<std::pair<UInt, UInt>> waiting;
  for (const auto& [slave, master] : constraints) {
    const auto masterEqns = carrierEqns.find(master.first);
    if (masterEqns == carrierEqns.end())
      RaiseError("Master node of constraints could not be found");
    const auto slaveEqns = carrierEqns.find(slave.first);
    if (slaveEqns == carrierEqns.end())
      RaiseError("Slave node of constraints could not be found");
    if (master.second >= numDofs || slave.second >= numDofs)
      RaiseError("The constraint of carrier " << slave.first << ", dof " << slave.second << " on carrier "
                 << master.first << ", dof " << master.second << " names a dof beyond the function's "
                 << numDofs << " dofs");
    const int k = masterEqns->second[master.second];
    if (k == unsetEqn)
      waiting.push_back(slave);
    else
      slaveEqns->second[slave.second] = k > 0 ? -k : k;
  }
  // Slaves of slaves: each pass through the queue must resolve at least one,
  // else the remaining constraints form a cycle.
  while (!waiting.empty()) {
    const std::size_t pass = waiting.size();
    bool progress = false;
    for (std::size_t i = 0; i < pass; ++i) {
      const std::pair<UInt, UInt> slave = waiting.front();
      waiting.pop_front();
      const std::pair<UInt, UInt>& master = constraints.at(slave);
      const int k = carrierEqns.at(master.first)[master.second];
      if (k == unsetEqn) {
        waiting.push_back(slave);
        continue;
      }
      carrierEqns.at(slave.first)[slave.second] = k > 0 ? -k : k;
      progress = true;
    }
    if (!progress)
      RaiseError("The constraints of carrier " << waiting.front().first << ", dof " << waiting.front().second
                 << " form a cycle: no chain of masters ends at a dof that is not a slave");
  }
}

} // namespace Tessaron
