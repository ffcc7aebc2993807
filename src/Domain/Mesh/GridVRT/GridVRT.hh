#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_GRIDVRT_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_GRIDVRT_HH

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/GridVRT/RecordBlock.hh"

namespace Tessaron {

class PointKDTree;

//! The grid implementation: nodes with optional offsets, the element array
//! with per-type counts, region lists, named node and element lists and the
//! node-to-element index.
//!
//! Sources: GridVRT.cc (storage), GridVRTNamed.cc (named lists, surface-region
//! node lists, design region), GridVRTNodeElemMap.cc (adjacency),
//! GridVRTFinishInit.cc (completion and neighbours), GridVRTOrientation.cc
//! (repair of inverted elements), GridVRTBounds.cc (bounding boxes, volumes,
//! bounding planes, regular grids, midpoints), GridVRTKDTrees.cc (nearest
//! nodes and elements), GridVRTNamedByCoords.cc (named groups from
//! coordinates), GridVRTEdgesFaces.cc (edge and face numbering),
//! GridVRTDGSurface.cc (surface elements for DG methods), GridVRTSurfGeometry.cc
//! (nodal surface geometry and geometry files), GridVRTLayers.cc (external
//! layers), GridVRTInfo.cc (grid information).
//!
//! The elements' type, region and connectivity are kept in flat arrays
//! until a caller first asks for an element record (an Elem*); then the
//! records of all elements are made at once (GridVRTRecords.cc) and are the
//! elements' data from there on. Completion, counts, region node lists and
//! the element data queries work from either.
class GridVRT : public Grid {
public:
  GridVRT(UInt dim, std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info,
          const std::string& gridId);
  ~GridVRT() override;

  GridVRT(const GridVRT&) = delete;
  GridVRT& operator=(const GridVRT&) = delete;

  const std::string& GetGridId() const { return gridId_; }
  bool IsQuadratic() const override { return isQuadratic_; }

  // ---- nodes -------------------------------------------------------------------
  void AddNodes(UInt count) override;
  void AddNodes(const StdVector<Vector<double>>& coords, StdVector<UInt>& nodeNums) override;
  void AddNode(const Vector<double>& coord, UInt& nodeNum) override;
  void SetNodeCoordinate(UInt node, const Vector<double>& coord) override;
  UInt GetNumNodes(RegionIdType region = ALL_REGIONS) const override;
  void GetNodeCoordinate(Vector<double>& coord, UInt node, bool updated) const override;
  void GetNodeCoordinates(StdVector<Vector<double>>& coords, const StdVector<UInt>& nodes,
                          bool updated) const override;
  void GetNodeCoordinate3D(Vector<double>& coord, UInt node, bool updated) const override;
  void GetNodeCoordMatrix(Matrix<double>& coords, const StdVector<UInt>& nodes,
                          bool updated) const override;
  void SetNodeOffsets(const StdVector<UInt>& nodes, const Vector<double>& values) override;
  bool HasNodeOffsets() const override { return !offsetValues_.empty(); }

  // ---- node-to-element adjacency ---------------------------------------------------
  void MapNodesToElems() override;
  void ClearNodeElemMap() override;
  void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node) override;
  void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node,
                          const StdVector<RegionIdType>& regions) override;
  void GetElemsNextToNodes(StdVector<const Elem*>& elems, const StdVector<UInt>& nodes,
                           const StdVector<RegionIdType>& regions) override;
  void GetNumElemsNextToNode(UInt& count, const UInt& node,
                             const StdVector<RegionIdType>& regions) override;
  StdVector<Elem*> GetElemsOfNode(UInt node) override;

  // ---- elements -----------------------------------------------------------------
  void AddElems(UInt count) override;
  void ReserveElems(UInt count) override;
  using Grid::SetElemData;
  void SetElemData(UInt elemNum, FEType type, RegionIdType region, const UInt* connect) override;
  //! SetElemData for the types.GetSize() elements from firstElem on, with
  //! the connectivity in rows of width entries (the first entries of a row
  //! as many as its type has nodes). The grid keeps the rows (connect is
  //! moved in) and the records view them. The checks and their messages are
  //! those of SetElemData: the first element it would refuse raises its
  //! message after the elements before it were set.
  void SetElemsData(UInt firstElem, const StdVector<int>& types,
                    const StdVector<RegionIdType>& regions, StdVector<UInt>&& connect,
                    UInt width) override;
  void SetNodeCoordinates(UInt firstNode, UInt count, const double* xyz) override;
  //! An empty grid takes the array over (no copy) when every node passes the
  //! checks; otherwise it copies through SetNodeCoordinates.
  void AddNodesWithCoordinates(std::vector<double>&& xyz) override;
  void GetElemData(UInt elemNum, FEType& type, RegionIdType& region, UInt* connect) const override;
  Elem* GetElem(UInt elemNum) const override {
    if (!recordsMade_.load(std::memory_order_acquire))
      MakeElemRecordsOnce();
    return elems_[elemNum - 1];
  }
  //! Whether the element records exist.
  bool HasElemRecords() const { return recordsMade_.load(std::memory_order_acquire); }
  void GetElemNodes(StdVector<UInt>& nodes, UInt elemNum) const override;
  void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<Elem*>& elems,
                       bool byType) const override;
  void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<const Elem*>& elems,
                       bool byType) const override;
  void SetElemRegion(UInt elemNum, RegionIdType region) override;
  RegionIdType GetElemRegion(UInt elemNum) const override;
  void GetElemRegion(UInt elemNum, RegionIdType& region) const override;
  UInt GetMaxNumNodesPerElem() const override { return maxNodesPerElem_; }
  void AddSurfElems(RegionIdType region, const StdVector<SurfElem*>& elems,
                    StdVector<UInt>& elemNums) override;
  void AddVolElems(RegionIdType region, const StdVector<Elem*>& elems,
                   StdVector<UInt>& elemNums) override;
  void DeleteElemsOfRegion(RegionIdType region) override;

  // ---- counts and lists by region ----------------------------------------------------
  UInt GetNumElems(RegionIdType region = ALL_REGIONS) const override;
  UInt GetNumElems(const StdVector<RegionIdType>& regions) const override;
  UInt GetNumVolElems(RegionIdType region) const override;
  UInt GetNumSurfElems(RegionIdType region) const override;
  UInt GetNumElemsOfType(FEType type) const override;
  UInt GetNumElemsOfDim(UInt dim) const override;
  void GetElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const override;
  void GetVolElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const override;
  void GetSurfElems(StdVector<SurfElem*>& elems, RegionIdType region) const override;
  void GetElemNumsByRegion(StdVector<UInt>& elemNums, RegionIdType region) const override;
  void GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const override;
  void GetVolRegionsOfRegion(RegionIdType region, StdVector<RegionIdType>& volRegions) const override;
  void UnsupportedQuery() const override;

  // ---- faces and edges (filled by the face and edge numbering) ---------------------------
  UInt GetNumFaces() const override { return faces_.GetSize(); }
  const StdVector<Elem*>& GetFace(UInt face) const override { return faces_[face - 1]; }
  UInt GetNumEdges() const override { return edges_.GetSize(); }
  const StdVector<Elem*>& GetEdge(UInt edge) const override { return edges_[edge - 1]; }

  void MapEdges() override;
  void MapFaces() override;
  //! The records lie in one block per pass, made in parallel.
  void MakeExtendedRecords() override;
  void MapHigherOrderNodes() override;

  // ---- discontinuous-Galerkin surface elements (GridVRTDGSurface.cc) -------------------
  //! One surface element per face (3-D) or edge (2-D) of every element of
  //! the regions, numbered after the grid's elements and earlier ones; the
  //! ones sharing a face go to interior as neighbours, the others to boundary.
  void GenerateDGSurfaceElemes(std::set<RegionIdType> regions,
                               StdVector<std::shared_ptr<NcSurfElem>>& interior,
                               StdVector<std::shared_ptr<NcSurfElem>>& boundary) override;
  //! Pairs the surface elements on one face (or edge) as neighbours and
  //! appends them to interior, the single ones to boundary.
  void MapFaceNeighbours(StdVector<std::shared_ptr<NcSurfElem>> elems,
                         StdVector<std::shared_ptr<NcSurfElem>>& interior,
                         StdVector<std::shared_ptr<NcSurfElem>>& boundary, bool conforming);
  //! Neighbours hold each other by shared pointers: a caller that is done
  //! with the surface elements clears the lists with this, so that they are
  //! freed.
  static void ReleaseFaceNeighbours(StdVector<std::shared_ptr<NcSurfElem>>& elems);

  // ---- named nodes and elements ----------------------------------------------------
  void AddNamedNodes(const std::string& name, const StdVector<UInt>& nodes) override;
  void AddNamedElems(const std::string& name, const StdVector<UInt>& elemNums) override;
  void GetNodesByName(StdVector<UInt>& nodes, const std::string& name) const override;
  void GetElemNumsByName(StdVector<UInt>& elemNums, const std::string& name) const override;
  void GetNamedElems(StdVector<Elem*>& elems, const std::string& name) const override;
  UInt GetNumNamedNodes(const std::string& name) const override;
  void GetListNodeNames(StdVector<std::string>& names) const override { names = namedNodeNames_; }
  void GetListElemNames(StdVector<std::string>& names) const override { names = namedElemNames_; }
  void DeleteNamedNodes(const std::string& name) override;

  // ---- completion ---------------------------------------------------------------------
  void FinishInit() override;
  void MapElemNeighbours() override;
  void GetSurfElemsNextToElem(UInt elemNum, StdVector<SurfElem*>& surfElems,
                              RegionIdType surfRegion) const override;
  //! Node lists "nodes_<region>" of the surface regions the parameters ask for.
  void ReadSurfRegionList();
  //! Registers the design region of the parameters' pattern file and flags its
  //! elements (flags indexed by element number); −1 when none is defined.
  RegionIdType ReadDesignRegions(StdVector<unsigned char>& flags);
  //! Replaces the surface candidates by SurfElem records with volume neighbours.
  void MapSurfElemsToVolElems(const StdVector<Elem*>& candidates, StdVector<SurfElem*>& surfElems);
  //! Named node and element lists that the parameters define by
  //! coordinates: those of every further parameter tree, then those of the
  //! child "domain" of the grid's parameters; timed as user-defined.
  void ReadUserDefinedEntities();
  //! Defines the named lists of the node's "nodeList" and "elemList":
  //! region nodes, entities in bounds or meeting a condition, the entity
  //! nearest to a point, and those nearest to sampled points.
  void ReadNamedEntitiesByCoords(std::shared_ptr<ParamNode> node);
  //! Corrects the inverted elements of a region (−1: of the whole grid):
  //! fixed node swaps per type, for types without one a search over node
  //! arrangements (at most MAX_ORIENTATION_ARRANGEMENTS of them). Elements
  //! that stay inverted are an error.
  void ReorientElems(RegionIdType region);
  //! Whether FinishInit repairs the inverted elements of the whole grid
  //! (ReorientElems(−1); on by default). A caller that uses neither the
  //! elements' geometry nor the order of their nodes (a comparison of result
  //! values) turns it off and saves the screening of every element.
  void SetRepairsOrientation(bool repair) { repairsOrientation_ = repair; }
  //! Bound of the search over node arrangements of one element: all
  //! arrangements of eight nodes.
  static constexpr UInt MAX_ORIENTATION_ARRANGEMENTS = 40320;

  // ---- bounding boxes, volumes, regular grids ---------------------------------------------
  void GetElemMidPoint(Vector<double>& midPoint, UInt elemNum, bool updatedGeo) override;
  void CalcRegionBoundingBox(RegionIdType region, Matrix<double>& box,
                             const CoordSystem* coordSys = nullptr) override;
  double CalcVolumeOfRegion(RegionIdType region, bool updatedGeo) override;
  double CalcVolumeOfEntityList(std::shared_ptr<EntityList> list, bool updatedGeo) override;
  //! Sum of the volumes of the volume regions.
  double CalcStructureVolume(bool updatedGeo);
  double ComputeBoundingPlanes(bool updatedGeo) override;
  //! Whether the region consists of equal axis-parallel boxes (quadrilaterals
  //! in 2-D, hexahedra in 3-D; lines and quadrilaterals for surface regions).
  bool CheckRegularRegion(RegionIdType region);
  //! Whether the view's elements (of a region of the type, 1 volume, 2
  //! surface) are equal axis-parallel boxes.
  template <class VIEW>
  bool HasEqualBoxes(const VIEW& elems, UInt numElems, int regionType) const;
  //! Elements along x, y and z of a regular grid; empty when not regular.
  StdVector<UInt> GetNumElemsPerDim() const override;

  // ---- views of the element data for the walks over elements ------------------------
  //! Type codes below this have a slot in the per-type tables.
  static constexpr int MAX_TYPE_CODE = 64;
  //! Element data of a list of records, by list position.
  template <class ELEMPTR>
  struct RecordView {
    const ELEMPTR* elems;
    FEType Type(std::size_t i) const { return elems[i]->type; }
    RegionIdType Region(std::size_t i) const { return elems[i]->regionId; }
    const UInt* Row(std::size_t i) const { return elems[i]->connect.begin(); }
    UInt Size(std::size_t i) const { return elems[i]->connect.GetSize(); }
    const Elem* Record(std::size_t i, Elem&) const { return elems[i]; }
  };
  //! The same from the flat arrays: position i is element nums[i], or
  //! element i + 1 without nums.
  struct FlatView {
    const FEType* types;
    const RegionIdType* regions;
    const UInt* const* rows;
    const UInt* nums;
    //! Node count by type code (0 for codes without a shape).
    std::array<UInt, MAX_TYPE_CODE> numNodesOf;
    std::size_t Index(std::size_t i) const { return nums != nullptr ? nums[i] - 1 : i; }
    FEType Type(std::size_t i) const { return types[Index(i)]; }
    RegionIdType Region(std::size_t i) const { return regions[Index(i)]; }
    const UInt* Row(std::size_t i) const { return rows[Index(i)]; }
    UInt Size(std::size_t i) const {
      const int type = Type(i);
      return type >= 0 && type < MAX_TYPE_CODE ? numNodesOf[type] : 0;
    }
    //! scratch made a record that views element i's data.
    const Elem* Record(std::size_t i, Elem& scratch) const;
  };

  // ---- grid information (GridVRTInfo.cc) -------------------------------------------------
  //! Appends the grid's entry (counts, timers, regions, named groups; the
  //! export when the program options ask for it) below info.
  void WriteInfo(std::shared_ptr<ParamNode> info);
  //! Every node and element as one line of the bulk text blocks below info.
  void WriteGridToInfo(std::shared_ptr<ParamNode> info) override;
  //! The results live above the mesh library, so the computation is the
  //! result-handler library's: a handler registers it when it is created
  //! (SetGridInfoCalculator), and a grid without one refuses.
  void CalcGridInfo(ResultHandler& handler, const std::map<std::string, CoordSystem*>& systems) override;
  using GridInfoCalculator = void (*)(GridVRT& grid, ResultHandler& handler,
                                      const std::map<std::string, CoordSystem*>& systems);
  static void SetGridInfoCalculator(GridInfoCalculator calculator);

  // ---- external layers (GridVRTLayers.cc) ------------------------------------------------
  //! Runs every definition of "domain/layerGenerationList" of the parameters.
  void TriggerAutoLayerGeneration() override;
  //! Extrudes the surface region along its nodal normals into the layers the
  //! definition asks for. Refusals come before the grid changes.
  void GenerateExternalLayer(RegionIdType region, std::shared_ptr<ParamNode> layer) override;

  // ---- nodal surface geometry (GridVRTSurfGeometry.cc) -------------------------------
  //! Refused: no surface approximation is built in.
  void ComputeGeometryOnSurfaceRegionNodes(std::shared_ptr<ParamNode> layer) override;
  //! The region's geometry from the analytic shape of the layer definition.
  void ComputeGeometryOfSimpleType(const RegionIdType& region, std::shared_ptr<ParamNode> layer) override;
  void ReadGeometryFromFile(std::shared_ptr<ParamNode> layer) override;
  void WriteGeometryToFile(std::shared_ptr<ParamNode> layer) override;
  //! The region's nodal geometry; null when it has none.
  std::shared_ptr<NodeGeometry> GetNodeGeometry(RegionIdType region) const {
    auto entry = nodalGeometry_.find(region);
    return entry == nodalGeometry_.end() ? nullptr : entry->second;
  }

  // ---- nearest nodes and elements (GridVRTKDTrees.cc) -----------------------------------
  //! Builds the KD-tree over the node coordinates (nodes true) or over the
  //! stored element midpoints (false) unless it exists. Elements of a lower
  //! dimension than the grid sit far away and are never the nearest.
  void InitKDTrees(bool nodes);
  //! Number (from 1) of the node, or the element with the midpoint, nearest
  //! to the first dimension coordinates of point. The radius is not used.
  //! Refuses a tree that is not built or has no points.
  UInt SearchKDTree(bool nodes, const Vector<double>& point, double radius);

protected:
  //! Makes the records of all elements from the flat arrays unless they
  //! exist; safe to call from parallel code.
  void MakeElemRecords() const override {
    if (!recordsMade_.load(std::memory_order_acquire))
      MakeElemRecordsOnce();
  }

  //! Runs the regular-grid check that FinishInit deferred: once, before the
  //! first question or change that could depend on it.
  void ResolveRegularity() const override;

  //! The refusal text for an index of that many nodes and entries, empty
  //! when both fit the index's 32-bit offsets.
  static std::string NodeElemIndexSizeError(unsigned long long numNodes,
                                            unsigned long long numEntries);

private:
  //! The slow path of MakeElemRecords, under recordsMutex_.
  void MakeElemRecordsOnce() const;
  //! Frees the flat element arrays once the records hold the element data
  //! (called before the grid's elements change).
  void DropFlatElems();
  //! Node count of an element in the flat arrays (index elemNum − 1).
  UInt FlatRowSize(UInt index) const;
  //! Grows the flat arrays by count fresh elements (no type, no region).
  void AddFlatElems(UInt count);
  //! The completion of a grid without records: classification, region
  //! lists as element numbers and node counts, without making records;
  //! false (nothing changed) when the grid needs the walk over records:
  //! a design region, an element the parallel walk does not know, a region
  //! of mixed dimensions or surface elements.
  bool ClassifyFlatElems(RegionIdType designRegion);
  //! Number of entries of volume list pos.
  UInt VolListSize(int pos) const;
  //! Coordinate d of a checked node, plus its offset when asked; 0 beyond
  //! the stored entries.
  double CoordEntry(UInt node, UInt d, bool updated) const;
  //! Appends a node with the given coordinates (and a zero offset when the
  //! grid has offsets).
  void AppendNode(const Vector<double>& coord);
  //! Throws the node-range message of the coordinate queries.
  void CheckNodeForQuery(UInt node) const;
  //! Volume region list position of the region, or −1.
  int FindVolRegion(RegionIdType region) const;
  int FindSurfRegion(RegionIdType region) const;
  //! Whether elements of the type have a Jacobian whose sign tells their
  //! orientation.
  static bool HasOrientation(FEType type);
  //! Flags (in parallel, without allocation per element) the elements
  //! that may be inverted: all but those whose Jacobian determinant at the
  //! reference midpoint is clearly positive.
  //! view.Type(e), view.Row(e) and view.Size(e) give element e of the
  //! numElems screened; view.View(e, scratch) a record of it.
  template <class VIEW>
  void ScreenOrientation(const VIEW& view, UInt numElems,
                         std::vector<unsigned char>& suspect) const;
  //! The bounded search over node arrangements of an inverted element;
  //! true when one gives a positive determinant (connect then holds it).
  static bool SearchOrientation(ElemShapeMap& map, Elem* elem, const LocPoint& midPoint,
                                Matrix<double>& jac);
  //! The flat arrays as a view, through nums when given.
  FlatView MakeFlatView(const UInt* nums = nullptr) const;
  //! Calls visit(view) with a view of all elements by element index: of
  //! the records, or of the flat arrays while there are none.
  template <class VISIT>
  void VisitElems(VISIT visit) const {
    if (HasElemRecords())
      visit(RecordView<Elem*>{elems_.begin()});
    else
      visit(MakeFlatView());
  }
  //! Calls visit(view, count) with the view of volume list pos: of the
  //! records, or of the flat arrays while there are none.
  template <class VISIT>
  void VisitVolList(int pos, VISIT visit) const;
  //! Element loops below this many elements stay sequential.
  static constexpr std::ptrdiff_t PARALLEL_MIN_ELEMS = 1 << 14;
  //! Whether the record lies in one of the grid's record blocks (else the
  //! grid adopted it from a caller and frees it on its own).
  bool InRecordBlock(const Elem* elem) const;
  //! Frees an adopted record; block records go with their block.
  void ReleaseElem(Elem* elem);
  //! n entries of connectivity storage that never moves.
  UInt* ConnectSlice(UInt n);
  //! Gives the volume list that views elems_ storage of its own.
  void OwnVolumeList();
  //! Throws the "not contiguous" message for a number outside the elements.
  void CheckElemNumber(UInt elemNum) const;
  //! The refusal of SetElemData for these data (region id, dimension, node
  //! numbers), empty when they pass.
  std::string ElemDataError(UInt elemNum, FEType type, RegionIdType region,
                            const UInt* connect) const;
  //! Chunks of consecutive elements for a parallel walk that keeps tables
  //! of tableSize entries per chunk: one per thread for large walks, fewer
  //! where the tables would cost more than the walk saves.
  static std::size_t ElemWalkChunks(std::size_t numElems, std::size_t tableSize);
  //! The shape records by type code (null for codes without one), for
  //! parallel loops that must not insert into Elem::shapes.
  static std::vector<const ElemShape*> ShapesByTypeCode();
  //! What the classification walk of FinishInit finds in one chunk of
  //! consecutive elements.
  struct ElemTally {
    std::size_t begin = 0;
    std::size_t end = 0;
    //! Per region id: the chunk's volume elements; after MergeTallies the
    //! position of its first one in the region's list.
    std::vector<UInt> volumes;
    //! Per region id: bit d set when an element of dimension d was met.
    std::vector<unsigned char> dims;
    UInt candidates = 0;     //!< surface candidates of the chunk
    UInt firstCandidate = 0; //!< position of its first one (MergeTallies)
    UInt maxNodes = 0;
    //! False when an element is left to the sequential walk (a region id or
    //! type it does not know).
    bool plain = true;
  };
  //! The classification walk in parallel chunks; false when the sequential
  //! one (ClassifyElemsInOrder) must run instead: an element it does not
  //! know, or a region with elements of more than one dimension.
  template <class VIEW>
  bool TallyElems(const VIEW& view, RegionIdType designRegion, const StdVector<unsigned char>& designFlags,
                  std::vector<ElemTally>& tallies) const;
  //! Marks the regions with volume elements as volume regions (in
  //! ascending id) with an empty list each; returns their number.
  UInt SetUpVolumeLists(const std::vector<UInt>& volumeCounts);
  //! Volume counts per region, list positions per chunk and the largest
  //! element from the tallies.
  void MergeTallies(std::vector<ElemTally>& tallies, std::vector<UInt>& volumeCounts);
  //! Moves designed elements to the design region and fills the volume
  //! lists and the surface candidates in element order, chunks in parallel
  //! (the tallies' list positions are used up).
  void FillRegionLists(std::vector<ElemTally>& tallies, const std::vector<UInt>& volumeCounts,
                       RegionIdType designRegion, const StdVector<unsigned char>& designFlags,
                       StdVector<Elem*>& candidates);
  //! The classification and the region lists from the records (the walk
  //! of FinishInit when the flat arrays do not suffice).
  void ClassifyElemRecords(RegionIdType designRegion, const StdVector<unsigned char>& designFlags);
  //! The same walk element by element, raising the refusals of bad region
  //! ids and of regions with elements of different dimensions.
  void ClassifyElemsInOrder(RegionIdType designRegion, const StdVector<unsigned char>& designFlags,
                            std::vector<UInt>& volumeCounts, StdVector<Elem*>& candidates);
  //! Fills the volume lists element by element (after ClassifyElemsInOrder).
  void FillRegionListsInOrder(UInt numLists);
  //! Whether ElemDataError would be empty; safe to call from parallel code.
  bool ElemDataFits(const ElemShape& shape, RegionIdType region, const UInt* connect) const;
  //! Writes checked data into a record; wrap makes the record view the n
  //! entries at connect, which the grid keeps.
  void StoreElemData(Elem* elem, FEType type, RegionIdType region, const UInt* connect, UInt n,
                     bool wrap);
  //! Distinct, ascending node numbers of the listed elements.
  template <class ELEMPTR>
  void CollectNodes(StdVector<UInt>& nodes, const StdVector<ELEMPTR>& elems, bool byType) const;
  //! Builds the node-to-element index; returns an error text instead of
  //! throwing, since it runs inside a critical section.
  std::string BuildNodeElemMap();
  // Selections of ReadNamedEntitiesByCoords (GridVRTNamedByCoords.cc): each
  // for the definition `name`, of nodes or elements, from its parameters.
  void SelectEntitiesInBounds(const std::string& name, bool nodes,
                              std::shared_ptr<ParamNode> selection, StdVector<UInt>& entities);
  void SelectEntityAtCoord(const std::string& name, bool nodes, std::shared_ptr<ParamNode> selection,
                           StdVector<UInt>& entities);
  void SelectEntitiesAlongSamples(const std::string& name, bool nodes,
                                  std::shared_ptr<ParamNode> selection, StdVector<UInt>& entities);
  //! Midpoints of every region's elements (nodes false) and the KD-tree of
  //! the pass, for the nearest-entity selections.
  void PrepareNearestSearch(bool nodes);
  //! Global position of a node (without offsets) or an element midpoint.
  void EntityPosition(bool nodes, UInt index, double* position) const;
  //! Appends the index slice of a node, filtered by regions when given.
  void AppendElemsOfNode(StdVector<const Elem*>& elems, UInt node,
                         const StdVector<RegionIdType>* regions) const;

  std::string gridId_;
  UInt numNodes_ = 0;
  UInt numElems_ = 0;
  UInt numDGSurfElems_ = 0;
  bool isQuadratic_ = false;
  //! Node coordinates, coordStride_ entries per node (index node − 1);
  //! entries beyond a node's stored length are 0.
  static constexpr UInt coordStride_ = 3;
  std::vector<double> coordValues_;
  //! Whole coordinate vectors of the nodes added with a length other than
  //! the grid dimension, by node number.
  std::map<UInt, Vector<double>> oddCoords_;
  bool useKDTrees_ = false;
  //! Node offsets, dim_ entries per node; empty when the grid has none.
  std::vector<double> offsetValues_;
  //! Element data before the records exist (index elemNum − 1): type,
  //! region and the start of the connectivity row, whose length the type
  //! gives (rows lie in connectChunks_, which the records view later).
  StdVector<FEType> flatTypes_;
  StdVector<RegionIdType> flatRegions_;
  StdVector<const UInt*> flatRows_;
  //! The volume lists as element numbers while the records do not exist
  //! (after FinishInit); with volNumsAll_ the single list holds every
  //! element in order and is not stored.
  StdVector<StdVector<UInt>> volRegionNums_;
  bool volNumsAll_ = false;
  mutable std::atomic<bool> recordsMade_{false};
  mutable std::mutex recordsMutex_;
  //! Element records by number (index elemNum − 1); they lie in the record
  //! blocks below, or were adopted from callers (AddVolElems, AddSurfElems).
  StdVector<Elem*> elems_;
  std::vector<RecordBlock<Elem>> elemBlocks_;
  std::vector<RecordBlock<SurfElem>> surfBlocks_;
  std::vector<RecordBlock<ElemExtendedInfo>> extBlocks_;
  //! Connectivity storage: rows taken over from readers and chunks for the
  //! one-element path; the records view slices, so chunks never move.
  std::vector<StdVector<UInt>> connectChunks_;
  UInt connectChunkUsed_ = 0;
  std::map<FEType, UInt> numElemsOfType_;
  //! Set by FinishInit when the only volume list views elems_ (one volume
  //! region of every element); OwnVolumeList ends that before elems_ changes.
  bool volListViewsElems_ = false;
  UInt maxNodesPerElem_ = 0;
  //! Set by FinishInit: the regions' regular flags are not checked yet.
  mutable bool regularityPending_ = false;
  bool repairsOrientation_ = true;
  //! A volume region's distinct node count not taken yet: FinishInit
  //! leaves them for the first GetNumNodes of a region (most callers never
  //! ask), which takes them all under regionNodesMutex_.
  static constexpr UInt NODES_NOT_COUNTED = ~UInt(0);
  mutable std::atomic<bool> regionNodesPending_{false};
  mutable std::mutex regionNodesMutex_;
  //! Marks the node counts of the numLists volume regions as not taken.
  void LeaveVolRegionNodes(UInt numLists);
  //! Takes the node counts FinishInit left.
  void CountVolRegionNodes() const;

  // node-to-element index in compressed-row form
  StdVector<UInt> nodeElemOffsets_;
  StdVector<UInt> nodeElemNums_;
  //! Set once the index is complete; read without the lock by the queries.
  std::atomic<bool> nodeElemMapBuilt_{false};

  StdVector<StdVector<Elem*>> faces_;
  StdVector<StdVector<Elem*>> edges_;
  //! The storage that the face and edge records view (they do not own it).
  std::vector<Elem*> faceElemPool_;
  std::vector<Elem*> edgeElemPool_;

  StdVector<StdVector<UInt>> namedNodes_;
  StdVector<std::string> namedNodeNames_;
  StdVector<StdVector<UInt>> namedElems_;
  StdVector<StdVector<UInt>> namedElemNodes_;
  StdVector<std::string> namedElemNames_;

  //! The export of WriteInfo: nodes and the elements of each region.
  void ExportGridToInfo(std::shared_ptr<ParamNode> gridNode);

  std::shared_ptr<Timer> userDefinedTimer_;
  std::shared_ptr<Timer> initKDTreeTimer_;
  std::shared_ptr<Timer> searchKDTreeTimer_;
  std::shared_ptr<Timer> checkRegularTimer_;
  std::shared_ptr<Timer> correctElemConnTimer_;
  std::shared_ptr<Timer> finishInitTimer_;
  std::shared_ptr<Timer> calcVolumeTimer_;
  std::shared_ptr<Timer> mapFacesEdgesTimer_;

  //! Nearest-node and nearest-element trees; absent until built.
  std::shared_ptr<PointKDTree> nodeTree_;
  std::shared_ptr<PointKDTree> elemTree_;
};

template <class VISIT>
void GridVRT::VisitVolList(int pos, VISIT visit) const {
  if (HasElemRecords()) {
    const StdVector<Elem*>& list = volRegionElems_[pos];
    visit(RecordView<Elem*>{list.begin()}, list.GetSize());
  } else {
    visit(MakeFlatView(volNumsAll_ ? nullptr : volRegionNums_[pos].begin()), VolListSize(pos));
  }
}

} // namespace Tessaron

#endif
