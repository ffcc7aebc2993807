/*
 * Holds node numbers taken from a region, from a name or from the caller; each setter replaces the
 * previous contents and updates size_.
 */
#include "Domain/Mesh/NodeList.hh"

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

std::string NodeList::GetName() const {
  return name_.empty() ? nodes_.Serialize(',') : name_;
}

EntityIterator NodeList::GetIterator() const {
  EntityIterator it;
  it.type_ = NODE_LIST;
  it.grid_ = grid_;
  it.nodeList_ = this;
  it.size_ = nodes_.GetSize();
  return it;
}

void NodeList::SetRegion(int region) {
  defineType_ = REGION;
  name_ = grid_->GetRegionName(region);
  grid_->GetNodesByRegion(nodes_, region);
  size_ = nodes_.GetSize();
}

void NodeList::SetNamedNodes(const std::string& name) {
  defineType_ = NAMED_NODES;
  name_ = name;
  grid_->GetNodesByName(nodes_, name);
  size_ = nodes_.GetSize();
}

void NodeList::SetNodes(const StdVector<UInt>& nodes) {
  defineType_ = NO_TYPE;
  // Without this, a list reused after SetRegion would still report the region's name instead of
  // its node numbers.
  name_.clear();
  nodes_ = nodes;
  size_ = nodes_.GetSize();
}

} // namespace Tessaron
