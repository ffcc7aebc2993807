#include "FeBasis/FeSpace/FeSpace.hh"

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

FeSpace::FeSpace(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : paramNode(std::move(paramNode)), infoNode(std::move(infoNode)), grid(grid) {
  for (int marker : {NOBC, HDBC, IDBC, CS})
    bcTypeCounts[marker] = 0;
  if (grid != nullptr)
    intScheme = grid->GetIntScheme();
}

void FeSpace::Init(std::shared_ptr<SolStrategy>) {}

void FeSpace::SetRegionIntegration(RegionIdType region, IntScheme::IntegMethod method, const IntegOrder& order,
                                   bool relative, std::shared_ptr<ParamNode>) {
  regionIntegration[region] = RegionIntegration{method, order, relative};
}

void FeSpace::ReadDefaultRegion() {
  SetDefaultIntegration(infoNode->Get("regionList")->Get("default"));
  SetDefaultApproximation(infoNode->Get("regionList")->Get("default"));
  integRegions[-2].insert(-2);
}

} // namespace Tessaron
