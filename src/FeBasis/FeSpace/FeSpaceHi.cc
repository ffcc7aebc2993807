/*
 * Keeps an approximation per region and derives from it the orders of elements, edges and faces.
 * SetRegionApprox records the edge and face orders anew after each region, and
 * ResolveEdgeFaceOrders then reduces the record to the entities on which neighbours disagreed.
 * SetElemApprox puts a region's orders on an element and, on request, overlays the recorded ones,
 * so both sides of a shared entity agree. ResolveEdgeFaceOrders must follow the last
 * SetRegionApprox, which would refill the record. MarkExceedingFncs uses the same element setting
 * to eliminate functions beyond the order of a dof.
 */
#include "FeBasis/FeSpace/FeSpaceHi.hh"

#include <algorithm>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

FeSpaceHi::FeSpaceHi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpace(std::move(paramNode), std::move(infoNode), grid) {
  isHierarchical = true;
}

// In a destructor the virtual call reaches FeSpaceHi's own version, not an override, so a derived
// space has to free its own elements itself.
FeSpaceHi::~FeSpaceHi() { ReleaseElems(); }

void FeSpaceHi::SetDefaultIntegration(std::shared_ptr<ParamNode> defaultNode) {
  IntegOrder order;
  order.SetIsoOrder(0);
  SetRegionIntegration(-2, IntScheme::GAUSS, order, true, defaultNode);
}

// Turns the null of FindFeHi into an error, so callers use the pointer without a check.
FeHi* FeSpaceHi::GetFeHi(RegionIdType region, FEType type) {
  FeHi* fe = FindFeHi(region, type);
  if (fe == nullptr)
    RaiseError("fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space");
  return fe;
}

// The map owns its contexts through raw pointers. Clearing it after the deletes makes a second
// call harmless, such as the one from the destructor.
void FeSpaceHi::ReleaseElems() {
  for (auto& [key, context] : mapContexts_)
    delete context;
  mapContexts_.clear();
}

namespace {
//! The element's edge and face numbers; raises when the grid has none.
const ElemExtendedInfo& EntityNumbers(const Elem* elem) {
  if (elem->Extended() == nullptr)
    RaiseError("Element #" << elem->elemNum << " has no edge and face numbers");
  return *elem->Extended();
}

// Edge numbers may carry a sign: -7 and 7 are the same edge and must meet under one key in the
// order maps.
UInt Unsigned(int edge) { return static_cast<UInt>(edge < 0 ? -edge : edge); }

//! The larger order of each face direction.
FeHi::OrderPair Larger(const FeHi::OrderPair& a, const FeHi::OrderPair& b) {
  // The pairs (2, 3) and (3, 1) give (3, 3), which neither element asked for itself.
  return {std::max(a.first, b.first), std::max(a.second, b.second)};
}
} // namespace

void FeSpaceHi::SetRegionApprox(RegionIdType region, const ApproxOrder& approx) {
  regionApprox_[region] = approx;
  RecordEdgeFaceOrders();
}

void FeSpaceHi::RecordEdgeFaceOrders() {
  // Recorded afresh for every element with the approximation it will get:
  // the default region's orders must not reach the elements of a region
  // that is mapped later with an order of its own.
  edgeOrders_.clear();
  faceOrders_.clear();
  conflictEdges_.clear();
  conflictFaces_.clear();
  StdVector<Elem*> elems;
  grid->GetElems(elems, -2);
  const bool withFaces = grid->GetDim() == 3;
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    const Elem* elem = elems[i];
    const auto shape = Elem::shapes.find(elem->type);
    if (shape == Elem::shapes.end())
      RaiseError("Element #" << elem->elemNum << " has a type without reference shape");
    // A surface element on a volume element has the edges and faces of its
    // neighbour, which records them.
    const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
    // A surface element without a volume neighbour isn't skipped, since nothing else would record
    // its edges for it.
    if (shape->second.dim < grid->GetDim() && surf != nullptr && surf->volElems[0] != nullptr)
      continue;
    auto approx = regionApprox_.find(elem->regionId);
    // Region -2 holds the default approximation. An element with neither entry adds no orders in
    // this pass.
    if (approx == regionApprox_.end())
      approx = regionApprox_.find(-2);
    if (approx == regionApprox_.end())
      continue;
    // Elements of types the region has no element for are refused when
    // they are used.
    FeHi* fe = FindFeHi(approx->first, elem->type);
    if (fe == nullptr)
      continue;
    // The recorded orders must stay out here: the maps are only half filled, and applying them
    // would hide the very conflicts this loop looks for.
    SetElemApprox(elem, fe, approx->second, false);
    const ElemExtendedInfo& ext = EntityNumbers(elem);
    const StdVector<UInt>& edgeOrder = fe->GetEdgeOrders();
    for (UInt k = 0; k < edgeOrder.GetSize() && k < ext.edges.GetSize(); ++k) {
      const UInt e = Unsigned(ext.edges[k]);
      const auto [entry, isNew] = edgeOrders_.emplace(e, edgeOrder[k]);
      // Orders 2 and then 3 leave 3 and a conflict; a later 1 changes nothing but is a conflict
      // too. Equal orders leave none.
      if (!isNew && entry->second != edgeOrder[k]) {
        entry->second = std::max(entry->second, edgeOrder[k]);
        conflictEdges_.insert(e);
      }
    }
    if (!withFaces)
      continue;
    const StdVector<FeHi::OrderPair>& faceOrder = fe->GetFaceOrders();
    for (UInt k = 0; k < faceOrder.GetSize() && k < ext.faces.GetSize(); ++k) {
      const auto [entry, isNew] = faceOrders_.emplace(ext.faces[k], faceOrder[k]);
      if (!isNew && entry->second != faceOrder[k]) {
        entry->second = Larger(entry->second, faceOrder[k]);
        conflictFaces_.insert(ext.faces[k]);
      }
    }
  }
}

// Writes into fe, which is looked up by region and type and so may serve many elements. Call it
// for an element before reading orders or functions from fe, as the values of the element set last
// remain in it.
void FeSpaceHi::SetElemApprox(const Elem* elem, FeHi* fe, const ApproxOrder& approx, bool withEdgeFaceOrders) {
  if (approx.IsIsotropic()) {
    fe->SetIsoOrder(approx.GetIsoOrder());
  } else {
    const auto shape = Elem::shapes.find(elem->type);
    if (shape == Elem::shapes.end())
      RaiseError("Element #" << elem->elemNum << " has a type without reference shape");
    if (shape->second.dim < grid->GetDim()) {
      // A surface element takes the orders of the volume directions it lies in.
      const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
      if (surf == nullptr || surf->volElems[0] == nullptr)
        RaiseError("Surface element #" << elem->elemNum << " of region " << grid->GetRegionName(elem->regionId)
                   << " has no volume neighbour to take its anisotropic orders from");
      StdVector<int> dirs;
      grid->GetElemShapeMap(surf->volElems[0], false)->GetSurfElemLocalDirs(elem, dirs);
      const StdVector<UInt>& volOrders = approx.GetMaxOrderPerDir();
      StdVector<UInt> orders(dirs.GetSize());
      for (UInt j = 0; j < dirs.GetSize(); ++j) {
        if (dirs[j] < 0 || static_cast<UInt>(dirs[j]) >= volOrders.GetSize())
          RaiseError("Surface element #" << elem->elemNum << ": its direction " << j << " lies along volume direction "
                     << dirs[j] << ", but the approximation has " << volOrders.GetSize() << " directions");
        // With volume orders (2, 3, 4) and a surface element along volume directions 0 and 2, the
        // orders become (2, 4).
        orders[j] = volOrders[dirs[j]];
      }
      fe->SetAnisoOrder(orders, elem);
    } else {
      fe->SetAnisoOrder(approx.GetMaxOrderPerDir(), elem);
    }
  }
  if (!withEdgeFaceOrders)
    return;
  const ElemExtendedInfo& ext = EntityNumbers(elem);
  if (!edgeOrders_.empty()) {
    const UInt numEdges = std::min(ext.edges.GetSize(), fe->GetEdgeOrders().GetSize());
    for (UInt k = 0; k < numEdges; ++k) {
      // Once the record is resolved, an edge not found here had no conflict and keeps the order
      // just set from the approximation.
      const auto entry = edgeOrders_.find(Unsigned(ext.edges[k]));
      if (entry != edgeOrders_.end())
        fe->SetEdgeOrder(k, entry->second);
    }
  }
  if (!faceOrders_.empty() && grid->GetDim() == 3) {
    const UInt numFaces = std::min(ext.faces.GetSize(), fe->GetFaceOrders().GetSize());
    for (UInt k = 0; k < numFaces; ++k) {
      const auto entry = faceOrders_.find(ext.faces[k]);
      if (entry != faceOrders_.end())
        fe->SetFaceOrder(k, entry->second);
    }
  }
}

// Entities without a conflict get the same order from the approximation of each neighbour, so
// their entries are dropped: orders {1: 2, 2: 3} with conflict {2} become {2: 3}. The lookups with
// at() succeed because a conflict is noted only for an edge or face already recorded.
void FeSpaceHi::ResolveEdgeFaceOrders() {
  std::unordered_map<UInt, UInt> edges;
  for (UInt e : conflictEdges_)
    edges[e] = edgeOrders_.at(e);
  edgeOrders_.swap(edges);
  if (grid->GetDim() <= 2)
    return;
  std::unordered_map<UInt, FeHi::OrderPair> faces;
  for (UInt f : conflictFaces_)
    faces[f] = faceOrders_.at(f);
  faceOrders_.swap(faces);
}

const ApproxOrder& FeSpaceHi::ApproxOf(RegionIdType region, const Elem* elem) const {
  const auto approx = regionApprox_.find(region);
  if (approx == regionApprox_.end())
    RaiseError("Could not find approximation for element #" << elem->elemNum << " of region "
               << grid->GetRegionName(elem->regionId));
  return approx->second;
}

void FeSpaceHi::MarkExceedingFncs() {
  const UInt numDofs = GetNumDofs();
  // With a single dof there is no second order to differ from, so nothing can exceed.
  if (numDofs == 1)
    return;
  const StdVector<std::shared_ptr<EntityList>> lists = LockFunction("MarkExceedingFncs")->GetEntityLists();
  StdVector<UInt> nodes;
  std::set<UInt> fncs;
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    const int type = lists[l]->GetType();
    if (type != EntityList::ELEM_LIST && type != EntityList::NC_ELEM_LIST)
      continue;
    for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it) {
      const Elem* elem = it.GetElem();
      // A surface element is judged by the region of its volume element, whose approximation also
      // sets the orders.
      const RegionIdType region = GetVolElemOfSurfElem(elem)->regionId;
      FeHi* fe = GetFeHi(region, elem->type);
      const ApproxOrder& approx = ApproxOf(region, elem);
      SetElemApprox(elem, fe, approx, true);
      GetNodesOfElement(nodes, elem, ALL);
      for (UInt d = 0; d < numDofs; ++d) {
        fe->GetFncsExceedingOrder(fncs, approx.GetAnisoOrder(d), elem);
        for (UInt k : fncs) {
          // Function k belongs to nodes[k], so both must come from the same element setting; a
          // mismatch raises before a wrong node is marked.
          if (k >= nodes.GetSize())
            RaiseError("Element #" << elem->elemNum << ": function " << k << " exceeds the order of dof " << d
                       << ", but the element has " << nodes.GetSize() << " unknowns");
          MarkersOf(nodes[k], numDofs)[d] = HDBC;
          ++bcTypeCounts[HDBC];
        }
      }
    }
  }
}

// The argument is evaluated first, so the Dirichlet conditions are marked before the constraints
// are.
void FeSpaceHi::MarkDirichletDofs() { MarkConstraints(MarkDirichletConditions(), true); }

} // namespace Tessaron
