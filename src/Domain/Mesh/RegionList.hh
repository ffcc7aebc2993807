#ifndef TESSARON_DOMAIN_MESH_REGIONLIST_HH
#define TESSARON_DOMAIN_MESH_REGIONLIST_HH

#include <string>

#include "Domain/Mesh/EntityList.hh"

namespace Tessaron {

//! A list of region ids.
class RegionList : public EntityList {
public:
  explicit RegionList(Grid* grid) : EntityList(grid, REGION_LIST) {}

  //! The name of the region of the last entry; empty for an empty list.
  std::string GetName() const override;
  EntityIterator GetIterator() const override;

  //! The single region.
  void SetRegion(int region);

  const StdVector<int>& GetRegions() const { return regions_; }

private:
  StdVector<int> regions_;
};

} // namespace Tessaron

#endif
