#ifndef TESSARON_DOMAIN_MESH_VALUEGRID_HH
#define TESSARON_DOMAIN_MESH_VALUEGRID_HH

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

//! The grid of a comparison of result values: node and element counts, the
//! regions with their element numbers and distinct nodes, and named node
//! lists; no coordinates, no connectivity and no element records. A reader
//! fills it from a mesh of volume elements (each in at most one region, or
//! in none), and it answers the counts and entity lists exactly as the full
//! grid of the same mesh does. Queries of geometry, adjacency or element
//! records refuse.
class ValueGrid : public Grid {
public:
  ValueGrid(UInt dim, std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info);
  ~ValueGrid() override;

  //! Whether a grid with these parameters may stand for the full one: none
  //! of them defines entities, design regions or surface node lists.
  static bool ParamsAllow(const std::shared_ptr<ParamNode>& param);

  // ---- filling by a reader, in this order ---------------------------------------
  void AddNodes(UInt count) override;
  //! The types (codes of shapes of the grid's dimension) and regions
  //! (registered ids) of elements 1 … types.GetSize().
  void SetElems(const StdVector<int>& types, StdVector<RegionIdType>&& regions);
  //! Checks the rows of elements firstElem … (width entries each, the
  //! first as many as the element's type has nodes, numbers 1 …
  //! GetNumNodes()) and marks their nodes as nodes of the element's region.
  void MarkElemNodes(UInt firstElem, UInt numRows, const UInt* rows, UInt width);
  void AddNamedNodes(const std::string& name, const StdVector<UInt>& nodes) override;
  //! Classifies the regions; one without elements is refused as by the
  //! full grid.
  void FinishInit() override;

  // ---- what a comparison asks -------------------------------------------------------
  bool IsQuadratic() const override { return isQuadratic_; }
  UInt GetNumNodes(RegionIdType region = ALL_REGIONS) const override;
  UInt GetNumElems(RegionIdType region = ALL_REGIONS) const override;
  UInt GetNumElems(const StdVector<RegionIdType>& regions) const override;
  UInt GetNumVolElems(RegionIdType region) const override;
  UInt GetNumSurfElems(RegionIdType region) const override;
  UInt GetNumElemsOfType(FEType type) const override;
  UInt GetNumElemsOfDim(UInt dim) const override;
  void GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const override;
  void GetElemNumsByRegion(StdVector<UInt>& elemNums, RegionIdType region) const override;
  void GetVolRegionsOfRegion(RegionIdType region, StdVector<RegionIdType>& volRegions) const override;
  UInt GetNumNamedNodes(const std::string& name) const override;
  void GetNodesByName(StdVector<UInt>& nodes, const std::string& name) const override;
  void GetListNodeNames(StdVector<std::string>& names) const override { names = namedNodeNames_; }
  void GetListElemNames(StdVector<std::string>& names) const override { names.Clear(); }
  void GetElemNumsByName(StdVector<UInt>& elemNums, const std::string& name) const override;
  UInt GetNumFaces() const override { return 0; }
  UInt GetNumEdges() const override { return 0; }
  bool HasNodeOffsets() const override { return false; }

  // ---- refused: the grid keeps no geometry, adjacency or element records --------------
  void CalcGridInfo(ResultHandler& handler,
                    const std::map<std::string, CoordSystem*>& systems) override;
  void SetNodeCoordinate(UInt node, const Vector<double>& coord) override;
  void GetNodeCoordinate(Vector<double>& coord, UInt node, bool updated) const override;
  void GetNodeCoordinates(StdVector<Vector<double>>& coords, const StdVector<UInt>& nodes,
                          bool updated) const override;
  void GetNodeCoordinate3D(Vector<double>& coord, UInt node, bool updated) const override;
  void GetNodeCoordMatrix(Matrix<double>& coords, const StdVector<UInt>& nodes,
                          bool updated) const override;
  void SetNodeOffsets(const StdVector<UInt>& nodes, const Vector<double>& values) override;
  void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node,
                          const StdVector<RegionIdType>& regions) override;
  void GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node) override;
  void GetElemsNextToNodes(StdVector<const Elem*>& elems, const StdVector<UInt>& nodes,
                           const StdVector<RegionIdType>& regions) override;
  void GetNumElemsNextToNode(UInt& count, const UInt& node,
                             const StdVector<RegionIdType>& regions) override;
  void ClearNodeElemMap() override {}
  void MapNodesToElems() override;
  StdVector<Elem*> GetElemsOfNode(UInt node) override;
  void AddElems(UInt count) override;
  void ReserveElems(UInt count) override;
  void SetElemData(UInt elemNum, FEType type, RegionIdType region, const UInt* connect) override;
  Elem* GetElem(UInt elemNum) const override;
  void GetElemNodes(StdVector<UInt>& nodes, UInt elemNum) const override;
  void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<Elem*>& elems,
                       bool byType) const override;
  void GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<const Elem*>& elems,
                       bool byType) const override;
  void GetElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const override;
  void GetVolElems(StdVector<Elem*>& elems, RegionIdType region = ALL_REGIONS) const override;
  void GetSurfElems(StdVector<SurfElem*>& elems, RegionIdType region) const override;
  void UnsupportedQuery() const override;
  void GetSurfElemsNextToElem(UInt elemNum, StdVector<SurfElem*>& surfElems,
                              RegionIdType surfRegion) const override;
  void AddNamedElems(const std::string& name, const StdVector<UInt>& elemNums) override;
  void GetNamedElems(StdVector<Elem*>& elems, const std::string& name) const override;
  const StdVector<Elem*>& GetFace(UInt face) const override;
  const StdVector<Elem*>& GetEdge(UInt edge) const override;

private:
  //! Raises that the grid of a value comparison cannot answer `what`.
  [[noreturn]] void Refuse(const char* what) const;
  //! Raises the refusal of the first row of the block that MarkElemNodes
  //! does not take.
  void RaiseFirstBadRow(UInt firstElem, UInt numRows, const UInt* rows, UInt width) const;
  //! Volume list position of the region, or −1.
  int FindVolRegion(RegionIdType region) const;
  //! The node marks of region r (bit n for node n), made on first use.
  std::vector<std::uint64_t>& MarksOf(RegionIdType region);

  UInt numNodes_ = 0;
  UInt numElems_ = 0;
  bool isQuadratic_ = false;
  //! Region id and node count of elements 1 … numElems_ (index elemNum − 1).
  StdVector<RegionIdType> elemRegions_;
  std::vector<unsigned char> elemNodeCounts_;
  std::map<FEType, UInt> numElemsOfType_;
  //! Per region id: its elements and its node marks.
  std::vector<UInt> regionElemCounts_;
  std::vector<std::vector<std::uint64_t>> regionNodeMarks_;

  StdVector<StdVector<UInt>> namedNodes_;
  StdVector<std::string> namedNodeNames_;
};

} // namespace Tessaron

#endif
