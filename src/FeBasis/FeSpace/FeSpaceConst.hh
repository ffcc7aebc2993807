#ifndef TESSARON_FEBASIS_FESPACE_FESPACECONST_HH
#define TESSARON_FEBASIS_FESPACE_FESPACECONST_HH

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "Domain/Mesh/EntityIterator.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

//! Unknowns that are single values on entities, not fields: one per
//! distinct entity of the function's element and coil lists, identified by
//! the entity's id text (so a coil "5" and element 5 share one). Elements
//! can be tied to an entity, whose unknown their element query then gives.
class FeSpaceConst : public FeSpace {
public:
  //! hasElems: whether the element-wise equation query is answered.
  FeSpaceConst(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid,
               bool hasElems);

  //! Keeps the strategy; there are no lists to read.
  void Init(std::shared_ptr<SolStrategy> strategy) override { solStrategy = std::move(strategy); }
  //! No reference elements.
  BaseFE* GetFe(UInt) override { return nullptr; }
  BaseFE* GetFe(const EntityIterator&, IntScheme::IntegMethod&, IntegOrder&) override { return nullptr; }
  BaseFE* GetFe(const EntityIterator&) override { return nullptr; }
  UInt GetNumFncs(const EntityIterator&) override { return 1; }
  //! The one equation of the entity at the iterator; the extra arguments
  //! of the other forms play no part.
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it) override;
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it, EntityType) override { GetEqns(eqns, it); }
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt, EntityType) override { GetEqns(eqns, it); }
  void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt) override { GetEqns(eqns, it); }
  //! The equation of the entity elem is tied to.
  void GetElemEqns(StdVector<int>& eqns, const Elem* elem) override;
  //! Numbers the distinct entity ids of the function's lists from 1.
  void Finalize() override;
  //! Ties every element of elems to the first entity of entities.
  void MapElemsToEntity(std::shared_ptr<EntityList> elems, std::shared_ptr<EntityList> entities);
  //! Refused: the space approximates nothing in space.
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals,
                         bool reuse, const std::set<UInt>& dofs, bool updatedGeo) override;
  void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                         std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                         const std::set<UInt>& dofs, bool updatedGeo) override;
  //! True exactly for another constant space.
  bool HasSameApprox(std::shared_ptr<EntityList>, std::shared_ptr<FeSpace> other) override;
  void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                        std::shared_ptr<ParamNode> regionNode) override;
  void SetSpectralRegions() override {}
  void SetDefaultIntegration(std::shared_ptr<ParamNode>) override {}
  void SetDefaultApproximation(std::shared_ptr<ParamNode>) override {}
  //! No conditions on constant unknowns.
  void MarkDirichletDofs() override {}

private:
  std::set<int> allowedListTypes_;
  bool hasElems_;
  //! Per element the list it is tied to (kept alive: the iterator reads
  //! it) and an iterator at the entity.
  std::unordered_map<UInt, std::pair<std::shared_ptr<EntityList>, EntityIterator>> elemEntities_;
  std::unordered_map<std::string, int> idEqns_;
};

} // namespace Tessaron

#endif
