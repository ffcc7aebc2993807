/*
 * Gives a name list its single name and hands out an iterator over the names that points back to
 * this list.
 */
#include "Domain/Mesh/NameList.hh"

namespace Tessaron {

std::string NameList::GetName() const {
  return names_.GetSize() == 0 ? std::string() : names_[0];
}

EntityIterator NameList::GetIterator() const {
  EntityIterator it;
  it.type_ = NAME_LIST;
  it.grid_ = grid_;
  it.nameList_ = this;
  it.size_ = names_.GetSize();
  return it;
}

void NameList::SetName(const std::string& name) {
  names_ = StdVector<std::string>{name};
  size_ = 1;
}

} // namespace Tessaron
