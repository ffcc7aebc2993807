#ifndef TESSARON_FEBASIS_FESPACE_FESPACEH1NODAL_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEH1NODAL_HH

#include <map>
#include <memory>
#include <set>

#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"
#include "FeBasis/FeSpace/FeSpaceNodal.hh"

namespace Tessaron {

//! Continuous unknowns on nodal Lagrange elements. Every region gets one
//! reference element per element type: the element of the grid element's
//! own node count (grid order), or the elements of an explicit isotropic
//! order (first order, serendipity or tensor second order, tensor higher
//! orders on lines, quadrilaterals and hexahedra). Region -2 is the default
//! that regions without elements of their own fall back to. After Finalize
//! every thread of a parallel region gets its own copies of the elements.
class FeSpaceH1Nodal : public FeSpaceNodal {
public:
  FeSpaceH1Nodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);
  ~FeSpaceH1Nodal() override;

  BaseFE* GetFe(UInt elemNum) override;
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) override;
  BaseFE* GetFe(const EntityIterator& it) override;

  void PrecomputeShapeFncs() override;
  void Finalize() override;
  bool HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) override;

  //! mappingKind 0: the element order follows the grid; 1: the isotropic
  //! order of approx; a region keeps the elements of its first mapping.
  void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                        std::shared_ptr<ParamNode> regionNode) override;
  //! Gauss-Lobatto integration of the element order in the spectral regions.
  void SetSpectralRegions() override;
  //! Grid order, or defaultOrder when one is set.
  void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) override;
  //! Reads "spectral" (required) of the region's node.
  void ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region) override;

  const std::set<RegionIdType>& GetSpectralRegions() const { return spectralRegions; }

private:
  using ElemMap = FeTypeElemStore::ElemMap;

  //! The region whose elements serve elem: that of its volume neighbour,
  //! else the default region; null when neither has elements.
  const ElemMap* RegionElems(const Elem* elem, RegionIdType& region, RegionIdType& key);
  //! The element of elem's type for the calling thread, or null.
  BaseFE* Find(const Elem* elem, RegionIdType& region);

  std::set<RegionIdType> spectralRegions;
  std::map<RegionIdType, ElemMap> regionElems;
  std::map<RegionIdType, std::unique_ptr<FeTypeElemStore>> threadElems;
};

} // namespace Tessaron

#endif
