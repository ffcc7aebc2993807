/*
 * Keeps interface elements as shared pointers and offers them through the general element, surface
 * element and interface element calls. The general setters and adders convert their argument with
 * AsNcSurfElem and pass it on to the NcSurfElem versions, while SetNamedElems and SetRegion refill
 * the list from the grid through Borrow. The methods that change the list keep size_ in step with
 * ncElems_.
 */
#include "Domain/Mesh/NcSurfElemList.hh"

#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"

namespace Tessaron {

NcSurfElemList::NcSurfElemList(Grid* grid, const std::string& name)
    : SurfElemList(grid, NC_ELEM_LIST) {
  name_ = name;
}

std::string NcSurfElemList::GetName() const {
  return name_.empty() ? std::string("*anonymous list*") : name_;
}

// The iterator points back to this list and takes its size now, so the list must outlive it and
// later additions do not change that size.
EntityIterator NcSurfElemList::GetIterator() const {
  EntityIterator it;
  it.type_ = NC_ELEM_LIST;
  it.grid_ = grid_;
  it.ncSurfElemList_ = this;
  it.size_ = ncElems_.GetSize();
  return it;
}

// The empty deleter leaves ownership with the grid, so the element must outlive the pointer. The
// result is null if the element is of another kind or null itself.
std::shared_ptr<NcSurfElem> NcSurfElemList::Borrow(const Elem* elem) {
  const NcSurfElem* nc = dynamic_cast<const NcSurfElem*>(elem);
  if (!nc)
    return nullptr;
  return std::shared_ptr<NcSurfElem>(const_cast<NcSurfElem*>(nc), [](NcSurfElem*) {});
}

std::shared_ptr<NcSurfElem> NcSurfElemList::AsNcSurfElem(const Elem* elem) {
  std::shared_ptr<NcSurfElem> nc = Borrow(elem);
  if (!nc)
    RaiseError("Cannot use NcSurfElemList with anything other than NcSurfElems");
  return nc;
}

void NcSurfElemList::SetNamedElems(const std::string& name) {
  StdVector<Elem*> elems;
  grid_->GetNamedElems(elems, name);
  ncElems_.Clear(true);
  for (Elem* elem : elems) {
    std::shared_ptr<NcSurfElem> nc = Borrow(elem);
    if (!nc)
      RaiseError("Element #" << elem->elemNum << " in element list '" << name
                 << "' is no NcSurfElem!");
    ncElems_.Push_back(nc);
  }
  size_ = ncElems_.GetSize();
  defineType_ = NAMED_ELEMS;
  region_ = -1;
  name_ = name;
}

void NcSurfElemList::SetRegion(int region) {
  StdVector<SurfElem*> elems;
  grid_->GetSurfElems(elems, region);
  // Set before the loop because the error message uses the name.
  name_ = grid_->GetRegionName(region);
  ncElems_.Clear(true);
  for (SurfElem* elem : elems) {
    std::shared_ptr<NcSurfElem> nc = Borrow(elem);
    if (!nc)
      RaiseError("Element #" << elem->elemNum << " in element list '" << name_
                 << "' is no NcSurfElem!");
    ncElems_.Push_back(nc);
  }
  size_ = ncElems_.GetSize();
  defineType_ = REGION;
  region_ = region;
}

void NcSurfElemList::SetElement(const Elem* elem) { SetNcSurfElement(AsNcSurfElem(elem)); }

void NcSurfElemList::SetSurfElement(const SurfElem* elem) { SetNcSurfElement(AsNcSurfElem(elem)); }

void NcSurfElemList::AddElement(const Elem* elem) { AddNcSurfElement(AsNcSurfElem(elem)); }

void NcSurfElemList::AddSurfElement(const SurfElem* elem) { AddNcSurfElement(AsNcSurfElem(elem)); }

Elem* NcSurfElemList::GetElem(UInt pos) const { return GetNcSurfElem(pos); }

SurfElem* NcSurfElemList::GetSurfElem(UInt pos) const { return GetNcSurfElem(pos); }

// Also drops the record of how the list was defined, but keeps its elements and region_.
void NcSurfElemList::SetName(const std::string& name) {
  name_ = name;
  defineType_ = NO_TYPE;
}

// Replaces the whole contents with one element; the name stays.
void NcSurfElemList::SetNcSurfElement(std::shared_ptr<NcSurfElem> elem) {
  ncElems_.Clear(true);
  ncElems_.Push_back(std::move(elem));
  size_ = 1;
  defineType_ = NO_TYPE;
  region_ = -1;
}

NcSurfElem* NcSurfElemList::GetNcSurfElem(UInt pos) const { return ncElems_[pos].get(); }

// The critical section keeps the append and the count together. With several threads adding, the
// order of elements depends on their timing; reading the list is not covered by this lock.
void NcSurfElemList::AddNcSurfElement(std::shared_ptr<NcSurfElem> elem) {
#pragma omp critical(entityListAddNcSurfElement)
  {
    ncElems_.Push_back(std::move(elem));
    ++size_;
  }
}

// Name, region and definition type survive in both cases.
void NcSurfElemList::Clear(bool keep) {
  if (keep) {
    // Release the shared pointers but keep the storage.
    for (auto& elem : ncElems_)
      elem.reset();
    ncElems_.Clear(true);
  } else {
    ncElems_.Clear(false);
  }
  size_ = 0;
}

} // namespace Tessaron
