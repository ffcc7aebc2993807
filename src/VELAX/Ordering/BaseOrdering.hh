#ifndef TESSARON_VELAX_ORDERING_BASEORDERING_HH
#define TESSARON_VELAX_ORDERING_BASEORDERING_HH

#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! A new numbering of the nodes 1..n of a graph given by its neighbour
//! lists: node i has the list of row i - 1, in 1-based numbers, ascending and
//! without i itself. The result permutation[i - 1] is the new 1-based
//! number of node i. Neither the lists nor the permutation are owned.
class BaseOrdering {
public:
  using NeighbourLists = StdVector<std::vector<UInt>>;

  //! Sizes the permutation to the node count, every entry 0.
  BaseOrdering(const NeighbourLists* lists, StdVector<UInt>* permutation)
      : lists_(lists), perm_(permutation) {
    perm_->Resize(lists_->GetSize());
    perm_->Init(0);
  }
  virtual ~BaseOrdering() {}

  virtual void Reorder() {}
  //! Profiles before and after the reordering.
  virtual void GetReduction(double& oldProfile, double& newProfile) = 0;

protected:
  const NeighbourLists* lists_;
  StdVector<UInt>* perm_;
};

} // namespace Tessaron

#endif
