#include "FeBasis/FeSpace/FeSpaceH1Nodal.hh"

#include <omp.h>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeExpl.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeHex.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeLine.hh"
#include "FeBasis/Elements/H1/FeH1LagrangePyra.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeQuad.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTet.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeTria.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeWedge.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

namespace {

//! The element families of a region mapping, in the columns of the table.
enum Family { GRID_ORDER, FIRST, SERENDIPITY2, TENSOR2, TENSOR_HIGH, NUM_FAMILIES };

using Maker = BaseFE* (*)(UInt p);
template <class E>
BaseFE* Fixed(UInt) {
  return new E();
}
//! A variable-order element of order p.
template <class E>
BaseFE* Var(UInt p) {
  E* e = new E();
  e->SetOrder(p);
  return e;
}

//! Per grid element type the element of every family; null where the
//! family has none for it.
struct FamilyRow {
  FEType type;
  Maker makers[NUM_FAMILIES];
};

using Line1 = FeH1LagrangeLine1;
using Line2 = FeH1LagrangeLine2;
using Tria1 = FeH1LagrangeTria1;
using Tria2 = FeH1LagrangeTria2;
using Quad1 = FeH1LagrangeQuad1;
using Quad2 = FeH1LagrangeQuad2;
using Tet1 = FeH1LagrangeTet1;
using Tet2 = FeH1LagrangeTet2;
using Hex1 = FeH1LagrangeHex1;
using Hex2 = FeH1LagrangeHex2;
using Pyra1 = FeH1LagrangePyra1;
using Pyra2 = FeH1LagrangePyra2;
using Wedge1 = FeH1LagrangeWedge1;
using Wedge2 = FeH1LagrangeWedge2;

const FamilyRow familyTable[] = {
    {ET_LINE2, {Fixed<Line1>, Fixed<Line1>, Fixed<Line2>, Var<FeH1LagrangeLineVar>, Var<FeH1LagrangeLineVar>}},
    {ET_LINE3, {Fixed<Line2>, Fixed<Line1>, Fixed<Line2>, Var<FeH1LagrangeLineVar>, Var<FeH1LagrangeLineVar>}},
    {ET_TRIA3, {Fixed<Tria1>, Fixed<Tria1>, Fixed<Tria2>, Fixed<Tria2>, nullptr}},
    {ET_TRIA6, {Fixed<Tria2>, Fixed<Tria1>, Fixed<Tria2>, Fixed<Tria2>, nullptr}},
    {ET_QUAD4, {Fixed<Quad1>, Fixed<Quad1>, Fixed<Quad2>, Var<FeH1LagrangeQuadVar>, Var<FeH1LagrangeQuadVar>}},
    {ET_QUAD8, {Fixed<Quad2>, Fixed<Quad1>, Fixed<Quad2>, Var<FeH1LagrangeQuadVar>, Var<FeH1LagrangeQuadVar>}},
    {ET_QUAD9,
     {Fixed<FeH1LagrangeQuad9>, Fixed<Quad1>, Fixed<Quad2>, Var<FeH1LagrangeQuadVar>, Var<FeH1LagrangeQuadVar>}},
    {ET_TET4, {Fixed<Tet1>, Fixed<Tet1>, Fixed<Tet2>, Fixed<Tet2>, nullptr}},
    {ET_TET10, {Fixed<Tet2>, Fixed<Tet1>, Fixed<Tet2>, Fixed<Tet2>, nullptr}},
    {ET_HEXA8, {Fixed<Hex1>, Fixed<Hex1>, Fixed<Hex2>, Var<FeH1LagrangeHexVar>, Var<FeH1LagrangeHexVar>}},
    {ET_HEXA20, {Fixed<Hex2>, Fixed<Hex1>, Fixed<Hex2>, Var<FeH1LagrangeHexVar>, Var<FeH1LagrangeHexVar>}},
    {ET_HEXA27,
     {Fixed<FeH1LagrangeHex27>, Fixed<Hex1>, Fixed<Hex2>, Var<FeH1LagrangeHexVar>, Var<FeH1LagrangeHexVar>}},
    {ET_PYRA5, {Fixed<Pyra1>, Fixed<Pyra1>, Fixed<Pyra2>, Fixed<FeH1LagrangePyra14>, nullptr}},
    {ET_PYRA13, {Fixed<Pyra2>, Fixed<Pyra1>, Fixed<Pyra2>, Fixed<FeH1LagrangePyra14>, nullptr}},
    {ET_PYRA14, {Fixed<FeH1LagrangePyra14>, Fixed<Pyra1>, Fixed<Pyra2>, Fixed<FeH1LagrangePyra14>, nullptr}},
    {ET_WEDGE6, {Fixed<Wedge1>, Fixed<Wedge1>, Fixed<Wedge2>, Fixed<FeH1LagrangeWedge18>, nullptr}},
    {ET_WEDGE15, {Fixed<Wedge2>, Fixed<Wedge1>, Fixed<Wedge2>, Fixed<FeH1LagrangeWedge18>, nullptr}},
    {ET_WEDGE18, {Fixed<FeH1LagrangeWedge18>, Fixed<Wedge1>, Fixed<Wedge2>, Fixed<FeH1LagrangeWedge18>, nullptr}},
};

//! Whether two reference elements are the same nodal element.
bool SameElement(const BaseFE* a, const BaseFE* b) {
  if (const auto* expl = dynamic_cast<const FeH1LagrangeExpl*>(a))
    return *expl == *b;
  if (const auto* var = dynamic_cast<const FeH1LagrangeVar*>(a))
    return *var == *b;
  return false;
}

} // namespace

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

FeSpaceH1Nodal::~FeSpaceH1Nodal() {
  threadElems.clear();
  for (auto& [region, elems] : regionElems)
    for (auto& [type, fe] : elems)
      delete fe;
}

void FeSpaceH1Nodal::Init(std::shared_ptr<SolStrategy> strategy) {
  solStrategy = std::move(strategy);
  ReadIntegSchemeList();
  ReadPolynomialList();
}

void FeSpaceH1Nodal::SetDefaultIntegration(std::shared_ptr<ParamNode>) {
  regionIntegration[-2] = RegionIntegration{IntScheme::GAUSS, IntegOrder(0), true};
}

void FeSpaceH1Nodal::SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) {
  ApproxOrder approx(grid->GetDim());
  approx.SetIsoOrder(1);
  if (defaultOrder != 0) {
    approx.SetIsoOrder(defaultOrder);
    SetRegionMapping(-2, 1, approx, defaultNode);
  } else {
    SetRegionMapping(-2, 0, approx, defaultNode);
  }
}

void FeSpaceH1Nodal::ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region) {
  if (!regionNode)
    RaiseError("FeSpaceH1Nodal::ReadRegionParams: region " << region << " has no parameter node");
  if (regionNode->Get("spectral", ParamNode::MUST_EXIST)->As<bool>())
    spectralRegions.insert(region);
}

void FeSpaceH1Nodal::SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                      std::shared_ptr<ParamNode> regionNode) {
  if (isFinalized)
    RaisePlainError("FeSpace::SetRegionMapping is called after finalization");
  if (!approx.IsIsotropic())
    RaiseError("Lagrangian polynomials can be only used with isotropic approximation order");
  if (mappingKind != 0 && mappingKind != 1)
    return;
  if (!regionNode)
    RaiseError("FeSpaceH1Nodal::SetRegionMapping: region " << region << " has no info node");
  Family family = GRID_ORDER;
  UInt p = 0;
  if (mappingKind == 0) {
    regionNode->Get("order")->SetValue(static_cast<UInt>(grid->IsQuadratic() ? 2 : 1));
  } else {
    p = approx.GetIsoOrder();
    useVirtualNodes = 1;
    regionNode->Get("order")->SetValue(p);
    regionNode->Get("polyMapType")->SetValue(approx.GetMapType() == 2 ? "serendipity" : "tensor");
  }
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
  for (const FamilyRow& row : familyTable)
    if (row.makers[family] != nullptr)
      elems[row.type] = row.makers[family](p);
}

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
  SetSpectralRegions();
  for (auto& [region, elems] : regionElems) {
    std::unique_ptr<FeTypeElemStore>& store = threadElems[region];
    if (!store)
      store = std::make_unique<FeTypeElemStore>();
    store->CloneFrom(elems);
  }
  isFinalized = true;
}

void FeSpaceH1Nodal::SetSpectralRegions() {
  for (RegionIdType region : spectralRegions) {
    std::shared_ptr<ParamNode> node = infoNode->Get("regionList")->Get(grid->GetRegionName(region));
    const auto elems = regionElems.find(region);
    const BaseFE* line = nullptr;
    if (elems != regionElems.end()) {
      const auto found = elems->second.find(ET_LINE2);
      line = found == elems->second.end() ? nullptr : found->second;
    }
    if (line == nullptr)
      RaiseError("FeSpaceH1Nodal: spectral region '" << grid->GetRegionName(region) << "' has no LINE2 element of "
                 << "its own, so its Lobatto order cannot be taken from the element order; map the region with an "
                 << "order that gives lines");
    SetRegionIntegration(region, IntScheme::LOBATTO, IntegOrder(line->GetIsoOrder()), false, node);
  }
}

void FeSpaceH1Nodal::PrecomputeShapeFncs() {
  if (!intScheme)
    RaiseError("FeSpaceH1Nodal::PrecomputeShapeFncs: the grid has no integration rules");
  for (auto& [region, elems] : regionElems) {
    const std::set<RegionIdType>& keys = integRegions[region];
    for (auto& [type, fe] : elems) {
      FeNodal* nodal = dynamic_cast<FeNodal*>(fe);
      if (nodal == nullptr)
        continue;
      for (RegionIdType key : keys) {
        IntScheme::IntegMethod method = IntScheme::UNDEFINED;
        IntegOrder order;
        GetIntegration(fe, key, method, order);
        nodal->PrecomputeShapeFncs(intScheme->FindIntPoints(Elem::GetShapeType(type), method, order).first);
      }
    }
  }
}

bool FeSpaceH1Nodal::HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  if (!other || other->GetSpaceType() != spaceType || other->IsHierarchical() != isHierarchical)
    return false;
  if (!list || !HoldsElems(list->GetType()))
    return true;
  for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it)
    if (!SameElement(GetFe(it), other->GetFe(it)))
      return false;
  return true;
}

} // namespace Tessaron
