/*
 * Swaps the element lookup of a finite element space for a table the test fills, so that the test
 * decides which reference element a mesh element gets. The GetFe overloads end in Element(), which
 * prefers an entry of feOfElem over the shared fe. The mapping and finalizing hooks are empty,
 * while the two default setters log their node in one common list. Elements are held as raw
 * pointers that are not deleted here, so the test must keep them alive as long as the space is
 * used.
 */
#ifndef TESSARON_TESTS_FEBASIS_FESPACE_TESTSPACE_HH
#define TESSARON_TESTS_FEBASIS_FESPACE_TESTSPACE_HH

#include <map>
#include <vector>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron::Test {

//! The space base with its hooks recorded and its tables open to the test.
class TestSpace : public FeSpace {
public:
  TestSpace(std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info, Grid* grid, PolyType poly,
            UInt dofs = 1)
      : FeSpace(param, info, grid), numDofs(dofs) {
    // An inherited member cannot stand in the initializer list, so it is set here.
    polyType = poly;
  }
  UInt GetNumDofs() const override { return numDofs ? numDofs : FeSpace::GetNumDofs(); }
  //! The element of every type and region; null raises like a space without one.
  BaseFE* GetFe(UInt elemNum) override { return Element(elemNum); }
  // The element is looked up before GetIntegration is entered, so a missing one raises with method
  // and order still untouched.
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) override {
    GetIntegration(Element(it.GetElem()->elemNum), -2, method, order);
    return Element(it.GetElem()->elemNum);
  }
  BaseFE* GetFe(const EntityIterator& it) override { return Element(it.GetElem()->elemNum); }
  void SetRegionMapping(RegionIdType, int, const ApproxOrder&, std::shared_ptr<ParamNode>) override {}
  void SetDefaultIntegration(std::shared_ptr<ParamNode> node) override { defaultNodes.push_back(node); }
  void SetDefaultApproximation(std::shared_ptr<ParamNode> node) override { defaultNodes.push_back(node); }
  void SetSpectralRegions() override {}
  void Finalize() override {}
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                         std::shared_ptr<BaseFeFunction>, std::map<int, std::complex<double>>&, bool,
                         const std::set<UInt>&, bool) override {}
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                         std::shared_ptr<BaseFeFunction>, std::map<int, double>&, bool, const std::set<UInt>&,
                         bool) override {}
  // Holds even when the space is compared with itself.
  bool HasSameApprox(std::shared_ptr<EntityList>, std::shared_ptr<FeSpace>) override { return false; }

  //! The element of feOfElem, else fe.
  BaseFE* Element(UInt elemNum) const {
    const auto own = feOfElem.find(elemNum);
    // A null entry in feOfElem is returned as it is; the check below covers the shared fe alone.
    if (own != feOfElem.end())
      return own->second;
    if (fe == nullptr)
      RaiseError("TestSpace: no reference element");
    return fe;
  }

  using FeSpace::carrierBcTypes;
  using FeSpace::entityCarriers;
  using FeSpace::regionIntegration;
  using FeSpace::skipVolNeighbour;
  using FeSpace::spaceType;
  using FeSpace::useVirtualNodes;
  using FeSpace::carrierEntityType;
  using FeSpace::constraints;

  //! 0: the dofs of the function's result.
  UInt numDofs;
  BaseFE* fe = nullptr;
  std::map<UInt, BaseFE*> feOfElem;
  // Nodes of both default setters in call order; an entry does not tell which of the two hooks
  // received it.
  std::vector<std::shared_ptr<ParamNode>> defaultNodes;
};

} // namespace Tessaron::Test

#endif
