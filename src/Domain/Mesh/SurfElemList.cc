/*
 * Holds pointers to surface elements, filled from a named list, a region or single elements, and
 * hands them out by position or through an iterator. General elements are narrowed by dynamic_cast
 * before they are stored. The setters replace the content together with size, definition type,
 * region and name, whereas appending changes just the pointers and the size.
 */
#include "Domain/Mesh/SurfElemList.hh"

#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"

namespace Tessaron {

EntityIterator SurfElemList::GetIterator() const {
  EntityIterator it;
  it.type_ = SURF_ELEM_LIST;
  it.grid_ = grid_;
  it.surfElemList_ = this;
  // The size is taken now, so elements appended later do not change an iterator already handed
  // out.
  it.size_ = surfElems_.GetSize();
  return it;
}

void SurfElemList::SetNamedElems(const std::string& name) {
  StdVector<Elem*> elems;
  grid_->GetNamedElems(elems, name);
  surfElems_.Clear(true);
  for (Elem* elem : elems) {
    SurfElem* surf = dynamic_cast<SurfElem*>(elem);
    if (!surf)
      RaiseError("Element #" << elem->elemNum << " in element list '" << name
                 << "' is no surface element!");
    surfElems_.Push_back(surf);
  }
  size_ = surfElems_.GetSize();
  defineType_ = NAMED_ELEMS;
  region_ = -1;
  name_ = name;
}

void SurfElemList::SetRegion(int region) {
  grid_->GetSurfElems(surfElems_, region);
  size_ = surfElems_.GetSize();
  defineType_ = REGION;
  region_ = region;
  name_ = grid_->GetRegionName(region);
}

void SurfElemList::SetElement(const Elem* elem) {
  const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
  if (!surf)
    RaiseError("Cannot use SurfElemList with volume elements");
  SetSurfElement(surf);
}

void SurfElemList::AddElement(const Elem* elem) {
  const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
  if (!surf)
    RaiseError("Cannot use SurfElemList with volume elements");
  AddSurfElement(surf);
}

Elem* SurfElemList::GetElem(UInt pos) const { return GetSurfElem(pos); }

void SurfElemList::SetSurfElement(const SurfElem* elem) {
  surfElems_.Clear(true);
  // The grid's elements are not const; lists only hand them back.
  surfElems_.Push_back(const_cast<SurfElem*>(elem));
  size_ = 1;
  defineType_ = NO_TYPE;
  region_ = -1;
  name_.clear();
}

void SurfElemList::AddSurfElement(const SurfElem* elem) {
#pragma omp critical(entityListAddSurfElement)
  {
    // Storing and counting share one named critical section; two threads could otherwise disturb
    // each other's insertion or lose an increment. Their order of arrival decides the order in the
    // list.
    surfElems_.Push_back(const_cast<SurfElem*>(elem));
    ++size_;
  }
}

SurfElem* SurfElemList::GetSurfElem(UInt pos) const { return surfElems_[pos]; }

} // namespace Tessaron
