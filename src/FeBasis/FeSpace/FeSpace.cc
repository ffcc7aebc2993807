/*
 * Supplies the shared base behaviour of the spaces: construction, the reading sequence of Init,
 * the default region's setup and access to the function. The function is held weakly, so a query
 * that needs it locks the reference for the length of the call. Gradient flags and surface lists
 * raise an error unless a derived space overrides them.
 */
#include "FeBasis/FeSpace/FeSpace.hh"

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

// The node parameters hide the members of the same name and are moved from, so the body must not
// read them. Without a grid, intScheme stays null.
FeSpace::FeSpace(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : paramNode(std::move(paramNode)), infoNode(std::move(infoNode)), grid(grid) {
  for (int marker : {NOBC, HDBC, IDBC, CS})
    bcTypeCounts[marker] = 0;
  if (grid != nullptr)
    intScheme = grid->GetIntScheme();
}

void FeSpace::Init(std::shared_ptr<SolStrategy> strategy) {
  solStrategy = std::move(strategy);
  ReadIntegSchemeList();
  ReadPolynomialList();
}

void FeSpace::ReadRegionParams(std::shared_ptr<ParamNode>, RegionIdType) {}

void FeSpace::SetRegionIntegration(RegionIdType region, IntScheme::IntegMethod method, const IntegOrder& order,
                                   bool relative, std::shared_ptr<ParamNode>) {
  regionIntegration[region] = RegionIntegration{method, order, relative};
}

// Calls pure virtual setters, so it must run on the finished object and not from this class's
// constructor.
void FeSpace::ReadDefaultRegion() {
  SetDefaultIntegration(infoNode->Get("regionList")->Get("default"));
  SetDefaultApproximation(infoNode->Get("regionList")->Get("default"));
  // The default region is entered as the sole member of its own set; being a set, a repeated call
  // adds nothing.
  integRegions[-2].insert(-2);
}

} // namespace Tessaron

namespace Tessaron {

std::shared_ptr<BaseFeFunction> FeSpace::LockFunction(const char* operation) const {
  // The returned shared pointer keeps the function alive while the caller uses it.
  std::shared_ptr<BaseFeFunction> function = feFunction.lock();
  if (!function)
    RaiseError("FeSpace::" << operation << ": the space has no finite-element function (none was set, or it is gone)");
  return function;
}

UInt FeSpace::GetNumDofs() const {
  std::shared_ptr<BaseFeFunction> function = LockFunction("GetNumDofs");
  if (!function->GetResultInfo())
    RaiseError("FeSpace::GetNumDofs: the finite-element function has no result description");
  return function->GetResultInfo()->dofNames.GetSize();
}

void FeSpace::SetUseGradients(RegionIdType) { RaiseError("Not implemented here in baseclass!"); }

UInt FeSpace::GetNumFncs(const EntityIterator& it) { return GetFe(it)->GetNumFncs(); }

void FeSpace::GenerateInteriorSurfList(RegionIdType, std::shared_ptr<EntityList>&) {
  RaiseError("This FeSpace does not feature the dynamic generation of surface elements");
}

void FeSpace::GenerateInteriorSurfLists(RegionIdType, std::shared_ptr<EntityList>&, std::shared_ptr<EntityList>&) {
  RaiseError("This FeSpace does not feature the dynamic generation of surface elements");
}

void FeSpace::GenerateExteriorSurfList(RegionIdType, std::shared_ptr<EntityList>&) {
  RaiseError("This FeSpace does not feature the dynamic generation of surface elements");
}

} // namespace Tessaron
