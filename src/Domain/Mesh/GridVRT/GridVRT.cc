/*
 * Stores the nodes and elements of a grid and answers queries by node, element and region. Numbers
 * start at 1, so entry n - 1 of an array belongs to number n. Coordinates lie in one flat array,
 * with a side table for nodes of another length; element data lies in flat arrays until records
 * are needed, and many methods branch on that. Connectivity rows sit in chunks that the grid
 * keeps, because records and flat arrays point into them. Methods that add or delete elements
 * first turn shared region lists into lists of their own.
 */
#include "Domain/Mesh/GridVRT/GridVRT.hh"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

#include <omp.h>

#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

GridVRT::GridVRT(UInt dim, std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info,
                 const std::string& gridId)
    : Grid(std::move(param), std::move(info)), gridId_(gridId) {
  dim_ = dim;
  // Creation order fixes the timer ids.
  finishInitTimer_ = std::make_shared<Timer>(timer_);
  userDefinedTimer_ = std::make_shared<Timer>(finishInitTimer_);
  checkRegularTimer_ = std::make_shared<Timer>(timer_);
  mapPointsTimer_ = std::make_shared<Timer>(timer_);
  initKDTreeTimer_ = std::make_shared<Timer>(timer_);
  searchKDTreeTimer_ = std::make_shared<Timer>(timer_);
  calcVolumeTimer_ = std::make_shared<Timer>(timer_);
  correctElemConnTimer_ = std::make_shared<Timer>(finishInitTimer_);
  mapFacesEdgesTimer_ = std::make_shared<Timer>("mapFacesEdges", true, false);
  useKDTrees_ = true;
}

// Runs while the record blocks still exist, which ReleaseElem needs: it asks them whether a record
// is theirs before deleting it.
GridVRT::~GridVRT() {
  // Adopted records one by one; the blocks free the others in one go.
  for (UInt i = 0; i < elems_.GetSize(); ++i)
    ReleaseElem(elems_[i]);
  elems_.Clear();
}

// ---- nodes ------------------------------------------------------------------------

void GridVRT::AddNodes(UInt count) {
  // Unsigned addition wraps, so a sum below numNodes_ means overflow: with 32 bits, 4294967290 +
  // 10 gives 4. The test stands outside the critical section because an exception must not leave
  // one.
  if (numNodes_ + count < numNodes_)
    RaiseError("GridVRT::AddNodes(): " << numNodes_ << " + " << count
               << " nodes exceed the node number range");
#pragma omp critical(gridNodes)
  {
    const UInt total = numNodes_ + count;
    // New nodes lie at the origin; existing offsets keep one entry per node.
    coordValues_.resize(std::size_t(total) * coordStride_, 0.0);
    if (HasNodeOffsets())
      offsetValues_.resize(std::size_t(total) * dim_, 0.0);
    numNodes_ = total;
  }
}

// Expects the caller to be inside the critical section gridNodes. The number of the new node is
// the count after the increment, which is also its key in oddCoords_.
void GridVRT::AppendNode(const Vector<double>& coord) {
  const UInt length = coord.GetSize();
  // coordStride_ entries go in whatever the length of the vector, so node n stays at (n - 1) *
  // coordStride_. Missing entries become 0.
  for (UInt d = 0; d < coordStride_; ++d)
    coordValues_.push_back(d < length ? coord[d] : 0.0);
  ++numNodes_;
  // The stored length is returned by the queries: keep the whole vector
  // when it differs from the grid dimension.
  if (length != dim_)
    oddCoords_[numNodes_] = coord;
  if (HasNodeOffsets())
    offsetValues_.resize(std::size_t(numNodes_) * dim_, 0.0);
}

// One critical section covers the whole batch, so its numbers are consecutive: a grid with 10
// nodes gives three new ones 11, 12 and 13. Entering the section per node would let nodes of
// another thread fall in between.
void GridVRT::AddNodes(const StdVector<Vector<double>>& coords, StdVector<UInt>& nodeNums) {
  if (!initialized_)
    RaiseError("Cannot add nodes to uninitialized grid!");
#pragma omp critical(gridNodes)
  {
    nodeNums.Resize(coords.GetSize());
    for (UInt i = 0; i < coords.GetSize(); ++i) {
      AppendNode(coords[i]);
      nodeNums[i] = numNodes_;
    }
  }
}

void GridVRT::AddNode(const Vector<double>& coord, UInt& nodeNum) {
  if (!initialized_)
    RaiseError("Cannot add node to uninitialized grid!");
  if (coord.GetSize() != 2 && coord.GetSize() != 3)
    RaiseError("Node to be added has wrong dimension!");
#pragma omp critical(gridNodes)
  {
    AppendNode(coord);
    nodeNum = numNodes_;
  }
}

// Checks node number, length and plane z before a coordinate is written. A z of up to 1e-15 counts
// as zero in a plane grid and is dropped; the stored z, if the node has one, stays as it is.
void GridVRT::SetNodeCoordinate(UInt node, const Vector<double>& coord) {
  ResolveRegularity();
  if (node == 0 || node > numNodes_)
    RaiseError("GridVRT: There are only " << numNodes_
               << " nodes in the grid. You wanted to set coordinates for node number " << node);
  if (coord.GetSize() < dim_)
    RaiseError("GridVRT: The coordinate for node number " << node << " has "
               << coord.GetSize() << " entries, but the grid has dimension " << dim_);
  if (dim_ == 2 && coord.GetSize() > 2 && std::abs(coord[2]) > 1e-15)
    RaiseError("GridVRT: Dimension of grid is 2D. But you wanted to set the 3D coordinate ("
               << coord[0] << ", " << coord[1] << ", " << coord[2] << ") for node number "
               << node);
  // A node stored with fewer entries than the dimension keeps its length.
  UInt length = dim_;
  if (!oddCoords_.empty()) {
    const auto it = oddCoords_.find(node);
    if (it != oddCoords_.end()) {
      Vector<double>& target = it->second;
      length = std::min(dim_, target.GetSize());
      for (UInt d = 0; d < length; ++d)
        target[d] = coord[d];
    }
  }
  // Node 5 with a stride of 3 begins at entry 12. The cast comes before the product so that large
  // node numbers do not overflow UInt.
  double* target = &coordValues_[std::size_t(node - 1) * coordStride_];
  for (UInt d = 0; d < length && d < coordStride_; ++d)
    target[d] = coord[d];
}

// Bulk form of SetNodeCoordinate, with three values per node in xyz also in a plane grid. Plain
// cases are copied in parallel; the others go to the base class.
void GridVRT::SetNodeCoordinates(UInt firstNode, UInt count, const double* xyz) {
  if (count == 0)
    return;
  // Nodes of another stored length, and refusals, take the one-node path
  // and its messages; the checks run over the whole array first.
  const bool inRange = firstNode >= 1 && firstNode <= numNodes_ && count <= numNodes_ - firstNode + 1;
  // Position of the first node with a z that a plane grid refuses, or count when there is none;
  // the min reduction gives the same answer for any number of threads.
  std::ptrdiff_t firstBad = count;
  const std::ptrdiff_t n = count;
  if (inRange && dim_ == 2) {
#pragma omp parallel for schedule(static) reduction(min : firstBad) if (n >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t k = 0; k < n; ++k)
      if (k < firstBad && std::abs(xyz[std::size_t(k) * 3 + 2]) > 1e-15)
        firstBad = k;
  }
  if (!inRange || !oddCoords_.empty() || dim_ > coordStride_) {
    Grid::SetNodeCoordinates(firstNode, count, xyz);
    return;
  }
  ResolveRegularity();
  const UInt length = dim_;
  double* target = &coordValues_[std::size_t(firstNode - 1) * coordStride_];
#pragma omp parallel for schedule(static) if (firstBad >= PARALLEL_MIN_ELEMS)
  for (std::ptrdiff_t k = 0; k < firstBad; ++k)
    for (UInt d = 0; d < length; ++d)
      target[std::size_t(k) * coordStride_ + d] = xyz[std::size_t(k) * 3 + d];
  // The nodes before the refused one are already stored when the one-node path gets it: a bad
  // third node leaves two nodes with new values and the later ones as they were.
  if (firstBad < n)
    Grid::SetNodeCoordinates(firstNode + static_cast<UInt>(firstBad), 1,
                             xyz + std::size_t(firstBad) * 3);
}

void GridVRT::AddNodesWithCoordinates(std::vector<double>&& xyz) {
  // Taken over only where SetNodeCoordinates would store every value as
  // given: an empty grid without offsets or nodes of another length, three
  // coordinates per node (3-D), or a plane grid whose z values are all zero
  // within 1e-15 (stored as exactly 0, as the copy does).
  const std::size_t count = xyz.size() / 3;
  bool take = numNodes_ == 0 && coordValues_.empty() && oddCoords_.empty() && !HasNodeOffsets() &&
              xyz.size() % 3 == 0 && count <= std::numeric_limits<UInt>::max() &&
              (dim_ == 3 || dim_ == 2);
  if (take && dim_ == 2) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count);
    bool plane = true;
#pragma omp parallel for schedule(static) reduction(&& : plane) if (n >= PARALLEL_MIN_ELEMS)
    // Written as <= 1e-15 so that a NaN compares false and the array is not taken over.
    for (std::ptrdiff_t k = 0; k < n; ++k)
      plane = plane && std::abs(xyz[std::size_t(k) * 3 + 2]) <= 1e-15;
    take = plane;
  }
  if (!take)
    return Grid::AddNodesWithCoordinates(std::move(xyz));
  ResolveRegularity();
  if (dim_ == 2)
    for (std::size_t k = 0; k < count; ++k)
      xyz[k * 3 + 2] = 0.0;
#pragma omp critical(gridNodes)
  {
    coordValues_ = std::move(xyz);
    numNodes_ = static_cast<UInt>(count);
  }
  xyz.clear();
}

void GridVRT::CheckNodeForQuery(UInt node) const {
  if (node == 0 || node > numNodes_)
    RaiseError("GridVRT: There are only " << numNodes_
               << " nodes in the grid. You requested coordinates for node number " << node
               << ". Go check your mesh file!");
}

double GridVRT::CoordEntry(UInt node, UInt d, bool updated) const {
  // Entries beyond a node's stored length are kept as 0.
  double value = d < coordStride_ ? coordValues_[std::size_t(node - 1) * coordStride_ + d] : 0.0;
  if (updated && HasNodeOffsets() && d < dim_)
    value += offsetValues_[std::size_t(node - 1) * dim_ + d];
  return value;
}

// Returns the length the node was stored with: dim_ entries as a rule, but three for a node added
// with three coordinates to a plane grid. Offsets cover dim_ entries, so that third one stays
// unshifted.
void GridVRT::GetNodeCoordinate(Vector<double>& coord, UInt node, bool updated) const {
  CheckNodeForQuery(node);
  const auto odd = oddCoords_.empty() ? oddCoords_.end() : oddCoords_.find(node);
  if (odd != oddCoords_.end()) {
    coord = odd->second;
  } else {
    coord.Resize(dim_);
    const double* stored = &coordValues_[std::size_t(node - 1) * coordStride_];
    for (UInt d = 0; d < dim_; ++d)
      coord[d] = d < coordStride_ ? stored[d] : 0.0;
  }
  if (updated && HasNodeOffsets()) {
    // A node added with three coordinates to a 2-D grid has a 2-entry offset.
    const double* offset = &offsetValues_[std::size_t(node - 1) * dim_];
    for (UInt d = 0; d < coord.GetSize() && d < dim_; ++d)
      coord[d] += offset[d];
  }
}

// Gives three entries for any node but reads at most dim_ of them, so the own z of a three-entry
// node in a plane grid does not appear here, unlike in GetNodeCoordinate.
void GridVRT::GetNodeCoordinate3D(Vector<double>& coord, UInt node, bool updated) const {
  CheckNodeForQuery(node);
  coord.Resize(3);
  coord.Init();
  for (UInt d = 0; d < dim_ && d < 3; ++d)
    coord[d] = CoordEntry(node, d, updated);
}

void GridVRT::GetNodeCoordinates(StdVector<Vector<double>>& coords, const StdVector<UInt>& nodes,
                                 bool updated) const {
  coords.Resize(nodes.GetSize());
  for (UInt i = 0; i < nodes.GetSize(); ++i)
    GetNodeCoordinate(coords[i], nodes[i], updated);
}

// Column i holds nodes[i] and row d the axis. There are dim_ rows for any stored length, since a
// matrix has one height: extra entries of a longer node are left out.
void GridVRT::GetNodeCoordMatrix(Matrix<double>& coords, const StdVector<UInt>& nodes,
                                 bool updated) const {
  const UInt n = nodes.GetSize();
  coords.Resize(dim_, n);
  const bool withOffsets = updated && HasNodeOffsets();
  for (UInt i = 0; i < n; ++i) {
    const UInt node = nodes[i];
    if (node == 0 || node > numNodes_)
      CheckNodeForQuery(node);
    // The same entries as CoordEntry, read straight from the flat arrays.
    const double* stored = &coordValues_[std::size_t(node - 1) * coordStride_];
    for (UInt d = 0; d < dim_; ++d)
      coords[d][i] = d < coordStride_ ? stored[d] : 0.0;
    if (withOffsets) {
      const double* offset = &offsetValues_[std::size_t(node - 1) * dim_];
      for (UInt d = 0; d < dim_; ++d)
        coords[d][i] += offset[d];
    }
  }
}

// values holds dim_ entries per node in the order of nodes. In a plane grid with nodes {5, 3},
// values[2] and values[3] go to entries 4 and 5 of offsetValues_. Offsets are replaced, not added
// up, and a node listed twice keeps its last values.
void GridVRT::SetNodeOffsets(const StdVector<UInt>& nodes, const Vector<double>& values) {
  // Offsets usually come from result files: check sizes and numbers first.
  if (static_cast<unsigned long long>(values.GetSize()) <
      static_cast<unsigned long long>(nodes.GetSize()) * dim_)
    RaiseError("GridVRT: " << values.GetSize() << " offset values given for "
               << nodes.GetSize() << " nodes of a " << dim_ << "D grid");
  for (UInt i = 0; i < nodes.GetSize(); ++i)
    if (nodes[i] == 0 || nodes[i] > numNodes_)
      RaiseError("GridVRT: There are only " << numNodes_
                 << " nodes in the grid. You wanted to set an offset for node number "
                 << nodes[i]);
  if (!HasNodeOffsets())
    offsetValues_.assign(std::size_t(numNodes_) * dim_, 0.0);
  for (UInt i = 0; i < nodes.GetSize(); ++i)
    for (UInt d = 0; d < dim_; ++d)
      offsetValues_[std::size_t(nodes[i] - 1) * dim_ + d] = values[i * dim_ + d];
}

// ---- elements ---------------------------------------------------------------------

bool GridVRT::InRecordBlock(const Elem* elem) const {
  for (const RecordBlock<Elem>& block : elemBlocks_)
    if (block.Holds(elem))
      return true;
  for (const RecordBlock<SurfElem>& block : surfBlocks_)
    if (block.Holds(elem))
      return true;
  return false;
}

void GridVRT::ReleaseElem(Elem* elem) {
  // Records of a block go with their block; adopted ones are freed here.
  if (elem != nullptr && !InRecordBlock(elem))
    delete elem;
}

// Hands out the next n entries of the last chunk; the caller fills them. If 5 entries are left and
// 8 are asked for, a new chunk starts and the 5 stay unused. A request above 65536 entries gets a
// chunk of its own size.
UInt* GridVRT::ConnectSlice(UInt n) {
  if (n == 0)
    return nullptr;
  if (connectChunks_.empty() || connectChunks_.back().GetCapacity() - connectChunkUsed_ < n) {
    // Chunks never move: element records keep pointers into them.
    constexpr UInt chunkEntries = 1u << 16;
    StdVector<UInt> chunk;
    chunk.Reserve(std::max(n, chunkEntries));
    connectChunks_.push_back(std::move(chunk));
    connectChunkUsed_ = 0;
  }
  UInt* slice = connectChunks_.back().GetPointer() + connectChunkUsed_;
  connectChunkUsed_ += n;
  return slice;
}

// Gives the new elements the numbers after the present ones: with 100 elements, the first new one
// is 101. OwnVolumeList must come first, because a region list may still be implied by the element
// count or share the element array, and both change here.
void GridVRT::AddElems(UInt count) {
  OwnVolumeList();
  if (count > 0 && edges_.GetSize() > 0)
    RaiseError("GridVRT::AddElems() with " << count << " elements and " << edges_.GetSize()
               << " edges already set");
  const UInt total = numElems_ + count;
  if (total < numElems_)
    RaiseError("GridVRT::AddElems(): " << numElems_ << " + " << count
               << " elements exceed the element number range");
  if (count == 0)
    return;
  if (!HasElemRecords()) {
    AddFlatElems(count);
    numElems_ = total;
    return;
  }
  DropFlatElems();
  // One block of records for all new elements; their extension records
  // wait until edges, faces, neighbours or midpoints are asked for.
  const UInt first = numElems_;
  RecordBlock<Elem> block(count, [first](Elem& elem, std::size_t i) {
    elem.elemNum = first + static_cast<UInt>(i) + 1;
    elem.DeferExtended();
  });
  elems_.Resize(total);
  Elem* records = block.Data();
  for (UInt i = 0; i < count; ++i)
    elems_[first + i] = records + i;
  // The element array already points at the records, so the block may change hands but its records
  // must stay at their addresses.
  elemBlocks_.push_back(std::move(block));
  numElems_ = total;
}

// Serves only elements whose extension record is still pending, so a second call finds nothing to
// do. Record i of the block goes to pending[i]; null slots are passed over.
void GridVRT::MakeExtendedRecords() {
  MakeElemRecords();
  std::vector<Elem*> pending;
  for (UInt i = 0; i < numElems_; ++i)
    if (elems_[i] != nullptr && elems_[i]->ExtendedPending())
      pending.push_back(elems_[i]);
  if (pending.empty())
    return;
  // Each record goes to its own element: the parallel fill touches
  // distinct records and elements only.
  Elem* const* owners = pending.data();
  RecordBlock<ElemExtendedInfo> block(pending.size(), [owners](ElemExtendedInfo& record,
                                                               std::size_t i) {
    owners[i]->SetExtended(&record, false);
  });
  extBlocks_.push_back(std::move(block));
}

// Gives volume list 0 storage of its own. Until then it may be implied (numbers 1 to numElems_) or
// a view of the element array. With 4 elements the implied list becomes 1, 2, 3, 4; without this
// step, adding a fifth element would also put it in that list.
void GridVRT::OwnVolumeList() {
  if (volNumsAll_) {
    // The list of every element is stored before the element count changes.
    StdVector<UInt>& nums = volRegionNums_[0];
    nums.Resize(numElems_);
    for (UInt i = 0; i < numElems_; ++i)
      nums[i] = i + 1;
    volNumsAll_ = false;
  }
  if (!volListViewsElems_)
    return;
  // The view becomes a copy of its own before the element array changes.
  const StdVector<Elem*> copy(volRegionElems_[0]);
  volRegionElems_[0].Clear();
  volRegionElems_[0] = copy;
  volListViewsElems_ = false;
}

// count comes on top of the present capacity. A larger element array can move in memory, which is
// why a list viewing it is copied first.
void GridVRT::ReserveElems(UInt count) {
  OwnVolumeList();
  if (HasElemRecords()) {
    elems_.Reserve(elems_.GetCapacity() + count);
    return;
  }
  const UInt total = flatTypes_.GetCapacity() + count;
  flatTypes_.Reserve(total);
  flatRegions_.Reserve(total);
  flatRows_.Reserve(total);
}

void GridVRT::CheckElemNumber(UInt elemNum) const {
  if (elemNum == 0 || elemNum > numElems_)
    RaiseError("Element numbers are not contiguous: Element number " << elemNum
               << " is out of allowed range. Either you forgot to write out some elements or"
                  " you need to compress the element numbering. Please check your mesh!");
}

// Returns the message of the first test that fails, or an empty string. ElemDataFits makes the
// same tests without the text, and the two must stay in step: SetElemsData stops at an element
// refused there and counts on SetElemData to raise the error for it.
std::string GridVRT::ElemDataError(UInt elemNum, FEType type, RegionIdType region,
                                   const UInt* connect) const {
  const ElemShape& shape = Elem::shapes[type];
  const UInt n = shape.numNodes;
  std::ostringstream msg;
  if (region != NO_REGION && (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize()))
    msg << "Element #" << elemNum << " has the region id " << region << ", but the grid has "
        << regionData_.GetSize() << " regions";
  else if (dim_ == 2 && shape.dim == 3)
    msg << "GridVRT: Cannot add 3D element type " << FETypeEnum.ToString(type) << " to 2D grid.";
  else
    for (UInt i = 0; i < n; ++i)
      if (connect[i] == 0 || connect[i] > numNodes_) {
        msg << "Element #" << elemNum << " with connectivity ("
            << StdVector<UInt>::ToString(n, connect, 0, ", ")
            << ") has node number(s) larger than number of nodes in grid (" << numNodes_ << ")";
        break;
      }
  return msg.str();
}

// Each chunk brings a table that has to be merged later, so the number of chunks is limited by
// elements per table entry: 100000 elements with 49999 table entries give at most 100000 / 50000 =
// 2, even on 16 threads. Few or no elements still give one chunk.
std::size_t GridVRT::ElemWalkChunks(std::size_t numElems, std::size_t tableSize) {
  std::size_t chunks =
      numElems >= PARALLEL_MIN_ELEMS ? static_cast<std::size_t>(omp_get_max_threads()) : 1;
  return std::max<std::size_t>(1, std::min(chunks, numElems / (tableSize + 1)));
}

std::vector<const ElemShape*> GridVRT::ShapesByTypeCode() {
  std::vector<const ElemShape*> shapeOf(MAX_TYPE_CODE, nullptr);
  for (const auto& [type, shape] : Elem::shapes)
    if (type >= 0 && type < MAX_TYPE_CODE)
      shapeOf[type] = &shape;
  return shapeOf;
}

// Called inside a parallel loop, so it answers with a bool and raises nothing. connect must hold
// at least shape.numNodes entries; SetElemsData makes sure of that through its test of width.
bool GridVRT::ElemDataFits(const ElemShape& shape, RegionIdType region,
                           const UInt* connect) const {
  if (region != NO_REGION && (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize()))
    return false;
  if (dim_ == 2 && shape.dim == 3)
    return false;
  for (UInt i = 0; i < shape.numNodes; ++i)
    if (connect[i] == 0 || connect[i] > numNodes_)
      return false;
  return true;
}

// Three ways to hold the nodes: with wrap the record views the given row, otherwise it reuses its
// own storage if that is large enough, or gets a new slice. A record with room for 8 nodes that
// becomes a 4-node element keeps its storage and uses 4 entries.
void GridVRT::StoreElemData(Elem* elem, FEType type, RegionIdType region, const UInt* connect,
                            UInt n, bool wrap) {
  elem->type = type;
  elem->regionId = region;
  if (wrap) {
    // The row lies in a chunk the grid keeps: the record views it.
    elem->connect.Assign(const_cast<UInt*>(connect), n, false);
    return;
  }
  UInt* target = nullptr;
  if (elem->connect.GetCapacity() >= n && elem->connect.GetCapacity() > 0) {
    elem->connect.Resize(n);
    target = elem->connect.GetPointer();
  } else {
    target = ConnectSlice(n);
    elem->connect.Assign(target, n, false);
  }
  for (UInt i = 0; i < n; ++i)
    target[i] = connect[i];
}

// Runs its tests first and changes the element afterwards, so a refused call leaves the type,
// region and nodes as they were.
void GridVRT::SetElemData(UInt elemNum, FEType type, RegionIdType region, const UInt* connect) {
  ResolveRegularity();
  CheckElemNumber(elemNum);
  // Type codes outside the flat tables are kept by the records only.
  if (type < 0 || type >= MAX_TYPE_CODE)
    MakeElemRecords();
  DropFlatElems();
  const bool flat = !HasElemRecords();
  Elem* elem = flat ? nullptr : elems_[elemNum - 1];
  const FEType previous = flat ? flatTypes_[elemNum - 1] : elem->type;
  const ElemShape& shape = Elem::shapes[type];
  const UInt n = shape.numNodes;

  const std::string error = ElemDataError(elemNum, type, region, connect);
  if (!error.empty())
    RaiseError(error);
  std::string regionName;
  if (region != NO_REGION) {
    regionName = regionEnum_.ToString(region);
    // The first element fixes the dimension of its region: after a triangle (2), a line (1) for
    // the same region raises the error.
    auto it = entityDims_.find(regionName);
    if (it != entityDims_.end() && it->second != shape.dim)
      RaiseError("Region '" << regionName << "' contains elements of different dimensions!");
  }

  // Every check passed: the element changes only now.
  if (shape.order == 2)
    isQuadratic_ = true;
  if (previous == ET_UNDEF)
    ++numElemsOfType_[type];
  if (flat) {
    // A flat row is a pointer into a chunk, so the caller's array is copied and need not outlive
    // the call.
    UInt* row = ConnectSlice(n);
    std::copy(connect, connect + n, row);
    flatTypes_[elemNum - 1] = type;
    flatRegions_[elemNum - 1] = region;
    flatRows_[elemNum - 1] = row;
  } else {
    StoreElemData(elem, type, region, connect, n, false);
  }
  if (region != NO_REGION)
    entityDims_.emplace(regionName, shape.dim);
}

// Works in steps: find the first element that would be refused, store those before it, then let
// SetElemData raise the error for that one. Row i starts at i * width, and width may be larger
// than the node count of a type: a three-node triangle in rows of 8 uses 3 entries. connect is
// taken over, not copied.
void GridVRT::SetElemsData(UInt firstElem, const StdVector<int>& types,
                           const StdVector<RegionIdType>& regions, StdVector<UInt>&& connect,
                           UInt width) {
  const UInt count = types.GetSize();
  // The product is formed in a wider type, as count * width could wrap in UInt and make a short
  // array look long enough.
  if (regions.GetSize() != count ||
      static_cast<unsigned long long>(count) * width > connect.GetSize())
    RaiseError("GridVRT::SetElemsData(): " << count << " types, " << regions.GetSize()
               << " regions and " << connect.GetSize() << " connectivity entries in rows of "
               << width << " do not fit together");
  if (count == 0)
    return;
  ResolveRegularity();
  CheckElemNumber(firstElem);
  // The first and last number are enough, as the ones between them follow without gaps. count is
  // above 0 here, so the subtraction does not wrap.
  CheckElemNumber(firstElem + count - 1);
  DropFlatElems();
  // The types the elements had before: from the records or the flat arrays.
  Elem* const* targets = HasElemRecords() ? elems_.begin() + (firstElem - 1) : nullptr;
  // Either targets or flatBefore is set, depending on where the element data lies. fresh relies on
  // that and on being called before the types are stored, since it reads the old ones.
  const FEType* flatBefore = targets == nullptr ? flatTypes_.begin() + (firstElem - 1) : nullptr;
  auto fresh = [targets, flatBefore](std::ptrdiff_t i) {
    return (targets != nullptr ? targets[i]->type : flatBefore[i]) == ET_UNDEF;
  };

  // Shape records by type code, looked up once instead of per element.
  const std::vector<const ElemShape*> shapeOf = ShapesByTypeCode();
  const std::ptrdiff_t n = count;
  const int* typeCodes = types.GetPointer();
  // Types without a record, or rows too short for them, take the one-element
  // path and its messages.
  bool unusual = false;
#pragma omp parallel for schedule(static) reduction(|| : unusual) if (n >= PARALLEL_MIN_ELEMS)
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const int t = typeCodes[i];
    unusual = unusual || t < 0 || t >= MAX_TYPE_CODE || shapeOf[t] == nullptr ||
              shapeOf[t]->numNodes > width;
  }
  if (unusual)
    return Grid::SetElemsData(firstElem, types, regions, std::move(connect), width);

  // The first element the one-element path would refuse: the checks that
  // need no state run in parallel, the region dimensions in one pass.
  std::ptrdiff_t firstBad = n;
  const UInt* rows = connect.GetPointer();
  const RegionIdType* regionIds = regions.GetPointer();
#pragma omp parallel for schedule(static) reduction(min : firstBad) if (n >= PARALLEL_MIN_ELEMS)
  for (std::ptrdiff_t i = 0; i < n; ++i)
    if (i < firstBad && !ElemDataFits(*shapeOf[typeCodes[i]], regionIds[i],
                                      rows + std::size_t(i) * width))
      firstBad = i;
  // Dimension of every region as the earlier elements fix it (0: none yet).
  const UInt numRegions = regionData_.GetSize();
  std::vector<UInt> regionDim(numRegions, 0);
  for (UInt r = 0; r < numRegions; ++r) {
    auto it = entityDims_.find(regionData_[r].name);
    if (it != entityDims_.end())
      regionDim[r] = it->second;
  }
  // In parallel chunks: per region a mask with bit d set for the dimensions
  // d met, the new elements per type and whether one is quadratic.
  const std::size_t chunks = ElemWalkChunks(static_cast<std::size_t>(firstBad), numRegions);
  // One slice per chunk: entry c * numRegions + r belongs to chunk c and region r, so the threads
  // write without locks and the slices are merged afterwards.
  std::vector<unsigned char> dimsMet(chunks * numRegions, 0);
  std::vector<UInt> freshOf(chunks * MAX_TYPE_CODE, 0);
  bool quadratic = false;
  const std::ptrdiff_t numChunks = static_cast<std::ptrdiff_t>(chunks);
#pragma omp parallel for schedule(static, 1) reduction(|| : quadratic) if (numChunks > 1)
  for (std::ptrdiff_t c = 0; c < numChunks; ++c) {
    unsigned char* mask = dimsMet.data() + std::size_t(c) * numRegions;
    UInt* freshCount = freshOf.data() + std::size_t(c) * MAX_TYPE_CODE;
    // Neighbouring chunks share a limit, so no element is left out or walked twice: 10 elements in
    // 3 chunks give 0-3, 3-6 and 6-10, the upper limit excluded.
    const std::ptrdiff_t end = firstBad * (c + 1) / numChunks;
    for (std::ptrdiff_t i = firstBad * c / numChunks; i < end; ++i) {
      const ElemShape& shape = *shapeOf[typeCodes[i]];
      // A surface element sets bit 2, value 4. The limit of 7 keeps the shift within the eight
      // bits of the mask.
      if (regionIds[i] != NO_REGION)
        mask[regionIds[i]] |= static_cast<unsigned char>(1u << std::min(shape.dim, 7u));
      if (fresh(i))
        ++freshCount[typeCodes[i]];
      quadratic = quadratic || shape.order == 2;
    }
  }
  // Every region with a single dimension (its known one included): all
  // elements before the first refused one pass. Otherwise the walk in
  // element order finds the first that clashes (points before lines in a
  // region pass, points after them do not).
  std::vector<UInt> fixedDim(regionDim);
  bool agree = true;
  for (UInt r = 0; r < numRegions && agree; ++r) {
    // A known dimension joins the mask. A region known as 2 starts with 4; a line met in it adds
    // 2, and 6 has two bits, so the region does not agree.
    unsigned mask = regionDim[r] == 0 ? 0u : 1u << std::min(regionDim[r], 7u);
    for (std::size_t c = 0; c < chunks; ++c)
      mask |= dimsMet[c * numRegions + r];
    agree = std::popcount(mask) <= 1;
    // For a mask of 4, countr_zero gives 2. A mask of 1 means points only and leaves the 0 that
    // stands for no dimension yet, as the walk in element order does.
    if (mask > 1)
      fixedDim[r] = static_cast<UInt>(std::countr_zero(mask));
  }
  std::vector<UInt> freshOfType(MAX_TYPE_CODE, 0);
  for (std::size_t c = 0; c < chunks; ++c)
    for (int t = 0; t < MAX_TYPE_CODE; ++t)
      freshOfType[t] += freshOf[c * MAX_TYPE_CODE + t];
  std::ptrdiff_t good = firstBad;
  if (agree) {
    regionDim = fixedDim;
  } else {
    // The parallel counts cover the elements up to firstBad, but a clash can lie earlier, so they
    // are discarded and made again up to it. A triangle followed by a line in a new region stops
    // the walk at good = 1.
    freshOfType.assign(MAX_TYPE_CODE, 0);
    quadratic = false;
    for (good = 0; good < firstBad; ++good) {
      const ElemShape& shape = *shapeOf[typeCodes[good]];
      const RegionIdType region = regionIds[good];
      if (region != NO_REGION) {
        UInt& known = regionDim[region];
        if (known == 0)
          known = shape.dim;
        else if (known != shape.dim)
          break;
      }
      if (fresh(good))
        ++freshOfType[typeCodes[good]];
      quadratic = quadratic || shape.order == 2;
    }
  }

  // The grid keeps the rows: the records view them.
  connectChunks_.push_back(std::move(connect));
  const UInt* kept = connectChunks_.back().GetPointer();
  // Marks the chunk as full. ConnectSlice would otherwise hand out its entries and overwrite the
  // rows just taken over.
  connectChunkUsed_ = connectChunks_.back().GetCapacity();
  if (targets != nullptr) {
#pragma omp parallel for schedule(static) if (good >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t i = 0; i < good; ++i)
      StoreElemData(targets[i], static_cast<FEType>(typeCodes[i]), regionIds[i],
                    kept + std::size_t(i) * width, shapeOf[typeCodes[i]]->numNodes, true);
  } else {
    FEType* flatType = flatTypes_.begin() + (firstElem - 1);
    RegionIdType* flatRegion = flatRegions_.begin() + (firstElem - 1);
    const UInt** flatRow = flatRows_.begin() + (firstElem - 1);
#pragma omp parallel for schedule(static) if (good >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t i = 0; i < good; ++i) {
      flatType[i] = static_cast<FEType>(typeCodes[i]);
      flatRegion[i] = regionIds[i];
      flatRow[i] = kept + std::size_t(i) * width;
    }
  }
  if (quadratic)
    isQuadratic_ = true;
  for (int t = 0; t < MAX_TYPE_CODE; ++t)
    if (freshOfType[t] > 0)
      numElemsOfType_[static_cast<FEType>(t)] += freshOfType[t];
  for (UInt r = 0; r < regionDim.size(); ++r)
    if (regionDim[r] != 0)
      entityDims_.emplace(regionData_[r].name, regionDim[r]);
  // The refused element raises its own message; the ones after it stay unset.
  if (good < n)
    SetElemData(firstElem + static_cast<UInt>(good), static_cast<FEType>(typeCodes[good]),
                regionIds[good], kept + std::size_t(good) * width);
}

// The caller must pass a number in 1..numElems_ and a connect array with room for the nodes of the
// type.
void GridVRT::GetElemData(UInt elemNum, FEType& type, RegionIdType& region, UInt* connect) const {
  if (!HasElemRecords()) {
    type = flatTypes_[elemNum - 1];
    region = flatRegions_[elemNum - 1];
    const UInt* row = flatRows_[elemNum - 1];
    std::copy(row, row + FlatRowSize(elemNum - 1), connect);
    return;
  }
  const Elem* elem = elems_[elemNum - 1];
  type = elem->type;
  region = elem->regionId;
  // The smaller count wins, so a record with fewer nodes than its type calls for is not read past
  // its end.
  const UInt n = std::min(Elem::shapes[type].numNodes, elem->connect.GetSize());
  for (UInt i = 0; i < n; ++i)
    connect[i] = elem->connect[i];
}

void GridVRT::GetElemNodes(StdVector<UInt>& nodes, UInt elemNum) const {
  if (elemNum == 0 || elemNum > numElems_)
    RaiseError("GridVRT: There are only " << numElems_
               << " elements in the grid! You requested element number " << elemNum
               << ". Go check your mesh file!");
  if (!HasElemRecords()) {
    const UInt* row = flatRows_[elemNum - 1];
    nodes = StdVector<UInt>(row, row + FlatRowSize(elemNum - 1));
    return;
  }
  nodes = elems_[elemNum - 1]->connect;
}

// Gathers the nodes of the elements, then sorts and removes repeats: elements with nodes 3, 1, 2
// and 2, 3, 4 give 1, 2, 3, 4. With byType the count comes from the shape, at most the length of
// connect; a type without a shape adds nothing. The template serves lists of const and non-const
// pointers alike.
template <class ELEMPTR>
void GridVRT::CollectNodes(StdVector<UInt>& nodes, const StdVector<ELEMPTR>& elems,
                           bool byType) const {
  std::vector<UInt> all;
  for (const ELEMPTR elem : elems) {
    UInt n = elem->connect.GetSize();
    if (byType) {
      auto shape = Elem::shapes.find(elem->type);
      n = std::min(shape == Elem::shapes.end() ? 0u : shape->second.numNodes, n);
    }
    all.insert(all.end(), elem->connect.begin(), elem->connect.begin() + n);
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  nodes = StdVector<UInt>(all.begin(), all.end());
}

void GridVRT::GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<Elem*>& elems,
                              bool byType) const {
  CollectNodes(nodes, elems, byType);
}

void GridVRT::GetNodesOfElems(StdVector<UInt>& nodes, const StdVector<const Elem*>& elems,
                              bool byType) const {
  CollectNodes(nodes, elems, byType);
}

void GridVRT::SetElemRegion(UInt elemNum, RegionIdType region) {
  ResolveRegularity();
  DropFlatElems();
  if (HasElemRecords())
    elems_[elemNum - 1]->regionId = region;
  else
    flatRegions_[elemNum - 1] = region;
}

RegionIdType GridVRT::GetElemRegion(UInt elemNum) const {
  return HasElemRecords() ? elems_[elemNum - 1]->regionId : flatRegions_[elemNum - 1];
}

void GridVRT::GetElemRegion(UInt elemNum, RegionIdType& region) const {
  region = GetElemRegion(elemNum);
}

// The grid takes over the records: they get the next numbers, and ReleaseElem deletes them later.
// The region must already be among the surface regions. Surface elements exist as records only,
// hence the switch away from the flat arrays first.
void GridVRT::AddSurfElems(RegionIdType region, const StdVector<SurfElem*>& elems,
                           StdVector<UInt>& elemNums) {
  // Records are the element data from here on.
  MakeElemRecords();
  DropFlatElems();
  OwnVolumeList();
  ResolveRegularity();
  if (!initialized_)
    RaiseError("Cannot add surface elements to uninitialized grid!");
  const int pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("Surface regionid not found!");
  elemNums.Resize(elems.GetSize());
  StdVector<UInt> nodes;
  GetNodesByRegion(nodes, region);
  std::vector<UInt> all(nodes.begin(), nodes.end());
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    SurfElem* elem = elems[i];
    elem->regionId = region;
    // Number and position go together: the element with number n must land at entry n - 1, so this
    // increment and the Push_back into elems_ may not be separated.
    elem->elemNum = ++numElems_;
    if (elem->Extended() == nullptr)
      elem->DeferExtended();
    elems_.Push_back(elem);
    surfRegionElems_[pos].Push_back(elem);
    elemNums[i] = elem->elemNum;
    all.insert(all.end(), elem->connect.begin(), elem->connect.end());
  }
  std::sort(all.begin(), all.end());
  numSurfRegionNodes_[pos] = static_cast<UInt>(std::unique(all.begin(), all.end()) - all.begin());
}

// Works as AddSurfElems does, on the volume lists. OwnVolumeList is essential here, as list 0 may
// still view the element array, and both are appended to below.
void GridVRT::AddVolElems(RegionIdType region, const StdVector<Elem*>& elems,
                          StdVector<UInt>& elemNums) {
  // Records are the element data from here on.
  MakeElemRecords();
  DropFlatElems();
  OwnVolumeList();
  ResolveRegularity();
  if (!initialized_)
    RaiseError("Cannot add volume elements to uninitialized grid!");
  const int pos = FindVolRegion(region);
  if (pos < 0)
    RaiseError("Volume regionid not found!");
  elemNums.Resize(elems.GetSize());
  StdVector<UInt> nodes;
  GetNodesByRegion(nodes, region);
  std::vector<UInt> all(nodes.begin(), nodes.end());
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    Elem* elem = elems[i];
    elem->regionId = region;
    elem->elemNum = ++numElems_;
    if (elem->Extended() == nullptr)
      elem->DeferExtended();
    elems_.Push_back(elem);
    volRegionElems_[pos].Push_back(elem);
    elemNums[i] = elem->elemNum;
    all.insert(all.end(), elem->connect.begin(), elem->connect.end());
  }
  std::sort(all.begin(), all.end());
  numVolRegionNodes_[pos] = static_cast<UInt>(std::unique(all.begin(), all.end()) - all.begin());
}

// Frees the elements of one region, closes the gaps and renumbers the rest; the region itself
// stays with an empty list. Element numbers a caller kept from before do not hold afterwards.
void GridVRT::DeleteElemsOfRegion(RegionIdType region) {
  // Records are the element data from here on.
  MakeElemRecords();
  DropFlatElems();
  OwnVolumeList();
  ResolveRegularity();
  int pos = FindVolRegion(region);
  const bool volume = pos >= 0;
  if (!volume)
    pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");

  // The slot is cleared while elemNum can still be read; after ReleaseElem the record may be gone.
  auto drop = [this](Elem* elem) {
    elems_[elem->elemNum - 1] = nullptr;
    ReleaseElem(elem);
  };
  if (volume) {
    for (Elem* elem : volRegionElems_[pos])
      drop(elem);
    volRegionElems_[pos].Clear();
    numVolRegionNodes_[pos] = 0;
  } else {
    for (SurfElem* elem : surfRegionElems_[pos])
      drop(elem);
    surfRegionElems_[pos].Clear();
    numSurfRegionNodes_[pos] = 0;
  }

  // Moves the survivors down in their old order: of five elements with 2 and 3 deleted, 4 becomes
  // 2 and 5 becomes 3. kept never runs ahead of i, so no slot is overwritten before it is read.
  UInt kept = 0;
  for (UInt i = 0; i < numElems_; ++i) {
    if (!elems_[i])
      continue;
    elems_[kept] = elems_[i];
    elems_[kept]->elemNum = kept + 1;
    ++kept;
  }
  elems_.Resize(kept);
  numElems_ = kept;
  // The index holds the old numbers, some beyond the new element count.
  ClearNodeElemMap();
}

// ---- counts and lists by region ----------------------------------------------------------

namespace {

//! Position of the region in the id list, through the position the region
//! table records (one lookup per query, also with many regions); a region
//! not classified yet by a walk over the list.
int FindRegionIn(const StdVector<RegionIdType>& ids, const StdVector<RegionData>& table,
                 RegionIdType region) {
  if (region >= 0 && static_cast<UInt>(region) < table.GetSize()) {
    const int pos = table[region].listIndex;
    // The recorded position does not say which list it is for, so the id found there is compared:
    // a surface region at position 1 must not match the volume region at position 1.
    if (pos >= 0 && static_cast<UInt>(pos) < ids.GetSize() && ids[pos] == region)
      return pos;
    // A classified region is at its recorded position or in the other list.
    if (table[region].type != 0 && pos >= 0)
      return -1;
  }
  for (UInt i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == region)
      return static_cast<int>(i);
  return -1;
}

} // namespace

int GridVRT::FindVolRegion(RegionIdType region) const {
  return FindRegionIn(volRegionIds_, regionData_, region);
}

int GridVRT::FindSurfRegion(RegionIdType region) const {
  return FindRegionIn(surfRegionIds_, regionData_, region);
}

UInt GridVRT::GetNumNodes(RegionIdType region) const {
  if (region == ALL_REGIONS)
    return numNodes_;
  int pos = FindVolRegion(region);
  if (pos >= 0) {
    // Node counts of volume regions are made on first demand. The acquire load lets a thread that
    // finds the flag cleared also see the counts, provided the store that clears it has release
    // order.
    if (regionNodesPending_.load(std::memory_order_acquire))
      CountVolRegionNodes();
    return numVolRegionNodes_[pos];
  }
  pos = FindSurfRegion(region);
  if (pos >= 0)
    return numSurfRegionNodes_[pos];
  RaiseError("The region with id '" << region << "' is unknown");
}

// Type 1 goes to the volume count, anything else to the surface count, which gives 0 for a region
// it does not know. GetNumNodes raises an error in that case.
UInt GridVRT::GetNumElems(RegionIdType region) const {
  if (region == ALL_REGIONS)
    return numElems_;
  if (region >= 0 && static_cast<UInt>(region) < regionData_.GetSize() &&
      regionData_[region].type == 1)
    return GetNumVolElems(region);
  return GetNumSurfElems(region);
}

UInt GridVRT::GetNumElems(const StdVector<RegionIdType>& regions) const {
  UInt sum = 0;
  for (RegionIdType region : regions) {
    const bool surface = region >= 0 && static_cast<UInt>(region) < regionData_.GetSize() &&
                         regionData_[region].type == 2;
    sum += surface ? GetNumSurfElems(region) : GetNumVolElems(region);
  }
  return sum;
}

UInt GridVRT::GetNumVolElems(RegionIdType region) const {
  if (region == ALL_REGIONS) {
    UInt sum = 0;
    for (UInt k = 0; k < volRegionIds_.GetSize(); ++k)
      sum += VolListSize(static_cast<int>(k));
    return sum;
  }
  // Only a classified volume region has a list; anything else counts 0.
  const int pos = FindVolRegion(region);
  return pos < 0 ? 0 : VolListSize(pos);
}

UInt GridVRT::GetNumSurfElems(RegionIdType region) const {
  if (region == ALL_REGIONS) {
    UInt sum = 0;
    for (const auto& list : surfRegionElems_)
      sum += list.GetSize();
    return sum;
  }
  const int pos = FindSurfRegion(region);
  return pos < 0 ? 0 : surfRegionElems_[pos].GetSize();
}

UInt GridVRT::GetNumElemsOfType(FEType type) const {
  auto it = numElemsOfType_.find(type);
  return it == numElemsOfType_.end() ? 0 : it->second;
}

// Adds up the counts per type, so it walks no elements. A type missing from these tables is not
// counted: a new one must be entered under its dimension. Dimension 0 raises the error just as one
// above 3 does.
UInt GridVRT::GetNumElemsOfDim(UInt dim) const {
  static const FEType lines[] = {ET_LINE2, ET_LINE3};
  static const FEType surfaces[] = {ET_TRIA3, ET_TRIA6, ET_QUAD4, ET_QUAD8,
                                    ET_QUAD9};
  static const FEType volumes[] = {ET_TET4,  ET_TET10,  ET_HEXA8,
                                   ET_HEXA20, ET_HEXA27, ET_PYRA5,
                                   ET_PYRA13, ET_WEDGE6, ET_WEDGE15};
  auto sum = [this](const auto& types) {
    UInt total = 0;
    for (FEType type : types)
      total += GetNumElemsOfType(type);
    return total;
  };
  switch (dim) {
  case 1:
    return sum(lines);
  case 2:
    return sum(surfaces);
  case 3:
    return sum(volumes);
  default:
    RaiseError("Grid can only have dimension up to 3!");
  }
}

void GridVRT::GetElems(StdVector<Elem*>& elems, RegionIdType region) const {
  MakeElemRecords();
  if (region == ALL_REGIONS) {
    elems = StdVector<Elem*>(elems_.begin(), elems_.begin() + numElems_);
    return;
  }
  int pos = FindVolRegion(region);
  if (pos >= 0) {
    elems = volRegionElems_[pos];
    return;
  }
  pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  const StdVector<SurfElem*>& list = surfRegionElems_[pos];
  elems.Resize(list.GetSize());
  for (UInt i = 0; i < list.GetSize(); ++i)
    elems[i] = list[i];
}

void GridVRT::GetVolElems(StdVector<Elem*>& elems, RegionIdType region) const {
  MakeElemRecords();
  if (region == ALL_REGIONS) {
    for (const auto& list : volRegionElems_)
      for (Elem* elem : list)
        elems.Push_back(elem);
    return;
  }
  const int pos = FindVolRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The volume region with id '" << region << "' was not found in the grid!");
  elems = volRegionElems_[pos];
}

void GridVRT::GetSurfElems(StdVector<SurfElem*>& elems, RegionIdType region) const {
  MakeElemRecords();
  const int pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The surface region with id '" << region << "' ("
               << regionEnum_.ToString(region) << ") was not found in the grid!");
  elems = surfRegionElems_[pos];
}

void GridVRT::GetElemNumsByRegion(StdVector<UInt>& elemNums, RegionIdType region) const {
  StdVector<Elem*> elems;
  if (region == ALL_REGIONS ||
      (FindVolRegion(region) < 0 && FindSurfRegion(region) < 0))
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  const int volume = FindVolRegion(region);
  // The numbers can be had without making element records for the whole grid, so a volume region
  // is answered from the flat lists while those are in use.
  if (!HasElemRecords() && volume >= 0) {
    // Surface lists exist only with records: this is a volume list.
    if (!volNumsAll_) {
      elemNums = volRegionNums_[volume];
      return;
    }
    // volNumsAll_ stands for the numbers 1 to numElems_ without storing them: 3 elements give 1,
    // 2, 3.
    elemNums.Resize(numElems_);
    for (UInt i = 0; i < numElems_; ++i)
      elemNums[i] = i + 1;
    return;
  }
  GetElems(elems, region);
  elemNums.Resize(elems.GetSize());
  for (UInt i = 0; i < elems.GetSize(); ++i)
    elemNums[i] = elems[i]->elemNum;
}

// Marks the nodes met and then reads the marks in order, which gives the nodes ascending and
// without repeats but needs no sort: rows 3, 1 and 1, 4 give 1, 3, 4. The cost includes a pass
// over the nodes of the whole grid even for a small region.
void GridVRT::GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const {
  const int volume = region == ALL_REGIONS ? -1 : FindVolRegion(region);
  const int surface = region == ALL_REGIONS || volume >= 0 ? -1 : FindSurfRegion(region);
  if (volume < 0 && surface < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  // The region's own list is walked in place, not copied; large lists in
  // parallel (every thread stores the same mark, atomically).
  std::vector<unsigned char> used(static_cast<std::size_t>(numNodes_) + 1, 0);
  unsigned char* marks = used.data();
  const UInt numNodes = numNodes_;
  auto mark = [marks, numNodes](const auto& view, std::ptrdiff_t n) {
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      const UInt* row = view.Row(i);
      const UInt size = view.Size(i);
      // Numbers beyond the node count are passed over, as they would write past the marks. Two
      // threads can meet the same node, so the store is atomic; relaxed order is enough, because
      // the marks are read after the loop has joined.
      for (UInt k = 0; k < size; ++k)
        if (row[k] <= numNodes)
          std::atomic_ref<unsigned char>(marks[row[k]]).store(1, std::memory_order_relaxed);
    }
  };
  if (volume >= 0) {
    VisitVolList(volume, mark);
  } else {
    const StdVector<SurfElem*>& list = surfRegionElems_[surface];
    mark(RecordView<SurfElem*>{list.begin()}, list.GetSize());
  }
  const UInt count = static_cast<UInt>(std::count(used.begin() + 1, used.end(), 1));
  nodes.Resize(count);
  UInt k = 0;
  for (UInt node = 1; node <= numNodes_; ++node)
    if (used[node])
      nodes[k++] = node;
}

// A volume region answers with itself. For a surface region the regions of the first volume
// neighbours are collected without repeats: neighbours in 4, 4 and 7 give 4 and 7.
void GridVRT::GetVolRegionsOfRegion(RegionIdType region, StdVector<RegionIdType>& volRegions) const {
  if (FindVolRegion(region) >= 0) {
    volRegions = StdVector<RegionIdType>{region};
    return;
  }
  const int pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  volRegions.Clear();
  for (const SurfElem* elem : surfRegionElems_[pos]) {
    const Elem* first = elem->volElems[0];
    if (!first) {
      if (elem->volElems[1]) {
        RaiseWarning("not implemented");
        continue;
      }
      RaiseError("GridVRT: The surface region with id '" << region
                 << "' doesn't have a volume attached!");
    }
    if (volRegions.Find(first->regionId, true) == StdVector<RegionIdType>::UNSET)
      volRegions.Push_back(first->regionId);
  }
}

void GridVRT::UnsupportedQuery() const { RaiseError("Not implemented"); }

} // namespace Tessaron
