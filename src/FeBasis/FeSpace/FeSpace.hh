#ifndef TESSARON_FEBASIS_FESPACE_FESPACE_HH
#define TESSARON_FEBASIS_FESPACE_FESPACE_HH

#include <complex>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "FeBasis/Elements/BaseFE.hh"
#include "FeBasis/FeSpace/ApproxOrder.hh"
#include "FeBasis/FeSpace/NumberTable.hh"
#include "FeBasis/FeSpace/SlicePool.hh"
#include "General/FeSpaceTypes.hh"
#include "MatVec/Vector.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

class BaseFeFunction;
class CoefFunction;
class EntityIterator;
class EntityList;
class Grid;
class SolStrategy;

//! Abstract base of the finite-element spaces: serves one finite-element
//! function, keeps the approximation and integration settings of every
//! region (read from the space's parameter tree) and the equation counts.
//! Region -2 stands for the default region.
class FeSpace : public FeSpaceEnums, public BaseFEEnums {
public:
  //! Per entity number (node, edge, face or element) of one type its carriers.
  using CarrierLists = NumberTable<StdVector<UInt>>;
  //! Per carrier one equation number per dof.
  using CarrierEqns = NumberTable<StdVector<int>>;

  //! Integration settings of one region.
  struct RegionIntegration {
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    //! Order relative to the element's polynomial order.
    bool relative = false;
  };

  //! Elements ordered by their number, so walks over them do not depend on
  //! where the grid allocated them.
  struct ElemNumberOrder {
    bool operator()(const Elem* a, const Elem* b) const { return a->elemNum < b->elemNum; }
  };
  using ElemSet = std::set<const Elem*, ElemNumberOrder>;

  //! The algebraic-system geometry of one equation: the row of the equation
  //! within its block, and its node with coordinates (nodal spaces) or the
  //! two nodes of its edge with their coordinates (edge spaces).
  struct IndexGeometry {
    UInt index = 0;
    UInt node = 0;
    Vector<double> coords;
    StdVector<Vector<double>> points;
    StdVector<UInt> nodes;
  };
  //! Per block of the algebraic system: function id -> its equations there.
  using BlockEqns = StdVector<std::map<int, std::set<int>>>;
  //! Per block the groups of statically condensed equations.
  using CondensationGroups = std::map<UInt, StdVector<std::set<int>>>;

  //! The space for a space type and the polynomial kind the parameters give;
  //! null for a type no space exists for. hasElems reaches only the
  //! constant space.
  static std::shared_ptr<FeSpace> CreateInstance(std::shared_ptr<ParamNode> paramNode,
                                                 std::shared_ptr<ParamNode> infoNode, SpaceType type, Grid* grid,
                                                 bool hasElems = false);

  virtual ~FeSpace() = default;
  FeSpace(const FeSpace&) = delete;
  FeSpace& operator=(const FeSpace&) = delete;

  //! Stores the strategy and reads the integration and polynomial lists.
  virtual void Init(std::shared_ptr<SolStrategy> strategy);
  //! Reads the default region's settings from the info node; called once,
  //! right after creation.
  void ReadDefaultRegion();

  //! Fills integSchemes and polynomials from the root of the parameter tree.
  virtual void ReadIntegSchemeList();
  virtual void ReadPolynomialList();
  virtual void ReadIntegScheme(std::shared_ptr<ParamNode> schemeNode, IntScheme::IntegMethod& method,
                               IntegOrder& order, IntegOrderMode& mode);
  //! mappingKind 0: the order follows the grid; 1: the entry gives it.
  virtual void ReadPolynomial(std::shared_ptr<ParamNode> polyNode, int& mappingKind, ApproxOrder& approx);
  virtual void SetRegionIntegration(RegionIdType region, IntScheme::IntegMethod method, const IntegOrder& order,
                                    bool relative, std::shared_ptr<ParamNode> node);

  virtual void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                std::shared_ptr<ParamNode> regionNode) = 0;
  virtual void SetDefaultIntegration(std::shared_ptr<ParamNode> defaultNode) = 0;
  virtual void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) = 0;
  //! Region-specific settings beyond approximation and integration.
  virtual void ReadRegionParams(std::shared_ptr<ParamNode> regionNode, RegionIdType region);
  //! Integration rules of the regions marked spectral.
  virtual void SetSpectralRegions() = 0;

  //! Refused by every space without gradient flags.
  virtual void SetUseGradients(RegionIdType region);

  // ---- reference elements ------------------------------------------------------
  virtual BaseFE* GetFe(UInt elemNum) = 0;
  //! Also gives the integration rule of the element's region.
  virtual BaseFE* GetFe(const EntityIterator& it, IntScheme::IntegMethod& method, IntegOrder& order) = 0;
  virtual BaseFE* GetFe(const EntityIterator& it) = 0;
  //! Number of shape functions of the element GetFe gives for the iterator.
  virtual UInt GetNumFncs(const EntityIterator& it);

  //! Surface lists between elements: only the L2 space generates them.
  virtual void GenerateInteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list);
  virtual void GenerateInteriorSurfLists(RegionIdType region, std::shared_ptr<EntityList>& list,
                                         std::shared_ptr<EntityList>& opposite);
  virtual void GenerateExteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list);

  // ---- equation and carrier queries (after Finalize) -----------------------------
  //! The volume neighbour of a surface element within the space's regions;
  //! a volume element itself.
  virtual const Elem* GetVolElemOfSurfElem(const Elem* elem);
  //! Equations of the entity at the iterator: all dofs of its carriers of
  //! one type; one dof of them; one dof of all carriers; all of them.
  virtual void GetEqns(StdVector<int>& eqns, const EntityIterator& it, EntityType type);
  virtual void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof, EntityType type);
  virtual void GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof);
  virtual void GetEqns(StdVector<int>& eqns, const EntityIterator& it);
  //! All equations of an element, carrier-major and dof-minor; the last
  //! element's vector is kept per thread.
  virtual void GetElemEqns(StdVector<int>& eqns, const Elem* elem);
  //! Sorted distinct equations over a list, of one dof or of all dofs.
  virtual void GetListEqns(StdVector<int>& eqns, std::shared_ptr<EntityList> list, UInt dof, EntityType type);
  virtual void GetListEqns(StdVector<int>& eqns, std::shared_ptr<EntityList> list, EntityType type);
  //! Carriers of an entity list (one entry per element holding a carrier).
  virtual void GetNodesOfEntities(StdVector<UInt>& nodes, std::shared_ptr<EntityList> list, EntityType type);
  //! Carriers of an element: vertices in connectivity order, then edges and
  //! faces (permuted into the element's view) and the interior.
  virtual void GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type);
  //! Adds the elements of the function's element lists.
  virtual void GetElems(ElemSet& elems);
  //! The integration rule for an element fe of a region; a region without
  //! an entry of its own uses the default entry.
  void GetIntegration(BaseFE* fe, RegionIdType region, IntScheme::IntegMethod& method, IntegOrder& order) const;

  //! The function's equations per block of the algebraic system, and the
  //! groups of statically condensed equations.
  virtual void CheckSolStrategy(BlockEqns& blocks, CondensationGroups& groups);
  //! Per equation number its row and geometry; maxIndex is the largest
  //! equation number of a nodal space, numDofs the dofs per carrier.
  void GetIndexGeometryMapping(std::unordered_map<int, IndexGeometry>& map, int& maxIndex, UInt& numDofs);

  //! Values of a coefficient function on lists, by equation number, for a
  //! set of dofs (empty: all); reuse lets a space keep per-condition data.
  virtual void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                 std::shared_ptr<BaseFeFunction> feFct, std::map<int, std::complex<double>>& vals,
                                 bool reuse, const std::set<UInt>& dofs, bool updatedGeo) = 0;
  virtual void MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>> lists, std::shared_ptr<CoefFunction> coef,
                                 std::shared_ptr<BaseFeFunction> feFct, std::map<int, double>& vals, bool reuse,
                                 const std::set<UInt>& dofs, bool updatedGeo) = 0;
  //! Whether other approximates every element of the list with an equal element.
  virtual bool HasSameApprox(std::shared_ptr<EntityList> list, std::shared_ptr<FeSpace> other) = 0;

  //! Plain-text report of the numbered space (standard output when null).
  virtual void PrintInfo(std::ostream* out = nullptr);

  //! Stores a weak reference; the space never keeps its function alive.
  virtual void SetFeFunction(std::shared_ptr<BaseFeFunction> function) { feFunction = function; }
  //! Number of dofs per carrier: the dof names of the function's result.
  virtual UInt GetNumDofs() const;

  // ---- numbering steps of Finalize ------------------------------------------------
  //! Places the carriers, marks the conditions, numbers the equations.
  virtual void Finalize() = 0;
  //! Caches shape functions at the integration points in use.
  virtual void PrecomputeShapeFncs() {}
  //! Follows the active step of the solution strategy.
  virtual void UpdateToSolStep() {}
  //! Deletes reference elements a space keeps for its own use.
  virtual void ReleaseElems() {}
  //! Takes the function's regions and places the carriers of its unknowns.
  virtual void AssignNodes();
  //! Carriers on the vertices, edges, faces and interiors of the elements.
  virtual void AssignVirtualNodes();
  //! The grid nodes of the function's element lists are the carriers.
  virtual void AssignGridNodes();
  //! Marks the dofs of the function's Dirichlet conditions and constraints.
  virtual void MarkDirichletDofs();
  //! Numbering pass: phase 1 numbers the free dofs 1 ... numFreeEqns;
  //! phase 2 numbers the inhomogeneous Dirichlet dofs after them, sets the
  //! homogeneous ones to 0 and gives each slave -n of its root master n.
  virtual void MapNodalEqns(int phase);
  virtual UInt GetNumFreeEqns() const { return numFreeEqns; }
  virtual UInt GetNumEqns() const { return numEqns; }

  SpaceType GetSpaceType() const { return spaceType; }
  std::shared_ptr<ParamNode> GetInfoNode() const { return infoNode; }
  PolyType GetPolyType() const { return polyType; }
  //! The grid's integration-rule store.
  std::shared_ptr<IntScheme> GetIntScheme() const { return intScheme; }
  const std::map<std::string, std::shared_ptr<ParamNode>>& GetIntegSchemes() const { return integSchemes; }
  const std::map<std::string, std::shared_ptr<ParamNode>>& GetPolynomials() const { return polynomials; }
  const std::map<RegionIdType, RegionIntegration>& GetRegionIntegrations() const { return regionIntegration; }
  const std::map<RegionIdType, std::set<RegionIdType>>& GetIntegRegions() const { return integRegions; }
  const std::map<int, UInt>& GetBcTypeCounts() const { return bcTypeCounts; }
  const CarrierEqns& GetCarrierEqns() const { return carrierEqns; }
  const std::map<UInt, StdVector<UInt>>& GetNodeCarriers() const { return nodeCarriers; }
  const std::unordered_map<UInt, StdVector<int>>& GetCarrierBcTypes() const { return carrierBcTypes; }
  const std::map<std::pair<UInt, UInt>, std::pair<UInt, UInt>>& GetConstraints() const { return constraints; }
  const std::set<RegionIdType>& GetRegions() const { return regions; }
  bool UsesVirtualNodes() const { return useVirtualNodes != 0 || !useGridNodes; }
  bool IsFinalized() const { return isFinalized; }
  bool IsHierarchical() const { return isHierarchical; }
  //! Element, surface-element and interface-element lists.
  static bool HoldsElems(int listType);
  std::shared_ptr<SolStrategy> GetSolStrategy() const { return solStrategy; }

  //! Equation number of a dof that no numbering phase has reached.
  static constexpr int unsetEqn = std::numeric_limits<int>::max();

protected:
  FeSpace(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  bool skipVolNeighbour = false;
  std::shared_ptr<ParamNode> paramNode;
  std::shared_ptr<ParamNode> infoNode;
  Grid* grid = nullptr;
  SpaceType spaceType = SPACE_UNDEF;
  int useVirtualNodes = 0;
  PolyType polyType = POLY_UNDEF;
  UInt defaultOrder = 0;
  std::map<std::string, std::shared_ptr<ParamNode>> integSchemes;
  std::map<std::string, std::shared_ptr<ParamNode>> polynomials;
  std::weak_ptr<BaseFeFunction> feFunction;
  std::set<RegionIdType> regions;
  std::shared_ptr<SolStrategy> solStrategy;
  bool isFinalized = false;
  bool useGridNodes = true;
  bool isHierarchical = false;
  UInt numEqns = 0;
  UInt numFreeEqns = 0;
  std::map<int, UInt> bcTypeCounts;
  std::shared_ptr<IntScheme> intScheme;
  std::map<RegionIdType, RegionIntegration> regionIntegration;
  std::map<RegionIdType, std::set<RegionIdType>> integRegions;
  //! The storage that carrier lists and equation lists wrap; declared
  //! before the tables, so that it outlives them.
  SlicePool<UInt> carrierStore;
  SlicePool<int> eqnStore;
  //! Per grid node the carriers placed on it.
  std::map<UInt, StdVector<UInt>> nodeCarriers;
  //! Per carrier the entity type of its entity.
  NumberTable<int> carrierEntityType;
  //! Per entity type, per entity number (node, edge, face or element) its
  //! carriers in creation order.
  std::unordered_map<int, CarrierLists> entityCarriers;
  //! Per thread the element whose equations elemEqnsCache holds.
  ThreadLocalStorage<UInt> lastElemNum;
  ThreadLocalStorage<StdVector<int>> elemEqnsCache;
  ThreadLocalStorage<StdVector<UInt>> nodeBuffer;
  //! Per carrier one equation number per dof.
  CarrierEqns carrierEqns;
  //! Per marked carrier one BcType marker per dof.
  std::unordered_map<UInt, StdVector<int>> carrierBcTypes;
  //! Slave (carrier, dof) to master (carrier, dof), dofs from 0.
  std::map<std::pair<UInt, UInt>, std::pair<UInt, UInt>> constraints;

  //! The numbers of an element's entities of one type, as the reports list
  //! them: its nodes (vertices only when asked), its edges (unsigned), its
  //! faces, or interiorNumber for the interior.
  static StdVector<UInt> ReportEntityNumbers(const Elem* elem, EntityType type, bool verticesOnly,
                                             UInt interiorNumber);
  //! The report lines of an element: type, connectivity, edges with their
  //! nodes, faces with theirs (the last line without its end).
  static void WriteElemEntities(std::ostream& os, const Elem* elem);
  //! The live function; raises when it was never set or is gone.
  std::shared_ptr<BaseFeFunction> LockFunction(const char* operation) const;
  //! The markers of a carrier, made (all NOBC) when it has none yet.
  StdVector<int>& MarkersOf(UInt carrier, UInt numDofs);
  //! Marks the dofs of the function's homogeneous and inhomogeneous
  //! Dirichlet conditions (IDBC replaces HDBC); returns the dofs per carrier.
  UInt MarkDirichletConditions();
  //! The constraint records: per list the first carrier is the master and
  //! every further one a copy of it (carriers met again and the master
  //! itself are skipped); with onlyVertexCopies the carriers that are no
  //! vertices lose the slave dof (HDBC) instead.
  void MarkConstraints(UInt numDofs, bool onlyVertexCopies);
  //! Refusals of a condition without list or with a dof beyond numDofs.
  static void CheckConditionList(const std::shared_ptr<EntityList>& list);
  static void CheckConditionDof(UInt dof, UInt numDofs, const std::shared_ptr<EntityList>& list);

private:
  //! Stores the children of list named name under their id; a repeated id
  //! fails with the given text.
  void ReadIdList(const std::string& listName, const std::string& entryName,
                  std::map<std::string, std::shared_ptr<ParamNode>>& store, const char* repeatedText);
  void NumberFreeDofs(UInt numDofs);
  void NumberFixedDofs(UInt numDofs);
  void ResolveConstraints(UInt numDofs);
  void ReadAnisoOrder(std::shared_ptr<ParamNode> anIsoNode, const std::string& id, ApproxOrder& approx);
  //! The element's edge and face numbers (its extension record); raises
  //! when the grid has none for it.
  static const ElemExtendedInfo& EntitiesOf(const Elem* elem);
  //! What one walk placing virtual carriers carries from element to
  //! element: the last carrier number, the function counts of the element
  //! at hand, and the node entries made (grid node, carrier), entered into
  //! nodeCarriers after the walk.
  struct CarrierWalk {
    UInt counter = 0;
    StdVector<UInt> counts;
    std::vector<std::pair<UInt, UInt>> nodeEntries;
  };
  //! Appends count new virtual carriers of a type to list.
  void AppendCarriers(StdVector<UInt>& list, UInt count, EntityType type, UInt& counter);
  void AssignElemCarriers(const Elem* elem, BaseFE* fe, CarrierWalk& walk);
  void ReportVirtualNodes();
  //! Carriers of one entity table entry, permuted into the element's view.
  void AppendEntityCarriers(StdVector<UInt>& nodes, const Elem* elem, BaseFE* fe, EntityType type);
  //! Equations of the carriers: of one dof, or of all (dof -1), carrier-major.
  void CollectEqns(StdVector<int>& eqns, const StdVector<UInt>& carriers, int dof) const;
  //! Carriers of the entity at a node or element iterator; a node gives its
  //! first carrier (none when it is no carrier of the space).
  void EntityCarriers(StdVector<UInt>& carriers, const EntityIterator& it, EntityType type);
  void ListEqns(StdVector<int>& eqns, const EntityList& list, int dof, EntityType type);
};

} // namespace Tessaron

#endif
