/*
 * Numbers single unknowns by the id text of their entities, without any shape functions. Finalize
 * fills the id table from the function's lists, and the entity queries look ids up in it. An
 * element query first follows the tie made by MapElemsToEntity and then uses the same lookup, so
 * it needs both steps done before.
 */
#include "FeBasis/FeSpace/FeSpaceConst.hh"

#include "Domain/Mesh/EntityList.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

FeSpaceConst::FeSpaceConst(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid,
                           bool hasElems)
    : FeSpace(std::move(paramNode), std::move(infoNode), grid), hasElems_(hasElems) {
  spaceType = SPACE_CONSTANT;
  allowedListTypes_ = {EntityList::COIL_LIST, EntityList::ELEM_LIST};
}

void FeSpaceConst::Finalize() {
  const StdVector<std::shared_ptr<EntityList>> lists = LockFunction("Finalize")->GetEntityLists();
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    if (allowedListTypes_.count(lists[l]->GetType()) == 0)
      RaiseError("Entity type not allowed.");
    // The next number is used only when the id is new: ids "5", "7", "5" give 1 and 2, and the
    // third changes nothing. Both counters rise together because no unknown here is fixed by a
    // condition.
    for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it)
      if (idEqns_.emplace(it.GetIdString(), static_cast<int>(numEqns + 1)).second) {
        ++numEqns;
        ++numFreeEqns;
      }
  }
  isFinalized = true;
}

void FeSpaceConst::GetEqns(StdVector<int>& eqns, const EntityIterator& it) {
  eqns.Resize(0);
  const std::string id = it.GetIdString();
  const auto eqn = idEqns_.find(id);
  if (eqn == idEqns_.end())
    RaiseError("FeSpaceConst: the entity '" << id << "' has no equation; it is in none of the function's lists");
  eqns.Push_back(eqn->second);
}

void FeSpaceConst::GetElemEqns(StdVector<int>& eqns, const Elem* elem) {
  // The flag decides first, so existing ties do not help a space created without elements.
  if (!hasElems_)
    RaiseError("This space does not have elements.");
  const auto tie = elemEntities_.find(elem->elemNum);
  if (tie == elemEntities_.end())
    RaiseError("FeSpaceConst: element #" << elem->elemNum << " is tied to no entity");
  GetEqns(eqns, tie->second.second);
}

void FeSpaceConst::MapElemsToEntity(std::shared_ptr<EntityList> elems, std::shared_ptr<EntityList> entities) {
  if (!elems || !entities)
    RaiseError("FeSpaceConst::MapElemsToEntity: an element list and an entity list are needed");
  // An empty list has no first entity to tie to.
  if (entities->GetSize() == 0)
    RaiseError("FeSpaceConst::MapElemsToEntity: the entity list '" << entities->GetName() << "' is empty");
  // Each element gets its own iterator at the first entity, and a later call replaces an earlier
  // tie. Whether that entity has an equation shows only in GetEqns.
  for (EntityIterator it = elems->GetIterator(); !it.IsEnd(); ++it)
    elemEntities_.insert_or_assign(it.GetElem()->elemNum, std::make_pair(entities, entities->GetIterator()));
}

bool FeSpaceConst::HasSameApprox(std::shared_ptr<EntityList>, std::shared_ptr<FeSpace> other) {
  // A null space compares as false, and the list plays no part.
  return other && other->GetSpaceType() == SPACE_CONSTANT;
}

void FeSpaceConst::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                                     std::shared_ptr<BaseFeFunction>, std::map<int, std::complex<double>>&, bool,
                                     const std::set<UInt>&, bool) {
  RaiseError("This FeSpace does not approximate space.");
}

void FeSpaceConst::MapCoefFctToSpace(StdVector<std::shared_ptr<EntityList>>, std::shared_ptr<CoefFunction>,
                                     std::shared_ptr<BaseFeFunction>, std::map<int, double>&, bool,
                                     const std::set<UInt>&, bool) {
  RaiseError("This FeSpace does not approximate space.");
}

// The default-region setters do nothing in this space, so ReadDefaultRegion passes, whereas a
// mapping for a region is refused.
void FeSpaceConst::SetRegionMapping(RegionIdType, int, const ApproxOrder&, std::shared_ptr<ParamNode>) {
  RaiseError("This FeSpace does not approximate space.");
}

} // namespace Tessaron
