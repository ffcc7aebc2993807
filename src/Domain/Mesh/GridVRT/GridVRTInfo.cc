// The grid's report in the run-information tree: counts, timers, regions and
// named groups, optionally a full export; and the node and element lines of
// the bulk text dump.
#include <atomic>
#include <sstream>
#include <type_traits>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/ElementTypes.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"
#include "Utils/XmlEscape.hh"

namespace Tessaron {

namespace {

// With no program options present the answer is false, so the expensive parts of the report stay
// off.
bool IsDetailed() { return programOptions != nullptr && programOptions->IsDetailed(); }

using Node = std::shared_ptr<ParamNode>;

// Used below for containers and single values, while Append serves the entries that repeat under
// one parent, such as grid, region, node and element.
Node Insert(const Node& parent, const std::string& name) { return parent->Get(name, ParamNode::INSERT); }
Node Append(const Node& parent, const std::string& name) { return parent->Get(name, ParamNode::APPEND); }

template <class T>
void Set(const Node& parent, const std::string& name, const T& value) {
  Insert(parent, name)->SetValue(value);
}

template <class T>
void SetAppended(const Node& parent, const std::string& name, const T& value) {
  Append(parent, name)->SetValue(value);
}

//! Per entity (position n − 1 for number n) the indices of the groups holding it, in group order.
StdVector<StdVector<UInt>> GroupsOf(UInt numEntities, const StdVector<StdVector<UInt>>& groups) {
  // Turns the group lists inside out in one pass. With three entities and the groups {1, 3} and
  // {3} the result is {0}, {}, {0, 1}. Numbers outside 1 to numEntities are dropped, and a number
  // listed twice in one group gets that group's index twice.
  StdVector<StdVector<UInt>> of(numEntities);
  for (UInt g = 0; g < groups.GetSize(); ++g)
    for (UInt entity : groups[g])
      if (entity >= 1 && entity <= numEntities)
        of[entity - 1].Push_back(g);
  return of;
}

//! One attribute of a dump line: blank, name, "=" and the quoted value. The
//! value is escaped, so that names from mesh files cannot break the line.
template <class T>
void Attribute(std::ostringstream& line, const std::string& name, const T& value) {
  // Just the value is escaped; the name goes out as given, so callers must pass valid attribute
  // names. The branch is chosen at compile time: strings and character pointers are escaped, while
  // numbers use the stream's default format of six significant digits, so 0.123456789 becomes
  // 0.123457.
  line << ' ' << name << "=\"";
  if constexpr (std::is_convertible_v<const T&, std::string>)
    line << EscapeXmlAttribute(value);
  else
    line << value; // numbers need no escaping
  line << '"';
}

// One pointer shared by all grids, null until a calculator is set. Being atomic, it can be
// replaced in one thread while another reads it.
std::atomic<GridVRT::GridInfoCalculator> gridInfoCalculator{nullptr};

} // namespace

// Replaces the calculator for every grid; setting null makes CalcGridInfo raise its error again.
void GridVRT::SetGridInfoCalculator(GridInfoCalculator calculator) { gridInfoCalculator = calculator; }

void GridVRT::CalcGridInfo(ResultHandler& handler, const std::map<std::string, CoordSystem*>& systems) {
  // Loaded once into a local, so that the pointer tested is also the one called, even if it is
  // replaced in between.
  GridInfoCalculator calculator = gridInfoCalculator.load();
  if (!calculator)
    RaiseError("The grid information results of grid '" << gridId_
               << "' need a result handler, and none was created");
  calculator(*this, handler, systems);
}

void GridVRT::WriteInfo(std::shared_ptr<ParamNode> info) {
  const bool detailed = IsDetailed();
  // Each call appends its own grid entry, but the volumes, nx to nz, regions and named groups
  // below hang directly on info.
  Node grid = Append(Insert(info, "grids"), "grid");
  Set(grid, "gridId", gridId_);
  Set(grid, "dimensions", dim_);
  Set(grid, "elements", GetNumElems());
  Set(grid, "nodes", GetNumNodes());
  Set(grid, "timer", timer_);
  Set(Insert(grid, "readMesh"), "timer", readMeshTimer_);
  Set(Insert(grid, "finishInit"), "timer", finishInitTimer_);
  Set(Insert(grid, "userDefined"), "timer", userDefinedTimer_);
  Set(Insert(grid, "mapFacesEdges"), "timer", mapFacesEdgesTimer_);
  // These timers and the two volumes, which have to be computed for the report, are left out
  // unless details are asked for.
  if (detailed) {
    Set(Insert(grid, "initKDTree"), "timer", initKDTreeTimer_);
    Set(Insert(grid, "searchKDTree"), "timer", searchKDTreeTimer_);
    Set(Insert(grid, "mapPointsToBoundingBox"), "timer", mapPointsTimer_);
    Set(Insert(grid, "checkRegular"), "timer", checkRegularTimer_);
    Set(Insert(grid, "correctElemConn"), "timer", correctElemConnTimer_);
    Set(Insert(grid, "calcVolume"), "timer", calcVolumeTimer_);
    Set(info, "hull_volume", ComputeBoundingPlanes(false));
    Set(info, "structure_volume", CalcStructureVolume(false));
  }
  const StdVector<UInt> perDim = GetNumElemsPerDim();
  // Guards the three index accesses; with any other number of entries nx, ny and nz are not
  // written at all.
  if (perDim.GetSize() == 3) {
    Set(info, "nx", perDim[0]);
    Set(info, "ny", perDim[1]);
    Set(info, "nz", perDim[2]);
  }

  // Has to run before the loop, which reads the regularity from the region records.
  ResolveRegularity();
  Node regions = Insert(info, "regions");
  for (const RegionData& data : regionData_) {
    Node region = Append(regions, "region");
    Set(region, "name", data.name);
    Set(region, "id", static_cast<int>(data.id));
    // Type 1 is a volume region and every other value is reported as a surface.
    Set(region, "type", std::string(data.type == 1 ? "volume" : "surface"));
    Set(region, "regular", data.regular);
    Set(region, "hom", data.hom);
    Set(region, "nodes", GetNumNodes(data.id));
    Set(region, "elems", GetNumElems(data.id));
    // A flag of the whole grid, so it is the same for every region.
    Set(region, "isQuadratic", isQuadratic_);
    if (detailed)
      Set(region, "vol", CalcVolumeOfRegion(data.id, true));
  }

  Node namedNodes = Insert(info, "namedNodes");
  // Names and node lists are parallel arrays: index g must mean the same group in both.
  for (UInt g = 0; g < namedNodeNames_.GetSize(); ++g) {
    Node group = namedNodes->GetByVal("nodes", "name", namedNodeNames_[g], ParamNode::APPEND);
    Set(group, "count", namedNodes_[g].GetSize());
    // A group of exactly one node also shows where it lies. The test keeps the access to entry 0
    // valid, since an empty group reports just its count of 0.
    if (namedNodes_[g].GetSize() == 1) {
      Vector<double> coord;
      GetNodeCoordinate(coord, namedNodes_[g][0], false);
      Set(group, "coord", "(" + coord.ToString(0, ",") + ")");
    }
  }
  Node namedElems = Insert(info, "namedElements");
  for (UInt g = 0; g < namedElemNames_.GetSize(); ++g) {
    Node group = namedElems->GetByVal("elements", "name", namedElemNames_[g], ParamNode::APPEND);
    Set(group, "count", namedElems_[g].GetSize());
  }

  // The global domain may be null, in which case the coordinate systems are left out.
  if (domain != nullptr)
    domain->WriteCoordSystemsInfo(info, false);
  if (programOptions != nullptr && programOptions->GetExportGrid())
    ExportGridToInfo(Insert(info, "grid"));
}

void GridVRT::ExportGridToInfo(std::shared_ptr<ParamNode> gridNode) {
  // Inverted once up front, so that each node finds its groups by index instead of searching every
  // group.
  const StdVector<StdVector<UInt>> nodeGroups = GroupsOf(numNodes_, namedNodes_);
  Node nodeList = Insert(gridNode, "nodeList");
  for (UInt i = 1; i <= numNodes_; ++i) {
    Vector<double> p;
    GetNodeCoordinate3D(p, i, false);
    Node node = Append(nodeList, "node");
    SetAppended(node, "id", i);
    SetAppended(node, "x", p[0]);
    SetAppended(node, "y", p[1]);
    // Below three dimensions z is written as 0 whatever the point holds.
    SetAppended(node, "z", dim_ < 3 ? 0.0 : p[2]);
    // The count tells a reader how many numbered entries follow: a node in two groups has names 2,
    // then name_0 and name_1.
    SetAppended(node, "names", nodeGroups[i - 1].GetSize());
    for (UInt k = 0; k < nodeGroups[i - 1].GetSize(); ++k)
      SetAppended(node, "name_" + std::to_string(k), namedNodeNames_[nodeGroups[i - 1][k]]);
  }
  const StdVector<StdVector<UInt>> elemGroups = GroupsOf(numElems_, namedElems_);
  Node regionList = Insert(gridNode, "regionList");
  for (const RegionData& data : regionData_) {
    Node region = Append(regionList, "region");
    SetAppended(region, "name", data.name);
    StdVector<Elem*> elems;
    GetElems(elems, data.id);
    for (const Elem* elem : elems) {
      Node element = Append(region, "element");
      // The grid-wide element number, which also selects the entry in elemGroups, at position
      // number − 1.
      SetAppended(element, "id", elem->elemNum);
      SetAppended(element, "type", FETypeEnum.ToString(elem->type));
      SetAppended(element, "nodes", elem->connect.GetSize());
      for (UInt k = 0; k < elem->connect.GetSize(); ++k)
        SetAppended(element, "node_" + std::to_string(k), elem->connect[k]);
      const StdVector<UInt>& groups = elemGroups[elem->elemNum - 1];
      SetAppended(element, "names", groups.GetSize());
      for (UInt k = 0; k < groups.GetSize(); ++k)
        SetAppended(element, "name_" + std::to_string(k), namedElemNames_[groups[k]]);
    }
  }
}

void GridVRT::WriteGridToInfo(std::shared_ptr<ParamNode> info) {
  const StdVector<StdVector<UInt>> nodeGroups = GroupsOf(numNodes_, namedNodes_);
  // Nodes become finished text lines in a block instead of tree entries for every value. The
  // reference is used throughout the loop, so the block must outlive the temporary pointer that
  // Insert returns.
  ParamNode::BulkBlock& nodeLines = *Insert(info, "nodeList")->GetBulkBlock();
  for (UInt i = 1; i <= numNodes_; ++i) {
    Vector<double> p;
    GetNodeCoordinate3D(p, i, false);
    std::ostringstream line;
    line << "<node";
    Attribute(line, "id", i);
    Attribute(line, "x", p[0]);
    Attribute(line, "y", p[1]);
    Attribute(line, "z", dim_ < 3 ? 0.0 : p[2]);
    Attribute(line, "names", nodeGroups[i - 1].GetSize());
    for (UInt k = 0; k < nodeGroups[i - 1].GetSize(); ++k)
      Attribute(line, "name_" + std::to_string(k), namedNodeNames_[nodeGroups[i - 1][k]]);
    line << "/>";
    nodeLines.Push_back(line.str());
  }

  const StdVector<StdVector<UInt>> elemGroups = GroupsOf(numElems_, namedElems_);
  Node regionList = Insert(info, "regionList");
  for (const RegionData& data : regionData_) {
    // Must come before the loop below, which reads the midpoint of every element in this region.
    ComputeElemMidPoints(data.id, false);
    Node region = Append(regionList, "region");
    Set(region, "name", data.name);
    ParamNode::BulkBlock& lines = *region->GetBulkBlock();
    StdVector<Elem*> elems;
    GetElems(elems, data.id);
    for (UInt pos = 0; pos < elems.GetSize(); ++pos) {
      const Elem* elem = elems[pos];
      Vector<double> mid;
      GetElemMidPoint(mid, elem->elemNum, false);
      std::ostringstream line;
      line << "<element";
      // The position within the region, starting again at 1 for each region, unlike the tree
      // export, which writes elemNum. Midpoint and groups are still looked up by elemNum: if a
      // region's first element has number 41, its line says id 1 but takes its groups from
      // elemGroups[40].
      Attribute(line, "id", pos + 1);
      Attribute(line, "type", FETypeEnum.ToString(elem->type));
      Attribute(line, "x", mid[0]);
      Attribute(line, "y", mid[1]);
      Attribute(line, "z", dim_ < 3 ? 0.0 : mid[2]);
      Attribute(line, "nodes", elem->connect.GetSize());
      for (UInt k = 0; k < elem->connect.GetSize(); ++k)
        Attribute(line, "node_" + std::to_string(k), elem->connect[k]);
      const StdVector<UInt>& groups = elemGroups[elem->elemNum - 1];
      Attribute(line, "name", groups.GetSize());
      for (UInt k = 0; k < groups.GetSize(); ++k)
        Attribute(line, "name_" + std::to_string(k), namedElemNames_[groups[k]]);
      line << "/>";
      lines.Push_back(line.str());
    }
  }
}

} // namespace Tessaron
