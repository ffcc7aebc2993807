/*
 * Answers counts and number lists of a volume mesh from compact tables instead of element records.
 * Regions have to be registered and nodes counted first; SetElems then checks types and regions
 * and sizes the tables, MarkElemNodes sets one bit per node in the bitmap of its region, and
 * FinishInit turns the regions into volume regions. The queries count or scan these tables, so a
 * node shared by several elements appears once and lists come out in ascending order. Calls that
 * need geometry or adjacency end in an error.
 */
#include "Domain/Mesh/ValueGrid.hh"

#include <bit>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

ValueGrid::ValueGrid(UInt dim, std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info)
    : Grid(std::move(param), std::move(info)) {
  dim_ = dim;
}

ValueGrid::~ValueGrid() = default;

bool ValueGrid::ParamsAllow(const std::shared_ptr<ParamNode>& param) {
  // Named lists by coordinates, design regions and surface node lists
  // (below "domain") need the full grid.
  if (!param)
    return true;
  for (const char* path :
       {"domain/nodeList", "domain/elemList", "domain/regionList", "domain/surfRegionList"})
    if (param->Has(path))
      return false;
  return true;
}

void ValueGrid::Refuse(const char* what) const {
  RaiseError("The grid of a comparison of result values keeps no coordinates, connectivity or "
             "element records: "
             << what << " is not available");
}

// ---- filling ------------------------------------------------------------------------

void ValueGrid::AddNodes(UInt count) {
  // An unsigned sum that overflows comes out smaller than the old count: with 32-bit numbers,
  // 4294967290 + 10 gives 4.
  if (numNodes_ + count < numNodes_)
    RaiseError("ValueGrid::AddNodes(): " << numNodes_ << " + " << count
                                         << " nodes exceed the node number range");
  numNodes_ += count;
}

// Call it once per grid and before MarkElemNodes: the per-element and per-region tables are
// replaced and the node marks emptied, while the counts by type add up.
void ValueGrid::SetElems(const StdVector<int>& types, StdVector<RegionIdType>&& regions) {
  if (types.GetSize() != regions.GetSize())
    RaiseError("ValueGrid::SetElems(): " << types.GetSize() << " types but " << regions.GetSize()
                                         << " regions");
  // Node counts by type code, 0 for codes without a shape of the grid's
  // dimension: one map lookup per code, not per element.
  std::vector<unsigned char> nodesOfCode;
  for (const auto& [type, shape] : Elem::shapes) {
    // Shapes of another dimension keep the count 0, so a surface element in a 3D grid is refused
    // below like an unknown code.
    if (type < 0 || shape.dim != dim_)
      continue;
    // Codes may have gaps, which the resize fills with 0: a first code 3 with 4 nodes gives {0, 0,
    // 0, 4}.
    if (static_cast<std::size_t>(type) >= nodesOfCode.size())
      nodesOfCode.resize(type + 1, 0);
    nodesOfCode[type] = static_cast<unsigned char>(shape.numNodes);
  }
  const UInt numRegions = regionData_.GetSize();
  numElems_ = types.GetSize();
  elemNodeCounts_.assign(numElems_, 0);
  // The tables get one entry per region registered so far, which is also the range that region ids
  // are checked against below.
  regionElemCounts_.assign(numRegions, 0);
  regionNodeMarks_.assign(numRegions, {});
  std::vector<UInt> ofCode(nodesOfCode.size(), 0);
  for (UInt e = 0; e < numElems_; ++e) {
    const int code = types[e];
    const RegionIdType region = regions[e];
    // The range tests must come before the lookup, as the vector's index operator checks nothing.
    const bool known = code >= 0 && static_cast<std::size_t>(code) < nodesOfCode.size() &&
                       nodesOfCode[code] > 0;
    if (!known)
      RaiseError("ValueGrid::SetElems(): element " << e + 1 << " has type code " << code
                                                   << ", no shape of dimension " << dim_);
    // NO_REGION is accepted: such an element counts for the grid and its type, but for no region.
    if (region != NO_REGION && (region < 0 || static_cast<UInt>(region) >= numRegions))
      RaiseError("ValueGrid::SetElems(): element " << e + 1 << " has the unknown region id "
                                                   << region);
    ++ofCode[code];
    elemNodeCounts_[e] = nodesOfCode[code];
    if (region != NO_REGION)
      ++regionElemCounts_[region];
  }
  // The totals move from the plain vector to the map here, so the map is touched once per type in
  // use and not once per element.
  for (std::size_t code = 0; code < ofCode.size(); ++code) {
    if (ofCode[code] == 0)
      continue;
    const FEType type = static_cast<FEType>(code);
    numElemsOfType_[type] += ofCode[code];
    // One element of second order is enough to make the whole grid quadratic.
    if (Elem::shapes[type].order == 2)
      isQuadratic_ = true;
  }
  // Moved last because the loop above still reads regions; a refused element also leaves
  // elemRegions_ as it was.
  elemRegions_ = std::move(regions);
}

std::vector<std::uint64_t>& ValueGrid::MarksOf(RegionIdType region) {
  std::vector<std::uint64_t>& marks = regionNodeMarks_[region];
  // Bit 0 stays unused because nodes count from 1, so numNodes_ + 1 bits are needed: 64 nodes take
  // two words, node 64 being bit 0 of the second. The size is fixed on first use, so all nodes
  // must have been added by then.
  if (marks.empty())
    marks.assign(std::size_t(numNodes_) / 64 + 1, 0);
  return marks;
}

void ValueGrid::MarkElemNodes(UInt firstElem, UInt numRows, const UInt* rows, UInt width) {
  // Written with differences because firstElem + numRows could overflow; numRows is compared first
  // so that numElems_ - numRows cannot wrap. With 10 elements and 4 rows, firstElem may be at most
  // 7, since 7 - 1 <= 10 - 4.
  if (firstElem < 1 || numRows > numElems_ || firstElem - 1 > numElems_ - numRows)
    RaiseError("ValueGrid::MarkElemNodes(): elements " << firstElem << " to "
                                                       << firstElem + numRows - 1
                                                       << " exceed the grid's " << numElems_);
  // Every row is checked first, also of elements outside the regions (one
  // unsigned comparison per entry: node 0 wraps around); a refused block
  // is walked again for the first bad entry.
  bool bad = false;
  // This pass sets no marks, so a refused block leaves the bitmaps unchanged.
  for (UInt i = 0; i < numRows; ++i) {
    const UInt count = elemNodeCounts_[firstElem - 1 + i];
    // The index is widened before the multiplication, as the offset into a large block may exceed
    // the range of UInt.
    const UInt* row = rows + std::size_t(i) * width;
    // A row shorter than the element needs is read only up to its width; the next line flags it.
    const UInt n = count <= width ? count : width;
    bad |= count > width;
    for (UInt k = 0; k < n; ++k)
      bad |= row[k] - 1 >= numNodes_;
  }
  if (bad)
    RaiseFirstBadRow(firstElem, numRows, rows, width);
  // Consecutive elements mostly share a region: its marks are looked up once.
  RegionIdType current = NO_REGION;
  std::uint64_t* marks = nullptr;
  for (UInt i = 0; i < numRows; ++i) {
    const UInt index = firstElem - 1 + i;
    const RegionIdType region = elemRegions_[index];
    if (region == NO_REGION)
      continue;
    // The first element with a region always gets here, as current starts as NO_REGION and those
    // elements are skipped above; marks is therefore set before it is used. Fetching another
    // region's marks does not move the ones already made.
    if (region != current) {
      marks = MarksOf(region).data();
      current = region;
    }
    const UInt* row = rows + std::size_t(i) * width;
    // Node 130 sets bit 2 of word 2. Setting a bit again changes nothing, which is what keeps the
    // nodes distinct.
    for (UInt k = 0, count = elemNodeCounts_[index]; k < count; ++k)
      marks[row[k] / 64] |= std::uint64_t(1) << (row[k] % 64);
  }
}

void ValueGrid::RaiseFirstBadRow(UInt firstElem, UInt numRows, const UInt* rows,
                                 UInt width) const {
  // Repeats the tests of MarkElemNodes row by row to name the element and the entry. The width is
  // tested before the row is read, so no entry beyond its end is touched.
  for (UInt i = 0; i < numRows; ++i) {
    const UInt index = firstElem - 1 + i;
    const UInt count = elemNodeCounts_[index];
    if (count > width)
      RaiseError("ValueGrid::MarkElemNodes(): element " << index + 1 << " needs " << count
                                                        << " nodes, its row holds " << width);
    const UInt* row = rows + std::size_t(i) * width;
    for (UInt k = 0; k < count; ++k)
      if (row[k] < 1 || row[k] > numNodes_)
        RaiseError("ValueGrid::MarkElemNodes(): element " << index + 1 << " has node number "
                                                          << row[k] << ", not within 1 to "
                                                          << numNodes_);
  }
}

void ValueGrid::AddNamedNodes(const std::string& name, const StdVector<UInt>& nodes) {
  AddNamedNodeList(name, nodes, namedNodeNames_, namedNodes_);
}

void ValueGrid::FinishInit() {
  // Every element has the grid's dimension: the regions with elements are
  // the volume regions, in ascending id, as the full grid lists them.
  volRegionIds_.Clear(true);
  // Regions registered after SetElems get a count of 0 here and are then refused in the loop, as
  // are all regions if SetElems was never called.
  regionElemCounts_.resize(regionData_.GetSize(), 0);
  regionNodeMarks_.resize(regionData_.GetSize());
  for (UInt r = 0; r < regionData_.GetSize(); ++r) {
    RegionData& data = regionData_[r];
    if (regionElemCounts_[r] == 0)
      RaiseError("Region has neither volume nor surface elements: " << data.name);
    data.type = 1;
    // The list's size before the append is the region's position in it. As a region without
    // elements raises, no id is skipped and the position equals the id.
    data.listIndex = static_cast<int>(volRegionIds_.GetSize());
    volRegionIds_.Push_back(static_cast<RegionIdType>(r));
    entityDims_.emplace(data.name, dim_);
  }
  initialized_ = true;
}

// ---- counts and lists -----------------------------------------------------------------

int ValueGrid::FindVolRegion(RegionIdType region) const {
  // Ids outside the table, negative ones included, give -1 instead of reading past its end. The
  // position returned for the others is written by FinishInit, which must have run before regions
  // are queried.
  if (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize())
    return -1;
  return regionData_[region].listIndex;
}

UInt ValueGrid::GetNumNodes(RegionIdType region) const {
  if (region == ALL_REGIONS)
    return numNodes_;
  if (FindVolRegion(region) < 0)
    RaiseError("The region with id '" << region << "' is unknown");
  // Counts set bits, not connectivity entries: two quadrilaterals sharing an edge give 6 nodes,
  // not 8. A region whose elements were never marked has an empty bitmap and gives 0.
  UInt count = 0;
  for (std::uint64_t word : regionNodeMarks_[region])
    count += static_cast<UInt>(std::popcount(word));
  return count;
}

UInt ValueGrid::GetNumElems(RegionIdType region) const {
  if (region == ALL_REGIONS)
    return numElems_;
  return GetNumVolElems(region);
}

UInt ValueGrid::GetNumElems(const StdVector<RegionIdType>& regions) const {
  UInt sum = 0;
  // A region listed twice is counted twice, and an unknown one adds 0.
  for (RegionIdType region : regions)
    sum += GetNumVolElems(region);
  return sum;
}

UInt ValueGrid::GetNumVolElems(RegionIdType region) const {
  if (region == ALL_REGIONS) {
    // Elements without a region are left out here, unlike in GetNumElems(ALL_REGIONS): with 10
    // elements, 2 of them in no region, this gives 8 and the other 10.
    UInt sum = 0;
    for (RegionIdType id : volRegionIds_)
      sum += regionElemCounts_[id];
    return sum;
  }
  // An unknown region has 0 elements and is no error, whereas GetNumNodes raises for it.
  return FindVolRegion(region) < 0 ? 0 : regionElemCounts_[region];
}

UInt ValueGrid::GetNumSurfElems(RegionIdType) const { return 0; }

UInt ValueGrid::GetNumElemsOfType(FEType type) const {
  // Looked up with find, since the index operator would insert a missing type and cannot be used
  // in a const method.
  const auto it = numElemsOfType_.find(type);
  return it == numElemsOfType_.end() ? 0 : it->second;
}

UInt ValueGrid::GetNumElemsOfDim(UInt dim) const {
  if (dim < 1 || dim > 3)
    RaiseError("Grid can only have dimension up to 3!");
  // SetElems admits only shapes of the grid's dimension, so the answer is all elements or none.
  return dim == dim_ ? numElems_ : 0;
}

void ValueGrid::GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const {
  if (region == ALL_REGIONS || FindVolRegion(region) < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  const std::vector<std::uint64_t>& marks = regionNodeMarks_[region];
  // Sized by the number of set bits, so the loop below fills each entry exactly once.
  nodes.Resize(GetNumNodes(region));
  UInt k = 0;
  // Takes the lowest set bit and then clears it with word & (word - 1). Word 1 with the value
  // binary 1010 yields nodes 64 + 1 = 65 and 64 + 3 = 67, then becomes 0.
  for (std::size_t w = 0; w < marks.size(); ++w)
    for (std::uint64_t word = marks[w]; word != 0; word &= word - 1)
      nodes[k++] = static_cast<UInt>(w * 64 + std::countr_zero(word));
}

void ValueGrid::GetElemNumsByRegion(StdVector<UInt>& elemNums, RegionIdType region) const {
  if (region == ALL_REGIONS || FindVolRegion(region) < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  // The count comes from the same region ids that the loop compares, so the list is filled
  // exactly. Index e belongs to element e + 1.
  elemNums.Resize(regionElemCounts_[region]);
  UInt k = 0;
  for (UInt e = 0; e < numElems_; ++e)
    if (elemRegions_[e] == region)
      elemNums[k++] = e + 1;
}

void ValueGrid::GetVolRegionsOfRegion(RegionIdType region,
                                      StdVector<RegionIdType>& volRegions) const {
  if (FindVolRegion(region) < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  // Since all regions here are volume regions, the region itself is the whole answer; earlier
  // content of the list is replaced.
  volRegions = StdVector<RegionIdType>{region};
}

UInt ValueGrid::GetNumNamedNodes(const std::string& name) const {
  // The position found among the names is also the index into namedNodes_, so both lists must keep
  // the same order.
  const int pos = FindName(namedNodeNames_, name);
  if (pos < 0)
    RaiseError("GridVRT: The Nodes with name '" << name << "' were not found in the grid!");
  return namedNodes_[pos].GetSize();
}

void ValueGrid::GetNodesByName(StdVector<UInt>& nodes, const std::string& name) const {
  const auto it = nameTypeMap_.find(name);
  if (it == nameTypeMap_.end())
    RaiseError("Entities with name " << name << " not found in nameTypeMap_");
  // A region's name stands for the distinct nodes of its elements; any other kind of name is
  // looked up among the named node lists.
  if (it->second == NAME_REGION) {
    GetNodesByRegion(nodes, RegionIdOf(name));
    return;
  }
  const int pos = FindName(namedNodeNames_, name);
  if (pos < 0)
    RaiseError("GridVRT: There are no nodes with name '" << name << "' in the grid!");
  nodes = namedNodes_[pos];
}

void ValueGrid::GetElemNumsByName(StdVector<UInt>& elemNums, const std::string& name) const {
  const auto it = nameTypeMap_.find(name);
  if (it == nameTypeMap_.end())
    RaiseError("There are no entities with name '" << name << "' in the grid");
  // Past this test the name is taken for a region, as this grid refuses named element lists.
  if (it->second == NAME_NODES)
    RaiseError("GetElemNumsByName(" << name << ") cannot be called for named nodes");
  GetElemNumsByRegion(elemNums, RegionIdOf(name));
}

// ---- refused ------------------------------------------------------------------------------

void ValueGrid::CalcGridInfo(ResultHandler&, const std::map<std::string, CoordSystem*>&) {
  Refuse("the grid information");
}
void ValueGrid::SetNodeCoordinate(UInt, const Vector<double>&) { Refuse("a node coordinate"); }
void ValueGrid::GetNodeCoordinate(Vector<double>&, UInt, bool) const {
  Refuse("a node coordinate");
}
void ValueGrid::GetNodeCoordinates(StdVector<Vector<double>>&, const StdVector<UInt>&,
                                   bool) const {
  Refuse("a node coordinate");
}
void ValueGrid::GetNodeCoordinate3D(Vector<double>&, UInt, bool) const {
  Refuse("a node coordinate");
}
void ValueGrid::GetNodeCoordMatrix(Matrix<double>&, const StdVector<UInt>&, bool) const {
  Refuse("a node coordinate");
}
void ValueGrid::SetNodeOffsets(const StdVector<UInt>&, const Vector<double>&) {
  Refuse("a node offset");
}
void ValueGrid::GetElemsNextToNode(StdVector<const Elem*>&, const UInt&,
                                   const StdVector<RegionIdType>&) {
  Refuse("the elements next to a node");
}
void ValueGrid::GetElemsNextToNode(StdVector<const Elem*>&, const UInt&) {
  Refuse("the elements next to a node");
}
void ValueGrid::GetElemsNextToNodes(StdVector<const Elem*>&, const StdVector<UInt>&,
                                    const StdVector<RegionIdType>&) {
  Refuse("the elements next to a node");
}
void ValueGrid::GetNumElemsNextToNode(UInt&, const UInt&, const StdVector<RegionIdType>&) {
  Refuse("the elements next to a node");
}
void ValueGrid::MapNodesToElems() { Refuse("the node-to-element index"); }
// Refuse is declared [[noreturn]], so the methods here that have a return type need no return
// statement.
StdVector<Elem*> ValueGrid::GetElemsOfNode(UInt) { Refuse("the elements of a node"); }
// Elements enter all at once through SetElems, which sizes the tables by their total number.
void ValueGrid::AddElems(UInt) { Refuse("adding elements one by one"); }
void ValueGrid::ReserveElems(UInt) { Refuse("adding elements one by one"); }
void ValueGrid::SetElemData(UInt, FEType, RegionIdType, const UInt*) {
  Refuse("an element's connectivity");
}
Elem* ValueGrid::GetElem(UInt) const { Refuse("an element record"); }
void ValueGrid::GetElemNodes(StdVector<UInt>&, UInt) const { Refuse("an element's nodes"); }
void ValueGrid::GetNodesOfElems(StdVector<UInt>&, const StdVector<Elem*>&, bool) const {
  Refuse("an element's nodes");
}
void ValueGrid::GetNodesOfElems(StdVector<UInt>&, const StdVector<const Elem*>&, bool) const {
  Refuse("an element's nodes");
}
void ValueGrid::GetElems(StdVector<Elem*>&, RegionIdType) const { Refuse("an element record"); }
void ValueGrid::GetVolElems(StdVector<Elem*>&, RegionIdType) const {
  Refuse("an element record");
}
void ValueGrid::GetSurfElems(StdVector<SurfElem*>&, RegionIdType region) const {
  // The grid holds volume regions only, as the full grid would find them.
  RaiseError("GridVRT: The surface region with id '" << region << "' ("
             << regionEnum_.ToString(region) << ") was not found in the grid!");
}
void ValueGrid::UnsupportedQuery() const { RaiseError("Not implemented"); }
void ValueGrid::GetSurfElemsNextToElem(UInt, StdVector<SurfElem*>&, RegionIdType) const {
  Refuse("the surface elements next to an element");
}
void ValueGrid::AddNamedElems(const std::string&, const StdVector<UInt>&) {
  Refuse("a named element list");
}
void ValueGrid::GetNamedElems(StdVector<Elem*>&, const std::string& name) const {
  // Meshes with named element lists take the full grid.
  RaiseError("GridVRT: There are no named elements with name '" << name << "' in the grid!");
}
const StdVector<Elem*>& ValueGrid::GetFace(UInt) const { Refuse("a face"); }
const StdVector<Elem*>& ValueGrid::GetEdge(UInt) const { Refuse("an edge"); }

} // namespace Tessaron
