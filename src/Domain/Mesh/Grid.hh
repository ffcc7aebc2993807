#ifndef TESSARON_DOMAIN_MESH_GRID_HH
#define TESSARON_DOMAIN_MESH_GRID_HH

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/LocPoint.hh"
#include "Domain/Mesh/EntityList.hh"
#include "General/Enum.hh"
#include "MatVec/Vector.hh"
#include "MatVec/Matrix.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class BaseNcInterface;
class BoxTree;
class CoordSystem;
class ResultHandler;
class ElemShapeMap;
class ParamNode;
class Timer;
class IntScheme;
class NodeGeometry;

//! One record of the grid's region table.
struct RegionData {
  RegionIdType id = -1;       //!< equal to the index in the region table
  std::string name;
  int type = 0;               //!< 0 unclassified, 1 volume, 2 surface
  int listIndex = -1;         //!< index in the volume or surface region lists
  bool regular = false;       //!< the region is a regular grid
  bool hom = true;            //!< reported as "hom" by the grid information
  bool midPointsComputed = false;
};

//! The in-memory unstructured mesh: nodes, elements, regions and named node
//! and element lists. Regions, named node lists and named element lists share
//! one name space per grid. Readers fill a grid through this interface, then
//! FinishInit completes it; everything else reads it through this interface.
class Grid {
public:
  //! Reserved region ids of the region enumeration.
  static constexpr RegionIdType ALL_REGIONS = -2;
  static constexpr RegionIdType NO_REGION = -1;

  //! Kinds of the entity name space.
  enum NameKind { NAME_REGION = 1, NAME_NODES = 2, NAME_ELEMS = 3 };

  virtual ~Grid();

  // ---- region registry ------------------------------------------------------
  UInt GetDim() const { return dim_; }
  //! Appends a region with the next id and enters its name in the region
  //! enumeration and the name space.
  RegionIdType RegisterRegion(const std::string& name, bool regular);
  void RegisterRegions(const StdVector<std::string>& names, StdVector<RegionIdType>& ids);
  //! Registers and classifies a new region (1 volume, 2 surface) of a
  //! completed grid.
  RegionIdType AddRegion(const std::string& name, int type);
  RegionIdType GetRegionId(const std::string& name, bool noThrow) const;
  std::string GetRegionName(RegionIdType id) const;
  void GetRegionNames(StdVector<std::string>& names) const;
  UInt GetNumRegions() const { return regionData_.GetSize(); }
  //! Surface regions recorded for a volume region (the source and the tops of
  //! its external layers); empty when none is recorded.
  StdVector<RegionIdType> GetSurfRegionsOfVolRegion(RegionIdType volume) const {
    auto it = surfRegionsOfVolRegion_.find(volume);
    return it == surfRegionsOfVolRegion_.end() ? StdVector<RegionIdType>() : it->second;
  }
  void GetVolRegionIds(StdVector<RegionIdType>& ids) const { ids = volRegionIds_; }
  void GetSurfRegionIds(StdVector<RegionIdType>& ids) const { ids = surfRegionIds_; }
  UInt GetNumSurfRegions() const { return surfRegionIds_.GetSize(); }
  //! False when some volume region is not a regular grid.
  bool IsRegular() const;
  Enum<RegionIdType> GetRegionEnum() const { return regionEnum_; }

  // ---- entity lists -----------------------------------------------------------
  //! A new list of the given kind for the region or named group `name`.
  std::shared_ptr<EntityList> GetEntityList(EntityList::ListType type, const std::string& name);
  //! Dimension of the elements of a region or named group (0 for named nodes).
  UInt GetEntityDim(const std::string& name) const;
  //! Whether a region or a named node or element list has the name.
  bool IsNameDefined(const std::string& name) const { return nameTypeMap_.count(name) > 0; }

  // ---- checked filling from outside data --------------------------------------
  //! SetElemData for a connectivity whose length is known: a connectivity
  //! shorter than the element type's node count is refused.
  void SetElemData(UInt elemNum, FEType type, RegionIdType region,
                   const StdVector<UInt>& connect);
  //! SetNodeCoordinate for count nodes from firstNode on, three values per
  //! node in xyz; the same checks and messages, the first refused node
  //! raising after the ones before it were set.
  virtual void SetNodeCoordinates(UInt firstNode, UInt count, const double* xyz);
  //! AddNodes for xyz.size() / 3 nodes, then SetNodeCoordinates for them
  //! from xyz (three values per node): the same checks and messages. A grid
  //! may take the array over instead of copying it (xyz is left empty then).
  virtual void AddNodesWithCoordinates(std::vector<double>&& xyz);
  //! SetElemData for types.GetSize() elements from firstElem on, with the
  //! connectivity in rows of width entries (a row's first entries as many as
  //! its type has nodes); connect may be taken over by the grid. The same
  //! checks and messages, the first refused element raising after the ones
  //! before it were set.
  virtual void SetElemsData(UInt firstElem, const StdVector<int>& types,
                            const StdVector<RegionIdType>& regions, StdVector<UInt>&& connect,
                            UInt width);

  // ---- virtual interface: defaults refuse -------------------------------------
  virtual bool IsQuadratic() const = 0;
  virtual void WriteGridToInfo(std::shared_ptr<ParamNode> info);
  //! Per-element quality and orientation results (Jacobian, aspect ratio,
  //! local directions, volumes, surface normals, directions of the named
  //! coordinate systems) handed to the handler as one static step.
  virtual void CalcGridInfo(ResultHandler& handler,
                            const std::map<std::string, CoordSystem*>& systems) = 0;

  // nodes
  virtual void AddNodes(const StdVector<Vector<double>>& coords, StdVector<UInt>& nodeNums);
  virtual void AddNodes(UInt count);
  virtual void AddNode(const Vector<double>& coord, UInt& nodeNum);
  virtual void SetNodeCoordinate(UInt node, const Vector<double>& coord) = 0;
  virtual UInt GetNumNodes(RegionIdType region = ALL_REGIONS) const = 0;
  virtual void GetNodeCoordinate(Vector<double>& coord, UInt node, bool updated) const = 0;
  virtual void GetNodeCoordinates(StdVector<Vector<double>>& coords, const StdVector<UInt>& nodes,
                                  bool updated) const = 0;
  virtual void GetNodeCoordinate3D(Vector<double>& coord, UInt node, bool updated) const = 0;
  virtual void GetNodeCoordMatrix(Matrix<double>& coords, const StdVector<UInt>& nodes,
                                  bool updated) const = 0;
  virtual void SetNodeOffsets(const StdVector<UInt>& nodes, const Vector<double>& values) = 0;
  virtual bool HasNodeOffsets() const = 0;

  // node-to-element adjacency
  virtual void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node,
                                  const StdVector<RegionIdType>& regions) = 0;
  virtual void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node) = 0;
  virtual void GetElemsNextToNodes(StdVector<const Elem*>& elems, const StdVector<UInt>& nodes,
                                   const StdVector<RegionIdType>& regions) = 0;
  virtual void GetNumElemsNextToNode(UInt& count, const UInt& node,
                                     const StdVector<RegionIdType>& regions) = 0;
  virtual void ClearNodeElemMap() = 0;
  virtual void MapNodesToElems() = 0;
  virtual StdVector<Elem*> GetElemsOfNode(UInt node) = 0;

  // elements
  virtual void AddElems(UInt count) = 0;
  virtual void ReserveElems(UInt count) = 0;
  virtual void SetElemData(UInt elemNum, FEType type, RegionIdType region, const UInt* connect) = 0;
  virtual void GetElemData(UInt elemNum, FEType& type, RegionIdType& region, UInt* connect) const;
  virtual UInt GetNumElems(const StdVector<RegionIdType>& regions) const = 0;
  virtual UInt GetNumElems(RegionIdType region = ALL_REGIONS) const = 0;
  virtual UInt GetNumElemsOfType(FEType type) const = 0;
  virtual UInt GetNumElemsOfDim(UInt dim) const = 0;
  virtual UInt GetNumVolElems(RegionIdType region) const = 0;
  virtual UInt GetNumSurfElems(RegionIdType region) const = 0;
  virtual Elem* GetElem(UInt elemNum) const = 0;
  virtual void GetElemNodes(StdVector<UInt>& nodes, UInt elemNum) const = 0;
  virtual void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<Elem*>& elems,
                               bool byType) const = 0;
  virtual void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<const Elem*>& elems,
                               bool byType) const = 0;
  virtual void GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const = 0;
  virtual void GetElemNumsByRegion(StdVector<UInt>& elemNums, RegionIdType region) const = 0;
  virtual UInt GetMaxNumNodesPerElem() const;
  virtual void SetElemRegion(UInt elemNum, RegionIdType region);
  virtual RegionIdType GetElemRegion(UInt elemNum) const;
  virtual void GetElemRegion(UInt elemNum, RegionIdType& region) const;
  virtual void MapElemNeighbours();
  virtual void GetElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const = 0;
  virtual void GetVolElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const = 0;
  virtual void GetSurfElems(StdVector<SurfElem*>& elems, RegionIdType region) const = 0;
  virtual void UnsupportedQuery() const = 0;
  virtual void GetSurfElemsNextToElem(UInt elemNum, StdVector<SurfElem*>& surfElems,
                                      RegionIdType surfRegion) const = 0;
  virtual void GetVolRegionsOfRegion(RegionIdType region, StdVector<RegionIdType>& volRegions) const = 0;
  virtual StdVector<UInt> GetNumElemsPerDim() const;
  virtual void AddSurfElems(RegionIdType region, const StdVector<SurfElem*>& elems,
                            StdVector<UInt>& elemNums);
  virtual void AddVolElems(RegionIdType region, const StdVector<Elem*>& elems,
                           StdVector<UInt>& elemNums);
  virtual void DeleteElemsOfRegion(RegionIdType region);

  // named nodes and elements
  virtual UInt GetNumNamedNodes(const std::string& name) const = 0;
  virtual void AddNamedNodes(const std::string& name, const StdVector<UInt>& nodes) = 0;
  virtual void GetListNodeNames(StdVector<std::string>& names) const = 0;
  virtual void GetElemNumsByName(StdVector<UInt>& elemNums, const std::string& name) const = 0;
  virtual void GetNodesByName(StdVector<UInt>& nodes, const std::string& name) const = 0;
  virtual void AddNamedElems(const std::string& name, const StdVector<UInt>& elemNums) = 0;
  virtual void GetListElemNames(StdVector<std::string>& names) const = 0;
  virtual void GetNamedElems(StdVector<Elem*>& elems, const std::string& name) const = 0;
  virtual void DeleteNamedNodes(const std::string& name);

  // completion
  virtual void FinishInit() = 0;

  // element geometry
  //! A new shape map bound to the element; with updatedGeo the node offsets
  //! are added to the coordinates.
  virtual std::shared_ptr<ElemShapeMap> GetElemShapeMap(const Elem* elem, bool updatedGeo) const;
  //! Midpoint of an element with three entries: the stored one (computed
  //! for the element's region on first use) or the barycentre.
  virtual void GetElemMidPoint(Vector<double>& midPoint, UInt elemNum, bool updatedGeo);
  //! Stores the barycentres of the region's elements in their extension
  //! records once; returns the number of elements computed (0 when the
  //! region was computed before).
  UInt ComputeElemMidPoints(RegionIdType region, bool updatedGeo);
  //! Gives every element that reads the shared empty extension record one
  //! of its own, in one pass; runs before edges, faces, neighbours or
  //! midpoints are stored. Here nothing: the elements then make theirs one
  //! by one (Elem::ExtendedForUpdate).
  virtual void MakeExtendedRecords() {}

  // bounding boxes and volumes
  //! The cached bounding box of the volume regions (one row per coordinate,
  //! columns minimum and maximum), computed in coordSys on first use (null:
  //! the domain's "default"); threeRows pads a 2-D box with a zero row.
  const Matrix<double>& GetBoundingBox(const CoordSystem* coordSys = nullptr,
                                       bool threeRows = false);
  virtual void CalcRegionBoundingBox(RegionIdType region, Matrix<double>& box,
                                     const CoordSystem* coordSys = nullptr);
  virtual double CalcVolumeOfRegion(RegionIdType region, bool updatedGeo);
  virtual double CalcVolumeOfEntityList(std::shared_ptr<EntityList> list, bool updatedGeo);
  //! Volume of the hull spanned by the bounding planes, or −1.
  virtual double ComputeBoundingPlanes(bool updatedGeo);

  // faces and edges: each record lists the elements that contain the entity
  virtual UInt GetNumFaces() const = 0;
  virtual const StdVector<Elem*>& GetFace(UInt face) const = 0;
  virtual UInt GetNumEdges() const = 0;
  virtual const StdVector<Elem*>& GetEdge(UInt edge) const = 0;

  // Global numbering of edges and faces (GridVRT/GridVRTEdgesFaces.cc): each
  // element gets its signed edge numbers (+ where the local edge runs like
  // the global one), face numbers and face orientation flags. Built once;
  // later calls only count the timer.
  virtual void MapEdges();
  virtual void MapFaces();
  //! The elements and local points of the non-vertex nodes of second-order
  //! elements; nothing on a grid without them.
  virtual void MapHigherOrderNodes();
  //! The first element of one of the regions that holds the higher-order
  //! node, with the node's local point copied into lp; null when none.
  const Elem* GetElemOfHigherOrderNode(UInt node, LocPoint& lp,
                                       const std::set<RegionIdType>& regions);

  // Surface regions of line elements in a 2-D grid (GridTopology.cc):
  // the edges that a volume region shares with a second one, or its boundary
  // when the second name is "NO_REGION".
  virtual void SurfRegionFromVolRegions(const std::string& name, const std::string& volRegion1,
                                        const std::string& volRegion2);
  virtual void SurfRegionFromVolRegion(const std::string& name, const std::string& volRegion);

  // generators and surface geometry
  virtual void GenerateDGSurfaceElemes(std::set<RegionIdType> regions,
                                       StdVector<std::shared_ptr<NcSurfElem>>& interior,
                                       StdVector<std::shared_ptr<NcSurfElem>>& boundary);
  virtual void TriggerAutoLayerGeneration();
  virtual void GenerateExternalLayer(RegionIdType region, std::shared_ptr<ParamNode> layer);
  virtual void ComputeGeometryOnSurfaceRegionNodes(std::shared_ptr<ParamNode> layer);
  virtual void ComputeGeometryOfSimpleType(const RegionIdType& region,
                                           std::shared_ptr<ParamNode> layer);
  virtual void ReadGeometryFromFile(std::shared_ptr<ParamNode> layer);
  virtual void WriteGeometryToFile(std::shared_ptr<ParamNode> layer);

  // ---- non-conforming interfaces (NcInterfaces/GridNcInterfaces.cc) -----------
  //! Creates the interfaces of the parameters' ncInterfaceList: stationary
  //! ones first, then moving ones, then passive ones, each group in
  //! document order.
  virtual void ReadNcInterfaces();
  //! Appends an interface and indexes it by its name; returns its index.
  UInt AddNcInterface(std::shared_ptr<BaseNcInterface> ncInterface);
  const StdVector<std::shared_ptr<BaseNcInterface>>& GetNcInterfaces() const { return ncInterfaces_; }
  //! Whether the nodes of the elements lie on one line (2-D grid) or in one
  //! plane (3-D grid); coordinates without offsets.
  bool IsPlanar(const StdVector<SurfElem*>& elems) const;
  //! Enters the dimension of the elements' reference shapes for the region
  //! name; a name entered with another dimension is refused.
  void EnterRegionElemDims(const std::string& regionName, const StdVector<SurfElem*>& elems);

  // ---- element search at coordinates (GridElemSearch.cc) -----------------------
  //! Axis-aligned box of one element.
  struct ElemBox {
    double min[3];
    double max[3];
    UInt elemNum;
  };
  //! For every point the element that contains it and the point's local
  //! coordinates there (null and the local point untouched where none does).
  //! Candidates are the elements whose box, widened by boxTol relative to
  //! the element's extent, holds the point, of the entity lists' elements
  //! when lists are given (else of the line, surface and volume elements);
  //! they are tried in element-number order: the first whose local point
  //! passes the inside test exactly wins, else the first within insideTol.
  //! With warn every point without element is reported; with updated the
  //! displaced coordinates are used and the boxes rebuilt.
  void GetElemsAtGlobalCoords(const StdVector<Vector<double>>& points,
                              StdVector<LocPoint>& locPoints, StdVector<const Elem*>& elems,
                              const StdVector<std::shared_ptr<EntityList>>& lists, double boxTol,
                              double insideTol, bool warn, bool updated);
  //! Box over all nodes of the element, widened by tol times the extent per
  //! axis, or times the largest extent for an element of a lower dimension
  //! than its coordinates (so that it gets a thickness).
  void CalcElemBoundingBox(const Elem* elem, double tol, ElemBox& box, bool updated) const;

  // ---- accessors of shared members ---------------------------------------------
  double GetDepth() const { return depth_; }
  bool IsAxi() const { return isAxi_; }
  bool IsInitialized() const { return initialized_; }
  //! The grid's integration scheme, made on the first call (its tables take
  //! a while, and comparisons and conversions never integrate). Safe to call
  //! from parallel code.
  std::shared_ptr<IntScheme> GetIntScheme() const;
  std::shared_ptr<ParamNode> GetParam() const { return param_; }
  std::shared_ptr<ParamNode> GetInfo() const { return info_; }

protected:
  //! Only implementations construct a grid.
  Grid(std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info);

  //! Completes the regular flags of the regions when an implementation
  //! defers that check to first use.
  virtual void ResolveRegularity() const {}

  //! Makes the element records when an implementation keeps the element
  //! data without them until first use; called before the region lists
  //! change.
  virtual void MakeElemRecords() const {}

  //! The id of a region name: through the name index, else as the region
  //! enumeration parses it (with its message for an unknown name).
  RegionIdType RegionIdOf(const std::string& name) const;

  //! Throws "Entities with name <name> are already defined" when the name is
  //! taken by a named node or element list.
  void CheckNameFreeForRegion(const std::string& name) const;

  //! Position of a name in a name list, or −1.
  static int FindName(const StdVector<std::string>& names, const std::string& name);
  //! Throws unless every number lies in 1 … count (names the list and its kind).
  static void CheckNumbers(const StdVector<UInt>& numbers, UInt count, const std::string& what,
                           const std::string& name);
  //! AddNamedNodes on an implementation's named node lists (names and
  //! lists by position): a new name enters the name space, a known one gets
  //! the nodes it lacks; the nodes must lie in 1 … GetNumNodes().
  void AddNamedNodeList(const std::string& name, const StdVector<UInt>& nodes,
                        StdVector<std::string>& names, StdVector<StdVector<UInt>>& lists);

  //! Candidate phase of the element search: per point the numbers of the
  //! elements whose box holds it, ascending.
  void MapPointsToBoundingBox(const StdVector<Vector<double>>& points,
                              const StdVector<std::shared_ptr<EntityList>>& lists, double boxTol,
                              bool updated, std::vector<std::vector<UInt>>& candidates);

  StdVector<std::shared_ptr<ParamNode>> entityParamTrees_;
  std::shared_ptr<Timer> timer_;
  std::shared_ptr<Timer> readMeshTimer_;
  std::map<RegionIdType, std::shared_ptr<NodeGeometry>> nodalGeometry_;
  std::map<RegionIdType, StdVector<RegionIdType>> surfRegionsOfVolRegion_;
  std::shared_ptr<Timer> mapPointsTimer_;
  StdVector<std::shared_ptr<BaseNcInterface>> ncInterfaces_;
  std::map<std::string, UInt> ncInterfaceIndex_;
  StdVector<RegionData> regionData_;
  double depth_ = 1.0;
  bool isAxi_ = false;
  bool initialized_ = false;
  std::shared_ptr<ParamNode> param_;
  std::shared_ptr<ParamNode> info_;
  Enum<RegionIdType> regionEnum_;
  //! Region ids by name, so that lookups do not walk the region table.
  std::map<std::string, RegionIdType> regionIdByName_;
  StdVector<StdVector<Elem*>> volRegionElems_;
  StdVector<UInt> numVolRegionNodes_;
  StdVector<RegionIdType> volRegionIds_;
  StdVector<StdVector<SurfElem*>> surfRegionElems_;
  StdVector<UInt> numSurfRegionNodes_;
  StdVector<RegionIdType> surfRegionIds_;
  UInt dim_ = 0;
  std::map<std::string, int> nameTypeMap_;
  std::map<std::string, UInt> entityDims_;
  mutable std::once_flag intSchemeMade_;
  mutable std::shared_ptr<IntScheme> intScheme_;
  Matrix<double> boundingBox_;

  //! Element boxes per element dimension, with a spatial index each, built
  //! with the box tolerance elemBoxTol_.
  std::map<UInt, StdVector<ElemBox>> elemBoxes_;
  std::map<UInt, std::shared_ptr<BoxTree>> elemBoxTrees_;
  double elemBoxTol_ = 0.0;

  //! One element holding a higher-order node, and the node's local point.
  struct HigherOrderNode {
    Elem* elem;
    LocPoint lp;
  };
  //! By node number, in element-number order.
  std::unordered_map<UInt, std::vector<HigherOrderNode>> higherOrderNodes_;
};

} // namespace Tessaron

#endif
