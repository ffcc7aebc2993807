#ifndef TESSARON_FEBASIS_FESPACE_FESPACEH1HI_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEH1HI_HH

#include "FeBasis/Elements/H1/H1ElemsHi.hh"
#include "FeBasis/FeSpace/FeSpaceHi.hh"
#include "FeBasis/FeSpace/RegionElems.hh"

namespace Tessaron {

//! Continuous unknowns on hierarchical (integrated-Legendre) elements. A
//! region holds one element per element type whatever its order; the orders
//! are set for every mesh element each time its element is handed out, from
//! the region's approximation and the reconciled edge and face orders.
//! Pyramids are not supported.
class FeSpaceH1Hi : public FeSpaceHi {
public:
  FeSpaceH1Hi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  BaseFE* GetFe(UInt elemNum) override;
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) override;
  BaseFE* GetFe(const EntityIterator& it) override;
  FeHi* FindFeHi(RegionIdType region, FEType type) override;
  void Finalize() override;
  //! Same kind and hierarchy, and equal orders on every element of list.
  bool HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) override;
  //! New elements for the region (replacing earlier ones) and its
  //! approximation; the mapping kind plays no part.
  void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                        std::shared_ptr<ParamNode> regionNode) override;
  //! Order 1, or the space's default order.
  void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) override;

private:
  //! The configured element of elem; notSupported is the refusal text for
  //! a type the region has no element of.
  FeH1Hi* ElemFor(const Elem* elem, const char* notSupported, RegionIdType& region);

  RegionElems<FeH1Hi> regionElems_;
};

} // namespace Tessaron

#endif
