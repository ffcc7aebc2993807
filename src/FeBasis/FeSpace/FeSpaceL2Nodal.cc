/*
 * Chooses, for each region and element type, the Lagrange element that carries element-wise
 * unknowns, and hands it out by element number or iterator. Region mappings fill regionElems_
 * first; Finalize then places and numbers the unknowns, sets the spectral integration and makes
 * the element copies. Setting isFinalized comes last, because lookups pass that flag on to
 * regionElems_ and because it closes the space to further mappings. The checks, the Lobatto setup
 * and the precomputation are shared code in FeSpaceNodal.
 */
#include "FeBasis/FeSpace/FeSpaceL2Nodal.hh"

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/LagrangeElems.hh"

namespace Tessaron {

namespace {
const char* const notSupportedByNumber =
    "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space";
const char* const notSupportedByIterator =
    "fespacel2::getfe( const entityiterator): requested fetype which is noch supported by space";

//! Lines, quadrilaterals and hexahedra: the shapes of the variable-order elements.
bool IsTensorShape(FEType type) {
  const ShapeType shape = Elem::GetShapeType(type);
  return shape == ST_LINE || shape == ST_QUAD || shape == ST_HEX;
}
} // namespace

FeSpaceL2Nodal::FeSpaceL2Nodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpaceL2(std::move(paramNode), std::move(infoNode), grid) {
  useVirtualNodes = 1;
  polyType = POLY_LAGRANGE;
  this->infoNode = this->infoNode->Get("l2Nodal");
}

void FeSpaceL2Nodal::SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) {
  // A default order of 3 maps region -2, the default, with kind 1 and order 3; a default order of
  // 0 maps it with kind 0, so the elements follow the grid.
  ApproxOrder approx(grid->GetDim());
  approx.SetIsoOrder(defaultOrder != 0 ? defaultOrder : 1);
  SetRegionMapping(-2, defaultOrder != 0 ? 1 : 0, approx, defaultNode);
}

void FeSpaceL2Nodal::ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region) {
  ReadSpectralFlag(regionNode, region, spectralRegions_, "FeSpaceL2Nodal");
}

void FeSpaceL2Nodal::SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                      std::shared_ptr<ParamNode> regionNode) {
  // A mapping kind other than 0 and 1 leaves here, before the region's elements are touched.
  if (!AcceptsLagrangeMapping(region, mappingKind, approx, regionNode, "FeSpaceL2Nodal"))
    return;
  regionElems_.Of(region);
  if (mappingKind == 0) {
    // Every type gets the element of its own node count.
    for (FEType type : lagrangeTypes)
      if (BaseFE* fe = NewLagrangeElement(type, GRID_ORDER, 0))
        regionElems_.Set(region, type, fe);
    regionNode->Get("order")->SetValue(static_cast<UInt>(grid->IsQuadratic() ? 2 : 1));
    return;
  }
  const UInt p = approx.GetIsoOrder();
  // Lines, quadrilaterals and hexahedra take the variable-order element of
  // every order; the other shapes the element of order 1 or 2 that all
  // their types share. p already holds a default order set for the space:
  // adding it again would double it.
  for (FEType type : lagrangeTypes) {
    BaseFE* fe = nullptr;
    // With p = 3 a hexahedron gets a variable-order element, while a shape outside the tensor
    // group gets none here, and Find raises an error if no element is set for it.
    if (IsTensorShape(type))
      fe = NewLagrangeElement(type, TENSOR_HIGH, p);
    else if (p == 1)
      fe = NewLagrangeElement(type, FIRST, p);
    else if (p == 2)
      fe = NewLagrangeElement(type, TENSOR2, p);
    if (fe != nullptr)
      regionElems_.Set(region, type, fe);
  }
  useVirtualNodes = 1;
  regionNode->Get("order")->SetValue(p);
}

RegionIdType FeSpaceL2Nodal::IteratorRegion(const EntityIterator& it) const {
  if (!HoldsElems(it.GetType()))
    RaiseError("This version of GetFe expects a element iterator");
  const Elem* elem = it.GetElem();
  // The lookup then combines the surface element's own type with the region of its volume
  // neighbour.
  if (it.GetType() == EntityList::SURF_ELEM_LIST)
    return OwnerOf(elem, it.GetType(), *grid)->regionId;
  return elem->regionId;
}

BaseFE* FeSpaceL2Nodal::Find(const Elem* elem, RegionIdType region, const char* notSupported) {
  BaseFE* fe = regionElems_.Find(regionElems_.Resolve(region, *grid), elem->type, isFinalized);
  if (fe == nullptr)
    RaiseError(notSupported);
  return fe;
}

BaseFE* FeSpaceL2Nodal::GetFe(UInt elemNum) {
  const Elem* elem = grid->GetElem(elemNum);
  return Find(elem, elem->regionId, notSupportedByNumber);
}

BaseFE* FeSpaceL2Nodal::GetFe(const EntityIterator& it) {
  return Find(it.GetElem(), IteratorRegion(it), notSupportedByIterator);
}

BaseFE* FeSpaceL2Nodal::GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) {
  const RegionIdType region = IteratorRegion(it);
  BaseFE* fe = Find(it.GetElem(), region, notSupportedByIterator);
  // Integration is looked up with the iterator's region, not with the one Resolve gives for the
  // elements.
  GetIntegration(fe, region, method, order);
  return fe;
}

void FeSpaceL2Nodal::Finalize() {
  // The edge and face maps are made before the surface lists are filled, and all of this comes
  // before the carriers are assigned.
  if (HasDGLists()) {
    Grid* g = LockFunction("Finalize")->GetGrid();
    if (g == nullptr)
      RaiseError("FeSpaceL2Nodal::Finalize: the finite-element function has no grid");
    g->MapEdges();
    g->MapFaces();
    FillDGSurfaceLists();
  }
  AssignNodes();
  MarkDirichletDofs();
  MapNodalEqns(1);
  MapNodalEqns(2);
  // The Lobatto orders are read from the mapped elements, and the copies are made only after that.
  SetSpectralRegions();
  regionElems_.MakeCopies();
  isFinalized = true;
}

void FeSpaceL2Nodal::SetSpectralRegions() {
  SetLobattoIntegration(spectralRegions_, regionElems_.All(), "FeSpaceL2Nodal");
}

void FeSpaceL2Nodal::PrecomputeShapeFncs() { PrecomputeElems(regionElems_.All(), "FeSpaceL2Nodal"); }

bool FeSpaceL2Nodal::HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  return SameLagrangeApprox(*this, std::move(list), std::move(other));
}

} // namespace Tessaron
