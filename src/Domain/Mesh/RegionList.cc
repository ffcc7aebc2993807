/*
 * Holds region ids and looks their names up in the grid when asked.
 */
#include "Domain/Mesh/RegionList.hh"

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

std::string RegionList::GetName() const {
  // The size is tested first because the last index, size - 1, does not exist for an empty list.
  if (regions_.GetSize() == 0)
    return std::string();
  return grid_->GetRegionName(regions_[regions_.GetSize() - 1]);
}

EntityIterator RegionList::GetIterator() const {
  EntityIterator it;
  it.type_ = REGION_LIST;
  it.grid_ = grid_;
  it.regionList_ = this;
  it.size_ = regions_.GetSize();
  return it;
}

void RegionList::SetRegion(int region) {
  defineType_ = REGION;
  regions_ = StdVector<int>{region};
  size_ = 1;
}

} // namespace Tessaron
