/*
 * Selects lists by name, keeping the order of the first input.
 */
#include "Domain/Mesh/EntityList.hh"

namespace Tessaron {

EntityList::~EntityList() = default;

void IntersectEntityLists(const StdVector<EntityListPtr>& first,
                          const StdVector<EntityListPtr>& second,
                          StdVector<EntityListPtr>& result) {
  for (const EntityListPtr& list : first) {
    const std::string name = list->GetName();
    // Stopping at the first match adds a list once even if second repeats the name. Anonymous
    // element lists match each other through their common placeholder name.
    for (const EntityListPtr& other : second)
      if (other->GetName() == name) {
        result.Push_back(list);
        break;
      }
  }
  result.ShrinkToFit();
}

} // namespace Tessaron
