// What the algebraic system asks of a numbered space: the split of the
// function's equations into blocks and condensation groups, and the geometry
// of every equation.
#include <algorithm>

#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

// Hands the numbered equations to the algebraic system, first as sets of equations per block and
// then as a map from equation to geometry. Both functions read carrierEqns and entityCarriers, so
// the space must be numbered before they are called, and both need the finite-element function for
// its id. With static condensation, equations of element interiors are split off into a block of
// their own, with one group per entity. The geometry map takes edges in SPACE_HCURL and grid nodes
// otherwise.
void FeSpace::CheckSolStrategy(BlockEqns& blocks, CondensationGroups& groups) {
  if (!solStrategy)
    RaiseError("FeSpace::CheckSolStrategy: the space has no solution strategy (Init was not called)");
  if (dynamic_cast<SolStrategyStd*>(solStrategy.get()) == nullptr)
    RaiseError("Currently we just support the standard solution strategy for H1.");
  const int id = LockFunction("CheckSolStrategy")->GetFctId();
  // Without condensation one block holds everything. Equation numbers run from 1 to numEqns
  // without gaps, so counting is enough and no carrier has to be visited.
  if (!solStrategy->UseStaticCondensation()) {
    blocks.Resize(1);
    for (UInt e = 1; e <= numEqns; ++e)
      blocks[0][id].insert(static_cast<int>(e));
    return;
  }
  groups[0] = StdVector<std::set<int>>();
  // The entity inside an element is its volume interior in 3D but its face in a 2D grid.
  const EntityType inner = grid->GetDim() == 3 ? INTERIOR : FACE;
  std::set<int> innerEqns;
  // The table walks its entities in ascending number.
  for (const auto& [entity, carriers] : entityCarriers[inner]) {
    std::set<int> group;
    for (UInt c : carriers) {
      const auto eqns = carrierEqns.find(c);
      if (eqns == carrierEqns.end())
        continue;
      group.insert(eqns->second.begin(), eqns->second.end());
    }
    innerEqns.insert(group.begin(), group.end());
    // Groups stay separate per entity, while innerEqns holds their union; entities without
    // equations leave no empty group behind.
    if (!group.empty())
      groups[1].Push_back(group);
  }
  blocks.Resize(2);
  // Block 0 is the complement of the inner equations: with numEqns = 6 and inner equations {4, 5}
  // it receives 1, 2, 3, 6.
  for (UInt e = 1; e <= numEqns; ++e)
    if (innerEqns.count(static_cast<int>(e)) == 0)
      blocks[0][id].insert(static_cast<int>(e));
  blocks[1][id] = innerEqns;
}

void FeSpace::GetIndexGeometryMapping(std::unordered_map<int, IndexGeometry>& map, int& maxIndex, UInt& numDofs) {
  std::shared_ptr<BaseFeFunction> function = LockFunction("GetIndexGeometryMapping");
  AlgebraicSys* sys = function->GetAlgSys();
  StdVector<UInt> blocks, rows;
  if (sys != nullptr)
    sys->GetFctSBMIndices(static_cast<UInt>(function->GetFctId()), blocks, rows);
  // The row of a positive equation; 0 without a system.
  auto rowOf = [&rows, sys](int eqn) -> UInt {
    if (sys == nullptr || eqn <= 0)
      return 0;
    // Equations count from 1 and rows from 0, so equation n is found at rows[n - 1] and n may
    // equal the size.
    if (static_cast<UInt>(eqn) > rows.GetSize())
      RaiseError("FeSpace::GetIndexGeometryMapping: equation " << eqn << " lies beyond the " << rows.GetSize()
                 << " equations the algebraic system holds for the function");
    return rows[eqn - 1];
  };

  if (spaceType == SPACE_HCURL) {
    numDofs = 1;
    if (sys == nullptr)
      return;
    ElemSet elems;
    GetElems(elems);
    // Neighbouring elements share edges; this set makes the first element that meets a row supply
    // its geometry.
    std::set<UInt> metRows;
    const CarrierLists& edges = entityCarriers[EDGE];
    StdVector<UInt> edgeNodes;
    for (const Elem* elem : elems) {
      const ElemExtendedInfo& ext = EntitiesOf(elem);
      for (UInt i = 0; i < ext.edges.GetSize(); ++i) {
        const int g = ext.edges[i];
        const UInt k = static_cast<UInt>(g < 0 ? -g : g);
        const auto carriers = edges.find(k);
        if (carriers == edges.end())
          continue;
        // One edge can describe only one unknown, so a second carrier on it could not be told
        // apart by geometry.
        if (carriers->second.GetSize() > 1)
          RaiseError("FeSpace: Index<->Geometry mapping for edges only works for 0th order EdgeElements!");
        for (UInt c : carriers->second) {
          const int n = carrierEqns.at(c)[0];
          // Homogeneous Dirichlet dofs (0) and slaves (negative) have no row of their own.
          if (n <= 0)
            continue;
          const UInt r = rowOf(n);
          if (!metRows.insert(r).second)
            continue;
          elem->GetEdgeNodes(static_cast<int>(k), edgeNodes);
          IndexGeometry& geo = map[n];
          geo.index = r;
          geo.node = 0;
          geo.points.Resize(2);
          grid->GetNodeCoordinate(geo.points[0], edgeNodes[0], false);
          grid->GetNodeCoordinate(geo.points[1], edgeNodes[1], false);
          geo.nodes = edgeNodes;
          if (g < 0)
            std::swap(geo.nodes[0], geo.nodes[1]);
        }
      }
    }
    return;
  }

  // A virtual-node space places its vertex carriers on grid nodes; every
  // other carrier has no node whose coordinates it could hand over.
  std::unordered_map<UInt, UInt> gridNodeOf;
  if (UsesVirtualNodes()) {
    const auto vertices = entityCarriers.find(VERTEX);
    if (vertices != entityCarriers.end())
      for (const auto& [node, carriers] : vertices->second)
        for (UInt c : carriers)
          gridNodeOf[c] = node;
  }
  maxIndex = 0;
  for (const auto& [c, e] : carrierEqns) {
    numDofs = e.GetSize();
    // Carriers with nothing but zeros are skipped before their coordinates are looked up.
    const bool anyEqn = std::any_of(e.begin(), e.end(), [](int n) { return n != 0; });
    if (numDofs < 1 || numDofs > 3 || !anyEqn)
      continue;
    // Without virtual nodes the carrier number is the grid node number itself.
    UInt node = c;
    if (UsesVirtualNodes()) {
      const auto found = gridNodeOf.find(c);
      if (found == gridNodeOf.end())
        RaiseError("FeSpace::GetIndexGeometryMapping: carrier " << c << " lies on an "
                   << EntityTypeEnum.ToString(static_cast<EntityType>(carrierEntityType.count(c) ? carrierEntityType.at(c) : 0))
                   << ", not on a grid node; only grid-node carriers have coordinates to hand over");
      node = found->second;
    }
    Vector<double> coords;
    grid->GetNodeCoordinate(coords, node, false);
    // The dofs of a carrier share its node and coordinates but get separate entries: {5, 0, -3}
    // yields one entry, for equation 5.
    for (UInt j = 0; j < numDofs; ++j) {
      if (e[j] <= 0)
        continue;
      // Tracks the highest equation number used as a key, not the highest row.
      maxIndex = std::max(maxIndex, e[j]);
      IndexGeometry& geo = map[e[j]];
      geo.index = rowOf(e[j]);
      geo.node = node;
      geo.coords = coords;
    }
  }
}

} // namespace Tessaron
