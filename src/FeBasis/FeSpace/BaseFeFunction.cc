// The value-type independent part of the finite-element functions: entity
// lists without duplicates, external data, the result dimension.
#include "FeBasis/FeSpace/BaseFeFunction.hh"

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Without a parser no handle is taken and mpHandle stays 0. The dimension starts undetermined, and
// SetFeSpace may already settle it.
BaseFeFunction::BaseFeFunction(MathParser* parser) : mp(parser), parserLife(parser) {
  if (mp != nullptr)
    mpHandle = mp->GetNewHandle(false);
  dependType_ = GENERAL;
  dimType_ = NO_DIM;
}

BaseFeFunction::~BaseFeFunction() {
  // A space may keep systems whose forms hold the space itself (the cached
  // projections of a hierarchical space): they go with the function.
  if (feSpace)
    feSpace->ReleaseElems();
}

UInt BaseFeFunction::GetVecSize() const {
  if (!resultInfo)
    RaiseError("FeFunction: the number of components is asked for before a result description was set");
  return resultInfo->dofNames.GetSize();
}

void BaseFeFunction::GetTensorSize(UInt&, UInt&) const { RaiseError("GetTensorSize not implemented"); }

// Works before a result description is set, leaving the quoted type empty, so error messages can
// use it at any stage.
std::string BaseFeFunction::ToString() const {
  const std::string type = resultInfo ? SolutionTypeEnum.ToString(resultInfo->resultType) : std::string();
  return "FeFunction for result '" + type + "'";
}

const Elem* BaseFeFunction::ElemToEvaluate(const Elem* elem, LocPoint& local,
                                           const Vector<double>& point, Grid* searched,
                                           bool updatedGeo) {
  // The found element is kept when the function has no regions recorded, when its region is one of
  // them, or when it is of lower dimension than the grid. Only the remaining case pays for a
  // second search.
  const UInt elemDim = Elem::GetShapeByShapeType(Elem::GetShapeType(elem->type)).dim;
  if (regions.empty() || regions.count(elem->regionId) > 0 || elemDim < searched->GetDim())
    return elem;
  // The search takes the lowest element number on a shared face: the point
  // may lie on the border of the function's regions as well.
  EntityLists own;
  // The second search is limited to the function's own element lists; node lists and other kinds
  // cannot supply an element to evaluate in.
  for (const std::shared_ptr<EntityList>& list : entityLists)
    if (list->GetType() == EntityList::ELEM_LIST)
      own.Push_back(list);
  if (own.GetSize() > 0) {
    const StdVector<Vector<double>> one(1, point);
    StdVector<LocPoint> locals;
    StdVector<const Elem*> elems;
    searched->GetElemsAtGlobalCoords(one, locals, elems, own, COORD_SEARCH_TOL, COORD_INSIDE_TOL,
                                     false, updatedGeo);
    // local is overwritten only together with the returned element, because local coordinates are
    // meaningful for that element alone.
    if (elems[0] != nullptr) {
      local = locals[0];
      return elems[0];
    }
  }
  std::string defined;
  for (int id : regions)
    defined += std::string(defined.empty() ? "" : ", ") + "'" + searched->GetRegionName(id) + "'";
  RaiseError(ToString() << ": the point " << point.ToString() << " lies in region '"
             << searched->GetRegionName(elem->regionId) << "', but the function is defined on region"
             << (regions.size() > 1 ? "s " : " ") << defined << " only");
}

void BaseFeFunction::SetFeSpace(std::shared_ptr<FeSpace> space) {
  feSpace = std::move(space);
  // Other space types leave dimType_ as it was, so replacing an HCurl space does not undo VECTOR
  // here.
  if (feSpace && feSpace->GetSpaceType() == FeSpace::SPACE_HCURL)
    dimType_ = VECTOR;
}

CoefDimType BaseFeFunction::DimensionOf(const ResultInfo& info) const {
  // The entry type is tested before the space, so an HCurl space does not make an unsupported
  // entry type acceptable.
  if (info.entryType != ResultInfo::SCALAR && info.entryType != ResultInfo::VECTOR)
    RaiseError("Only entry types SCALAR, VECTOR and TENSOR "
               << "are handled");
  if (feSpace && feSpace->GetSpaceType() == FeSpace::SPACE_HCURL)
    return VECTOR;
  return info.entryType == ResultInfo::SCALAR ? SCALAR : VECTOR;
}

void BaseFeFunction::AddEntityList(std::shared_ptr<EntityList> list) {
  if (!list)
    RaiseError("FeFunction: an entity list to add is missing");
  bool duplicate = false;
  // Pairs are ordered: after (4, 7), another list holding (4, 7) is dropped whatever its name,
  // while (7, 4) is filed under first node 7 and accepted. A pair is never compared by name, so it
  // may share its name with a list already added.
  if (list->GetType() == EntityList::NODE_LIST && list->GetSize() == 2) {
    // Node pairs are compared by their nodes, not by their names.
    EntityIterator it = list->GetIterator();
    const UInt first = it.GetNode();
    ++it;
    const UInt second = it.GetNode();
    std::list<UInt>& seconds = nodePairs[first];
    for (UInt b : seconds)
      duplicate = duplicate || b == second;
    if (!duplicate)
      seconds.push_back(second);
  } else {
    // Names are compared with those of all lists added so far, node pairs included.
    const std::string name = list->GetName();
    for (UInt i = 0; i < entityLists.GetSize() && !duplicate; ++i)
      duplicate = entityLists[i]->GetName() == name;
  }
  // A duplicate returns before the region is recorded, so a same-named list from another region
  // does not extend regions, the set that ElemToEvaluate checks.
  if (duplicate)
    return;
  entityLists.Push_back(list);
  regions.insert(list->GetRegion());
}

void BaseFeFunction::SetExternalData(std::shared_ptr<CoefFunction> data, const EntityLists& lists) {
  externalData[std::move(data)] = lists;
}

void BaseFeFunction::AddExternalData(std::shared_ptr<CoefFunction> data, std::shared_ptr<EntityList> list) {
  // The first call for a data object creates its entry with an empty vector. Keys compare by
  // pointer, so two objects with equal values keep separate entries.
  externalData[std::move(data)].Push_back(std::move(list));
}

} // namespace Tessaron
