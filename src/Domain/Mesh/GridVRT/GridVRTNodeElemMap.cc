// Node-to-element index of GridVRT: two flat arrays in compressed-row form,
// built on first use inside a critical section of its own.

#include <limits>
#include <sstream>
#include <unordered_set>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

constexpr unsigned long long UINT_RANGE = std::numeric_limits<UInt>::max();

} // namespace

std::string GridVRT::NodeElemIndexSizeError(unsigned long long numNodes,
                                            unsigned long long numEntries) {
  // The offsets need numNodes + 2 entries, and every entry must be addressable.
  if (numNodes + 2 > UINT_RANGE)
    return "GridVRT: " + std::to_string(numNodes) +
           " nodes exceed the 32-bit range of the node-to-element index";
  if (numEntries > UINT_RANGE)
    return "GridVRT: " + std::to_string(numEntries) +
           " node-to-element entries exceed the 32-bit range of the node-to-element index";
  return std::string();
}

std::string GridVRT::BuildNodeElemMap() {
  std::string error = NodeElemIndexSizeError(numNodes_, 0);
  if (!error.empty())
    return error;
  unsigned long long total = 0;
  for (UInt e = 0; e < numElems_; ++e) {
    const Elem* elem = elems_[e];
    for (UInt node : elem->connect)
      if (node == 0 || node > numNodes_) {
        std::ostringstream msg;
        msg << "Element #" << elem->elemNum << " refers to node number " << node
            << ", but there are only " << numNodes_ << " nodes in the grid";
        return msg.str();
      }
    total += elem->connect.GetSize();
  }
  error = NodeElemIndexSizeError(numNodes_, total);
  if (!error.empty())
    return error;

  nodeElemOffsets_.Resize(numNodes_ + 2, 0);
  for (UInt e = 0; e < numElems_; ++e)
    for (UInt node : elems_[e]->connect)
      ++nodeElemOffsets_[node];
  // Exclusive prefix sum: the slice of node n starts at offsets[n].
  UInt sum = 0;
  for (UInt i = 1; i <= numNodes_ + 1; ++i) {
    const UInt count = nodeElemOffsets_[i];
    nodeElemOffsets_[i] = sum;
    sum += count;
  }
  // Fill in element-number order through a cursor per node; the entries of a
  // node are therefore ascending, an element listing a node twice twice.
  StdVector<UInt> cursor(nodeElemOffsets_);
  nodeElemNums_.Resize(sum);
  for (UInt e = 0; e < numElems_; ++e)
    for (UInt node : elems_[e]->connect)
      nodeElemNums_[cursor[node]++] = e + 1;
  nodeElemMapBuilt_.store(true, std::memory_order_release);
  return std::string();
}

void GridVRT::MapNodesToElems() {
  // Queries call this every time: a built index needs no lock.
  if (nodeElemMapBuilt_.load(std::memory_order_acquire))
    return;
  // The index hands out records.
  MakeElemRecords();
  std::string error;
#pragma omp critical(gridNodeElemMap)
  {
    if (!nodeElemMapBuilt_.load(std::memory_order_relaxed)) {
      // No exception may leave the critical section.
      try {
        error = BuildNodeElemMap();
      } catch (const Exception& ex) {
        error = ex.GetMsg();
      } catch (const std::exception& ex) {
        error = std::string("GridVRT: Cannot build the node-to-element index: ") + ex.what();
      }
    }
  }
  if (!error.empty())
    RaiseError(error);
}

void GridVRT::ClearNodeElemMap() {
  nodeElemMapBuilt_.store(false, std::memory_order_release);
  nodeElemOffsets_.Clear();
  nodeElemNums_.Clear();
}

void GridVRT::AppendElemsOfNode(StdVector<const Elem*>& elems, UInt node,
                                const StdVector<RegionIdType>* regions) const {
  if (node == 0 || node > numNodes_)
    RaiseError("GridVRT: There are only " << numNodes_
               << " nodes in the grid. You requested the elements of node number " << node);
  // Nodes added after the index was built have no slice yet.
  if (node + 2 > nodeElemOffsets_.GetSize())
    return;
  for (UInt i = nodeElemOffsets_[node]; i < nodeElemOffsets_[node + 1]; ++i) {
    const Elem* elem = GetElem(nodeElemNums_[i]);
    if (!regions) {
      elems.Push_back(elem);
      continue;
    }
    for (RegionIdType region : *regions)
      if (region == elem->regionId)
        elems.Push_back(elem);
  }
}

void GridVRT::GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node) {
  MapNodesToElems();
  elems.Clear(true);
  AppendElemsOfNode(elems, node, nullptr);
}

void GridVRT::GetElemsNextToNode(StdVector<const Elem*>& elems, const UInt& node,
                                 const StdVector<RegionIdType>& regions) {
  MapNodesToElems();
  elems.Clear(true);
  AppendElemsOfNode(elems, node, &regions);
}

void GridVRT::GetElemsNextToNodes(StdVector<const Elem*>& elems, const StdVector<UInt>& nodes,
                                  const StdVector<RegionIdType>& regions) {
  MapNodesToElems();
  elems.Clear(true);
  std::unordered_set<const Elem*> seen;
  StdVector<const Elem*> ofNode;
  for (UInt node : nodes) {
    ofNode.Clear(true);
    AppendElemsOfNode(ofNode, node, &regions);
    for (const Elem* elem : ofNode)
      if (seen.insert(elem).second)
        elems.Push_back(elem);
  }
}

void GridVRT::GetNumElemsNextToNode(UInt& count, const UInt& node,
                                    const StdVector<RegionIdType>& regions) {
  StdVector<const Elem*> elems;
  GetElemsNextToNode(elems, node, regions);
  count = elems.GetSize();
}

StdVector<Elem*> GridVRT::GetElemsOfNode(UInt node) {
  StdVector<const Elem*> found;
  GetElemsNextToNode(found, node);
  StdVector<Elem*> elems(found.GetSize());
  for (UInt i = 0; i < found.GetSize(); ++i)
    elems[i] = GetElem(found[i]->elemNum);
  return elems;
}

} // namespace Tessaron
