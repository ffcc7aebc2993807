#ifndef TESSARON_FEBASIS_FESPACE_FESPACEL2NODAL_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEL2NODAL_HH

#include <set>

#include "FeBasis/FeSpace/FeSpaceL2.hh"
#include "FeBasis/FeSpace/RegionElems.hh"

namespace Tessaron {

//! Element-wise unknowns on nodal Lagrange elements. Per region one element
//! per element type: the element of the grid element's node count (grid
//! order), or for an explicit order p variable-order tensor elements on
//! lines, quadrilaterals and hexahedra (p = 0 gives element-wise constants)
//! and first- or second-order elements on the other shapes. A region can be
//! mapped again; the types the new mapping creates are replaced.
class FeSpaceL2Nodal : public FeSpaceL2 {
public:
  FeSpaceL2Nodal(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  //! By number the element's own region is used.
  BaseFE* GetFe(UInt elemNum) override;
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) override;
  //! A surface element of a surface list uses its volume neighbour's region.
  BaseFE* GetFe(const EntityIterator& it) override;
  void PrecomputeShapeFncs() override;
  //! DG surface lists (when asked for), nodes, marks, numbering, spectral
  //! integration and the per-thread element copies.
  void Finalize() override;
  bool HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) override;
  void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                        std::shared_ptr<ParamNode> regionNode) override;
  void SetSpectralRegions() override;
  void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) override;
  void ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region) override;

private:
  //! The element of elem's type in region (or the default region).
  BaseFE* Find(const Elem* elem, RegionIdType region, const char* notSupported);
  //! The region whose elements serve the element at the iterator.
  RegionIdType IteratorRegion(const EntityIterator& it) const;

  std::set<RegionIdType> spectralRegions_;
  RegionElems<BaseFE> regionElems_;
};

} // namespace Tessaron

#endif
