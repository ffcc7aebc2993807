/*
 * Serves Lagrange elements for H1, choosing them once per region and looking them up per mesh
 * element. Region parameters and mappings come first and fill spectralRegions and regionElems;
 * Finalize then numbers the unknowns, applies the spectral integration and clones the finished
 * masters into threadElems. The GetFe versions go through Find, which resolves the region with
 * RegionElems and picks a master or the calling thread's copy. Changes made to the masters after
 * Finalize do not reach the copies.
 */
#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"

#include <omp.h>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/LagrangeElems.hh"

namespace Tessaron {

FeSpaceH1Nodal::FeSpaceH1Nodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpaceNodal(std::move(paramNode), std::move(infoNode), grid) {
  if (!this->infoNode)
    RaiseError("FeSpaceH1Nodal: the space needs an info node to report into");
  if (this->grid == nullptr)
    RaiseError("FeSpaceH1Nodal: the space needs a grid");
  spaceType = SPACE_H1;
  useVirtualNodes = 0;
  polyType = POLY_LAGRANGE;
  this->infoNode = this->infoNode->Get("h1Nodal");
}

// regionElems owns its elements through raw pointers, so they are deleted by hand. No element may
// be stored under two types, or it would be deleted twice.
FeSpaceH1Nodal::~FeSpaceH1Nodal() {
  threadElems.clear();
  for (auto& [region, elems] : regionElems)
    for (auto& [type, fe] : elems)
      delete fe;
}

void FeSpaceH1Nodal::SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) {
  ApproxOrder approx(grid->GetDim());
  approx.SetIsoOrder(1);
  // With grid order the element choice ignores approx, so the order 1 set above does not select
  // anything. A default order of 3, by contrast, maps with kind 1 and p = 3.
  if (defaultOrder != 0) {
    approx.SetIsoOrder(defaultOrder);
    SetRegionMapping(-2, 1, approx, defaultNode);
  } else {
    SetRegionMapping(-2, 0, approx, defaultNode);
  }
}

void FeSpaceH1Nodal::ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region) {
  ReadSpectralFlag(regionNode, region, spectralRegions, "FeSpaceH1Nodal");
}

void FeSpaceH1Nodal::SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                      std::shared_ptr<ParamNode> regionNode) {
  if (!AcceptsLagrangeMapping(region, mappingKind, approx, regionNode, "FeSpaceH1Nodal"))
    return;
  LagrangeFamily family = GRID_ORDER;
  UInt p = 0;
  if (mappingKind == 0) {
    regionNode->Get("order")->SetValue(static_cast<UInt>(grid->IsQuadratic() ? 2 : 1));
  } else {
    p = approx.GetIsoOrder();
    // An explicit order can need unknowns where the grid has no nodes, for example order 3 on a
    // linear grid.
    useVirtualNodes = 1;
    regionNode->Get("order")->SetValue(p);
    regionNode->Get("polyMapType")->SetValue(approx.GetMapType() == 2 ? "serendipity" : "tensor");
  }
  // Has to be asked before operator[] inserts an empty entry; afterwards every region would seem
  // mapped.
  const bool mapped = regionElems.count(region) > 0;
  ElemMap& elems = regionElems[region];
  if (mapped)
    return;
  if (mappingKind == 1) {
    if (p == 1)
      family = FIRST;
    else if (p == 2 && approx.GetMapType() == 2)
      family = SERENDIPITY2;
    else if (p == 2 && approx.GetMapType() == 3)
      family = TENSOR2;
    else if (p >= 3 && approx.GetMapType() == 3)
      family = TENSOR_HIGH;
    else
      return;
  }
  // A null result means that the family has no element of that type. The type then gets no entry,
  // and GetFe raises for it.
  for (FEType type : lagrangeTypes)
    if (BaseFE* fe = NewLagrangeElement(type, family, p))
      elems[type] = fe;
}

// region is the element's own region, key the one whose elements are used: for an unmapped region
// 4 they are 4 and -2. Find needs key to pick the thread store, GetFe needs region for the
// integration.
const FeSpaceH1Nodal::ElemMap* FeSpaceH1Nodal::RegionElems(const Elem* elem, RegionIdType& region,
                                                           RegionIdType& key) {
  region = GetVolElemOfSurfElem(elem)->regionId;
  key = region;
  auto found = regionElems.find(region);
  if (found == regionElems.end()) {
    key = -2;
    found = regionElems.find(-2);
  }
  return found == regionElems.end() ? nullptr : &found->second;
}

BaseFE* FeSpaceH1Nodal::Find(const Elem* elem, RegionIdType& region) {
  RegionIdType key = -2;
  const ElemMap* elems = RegionElems(elem, region, key);
  if (elems == nullptr)
    return nullptr;
  const auto master = elems->find(elem->type);
  if (master == elems->end())
    return nullptr;
  // Outside a parallel region omp_get_num_threads() is 1 and the master serves. Inside one, each
  // thread takes its own copy, so threads do not share an element's state.
  if (isFinalized && omp_get_num_threads() > 1) {
    const auto store = threadElems.find(key);
    return store == threadElems.end() ? nullptr : store->second->GetElem(elem->type);
  }
  return master->second;
}

BaseFE* FeSpaceH1Nodal::GetFe(UInt elemNum) {
  Grid* g = grid;
  if (g == nullptr)
    g = LockFunction("GetFe")->GetGrid();
  const Elem* elem = g->GetElem(elemNum);
  RegionIdType region = -2;
  BaseFE* fe = Find(elem, region);
  if (fe == nullptr)
    RaiseError("Tessaron::FeSpaceH1Nodal::GetFe: requested FEType (" << int(elem->type)
               << ") is not supported by space");
  return fe;
}

BaseFE* FeSpaceH1Nodal::GetFe(const EntityIterator& it) {
  if (!HoldsElems(it.GetType()))
    RaiseError("This version of GetFe expects a element iterator");
  RegionIdType region = -2;
  BaseFE* fe = Find(it.GetElem(), region);
  if (fe == nullptr)
    RaiseError("Tessaron::FeSpaceH1Nodal::GetFe: requested fetype which is not supported by space");
  return fe;
}

BaseFE* FeSpaceH1Nodal::GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) {
  if (!HoldsElems(it.GetType()))
    RaiseError("This version of GetFe expects a element iterator");
  RegionIdType region = -2;
  BaseFE* fe = Find(it.GetElem(), region);
  if (fe == nullptr)
    RaiseError("Tessaron::FeSpaceH1Nodal::GetFe: requested fetype which is not supported by space");
  GetIntegration(fe, region, method, order);
  return fe;
}

void FeSpaceH1Nodal::Finalize() {
  AssignNodes();
  MarkDirichletDofs();
  MapNodalEqns(1);
  MapNodalEqns(2);
  // Must come before the cloning, so that the copies carry the Lobatto integration of their
  // masters.
  SetSpectralRegions();
  for (auto& [region, elems] : regionElems) {
    std::unique_ptr<FeTypeElemStore>& store = threadElems[region];
    if (!store)
      store = std::make_unique<FeTypeElemStore>();
    store->CloneFrom(elems);
  }
  isFinalized = true;
}

void FeSpaceH1Nodal::SetSpectralRegions() { SetLobattoIntegration(spectralRegions, regionElems, "FeSpaceH1Nodal"); }

void FeSpaceH1Nodal::PrecomputeShapeFncs() { PrecomputeElems(regionElems, "FeSpaceH1Nodal"); }

bool FeSpaceH1Nodal::HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  return SameLagrangeApprox(*this, std::move(list), std::move(other));
}

} // namespace Tessaron
