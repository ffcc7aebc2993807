#ifndef TESSARON_DOMAIN_MESH_NODELIST_HH
#define TESSARON_DOMAIN_MESH_NODELIST_HH

#include <string>

#include "Domain/Mesh/EntityList.hh"

namespace Tessaron {

//! A list of node numbers.
class NodeList : public EntityList {
public:
  explicit NodeList(Grid* grid) : EntityList(grid, NODE_LIST) {}

  //! Its name; unnamed lists are named by their node numbers ("3, 7, 9").
  std::string GetName() const override;
  EntityIterator GetIterator() const override;

  //! The distinct nodes of a region, ascending.
  void SetRegion(int region);
  //! The nodes of a named node list, a named element list or a region.
  void SetNamedNodes(const std::string& name);
  //! An unnamed list of the given nodes, in their order.
  void SetNodes(const StdVector<UInt>& nodes);

  const StdVector<UInt>& GetNodes() const { return nodes_; }

private:
  StdVector<UInt> nodes_;
  std::string name_;
};

} // namespace Tessaron

#endif
