#include "Domain/Mesh/GridVRT/GridVRT.hh"

#include <algorithm>
#include <cmath>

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

GridVRT::~GridVRT() {
  for (UInt i = 0; i < numElems_; ++i)
    delete elems_[i];
  elems_.Clear();
}

// ---- nodes ------------------------------------------------------------------------

void GridVRT::AddNodes(UInt count) {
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

void GridVRT::AppendNode(const Vector<double>& coord) {
  const UInt length = coord.GetSize();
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

void GridVRT::SetNodeCoordinate(UInt node, const Vector<double>& coord) {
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
  double* target = &coordValues_[std::size_t(node - 1) * coordStride_];
  for (UInt d = 0; d < length && d < coordStride_; ++d)
    target[d] = coord[d];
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

Elem* GridVRT::NewElem(UInt elemNum) {
  Elem* elem = new Elem();
  elem->elemNum = elemNum;
  elem->extended = new ElemExtendedInfo();
  return elem;
}

void GridVRT::AddElems(UInt count) {
  if (count > 0 && edges_.GetSize() > 0)
    RaiseError("GridVRT::AddElems() with " << count << " elements and " << edges_.GetSize()
               << " edges already set");
  const UInt total = numElems_ + count;
  if (total < numElems_)
    RaiseError("GridVRT::AddElems(): " << numElems_ << " + " << count
               << " elements exceed the element number range");
  elems_.Resize(total);
  for (UInt i = numElems_; i < total; ++i)
    elems_[i] = NewElem(i + 1);
  numElems_ = total;
}

void GridVRT::ReserveElems(UInt count) { elems_.Reserve(elems_.GetCapacity() + count); }

void GridVRT::SetElemData(UInt elemNum, FEType type, RegionIdType region, const UInt* connect) {
  if (elemNum == 0 || elemNum > elems_.GetSize())
    RaiseError("Element numbers are not contiguous: Element number " << elemNum
               << " is out of allowed range. Either you forgot to write out some elements or"
                  " you need to compress the element numbering. Please check your mesh!");
  Elem* elem = elems_[elemNum - 1];
  const FEType previous = elem->type;
  const ElemShape& shape = Elem::shapes[type];
  const UInt n = shape.numNodes;

  if (region != NO_REGION && (region < 0 || static_cast<UInt>(region) >= regionData_.GetSize()))
    RaiseError("Element #" << elemNum << " has the region id " << region
               << ", but the grid has " << regionData_.GetSize() << " regions");
  if (dim_ == 2 && shape.dim == 3)
    RaiseError("GridVRT: Cannot add 3D element type " << FETypeEnum.ToString(type)
               << " to 2D grid.");
  for (UInt i = 0; i < n; ++i)
    if (connect[i] == 0 || connect[i] > numNodes_)
      RaiseError("Element #" << elemNum << " with connectivity ("
                 << StdVector<UInt>::ToString(n, connect, 0, ", ")
                 << ") has node number(s) larger than number of nodes in grid (" << numNodes_
                 << ")");
  std::string regionName;
  if (region != NO_REGION) {
    regionName = regionEnum_.ToString(region);
    auto it = entityDims_.find(regionName);
    if (it != entityDims_.end() && it->second != shape.dim)
      RaiseError("Region '" << regionName << "' contains elements of different dimensions!");
  }

  // Every check passed: the element changes only now.
  elem->type = type;
  elem->regionId = region;
  if (shape.order == 2)
    isQuadratic_ = true;
  if (previous == ET_UNDEF)
    ++numElemsOfType_[type];
  elem->connect.Resize(n);
  for (UInt i = 0; i < n; ++i)
    elem->connect[i] = connect[i];
  if (region != NO_REGION)
    entityDims_.emplace(regionName, shape.dim);
}

void GridVRT::GetElemData(UInt elemNum, FEType& type, RegionIdType& region, UInt* connect) const {
  const Elem* elem = elems_[elemNum - 1];
  type = elem->type;
  region = elem->regionId;
  const UInt n = std::min(Elem::shapes[type].numNodes, elem->connect.GetSize());
  for (UInt i = 0; i < n; ++i)
    connect[i] = elem->connect[i];
}

void GridVRT::GetElemNodes(StdVector<UInt>& nodes, UInt elemNum) const {
  if (elemNum == 0 || elemNum > numElems_)
    RaiseError("GridVRT: There are only " << numElems_
               << " elements in the grid! You requested element number " << elemNum
               << ". Go check your mesh file!");
  nodes = elems_[elemNum - 1]->connect;
}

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
  elems_[elemNum - 1]->regionId = region;
}

RegionIdType GridVRT::GetElemRegion(UInt elemNum) const { return elems_[elemNum - 1]->regionId; }

void GridVRT::GetElemRegion(UInt elemNum, RegionIdType& region) const {
  region = elems_[elemNum - 1]->regionId;
}

void GridVRT::AddSurfElems(RegionIdType region, const StdVector<SurfElem*>& elems,
                           StdVector<UInt>& elemNums) {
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
    elem->elemNum = ++numElems_;
    if (!elem->extended)
      elem->extended = new ElemExtendedInfo();
    elems_.Push_back(elem);
    surfRegionElems_[pos].Push_back(elem);
    elemNums[i] = elem->elemNum;
    all.insert(all.end(), elem->connect.begin(), elem->connect.end());
  }
  std::sort(all.begin(), all.end());
  numSurfRegionNodes_[pos] = static_cast<UInt>(std::unique(all.begin(), all.end()) - all.begin());
}

void GridVRT::AddVolElems(RegionIdType region, const StdVector<Elem*>& elems,
                          StdVector<UInt>& elemNums) {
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
    if (!elem->extended)
      elem->extended = new ElemExtendedInfo();
    elems_.Push_back(elem);
    volRegionElems_[pos].Push_back(elem);
    elemNums[i] = elem->elemNum;
    all.insert(all.end(), elem->connect.begin(), elem->connect.end());
  }
  std::sort(all.begin(), all.end());
  numVolRegionNodes_[pos] = static_cast<UInt>(std::unique(all.begin(), all.end()) - all.begin());
}

void GridVRT::DeleteElemsOfRegion(RegionIdType region) {
  int pos = FindVolRegion(region);
  const bool volume = pos >= 0;
  if (!volume)
    pos = FindSurfRegion(region);
  if (pos < 0)
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");

  auto drop = [this](Elem* elem) {
    elems_[elem->elemNum - 1] = nullptr;
    delete elem;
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

int GridVRT::FindVolRegion(RegionIdType region) const {
  for (UInt i = 0; i < volRegionIds_.GetSize(); ++i)
    if (volRegionIds_[i] == region)
      return static_cast<int>(i);
  return -1;
}

int GridVRT::FindSurfRegion(RegionIdType region) const {
  for (UInt i = 0; i < surfRegionIds_.GetSize(); ++i)
    if (surfRegionIds_[i] == region)
      return static_cast<int>(i);
  return -1;
}

UInt GridVRT::GetNumNodes(RegionIdType region) const {
  if (region == ALL_REGIONS)
    return numNodes_;
  int pos = FindVolRegion(region);
  if (pos >= 0)
    return numVolRegionNodes_[pos];
  pos = FindSurfRegion(region);
  if (pos >= 0)
    return numSurfRegionNodes_[pos];
  RaiseError("The region with id '" << region << "' is unknown");
}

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
    for (const auto& list : volRegionElems_)
      sum += list.GetSize();
    return sum;
  }
  // Only a classified volume region has a list; anything else counts 0.
  const int pos = FindVolRegion(region);
  return pos < 0 ? 0 : volRegionElems_[pos].GetSize();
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
  GetElems(elems, region);
  elemNums.Resize(elems.GetSize());
  for (UInt i = 0; i < elems.GetSize(); ++i)
    elemNums[i] = elems[i]->elemNum;
}

void GridVRT::GetNodesByRegion(StdVector<UInt>& nodes, RegionIdType region) const {
  if (region == ALL_REGIONS ||
      (FindVolRegion(region) < 0 && FindSurfRegion(region) < 0))
    RaiseError("GridVRT: The region with id '" << region << "' was not found in the grid!");
  StdVector<Elem*> elems;
  GetElems(elems, region);
  std::vector<bool> used(static_cast<std::size_t>(numNodes_) + 1, false);
  UInt count = 0;
  for (const Elem* elem : elems)
    for (UInt node : elem->connect)
      if (node <= numNodes_ && !used[node]) {
        used[node] = true;
        ++count;
      }
  nodes.Resize(count);
  UInt k = 0;
  for (UInt node = 1; node <= numNodes_; ++node)
    if (used[node])
      nodes[k++] = node;
}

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
