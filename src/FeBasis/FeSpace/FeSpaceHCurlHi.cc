/*
 * Provides hierarchical HCurl elements, optionally with gradient functions region by region.
 * SetRegionMapping fills two element sets, a normal one and one fixed at order 0, and
 * SetUseGradients marks regions afterwards. Finalize settles orders and gradient flags across
 * region borders, numbers the unknowns, copies the elements and caches the nodes of the mesh
 * elements. The GetFe versions go through ElemFor, which configures the element anew on every
 * request, so a returned element fits only the mesh element last asked for. UpdateToSolStep
 * switches GetFe and GetNodesOfElement together to lowest order for the first of two solution
 * steps.
 */
#include "FeBasis/FeSpace/FeSpaceHCurlHi.hh"

#include <iostream>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "VELAX/SolStrategy.hh"

namespace Tessaron {

namespace {
// Edge numbers can be negative, so the sign is dropped before they serve as map keys: -7 and 7
// name the same edge.
UInt Unsigned(int edge) { return static_cast<UInt>(edge < 0 ? -edge : edge); }

//! The edge and face numbers of an element; raises when the grid has none.
const ElemExtendedInfo& Entities(const Elem* elem) {
  if (elem->Extended() == nullptr)
    RaiseError("Element #" << elem->elemNum << " has no edge and face numbers");
  return *elem->Extended();
}
} // namespace

FeSpaceHCurlHi::FeSpaceHCurlHi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpaceHi(std::move(paramNode), std::move(infoNode), grid) {
  spaceType = SPACE_HCURL;
  polyType = POLY_LEGENDRE;
  useVirtualNodes = 1;
  this->infoNode = this->infoNode->Get("hCurlHierarchical");
  grid->MapEdges();
  grid->MapFaces();
}

// Has to follow SetRegionMapping, which resets the mark, and precede Finalize, which builds the
// edge and face flags from the marks. Marks are read under the region whose elements are used, so
// for a region on the default elements the default region's mark counts.
void FeSpaceHCurlHi::SetUseGradients(RegionIdType region) { useGradients_[region] = true; }

void FeSpaceHCurlHi::SetThinElements(double maxAspectRatio) {
  maxAspectRatio_ = maxAspectRatio;
  useThinElements_ = true;
}

void FeSpaceHCurlHi::SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) {
  ApproxOrder approx(grid->GetDim());
  // Passed on as it is, because 0 is a valid order here, the lowest one.
  approx.SetIsoOrder(defaultOrder);
  SetRegionMapping(-2, 1, approx, defaultNode);
}

void FeSpaceHCurlHi::SetRegionMapping(RegionIdType region, int, const ApproxOrder& approx,
                                      std::shared_ptr<ParamNode> regionNode) {
  if (isFinalized)
    RaisePlainError("FeSpace::SetRegionMapping is called after finalization");
  useGradients_[region] = false;
  // Elements are created on the first mapping only; a later call for the region changes the
  // approximation and clears the gradient mark but keeps the objects.
  if (!feMap_.Has(region)) {
    // Quadratic types use the elements of their linear shape; the
    // lowest-order set has no line.
    feMap_.Set(region, ET_LINE2, new FeHCurlHiLine());
    for (bool lowest : {false, true}) {
      RegionElems<FeHCurlHi>& map = lowest ? lowestOrderFeMap_ : feMap_;
      for (FEType type : {ET_TRIA3, ET_TRIA6})
        map.Set(region, type, new FeHCurlHiTria());
      for (FEType type : {ET_QUAD4, ET_QUAD8})
        map.Set(region, type, new FeHCurlHiQuad());
      for (FEType type : {ET_TET4, ET_TET10})
        map.Set(region, type, new FeHCurlHiTet());
      for (FEType type : {ET_WEDGE6, ET_WEDGE15})
        map.Set(region, type, new FeHCurlHiWedge());
      for (FEType type : {ET_HEXA8, ET_HEXA20})
        map.Set(region, type, new FeHCurlHiHex());
      for (FEType type : {ET_PYRA5, ET_PYRA13})
        map.Set(region, type, new FeHCurlHiPyra());
    }
  }
  SetRegionApprox(region, approx);
  for (auto& [type, fe] : lowestOrderFeMap_.Of(region))
    fe->SetIsoOrder(0);
  if (regionNode)
    regionNode->Get("order")->SetValue(approx.ToString());
}

RegionIdType FeSpaceHCurlHi::ElemRegion(const Elem* elem, RegionIdType& ownRegion) {
  ownRegion = GetVolElemOfSurfElem(elem)->regionId;
  return feMap_.Resolve(ownRegion, *grid);
}

FeHi* FeSpaceHCurlHi::FindFeHi(RegionIdType region, FEType type) {
  return feMap_.Find(feMap_.Resolve(region, *grid), type, isFinalized);
}

bool FeSpaceHCurlHi::RegionMark(RegionIdType region) const {
  const auto mark = useGradients_.find(region);
  return mark != useGradients_.end() && mark->second;
}

FeHCurlHi* FeSpaceHCurlHi::ElemFor(const Elem* elem, const char* notSupported, RegionIdType& ownRegion) {
  const RegionIdType key = ElemRegion(elem, ownRegion);
  FeHCurlHi* fe = feMap_.Find(key, elem->type, isFinalized);
  if (fe == nullptr)
    RaiseError(notSupported);
  if (onlyLowestOrder_) {
    FeHCurlHi* lowest = lowestOrderFeMap_.Find(key, elem->type, isFinalized);
    // The normal set is searched first even in this mode. A two-node line passes that check but
    // has no order-0 element, so it raises here.
    if (lowest == nullptr)
      RaiseError("FeSpaceHCurlHi: the lowest-order mode has no element of type " << FETypeEnum.ToString(elem->type)
                 << " (element #" << elem->elemNum << ")");
    ApproxOrder zero(grid->GetDim());
    zero.SetIsoOrder(0);
    SetElemApprox(elem, lowest, zero, false);
    return lowest;
  }
  SetElemApprox(elem, fe, ApproxOf(key, elem), true);
  ApplyGradientFlags(elem, fe, key, true);
  return fe;
}

BaseFE* FeSpaceHCurlHi::GetFe(UInt elemNum) {
  Grid* g = LockFunction("GetFe")->GetGrid();
  if (g == nullptr)
    RaiseError("FeSpaceHCurlHi::GetFe: the finite-element function has no grid");
  RegionIdType region;
  return ElemFor(g->GetElem(elemNum),
                 "FeSpaceHCurlHi::getfe( const entityiterator): requested fetype which is noch supported by space",
                 region);
}

BaseFE* FeSpaceHCurlHi::GetFe(const EntityIterator& it) {
  RegionIdType region;
  return ElemFor(it.GetElem(), "FeSpaceHCurlHi: requested fetype which is not supported by space", region);
}

BaseFE* FeSpaceHCurlHi::GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) {
  RegionIdType region;
  FeHCurlHi* fe = ElemFor(it.GetElem(), "FeSpaceHCurlHi: requested fetype which is not supported by space", region);
  GetIntegration(fe, region, method, order);
  // Replaces only the order found for the region; the integration method stays.
  if (onlyLowestOrder_)
    order.SetIsoOrder(2);
  return fe;
}

// The region's mark is the general setting; the stored flags then override it on single edges and
// faces shared with a region marked otherwise. Both are set on each request, since the same object
// may have served another mesh element before.
void FeSpaceHCurlHi::ApplyGradientFlags(const Elem* elem, FeHCurlHi* fe, RegionIdType region, bool useConflicts) {
  fe->SetUseGradients(RegionMark(region));
  if (!useConflicts)
    return;
  const ElemExtendedInfo& ext = Entities(elem);
  if (!edgeGradFlags_.empty())
    for (UInt k = 0; k < ext.edges.GetSize() && k < fe->GetEdgeGradients().GetSize(); ++k) {
      const auto flag = edgeGradFlags_.find(Unsigned(ext.edges[k]));
      if (flag != edgeGradFlags_.end())
        fe->SetEdgeGradients(k, flag->second);
    }
  if (!faceGradFlags_.empty() && grid->GetDim() == 3)
    for (UInt k = 0; k < ext.faces.GetSize() && k < fe->GetFaceGradients().GetSize(); ++k) {
      const auto flag = faceGradFlags_.find(ext.faces[k]);
      if (flag != faceGradFlags_.end())
        fe->SetFaceGradients(k, flag->second);
    }
}

// Decides which edges and faces need a flag of their own, so that elements on both sides agree on
// the functions there. An edge between an unmarked and a marked region ends up true in either
// order: if false is stored first, the later true differs and sets it; if true is stored first,
// the later false differs and leaves it true.
void FeSpaceHCurlHi::ReconcileGradientFlags() {
  // Every element with the mark of the region whose elements it uses, so a
  // marked default region does not reach regions mapped on their own.
  StdVector<Elem*> elems;
  grid->GetElems(elems, -2);
  const bool withFaces = grid->GetDim() == 3;
  auto record = [](std::unordered_map<UInt, bool>& flags, std::unordered_set<UInt>& conflicts, UInt entity,
                   bool mark) {
    const auto [entry, isNew] = flags.emplace(entity, mark);
    if (!isNew && entry->second != mark) {
      entry->second = true;
      conflicts.insert(entity);
    }
  };
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    const Elem* elem = elems[i];
    const RegionIdType key = feMap_.Resolve(elem->regionId, *grid);
    FeHCurlHi* fe = MasterElemOf(elem, key);
    const bool mark = RegionMark(key);
    fe->SetUseGradients(mark);
    const ElemExtendedInfo& ext = Entities(elem);
    for (UInt k = 0; k < ext.edges.GetSize() && k < fe->GetEdgeGradients().GetSize(); ++k)
      record(edgeGradFlags_, gradConflictEdges_, Unsigned(ext.edges[k]), mark);
    if (withFaces)
      for (UInt k = 0; k < ext.faces.GetSize() && k < fe->GetFaceGradients().GetSize(); ++k)
        record(faceGradFlags_, gradConflictFaces_, ext.faces[k], mark);
  }
  // Entities whose elements agree are dropped, since the region mark already gives their value;
  // only conflicts stay, as true. Without conflicts the maps are empty and ApplyGradientFlags
  // skips its loops.
  auto keepConflicts = [](std::unordered_map<UInt, bool>& flags, const std::unordered_set<UInt>& conflicts) {
    std::unordered_map<UInt, bool> kept;
    for (UInt entity : conflicts)
      kept[entity] = true;
    flags.swap(kept);
  };
  keepConflicts(edgeGradFlags_, gradConflictEdges_);
  keepConflicts(faceGradFlags_, gradConflictFaces_);
  if (grid->GetDim() == 2)
    RefuseQuadrilateralGradients(elems);
}

// Passing false asks for the master, as the copies are only made later in Finalize. A type without
// an element raises here, before any unknown is numbered, and the message lists the types that do
// exist.
FeHCurlHi* FeSpaceHCurlHi::MasterElemOf(const Elem* elem, RegionIdType key) {
  FeHCurlHi* fe = feMap_.Find(key, elem->type, false);
  if (fe != nullptr)
    return fe;
  std::string available;
  for (const auto& [type, known] : feMap_.Of(key))
    available += (available.empty() ? "" : ", ") + FETypeEnum.ToString(type);
  RaiseError("HCurl space: element #" << elem->elemNum << " of region '" << grid->GetRegionName(elem->regionId)
             << "' is of type " << FETypeEnum.ToString(elem->type)
             << ", for which no HCurl element is available (HCurl elements exist for " << available << ")");
}

void FeSpaceHCurlHi::RefuseQuadrilateralGradients(const StdVector<Elem*>& elems) {
  // Quadrilaterals have no gradient functions on their edges: refused here,
  // before the space numbers unknowns for them.
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    const Elem* elem = elems[i];
    if (elem->type != ET_QUAD4 && elem->type != ET_QUAD8)
      continue;
    const RegionIdType key = feMap_.Resolve(elem->regionId, *grid);
    // The quadrilateral's own region need not be marked: one edge left over as a conflict with a
    // marked neighbour is enough for the refusal.
    bool flagged = RegionMark(key);
    for (UInt k = 0; !flagged && k < Entities(elem).edges.GetSize(); ++k)
      flagged = edgeGradFlags_.count(Unsigned(Entities(elem).edges[k])) > 0;
    if (flagged)
      RaiseError(FeHCurlHiQuad::EdgeGradientsRefusal(
          "HCurl space: element #" + std::to_string(elem->elemNum) + " (" + FETypeEnum.ToString(elem->type) +
              ") of region '" + grid->GetRegionName(elem->regionId) + "'",
          ApproxOf(key, elem).ToString()));
  }
}

// The order matters. Edge and face orders and gradient flags are settled before AssignNodes, and
// the copies are taken once the masters are done. FillElemNodes reads entityCarriers, so it runs
// after the numbering. isFinalized comes last because lookups use it as the sign that copies
// exist.
void FeSpaceHCurlHi::Finalize() {
  ResolveEdgeFaceOrders();
  ReconcileGradientFlags();
  AssignNodes();
  MarkDirichletDofs();
  MarkExceedingFncs();
  MapNodalEqns(1);
  MapNodalEqns(2);
  feMap_.MakeCopies();
  lowestOrderFeMap_.MakeCopies();
  FillElemNodes();
  isFinalized = true;
}

void FeSpaceHCurlHi::FillElemNodes() {
  StdVector<Elem*> elems;
  grid->GetElems(elems, -2);
  UInt maxNum = 0;
  for (UInt i = 0; i < elems.GetSize(); ++i)
    maxNum = std::max(maxNum, elems[i]->elemNum);
  // Element numbers start at 1, so element n sits at index n - 1. The table is sized by the
  // highest number: elements 1, 2 and 5 give five lists, of which those for 3 and 4 stay empty.
  elemNodes_.assign(maxNum, StdVector<UInt>());
  auto append = [this](StdVector<UInt>& nodes, int type, UInt number) {
    const auto table = entityCarriers.find(type);
    if (table == entityCarriers.end())
      return;
    const auto carriers = table->second.find(number);
    if (carriers != table->second.end())
      for (UInt c : carriers->second)
        nodes.Push_back(c);
  };
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    const Elem* elem = elems[i];
    // Such an element keeps an empty list, and GetNodesOfElement falls back to the base class for
    // it.
    if (elem->Extended() == nullptr)
      continue;
    StdVector<UInt>& nodes = elemNodes_[elem->elemNum - 1];
    for (int edge : elem->Extended()->edges)
      append(nodes, EDGE, Unsigned(edge));
    for (UInt face : elem->Extended()->faces)
      append(nodes, FACE, face);
    append(nodes, INTERIOR, elem->elemNum);
    nodes.ShrinkToFit();
  }
}

void FeSpaceHCurlHi::GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type) {
  // The cached lists hold edge, face and interior nodes together, so they answer only for ALL and
  // only outside lowest-order mode. Before Finalize the table is not filled and the base class
  // does the search.
  if (type == ALL && !onlyLowestOrder_ && elem->elemNum >= 1 && elem->elemNum <= elemNodes_.size() &&
      elemNodes_[elem->elemNum - 1].GetSize() > 0) {
    nodes = elemNodes_[elem->elemNum - 1];
    return;
  }
  // In lowest-order mode ALL is narrowed to EDGE, and a request for another entity type raises.
  if (!onlyLowestOrder_ || type == ALL || type == EDGE) {
    FeSpace::GetNodesOfElement(nodes, elem, onlyLowestOrder_ ? EDGE : type);
    return;
  }
  RaiseError("FeSpace::GetNodesOfElement: Could not find requested element #"
             << elem->elemNum << " of region " << grid->GetRegionName(elem->regionId));
}

// The mode is worked out afresh on each call, so step 2 returns to the full orders. Without a
// strategy object the first test already gives false and nothing is dereferenced.
void FeSpaceHCurlHi::UpdateToSolStep() {
  const bool firstOfTwoLevels = solStrategy && StrategyType() == TWO_LEVEL_STRATEGY &&
                                solStrategy->GetNumSolSteps() == 2 && solStrategy->GetActSolStep() == 1;
  onlyLowestOrder_ = firstOfTwoLevels;
  if (firstOfTwoLevels)
    std::cerr << "=> only lowest order\n";
}

bool FeSpaceHCurlHi::HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  return SameApproxAs<FeHCurlHi>(list, other);
}

} // namespace Tessaron
