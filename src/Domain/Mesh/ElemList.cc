/*
 * Fills a list with element numbers taken from a named group, a region or single elements, and
 * turns a number back into its element through the grid only on request. The setters also record
 * how the list was defined, which decides the name it reports.
 */
#include "Domain/Mesh/ElemList.hh"

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

std::string ElemList::GetName() const {
  return defineType_ == NO_TYPE ? std::string("*anonymous list*") : name_;
}

// The size is copied here, so an iterator taken before AddElement stops at the old end.
EntityIterator ElemList::GetIterator() const {
  EntityIterator it;
  it.type_ = ELEM_LIST;
  it.grid_ = grid_;
  it.elemList_ = this;
  it.size_ = elemNums_.GetSize();
  return it;
}

void ElemList::SetNamedElems(const std::string& name) {
  StdVector<Elem*> elems;
  grid_->GetNamedElems(elems, name);
  elemNums_.Clear(true);
  for (const Elem* elem : elems)
    elemNums_.Push_back(elem->elemNum);
  size_ = elemNums_.GetSize();
  defineType_ = NAMED_ELEMS;
  region_ = -1;
  name_ = name;
}

void ElemList::SetRegion(int region) {
  // The numbers of one region come without element records.
  if (region == Grid::ALL_REGIONS) {
    StdVector<Elem*> elems;
    grid_->GetElems(elems, region);
    elemNums_.Clear(true);
    for (const Elem* elem : elems)
      elemNums_.Push_back(elem->elemNum);
  } else {
    grid_->GetElemNumsByRegion(elemNums_, region);
  }
  size_ = elemNums_.GetSize();
  defineType_ = REGION;
  region_ = region;
  name_ = grid_->GetRegionName(region);
}

void ElemList::SetElement(const Elem* elem) {
  elemNums_.Clear(true);
  elemNums_.Push_back(elem->elemNum);
  size_ = 1;
  defineType_ = NO_TYPE;
  region_ = -1;
  name_.clear();
}

// The number and the count must change together. The named critical section is common to all
// lists, so appends to different lists also wait for each other.
void ElemList::AddElement(const Elem* elem) {
#pragma omp critical(entityListAddElement)
  {
    elemNums_.Push_back(elem->elemNum);
    ++size_;
  }
}

Elem* ElemList::GetElem(UInt pos) const { return grid_->GetElem(elemNums_[pos]); }

} // namespace Tessaron
