#ifndef TESSARON_FEBASIS_FESPACE_FESPACEHCURLHI_HH
#define TESSARON_FEBASIS_FESPACE_FESPACEHCURLHI_HH

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "General/SolverTypes.hh"
#include "FeBasis/FeSpace/FeSpaceHi.hh"
#include "FeBasis/FeSpace/RegionElems.hh"

namespace Tessaron {

//! Vector fields in H(curl) on hierarchical edge elements: one unknown per
//! virtual node of the edges, faces and interiors, none on vertices.
//! Regions may be marked to use gradient fields; an edge or face between a
//! marked and an unmarked element uses them on both sides. While a
//! two-level strategy is at its first step the space hands out its
//! lowest-order elements (edge unknowns only). Its solution-strategy check
//! splits the equations by entity and groups the faces of thin elements.
class FeSpaceHCurlHi : public FeSpaceHi {
public:
  FeSpaceHCurlHi(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  void SetUseGradients(RegionIdType region) override;
  BaseFE* GetFe(UInt elemNum) override;
  //! In lowest-order mode the integration order is 2.
  BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) override;
  BaseFE* GetFe(const EntityIterator& it) override;
  FeHi* FindFeHi(RegionIdType region, FEType type) override;
  //! Two-level strategy: edge, face and interior equations, and blocks of
  //! the face groups of thin elements, the other faces and the interiors.
  void CheckSolStrategy(BlockEqns& entityEqns, CondensationGroups& blockEqns) override;
  //! One unknown per virtual node.
  UInt GetNumDofs() const override { return 1; }
  void Finalize() override;
  //! Lowest-order mode while a two-level strategy of two steps is at step 1.
  void UpdateToSolStep() override;
  bool HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) override;
  //! Creates the region's elements (once) and sets its approximation; the
  //! region's gradient mark is cleared.
  void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                        std::shared_ptr<ParamNode> regionNode) override;
  //! Order 0 (the lowest-order edge element), or the space's default order.
  void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) override;
  //! Edge nodes only in lowest-order mode.
  void GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type) override;

  //! Switches the thin-element grouping on with the aspect-ratio threshold.
  void SetThinElements(double maxAspectRatio);
  //! Groups of face numbers: the connected faces across the thin directions
  //! of thin elements; none while the grouping is off.
  void FindThinElementGroups(StdVector<StdVector<UInt>>& groups);

  bool IsLowestOrder() const { return onlyLowestOrder_; }
  const std::unordered_map<UInt, bool>& GetEdgeGradFlags() const { return edgeGradFlags_; }
  const std::unordered_map<UInt, bool>& GetFaceGradFlags() const { return faceGradFlags_; }

private:
  //! The kind of the strategy given to Init; raises when there is none.
  SolStrategyType StrategyType() const;
  //! The region whose elements serve elem (its volume neighbour's, else -2).
  RegionIdType ElemRegion(const Elem* elem, RegionIdType& ownRegion);
  //! The configured element of elem; notSupported is the refusal text.
  FeHCurlHi* ElemFor(const Elem* elem, const char* notSupported, RegionIdType& ownRegion);
  bool RegionMark(RegionIdType region) const;
  //! The master element of elem's resolved region; raises naming the
  //! element and its type when the space has no HCurl element for it.
  FeHCurlHi* MasterElemOf(const Elem* elem, RegionIdType key);
  void ReconcileGradientFlags();
  //! Raises for a quadrilateral of a 2-D grid whose edges would carry
  //! gradient fields.
  void RefuseQuadrilateralGradients(const StdVector<Elem*>& elems);
  void ApplyGradientFlags(const Elem* elem, FeHCurlHi* fe, RegionIdType region, bool useConflicts);
  void FillElemNodes();

  RegionElems<FeHCurlHi> feMap_;
  RegionElems<FeHCurlHi> lowestOrderFeMap_;
  bool onlyLowestOrder_ = false;
  bool useThinElements_ = false;
  double maxAspectRatio_ = 0.0;
  std::map<RegionIdType, bool> useGradients_;
  std::unordered_set<UInt> gradConflictEdges_;
  std::unordered_set<UInt> gradConflictFaces_;
  std::unordered_map<UInt, bool> edgeGradFlags_;
  std::unordered_map<UInt, bool> faceGradFlags_;
  //! Per element number - 1: its virtual nodes (edges, faces, interior).
  std::vector<StdVector<UInt>> elemNodes_;
};

} // namespace Tessaron

#endif
