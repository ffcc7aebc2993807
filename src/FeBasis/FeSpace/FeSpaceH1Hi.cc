/*
 * Builds and serves the hierarchical H1 elements of the mapped regions. SetRegionMapping creates
 * the elements and stores the order; Finalize settles edge and face orders, numbers the unknowns
 * and copies the elements, after which mapping raises. The three GetFe versions meet in ElemFor,
 * which finds the element by region and type and sets its orders for the mesh element asked for.
 * Because one object serves many mesh elements, a returned pointer describes its mesh element only
 * until the next request that hits the same object.
 */
#include "FeBasis/FeSpace/FeSpaceH1Hi.hh"

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

FeSpaceH1Hi::FeSpaceH1Hi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpaceHi(std::move(paramNode), std::move(infoNode), grid) {
  spaceType = SPACE_H1;
  polyType = POLY_LEGENDRE;
  useVirtualNodes = 1;
  // The parameter of this name was moved into the base class and may be empty here, so the member
  // has to be reached through this.
  this->infoNode = this->infoNode->Get("h1Hierarchical");
  grid->MapEdges();
  grid->MapFaces();
}

void FeSpaceH1Hi::SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) {
  ApproxOrder approx(grid->GetDim());
  // A default order of 0 means that none was set, so it becomes 1 here.
  approx.SetIsoOrder(defaultOrder != 0 ? defaultOrder : 1);
  SetRegionMapping(-2, 1, approx, defaultNode);
}

void FeSpaceH1Hi::SetRegionMapping(RegionIdType region, int, const ApproxOrder& approx,
                                   std::shared_ptr<ParamNode> regionNode) {
  if (isFinalized)
    RaisePlainError("FeSpaceH1Hi::SetRegionMapping is called after finalization");
  // One element object of its own per type; the node count plays no part.
  for (FEType type : {ET_LINE2, ET_LINE3})
    regionElems_.Set(region, type, new FeH1HiLine());
  for (FEType type : {ET_TRIA3, ET_TRIA6})
    regionElems_.Set(region, type, new FeH1HiTria());
  for (FEType type : {ET_QUAD4, ET_QUAD8, ET_QUAD9})
    regionElems_.Set(region, type, new FeH1HiQuad());
  for (FEType type : {ET_TET4, ET_TET10})
    regionElems_.Set(region, type, new FeH1HiTet());
  for (FEType type : {ET_HEXA8, ET_HEXA20, ET_HEXA27})
    regionElems_.Set(region, type, new FeH1HiHex());
  for (FEType type : {ET_WEDGE6, ET_WEDGE15, ET_WEDGE18})
    regionElems_.Set(region, type, new FeH1HiWedge());
  SetRegionApprox(region, approx);
  if (regionNode)
    regionNode->Get("order")->SetValue(approx.ToString());
}

FeHi* FeSpaceH1Hi::FindFeHi(RegionIdType region, FEType type) {
  return regionElems_.Find(regionElems_.Resolve(region, *grid), type, isFinalized);
}

FeH1Hi* FeSpaceH1Hi::ElemFor(const Elem* elem, const char* notSupported, RegionIdType& region) {
  // A surface element is served by the region of its volume neighbour. That region goes back to
  // the caller for the integration lookup, while key, which can differ when the region has no
  // elements of its own, selects the elements and the approximation.
  region = GetVolElemOfSurfElem(elem)->regionId;
  const RegionIdType key = regionElems_.Resolve(region, *grid);
  FeH1Hi* fe = regionElems_.Find(key, elem->type, isFinalized);
  if (fe == nullptr)
    RaiseError(notSupported);
  SetElemApprox(elem, fe, ApproxOf(key, elem), true);
  return fe;
}

BaseFE* FeSpaceH1Hi::GetFe(UInt elemNum) {
  Grid* g = LockFunction("GetFe")->GetGrid();
  if (g == nullptr)
    RaiseError("FeSpaceH1Hi::GetFe: the finite-element function has no grid");
  RegionIdType region;
  return ElemFor(g->GetElem(elemNum),
                 "fespaceh1::getfe( const entityiterator): requested fetype which is not supported by space", region);
}

BaseFE* FeSpaceH1Hi::GetFe(const EntityIterator& it) {
  RegionIdType region;
  return ElemFor(it.GetElem(),
                 "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space", region);
}

BaseFE* FeSpaceH1Hi::GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) {
  RegionIdType region;
  FeH1Hi* fe = ElemFor(it.GetElem(),
                       "fespaceh1::getfe( const entityiterator): requested fetype which is noch supported by space",
                       region);
  GetIntegration(fe, region, method, order);
  return fe;
}

void FeSpaceH1Hi::Finalize() {
  ResolveEdgeFaceOrders();
  AssignNodes();
  MarkDirichletDofs();
  MarkExceedingFncs();
  MapNodalEqns(1);
  MapNodalEqns(2);
  // Copies are made after the steps that work on the masters, and the flag is set last because
  // Find takes it as the sign that copies exist.
  regionElems_.MakeCopies();
  isFinalized = true;
}

bool FeSpaceH1Hi::HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) {
  return SameApproxAs<FeH1Hi>(list, other);
}

} // namespace Tessaron
