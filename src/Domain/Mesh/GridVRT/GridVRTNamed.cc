// Named node and element lists of GridVRT, the surface-region node lists and
// the design region read from a pattern file.

#include <algorithm>
#include <iostream>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"

namespace Tessaron {

void GridVRT::AddNamedNodes(const std::string& name, const StdVector<UInt>& nodes) {
  AddNamedNodeList(name, nodes, namedNodeNames_, namedNodes_);
}

// Registers an element list under a new name, together with the dimension its elements share and
// the node numbers they use. The nodes are collected here once, so a later lookup by name only
// copies them.
void GridVRT::AddNamedElems(const std::string& name, const StdVector<UInt>& elemNums) {
  // The map holds regions, node lists and element lists alike, so a name is unique across all
  // three kinds.
  if (nameTypeMap_.count(name))
    RaiseError("Entities with name " << name << " are already defined");
  // The range check has to come first: the loop below subtracts 1 from each number and uses the
  // result as an index, and an unsigned 0 would wrap to a huge one.
  CheckNumbers(elemNums, numElems_, "element", name);
  // An empty list has no elements whose dimension it could take: it gets 0.
  UInt dim = 0;
  std::vector<UInt> nodes;
  VisitElems([&](const auto& view) {
    for (UInt i = 0; i < elemNums.GetSize(); ++i) {
      const std::size_t index = elemNums[i] - 1;
      const UInt elemDim = Elem::shapes[view.Type(index)].dim;
      // The first element sets the dimension and the others must match it, so a list can't mix
      // triangles with tetrahedra.
      if (i == 0)
        dim = elemDim;
      else if (elemDim != dim)
        RaiseError("Element list '" << name << "' contains elements of different dimensions!");
      nodes.insert(nodes.end(), view.Row(index), view.Row(index) + view.Size(index));
    }
  });
  // Neighbouring elements share nodes, so the collected numbers repeat. Elements with nodes 1 2 3
  // and 2 3 4 leave 1 2 3 4 after sorting and removing duplicates.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());

  // Names, element numbers and node numbers are parallel arrays: the position FindName returns for
  // a name indexes the other two, so all three must grow together. The checks above raise before
  // anything is stored.
  namedElemNames_.Push_back(name);
  namedElems_.Push_back(elemNums);
  nameTypeMap_[name] = NAME_ELEMS;
  entityDims_[name] = dim;
  namedElemNodes_.Push_back(StdVector<UInt>(nodes.begin(), nodes.end()));
}

// Looks up the kind of the name first and then asks the matching store. The caller's list is
// overwritten for named nodes and named elements.
void GridVRT::GetNodesByName(StdVector<UInt>& nodes, const std::string& name) const {
  auto it = nameTypeMap_.find(name);
  if (it == nameTypeMap_.end())
    RaiseError("Entities with name " << name << " not found in nameTypeMap_");
  switch (it->second) {
  case NAME_REGION:
    GetNodesByRegion(nodes, RegionIdOf(name));
    return;
  case NAME_NODES: {
    const int pos = FindName(namedNodeNames_, name);
    if (pos < 0)
      RaiseError("GridVRT: There are no nodes with name '" << name << "' in the grid!");
    // Named nodes come back in their stored order, whereas the nodes of named elements are
    // ascending and free of duplicates.
    nodes = namedNodes_[pos];
    return;
  }
  case NAME_ELEMS: {
    const int pos = FindName(namedElemNames_, name);
    if (pos < 0)
      RaiseError("GridVRT: There are no nodes with name '" << name << "' in the grid!");
    nodes = namedElemNodes_[pos];
    return;
  }
  default:
    RaiseError("Can obtain nodes only for one region, named elements and named nodes");
  }
}

// Works for regions and named elements. A named node list raises an error, since it has no
// elements of its own.
void GridVRT::GetElemNumsByName(StdVector<UInt>& elemNums, const std::string& name) const {
  auto it = nameTypeMap_.find(name);
  if (it == nameTypeMap_.end()) {
    std::cerr << "Available Regions: " << std::endl;
    for (const auto& entry : nameTypeMap_)
      std::cerr << entry.first << std::endl;
    RaiseError("There are no entities with name '" << name << "' in the grid");
  }
  switch (it->second) {
  case NAME_REGION: {
    const RegionIdType region = RegionIdOf(name);
    // A region is either a volume or a surface region, so the error is raised only when both
    // searches give a negative position.
    if (FindVolRegion(region) < 0 && FindSurfRegion(region) < 0)
      RaiseError("The region with name '" << name << "' was not found in the grid");
    GetElemNumsByRegion(elemNums, region);
    return;
  }
  case NAME_NODES:
    RaiseError("GetElemNumsByName(" << name << ") cannot be called for named nodes");
  default: {
    const int pos = FindName(namedElemNames_, name);
    if (pos < 0)
      RaiseError("There are no named elements called '" << name << "' in the grid");
    elemNums = namedElems_[pos];
  }
  }
}

// Hands out pointers to the grid's own element records, in the order of the stored list.
void GridVRT::GetNamedElems(StdVector<Elem*>& elems, const std::string& name) const {
  const int pos = FindName(namedElemNames_, name);
  if (pos < 0)
    RaiseError("GridVRT: There are no named elements with name '" << name << "' in the grid!");
  const StdVector<UInt>& nums = namedElems_[pos];
  // Element numbers can fall behind the array when a region was deleted.
  CheckNumbers(nums, numElems_, "element", name);
  // The records must be made before elems_ is read below.
  MakeElemRecords();
  elems.Resize(nums.GetSize());
  for (UInt i = 0; i < nums.GetSize(); ++i)
    elems[i] = elems_[nums[i] - 1];
}

UInt GridVRT::GetNumNamedNodes(const std::string& name) const {
  const int pos = FindName(namedNodeNames_, name);
  if (pos < 0)
    RaiseError("GridVRT: The Nodes with name '" << name << "' were not found in the grid!");
  return namedNodes_[pos].GetSize();
}

// Removes a node list together with its nodes. Node numbers are positions in the coordinate array,
// so only a block at its end can go without renumbering the nodes that stay.
void GridVRT::DeleteNamedNodes(const std::string& name) {
  if (!nameTypeMap_.count(name))
    RaiseError("Node list '" << name << "' does not exist.");
  const int pos = FindName(namedNodeNames_, name);
  if (pos < 0)
    RaiseError("Cannot delete '" << name << "': not a node list");

  // Works on a sorted copy without duplicates, because the block test compares the count with the
  // smallest and largest number. With 10 nodes, the list 10 9 9 8 becomes 8 9 10, so m is 3 and
  // the smallest must be 10 - 3 + 1 = 8. An empty list skips the test and loses only its name.
  std::vector<UInt> nodes(namedNodes_[pos].begin(), namedNodes_[pos].end());
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  const UInt m = static_cast<UInt>(nodes.size());
  // The m distinct numbers are the last m nodes exactly when the smallest is
  // N − m + 1 and the largest is N.
  if (m > 0 && (nodes.back() != numNodes_ || nodes.front() != numNodes_ - m + 1))
    RaiseError("You try to delete named nodes which are not a continuous block at the end of the node array."
               << std::endl
               << "This is not allowed as it would change the mesh connectivity!" << std::endl
               << "Check the declaration of your ncInterfaces! ()");

  // The count is lowered first because the array sizes below are computed from it.
  numNodes_ -= m;
  coordValues_.resize(std::size_t(numNodes_) * coordStride_);
  // The keys are node numbers starting at 1, so upper_bound finds the first key above the new
  // count and the entries of the remaining nodes stay.
  oddCoords_.erase(oddCoords_.upper_bound(numNodes_), oddCoords_.end());
  // Offsets keep one entry per node only when they exist at all.
  if (HasNodeOffsets())
    offsetValues_.resize(std::size_t(numNodes_) * dim_);
  // Both arrays lose the same position, which keeps each name beside its list.
  namedNodeNames_.Erase(static_cast<UInt>(pos));
  namedNodes_.Erase(static_cast<UInt>(pos));
  nameTypeMap_.erase(name);
}

void GridVRT::ReadSurfRegionList() {
  if (!param_ || !param_->Has("domain/surfRegionList"))
    return;
  // Keyed by region name: a region listed twice keeps its last exclusion, and the node lists are
  // created in name order, not in file order.
  std::map<std::string, std::string> requested;
  auto list = param_->Get("domain/surfRegionList", ParamNode::MUST_EXIST);
  for (const auto& surf : list->GetList("surfRegion")) {
    if (!surf->Get("makeNamedNodes", ParamNode::MUST_EXIST)->As<bool>())
      continue;
    requested[surf->Get("name", ParamNode::MUST_EXIST)->As<std::string>()] =
        surf->Get("excludeSurface", ParamNode::MUST_EXIST)->As<std::string>();
  }
  for (const auto& entry : requested) {
    StdVector<UInt> nodes;
    GetNodesByRegion(nodes, RegionIdOf(entry.first));
    // An empty exclusion keeps all nodes of the region.
    if (!entry.second.empty()) {
      StdVector<UInt> excluded;
      GetNodesByRegion(excluded, RegionIdOf(entry.second));
      StdVector<UInt> kept;
      // The binary search relies on ascending numbers in the excluded list. Region nodes 1 2 3 4
      // with 3 4 5 excluded leave 1 2.
      for (UInt node : nodes)
        if (!std::binary_search(excluded.begin(), excluded.end(), node))
          kept.Push_back(node);
      nodes = kept;
    }
    AddNamedNodes("nodes_" + entry.first, nodes);
  }
}

// Reads the pattern file of the one region that names it and flags the design elements by number.
// Without such a region it returns NO_REGION and leaves the flags untouched.
RegionIdType GridVRT::ReadDesignRegions(StdVector<unsigned char>& flags) {
  if (!param_ || !param_->Has("domain/regionList"))
    return NO_REGION;
  std::string regionName, file;
  bool found = false;
  auto list = param_->Get("domain/regionList", ParamNode::MUST_EXIST);
  for (const auto& region : list->GetList("region")) {
    if (!region->Has("pattern"))
      continue;
    if (found)
      RaiseError("Only a single region with pattern attribute allowed");
    found = true;
    regionName = region->Get("name", ParamNode::MUST_EXIST)->As<std::string>();
    file = region->GetFilePath("pattern", ParamNode::MUST_EXIST);
  }
  if (!found)
    return NO_REGION;

  std::shared_ptr<ParamNode> pattern = Xerces::ParseFile(file);
  if (!pattern || !pattern->Has("set"))
    RaisePlainError("There are no design sets in the pattern file " << file);
  auto sets = pattern->GetList("set");
  // Only the last set counts when the file holds several. The check above ensures that there is at
  // least one.
  auto elements = sets[sets.GetSize() - 1]->GetList("element");
  if (elements.GetSize() != numElems_)
    RaiseError("There are " << elements.GetSize() << " elements in pattern file " << file
               << " but " << numElems_ << " in the mesh.");

  // Check every number before any flag is set.
  StdVector<UInt> numbers(elements.GetSize());
  StdVector<double> designs(elements.GetSize());
  for (UInt i = 0; i < elements.GetSize(); ++i) {
    numbers[i] = elements[i]->Get("nr", ParamNode::MUST_EXIST)->As<UInt>();
    designs[i] = elements[i]->Get("design", ParamNode::MUST_EXIST)->As<double>();
    if (numbers[i] == 0 || numbers[i] > numElems_)
      RaiseError("Element number " << numbers[i] << " in pattern file " << file
                 << " is outside the element numbers 1 to " << numElems_ << " of the mesh.");
  }
  // One entry more than there are elements, so that element numbers starting at 1 index the flags
  // directly.
  flags.Resize(numElems_ + 1, 0);
  for (UInt i = 0; i < numbers.GetSize(); ++i)
    if (designs[i] >= 1.0)
      flags[numbers[i]] = 1;
  // The region is registered last, so a pattern file that fails a check leaves no region behind.
  return RegisterRegion(regionName, false);
}

} // namespace Tessaron
