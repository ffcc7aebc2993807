/*
 * Maps coefficient functions onto nodal unknowns and holds the checks and integration setup that
 * Lagrange spaces share. A mapping call goes by the coefficient's dependence: a
 * position-independent one is evaluated once, any other at the node positions of each list. For
 * the second path the positions come from grid nodes or from the elements' local dof positions,
 * and the equation numbers from carrierEqns, so carriers must be assigned and numbered beforehand.
 * Results go into a map from equation number to value.
 */
#include "FeBasis/FeSpace/FeSpaceNodal.hh"

#include <unordered_set>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/FeNodal.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

FeSpaceNodal::FeSpaceNodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpace(std::move(paramNode), std::move(infoNode), grid) {
  isHierarchical = false;
}

void FeSpaceNodal::SetDefaultIntegration(std::shared_ptr<ParamNode>) {
  // Region -2 holds the default integration entry; the flag true makes order 0 relative to the
  // element's order.
  regionIntegration[-2] = RegionIntegration{IntScheme::GAUSS, IntegOrder(0), true};
}

bool FeSpaceNodal::AcceptsLagrangeMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                          const std::shared_ptr<ParamNode>& regionNode, const char* space) const {
  // Once Finalize has run, carriers and equations are laid out for the elements mapped until then,
  // so a later mapping would no longer match them.
  if (isFinalized)
    RaisePlainError("FeSpace::SetRegionMapping is called after finalization");
  if (!approx.IsIsotropic())
    RaiseError("Lagrangian polynomials can be only used with isotropic approximation order");
  // This return comes before the node check, so an info node is demanded only for kinds 0 and 1.
  if (mappingKind != 0 && mappingKind != 1)
    return false;
  if (!regionNode)
    RaiseError(space << "::SetRegionMapping: region " << region << " has no info node");
  return true;
}

void FeSpaceNodal::ReadSpectralFlag(std::shared_ptr<ParamNode> regionNode, RegionIdType region,
                                    std::set<RegionIdType>& spectral, const char* space) {
  if (!regionNode)
    RaiseError(space << "::ReadRegionParams: region " << region << " has no parameter node");
  // A value of false adds nothing, but it does not take out a region that is already in the set.
  if (regionNode->Get("spectral", ParamNode::MUST_EXIST)->As<bool>())
    spectral.insert(region);
}

void FeSpaceNodal::SetLobattoIntegration(const std::set<RegionIdType>& spectral, const RegionElemMaps& elems,
                                         const char* space) {
  for (RegionIdType region : spectral) {
    std::shared_ptr<ParamNode> node = infoNode->Get("regionList")->Get(grid->GetRegionName(region));
    // The region is looked up directly, with no fallback to the default region -2. A spectral
    // region that only inherits the default elements therefore ends in the error below.
    const auto own = elems.find(region);
    const BaseFE* line = nullptr;
    if (own != elems.end()) {
      const auto found = own->second.find(ET_LINE2);
      line = found == own->second.end() ? nullptr : found->second;
    }
    if (line == nullptr)
      RaiseError(space << ": spectral region '" << grid->GetRegionName(region) << "' has no LINE2 element of "
                 << "its own, so its Lobatto order cannot be taken from the element order; map the region with an "
                 << "order that gives lines");
    // If the line element has order 4, the whole region is integrated with Lobatto order 4,
    // whatever the element type.
    SetRegionIntegration(region, IntScheme::LOBATTO, IntegOrder(line->GetIsoOrder()), false, node);
  }
}

void FeSpaceNodal::PrecomputeElems(const RegionElemMaps& elems, const char* space) {
  if (!intScheme)
    RaiseError(space << "::PrecomputeShapeFncs: the grid has no integration rules");
  for (const auto& [region, types] : elems) {
    // Elements of one region can be integrated with the settings of several others, so the points
    // are prepared for each key. A region without an entry gets an empty set here, and nothing is
    // precomputed for it.
    const std::set<RegionIdType>& keys = integRegions[region];
    for (const auto& [type, fe] : types) {
      FeNodal* nodal = dynamic_cast<FeNodal*>(fe);
      // Only FeNodal elements can store shape functions at points; others are passed over without
      // an error.
      if (nodal == nullptr)
        continue;
      for (RegionIdType key : keys) {
        IntScheme::IntegMethod method = IntScheme::UNDEFINED;
        IntegOrder order;
        // GetIntegration fills in method and order for this element and key, and the two then
        // select the point set of the element's shape.
        GetIntegration(fe, key, method, order);
        nodal->PrecomputeShapeFncs(intScheme->FindIntPoints(Elem::GetShapeType(type), method, order).first);
      }
    }
  }
}

void FeSpaceNodal::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                     std::shared_ptr<BaseFeFunction>, std::map<int, std::complex<double>>& vals, bool,
                                     const std::set<UInt>& dofs, bool updatedGeo) {
  // The helpers take the coefficient by reference, so an empty pointer has to be caught before it
  // is dereferenced.
  if (!coef)
    RaiseError("FeSpaceNodal::MapCoefFctToSpace: no coefficient function to map");
  MapCoefFct(lists, *coef, vals, dofs, updatedGeo);
}

void FeSpaceNodal::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                     std::shared_ptr<BaseFeFunction>, std::map<int, double>& vals, bool,
                                     const std::set<UInt>& dofs, bool updatedGeo) {
  // The real-valued overload needs the same check, as it does not pass through the complex one.
  if (!coef)
    RaiseError("FeSpaceNodal::MapCoefFctToSpace: no coefficient function to map");
  MapCoefFct(lists, *coef, vals, dofs, updatedGeo);
}

// The template is defined in this source file, so it can be instantiated only here, for the real
// and complex overloads above.
template <class T>
void FeSpaceNodal::MapCoefFct(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef,
                              std::map<int, T>& vals, const std::set<UInt>& dofs, bool updatedGeo) {
  const CoefDependType depend = coef.GetDependType();
  if (depend == CoefFunction::CONSTANT || depend == CoefFunction::TIMEFREQ)
    MapConstant(lists, coef, vals, dofs);
  else
    MapAtNodes(lists, coef, vals, dofs, updatedGeo);
}

// Evaluates the coefficient once and writes each component to the equations of its dof in every
// list. The dof set is taken by value because an empty one is filled in below.
template <class T>
void FeSpaceNodal::MapConstant(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef,
                               std::map<int, T>& vals, std::set<UInt> dofs) {
  // The value does not depend on position, so a default-constructed point is enough for the
  // evaluation.
  const LocPointMapped nowhere;
  Vector<T> value;
  const bool scalar = coef.GetDimType() == CoefFunction::SCALAR;
  if (scalar) {
    value.Resize(1);
    coef.GetScalar(value[0], nowhere);
  } else {
    coef.GetVector(value, nowhere);
  }
  // An empty set stands for all components: a scalar gives dof 0, a vector of size 3 gives dofs 0,
  // 1 and 2.
  if (dofs.empty()) {
    const UInt n = scalar ? 1 : coef.GetVecSize();
    for (UInt d = 0; d < n; ++d)
      dofs.insert(d);
  }
  const UInt numDofs = GetNumDofs();
  // All dofs are checked before the first write, so vals is unchanged on an error. A coefficient
  // of size 3 with no dofs named fails for a function with 2 dofs, at d = 2.
  for (UInt d : dofs)
    if (d >= numDofs || d >= value.GetSize())
      RaiseError("FeSpaceNodal::MapCoefFctToSpace: dof " << d << " of '" << coef.GetName() << "' is asked for, but "
                 << "the function has " << numDofs << " dofs and the coefficient gives " << value.GetSize()
                 << " values");
  StdVector<int> eqns;
  for (UInt l = 0; l < lists.GetSize(); ++l)
    for (UInt d : dofs) {
      GetListEqns(eqns, lists[l], d, ALL);
      for (int e : eqns)
        vals[e] = value[d];
    }
}

template <class T>
void FeSpaceNodal::MapAtNodes(const StdVector<std::shared_ptr<EntityList>>& lists, CoefFunction& coef,
                              std::map<int, T>& vals, const std::set<UInt>& dofs, bool updatedGeo) {
  // No PDE object is part of this program: its updated-geometry flag counts
  // as false, so the updated geometry is used only when both ask for it.
  const bool pdeUpdatedGeo = false;
  // After this block updatedGeo is false in either case, so the positions below come from the
  // geometry that is not updated.
  if (pdeUpdatedGeo != updatedGeo) {
    RaiseWarning("Geometry update of FeFunction (" << int(pdeUpdatedGeo) << ") and CoefFunction (" << int(updatedGeo)
                 << ") not consistent, falling back to non-updated geometry");
    updatedGeo = false;
  }
  const bool scalar = coef.GetDimType() == CoefFunction::SCALAR;
  StdVector<Vector<T>> values;
  StdVector<T> scalars;
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    // workEqns and workCoords are members that every list overwrites, so two mappings must not run
    // on the same space at once.
    GetListCoordEqns(lists[l], workEqns, workCoords, updatedGeo);
    const StdVector<std::shared_ptr<EntityList>> single(1, lists[l]);
    // Scalars are wrapped as vectors of length 1, so the writing loop below serves both kinds of
    // coefficient.
    if (scalar) {
      coef.GetScalarValuesAtCoords(workCoords, scalars, grid, single);
      values.Resize(scalars.GetSize(), Vector<T>(1, T(0)));
      for (UInt i = 0; i < scalars.GetSize(); ++i)
        values[i][0] = scalars[i];
    } else {
      coef.GetVectorValuesAtCoords(workCoords, values, grid, single, updatedGeo);
    }
    // Values and equations are paired by index alone, so a differing count would put values on the
    // wrong nodes.
    if (values.GetSize() != workEqns.GetSize())
      RaiseError("FeSpaceNodal::MapCoefFctToSpace: '" << coef.GetName() << "' gave " << values.GetSize()
                 << " values for the " << workEqns.GetSize() << " nodes of list '" << lists[l]->GetName() << "'");
    for (UInt j = 0; j < workEqns.GetSize(); ++j) {
      const Vector<T>& v = values[j];
      const StdVector<int>& eqns = workEqns[j];
      // The dof is checked against both the node's equations and the value's length before either
      // is indexed. Unlike in MapConstant this happens during writing, so vals may already hold
      // earlier entries when the error is raised.
      auto write = [&](UInt d) {
        if (d >= eqns.GetSize() || d >= v.GetSize())
          RaiseError("FeSpaceNodal::MapCoefFctToSpace: dof " << d << " of '" << coef.GetName() << "' on list '"
                     << lists[l]->GetName() << "' is asked for, but the function has " << eqns.GetSize()
                     << " dofs and the coefficient gives " << v.GetSize() << " values");
        vals[eqns[d]] = v[d];
      };
      // With no dofs named, each component of the value is written, so a coefficient with more
      // components than the function has dofs raises the error above.
      if (dofs.empty())
        for (UInt i = 0; i < v.GetSize(); ++i)
          write(i);
      else
        for (UInt d : dofs)
          write(d);
    }
  }
}

void FeSpaceNodal::GetListCoordEqns(std::shared_ptr<EntityList> list, StdVector<StdVector<int>>& eqns,
                                    StdVector<Vector<double>>& coords, bool updatedGeo) {
  LockFunction("GetListCoordEqns");
  StdVector<UInt> nodes;
  GetListCoordinates(coords, nodes, list, updatedGeo);
  const UInt numDofs = GetNumDofs();
  eqns.Resize(nodes.GetSize());
  // Each node starts with zeros, which stay if its carrier has no equations. Stored numbers -7, 0,
  // 12 become 7, 0, 12, so a copy's value goes under the equation number it refers to.
  for (UInt i = 0; i < nodes.GetSize(); ++i) {
    eqns[i].Resize(numDofs);
    for (UInt j = 0; j < numDofs; ++j)
      eqns[i][j] = 0;
    const auto found = carrierEqns.find(nodes[i]);
    if (found == carrierEqns.end())
      continue;
    const StdVector<int>& e = found->second;
    for (UInt j = 0; j < e.GetSize() && j < numDofs; ++j)
      eqns[i][j] = e[j] < 0 ? -e[j] : e[j];
  }
}

void FeSpaceNodal::GetListCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes,
                                      std::shared_ptr<EntityList> list, bool updatedGeo) {
  if (!list)
    RaiseError("FeSpaceNodal: an entity list to map onto is missing");
  // The same switch decides in AssignNodes how carriers are placed, so positions and carriers
  // follow one scheme.
  if (UsesVirtualNodes())
    VirtualNodeCoordinates(coords, nodes, *list, updatedGeo);
  else
    GridNodeCoordinates(coords, nodes, *list, updatedGeo);
}

void FeSpaceNodal::GridNodeCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes,
                                       const EntityList& list, bool updatedGeo) {
  StdVector<UInt> gridNodes;
  if (list.GetType() == EntityList::NODE_LIST) {
    for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it)
      gridNodes.Push_back(it.GetNode());
  } else {
    // Any list that is not a node list is resolved to grid nodes through its name, not by walking
    // its entities.
    grid->GetNodesByName(gridNodes, list.GetName());
  }
  nodes.Resize(gridNodes.GetSize());
  coords.Resize(gridNodes.GetSize(), Vector<double>(grid->GetDim(), 0.0));
  for (UInt i = 0; i < gridNodes.GetSize(); ++i) {
    // A node outside the space's regions has no carrier, and it is refused rather than skipped. In
    // the grid scheme the carrier is the node number itself.
    const auto carriers = nodeCarriers.find(gridNodes[i]);
    if (carriers == nodeCarriers.end() || carriers->second.GetSize() == 0)
      RaiseError("FeSpaceNodal: node " << gridNodes[i] << " of list '" << list.GetName()
                 << "' carries no unknown of the space; the list must lie in the regions of the space");
    nodes[i] = carriers->second[0];
    grid->GetNodeCoordinate(coords[i], gridNodes[i], updatedGeo);
  }
}

void FeSpaceNodal::VirtualNodeCoordinates(StdVector<Vector<double>>& coords, StdVector<UInt>& nodes,
                                          const EntityList& list, bool updatedGeo) {
  nodes.Resize(0);
  coords.Resize(0);
  if (list.GetType() == EntityList::NODE_LIST) {
    // A grid node's carrier sits at the node itself.
    for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
      const auto carriers = nodeCarriers.find(it.GetNode());
      if (carriers == nodeCarriers.end() || carriers->second.GetSize() == 0)
        RaiseError("FeSpaceNodal: node " << it.GetNode() << " of list '" << list.GetName()
                   << "' carries no unknown of the space; the list must lie in the regions of the space");
      nodes.Push_back(carriers->second[0]);
      coords.Push_back(Vector<double>());
      grid->GetNodeCoordinate(coords[coords.GetSize() - 1], it.GetNode(), updatedGeo);
    }
    return;
  }
  // Other list types have no elements to take local dof positions from.
  if (!HoldsElems(list.GetType()))
    RaiseError("FeSpaceNodal: list '" << list.GetName() << "' is neither a node nor an element list; "
               << "its unknowns have no positions to evaluate at");
  nodes.Reserve(list.GetSize());
  coords.Reserve(list.GetSize());
  // Carriers shared by neighbouring elements are kept once, at the position the first element
  // gives. If two elements with four carriers each share two, the second adds only two entries.
  std::unordered_set<UInt> met;
  StdVector<UInt> elemNodes;
  Matrix<double> local;
  Vector<double> global;
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    const Elem* elem = it.GetElem();
    GetNodesOfElement(elemNodes, elem, ALL);
    std::shared_ptr<ElemShapeMap> shapeMap = grid->GetElemShapeMap(elem, updatedGeo);
    FeNodal* fe = dynamic_cast<FeNodal*>(GetFe(it));
    if (fe == nullptr)
      RaiseError("FeSpaceNodal: element #" << elem->elemNum << " has no nodal reference element; its unknowns "
                 << "have no positions to evaluate at");
    fe->GetLocalDOFCoordinates(local);
    // Row i of the local positions belongs to carrier i of the element, so both must have the same
    // length and the same order.
    if (local.GetNumRows() != elemNodes.GetSize())
      RaiseError("nodal coordinates do not match equation numbers.May not happen in grid case");
    for (UInt i = 0; i < local.GetNumRows(); ++i) {
      if (!met.insert(elemNodes[i]).second)
        continue;
      Vector<double> xi(local.GetNumCols());
      for (UInt d = 0; d < xi.GetSize(); ++d)
        xi[d] = local[i][d];
      const LocPoint lp(xi);
      LocPointMapped mapped;
      mapped.Set(lp, shapeMap, 1.0);
      // The element's shape map turns the local dof position into the global one that the
      // coefficient is evaluated at.
      shapeMap->Local2Global(global, lp);
      nodes.Push_back(elemNodes[i]);
      coords.Push_back(global);
    }
  }
}

} // namespace Tessaron
