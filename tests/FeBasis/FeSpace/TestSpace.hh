#ifndef TESSARON_TESTS_FEBASIS_FESPACE_TESTSPACE_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_TESTSPACE_HH

#include <vector>

#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron::Test {

//! The space base with its hooks recorded and its tables open to the test.
class TestSpace : public FeSpace {
public:
  TestSpace(std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info, Grid* grid, PolyType poly,
            UInt dofs = 1)
      : FeSpace(param, info, grid), numDofs(dofs) {
    polyType = poly;
  }
  UInt GetNumDofs() const override { return numDofs; }
  void SetRegionMapping(RegionIdType, int, const ApproxOrder&, std::shared_ptr<ParamNode>) override {}
  void SetDefaultIntegration(std::shared_ptr<ParamNode> node) override { defaultNodes.push_back(node); }
  void SetDefaultApproximation(std::shared_ptr<ParamNode> node) override { defaultNodes.push_back(node); }

  using FeSpace::carrierBcTypes;
  using FeSpace::carrierEntityType;
  using FeSpace::constraints;

  UInt numDofs;
  std::vector<std::shared_ptr<ParamNode>> defaultNodes;
};

} // namespace Tessaron::Test

#endif
