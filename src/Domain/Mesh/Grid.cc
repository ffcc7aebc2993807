/*
 * Keeps a mesh's regions and named node lists in one name space, creates entity lists by name, and
 * fills nodes and elements in bulk. RegisterRegion updates the region table, the enumeration, the
 * id-by-name index and the name-kind map together, and the lookups rely on their agreement.
 * GetEntityList combines a name's kind with its dimension, which sits in a separate map and must
 * be entered before a list is requested. The bulk fillers check array sizes first, then go item by
 * item through the implementation's SetNodeCoordinate and SetElemData. The defaults at the end
 * raise, except GetElemShapeMap, so an implementation overrides what it supports.
 */
#include "Domain/Mesh/Grid.hh"

#include <limits>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/NameList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "Domain/Mesh/SurfElemList.hh"
#include "Domain/Mesh/ShapeMap/LagrangeElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

// The reserved ids enter the enumeration before any region can, so a region later named "all" or
// "_NO_REGION_" meets an existing entry and is refused.
Grid::Grid(std::shared_ptr<ParamNode> param, std::shared_ptr<ParamNode> info)
    : param_(std::move(param)), info_(std::move(info)) {
  timer_ = std::make_shared<Timer>("", false, false);
  timer_->Start();
  // Built from timer_, which therefore has to exist by now.
  readMeshTimer_ = std::make_shared<Timer>(timer_);
  regionEnum_.SetDescription("Grid::region");
  regionEnum_.Add(ALL_REGIONS, "all", true);
  regionEnum_.Add(NO_REGION, "_NO_REGION_", true);
}

Grid::~Grid() = default;

// call_once lets one thread build the scheme while concurrent first callers wait for it, so the
// read after it sees a finished object. If the construction throws, the flag stays unset and the
// next call tries again. Both members are mutable because the method is const.
std::shared_ptr<IntScheme> Grid::GetIntScheme() const {
  std::call_once(intSchemeMade_, [this] { intScheme_ = std::make_shared<IntScheme>(); });
  return intScheme_;
}

// ---- region registry ----------------------------------------------------------

void Grid::CheckNameFreeForRegion(const std::string& name) const {
  // A name held by a region passes here; RegisterRegion leaves that duplicate to the enumeration,
  // which has its own message for it.
  auto it = nameTypeMap_.find(name);
  if (it != nameTypeMap_.end() && it->second != NAME_REGION)
    RaiseError("Entities with name " << name << " are already defined");
}

// The UNSET position is turned into -1 so that callers can test the sign.
int Grid::FindName(const StdVector<std::string>& names, const std::string& name) {
  const UInt pos = names.Find(name, true);
  return pos == StdVector<std::string>::UNSET ? -1 : static_cast<int>(pos);
}

void Grid::CheckNumbers(const StdVector<UInt>& numbers, UInt count, const std::string& what,
                        const std::string& name) {
  // Numbers are one-based: with a count of 5, the numbers 1 and 5 pass while 0 and 6 raise. The
  // first bad number ends the loop, and an empty list passes.
  for (UInt number : numbers)
    if (number == 0 || number > count)
      RaiseError("The " << what << " list '" << name << "' holds the " << what << " number "
                 << number << ", but the grid has only " << count << " " << what << "s");
}

// Both checks run before anything is stored, so a refused list leaves the names, the lists and the
// name space as they were. The two containers are parallel: the position of a name is the position
// of its nodes.
void Grid::AddNamedNodeList(const std::string& name, const StdVector<UInt>& nodes,
                            StdVector<std::string>& names, StdVector<StdVector<UInt>>& lists) {
  const bool isNew = !nameTypeMap_.count(name);
  const int pos = isNew ? -1 : FindName(names, name);
  // The name is taken but absent from the node list names, so it belongs to a region or a named
  // element list.
  if (!isNew && pos < 0)
    RaiseError("'" << name << "' is not valid for named nodes, another entity type already uses the name");
  CheckNumbers(nodes, GetNumNodes(), "node", name);
  if (isNew) {
    names.Push_back(name);
    lists.Push_back(nodes);
    nameTypeMap_[name] = NAME_NODES;
    // GetEntityDim raises for a name without an entry here, and GetEntityList asks it for every
    // name, so even plain nodes need their 0.
    entityDims_[name] = 0;
    return;
  }
  // Merging keeps the existing order and appends what is new. Each appended node is seen by the
  // following searches: {3, 7} merged with {7, 9, 9} gives {3, 7, 9}.
  StdVector<UInt>& list = lists[pos];
  for (UInt node : nodes)
    if (list.Find(node, true) == StdVector<UInt>::UNSET)
      list.Push_back(node);
}

RegionIdType Grid::RegisterRegion(const std::string& name, bool regular) {
  // A name held by a named list would otherwise become unreachable as that list.
  CheckNameFreeForRegion(name);
  RegionData data;
  // The id is the table size before the append, so with three regions present the new one gets id
  // 3 and lands at index 3. AddRegion and GetRegionName index the table by id on this basis.
  data.id = static_cast<RegionIdType>(regionData_.GetSize());
  data.name = name;
  data.regular = regular;
  // The enumeration checks names by a walk over its entries: only a name it
  // may hold already (a region's, or a reserved one) is left to its check,
  // which refuses it with its message.
  const bool known = regionIdByName_.count(name) > 0 || name == regionEnum_.ToString(ALL_REGIONS) ||
                     name == regionEnum_.ToString(NO_REGION);
  // Comes before the table, the index and the name map are changed, so a refused name leaves those
  // three untouched.
  regionEnum_.Add(data.id, name, known);
  regionData_.Push_back(data);
  regionIdByName_.emplace(name, data.id);
  nameTypeMap_[name] = NAME_REGION;
  return data.id;
}

// The ids come back in the order of the names. A refused name raises out of the loop, and the
// regions before it stay registered.
void Grid::RegisterRegions(const StdVector<std::string>& names, StdVector<RegionIdType>& ids) {
  ids.Resize(names.GetSize());
  for (UInt i = 0; i < names.GetSize(); ++i)
    ids[i] = RegisterRegion(names[i], false);
}

// Stricter than RegisterRegion on names: one held by a region is refused here too, before anything
// is changed. The region is registered with its regular flag false, which IsRegular counts against
// the grid when the type is 1.
RegionIdType Grid::AddRegion(const std::string& name, int type) {
  if (nameTypeMap_.count(name))
    RaiseError("Entities with name " << name << " are already defined");
  if (!initialized_)
    RaiseError("Cannot add a region to an uninitialized grid!");
  // The regions present at completion are checked as they stood then.
  ResolveRegularity();
  MakeElemRecords();
  const RegionIdType id = RegisterRegion(name, false);
  // The reference stays valid because the region table does not grow again in this method.
  RegionData& data = regionData_[id];
  data.type = type;
  if (type == 2) {
    // The index is read before the push: with two surface regions present the new one gets 2. The
    // ids, the element lists and the node counts share this index, so all three must grow
    // together, as in the volume branch.
    data.listIndex = static_cast<int>(surfRegionIds_.GetSize());
    surfRegionIds_.Push_back(id);
    surfRegionElems_.Push_back(StdVector<SurfElem*>());
    numSurfRegionNodes_.Push_back(0);
  } else {
    data.listIndex = static_cast<int>(volRegionIds_.GetSize());
    volRegionIds_.Push_back(id);
    volRegionElems_.Push_back(StdVector<Elem*>());
    numVolRegionNodes_.Push_back(0);
  }
  return id;
}

// Reserved names are not in the index, so "all" counts as unknown here, whereas RegionIdOf
// resolves it. A caller passing noThrow has to test for NO_REGION.
RegionIdType Grid::GetRegionId(const std::string& name, bool noThrow) const {
  const auto it = regionIdByName_.find(name);
  if (it != regionIdByName_.end())
    return it->second;
  if (noThrow)
    return NO_REGION;
  RaiseError("No Region found with name '" << name << "'");
}

std::string Grid::GetRegionName(RegionIdType id) const {
  // The sign is tested before the cast to an unsigned index. Reserved ids such as -2 fail here,
  // match nothing in the walk below and end in the error.
  if (id >= 0 && static_cast<UInt>(id) < regionData_.GetSize() && regionData_[id].id == id)
    return regionData_[id].name;
  for (const RegionData& data : regionData_)
    if (data.id == id)
      return data.name;
  RaiseError("No Region name found for id " << id);
}

void Grid::GetRegionNames(StdVector<std::string>& names) const {
  names.Resize(regionData_.GetSize());
  for (UInt i = 0; i < regionData_.GetSize(); ++i)
    names[i] = regionData_[i].name;
}

// The flags may be completed lazily, so ResolveRegularity has to run before they are read. Surface
// and unclassified regions are ignored, and a grid without volume regions counts as regular.
bool Grid::IsRegular() const {
  ResolveRegularity();
  for (const RegionData& data : regionData_)
    if (data.type == 1 && !data.regular)
      return false;
  return true;
}

// ---- entity lists --------------------------------------------------------------

RegionIdType Grid::RegionIdOf(const std::string& name) const {
  // The fallback serves the reserved names: "all" is missing from the index but parses to
  // ALL_REGIONS.
  const auto it = regionIdByName_.find(name);
  return it != regionIdByName_.end() ? it->second : regionEnum_.Parse(name);
}

// The dimension is stored apart from the name's kind, and RegisterRegion does not enter one. A
// region name can thus be defined and still raise here until its dimension is entered.
UInt Grid::GetEntityDim(const std::string& name) const {
  auto it = entityDims_.find(name);
  if (it == entityDims_.end())
    RaiseError("No entities with name '" << name << "' are defined in the grid");
  return it->second;
}

namespace {

//! Fills an element list (plain or surface) from a region or a named element list.
template <class LIST>
void FillElemList(LIST& list, int kind, RegionIdType region, const std::string& name) {
  if (kind == Grid::NAME_REGION)
    list.SetRegion(region);
  else
    list.SetNamedElems(name);
}

} // namespace

// Needs both the kind and the dimension of the name, whatever list type is asked for; a name
// lacking either raises before a list is made.
std::shared_ptr<EntityList> Grid::GetEntityList(EntityList::ListType type, const std::string& name) {
  auto found = nameTypeMap_.find(name);
  if (found == nameTypeMap_.end())
    RaiseError("There are no entities with name '" << name << "' in the mesh");
  const int kind = found->second;
  const UInt entityDim = GetEntityDim(name);
  // The region of that name, looked up once (-1 for the named lists).
  const RegionIdType region = kind == NAME_REGION ? RegionIdOf(name) : NO_REGION;

  switch (type) {
  case EntityList::ELEM_LIST: {
    // Elements one dimension below the grid get a surface list although a plain one was requested:
    // dimension 2 in a 3-D grid or 1 in a 2-D grid. Line elements in a 3-D grid (1 + 1 is not 3)
    // get the plain list.
    if (entityDim + 1 == dim_) {
      auto list = std::make_shared<SurfElemList>(this);
      FillElemList(*list, kind, region, name);
      return list;
    }
    auto list = std::make_shared<ElemList>(this);
    FillElemList(*list, kind, region, name);
    return list;
  }
  // The caller's choice stands here without a look at the dimension.
  case EntityList::SURF_ELEM_LIST: {
    auto list = std::make_shared<SurfElemList>(this);
    FillElemList(*list, kind, region, name);
    return list;
  }
  case EntityList::NODE_LIST: {
    auto list = std::make_shared<NodeList>(this);
    // Named element lists are accepted as well and go through the same setter as named nodes.
    if (kind == NAME_NODES || kind == NAME_ELEMS)
      list->SetNamedNodes(name);
    else if (kind == NAME_REGION)
      list->SetRegion(region);
    else
      RaiseError("GetEntityList with NODE_LIST works only with regions and named nodes!");
    return list;
  }
  case EntityList::REGION_LIST: {
    auto list = std::make_shared<RegionList>(this);
    if (kind == NAME_REGION)
      list->SetRegion(region);
    else if (kind != 0)
      RaiseError("GetEntityList with REGION_LIST works only with regions!");
    return list;
  }
  // Takes a name of any kind, since the name alone is passed on.
  case EntityList::NAME_LIST: {
    auto list = std::make_shared<NameList>(this);
    list->SetName(name);
    return list;
  }
  default:
    RaiseError("Type '" << static_cast<int>(type)
               << "' describes no EntityList which is created by the grid-class.");
  }
}

// ---- checked filling --------------------------------------------------------------

void Grid::SetElemData(UInt elemNum, FEType type, RegionIdType region,
                       const StdVector<UInt>& connect) {
  // Only the lower bound is checked. A longer connectivity passes, which SetElemsData needs: its
  // rows have one common width, so a 4-node element in rows of 8 arrives with four spare entries.
  const UInt needed = Elem::shapes[type].numNodes;
  if (connect.GetSize() < needed)
    RaiseError("Element #" << elemNum << " with connectivity (" << connect.Serialize(',')
               << ") has " << connect.GetSize() << " node number(s), but its type "
               << FETypeEnum.ToString(type) << " needs " << needed);
  // Element 0 of an empty vector must not be touched, so a type that needs no nodes passes a null
  // pointer instead.
  SetElemData(elemNum, type, region, connect.GetSize() ? &connect[0] : nullptr);
}

void Grid::SetNodeCoordinates(UInt firstNode, UInt count, const double* xyz) {
  Vector<double> point(3, 0.0);
  for (UInt k = 0; k < count; ++k) {
    for (UInt c = 0; c < 3; ++c)
      point[c] = xyz[std::size_t(k) * 3 + c];
    SetNodeCoordinate(firstNode + k, point);
  }
}

// The array is only read here, so the caller's vector keeps its contents. The size check comes
// first, so a bad array adds no nodes, and it also guarantees that the count fits the cast to
// UInt.
void Grid::AddNodesWithCoordinates(std::vector<double>&& xyz) {
  if (xyz.size() % 3 != 0 || xyz.size() / 3 > std::numeric_limits<UInt>::max())
    RaiseError("Grid::AddNodesWithCoordinates(): " << xyz.size()
               << " coordinates are no whole number of nodes of three coordinates");
  const UInt count = static_cast<UInt>(xyz.size() / 3);
  // Has to be taken before AddNodes raises the node count. With 4 nodes present and 9 values,
  // count is 3 and first is 5, so nodes 5 to 7 are set.
  const UInt first = GetNumNodes(ALL_REGIONS) + 1;
  AddNodes(count);
  if (count > 0)
    SetNodeCoordinates(first, count, xyz.data());
}

// The sizes are compared before any element is set, with the product formed in 64 bits so that it
// cannot wrap before the comparison. Spare connectivity entries are accepted: 3 types in rows of 8
// need at least 24.
void Grid::SetElemsData(UInt firstElem, const StdVector<int>& types,
                        const StdVector<RegionIdType>& regions, StdVector<UInt>&& connect,
                        UInt width) {
  if (regions.GetSize() != types.GetSize() ||
      static_cast<unsigned long long>(types.GetSize()) * width > connect.GetSize())
    RaiseError("Grid::SetElemsData(): " << types.GetSize() << " types, " << regions.GetSize()
               << " regions and " << connect.GetSize() << " connectivity entries in rows of "
               << width << " do not fit together");
  // One buffer serves all rows and is fully overwritten each time. Its length is the width, so the
  // checked SetElemData refuses any type with more nodes than that.
  StdVector<UInt> row(width);
  for (UInt i = 0; i < types.GetSize(); ++i) {
    for (UInt k = 0; k < width; ++k)
      row[k] = connect[std::size_t(i) * width + k];
    SetElemData(firstElem + i, static_cast<FEType>(types[i]), regions[i], row);
  }
}

// ---- defaults of the virtual interface ------------------------------------------------

void Grid::WriteGridToInfo(std::shared_ptr<ParamNode>) { RaiseError("Not implemented"); }

void Grid::AddNodes(const StdVector<Vector<double>>&, StdVector<UInt>&) {
  RaiseError("Not implemented");
}

// AddNodesWithCoordinates calls this even for an empty array, so an implementation that keeps this
// default has to override that method too if it is to be used.
void Grid::AddNodes(UInt) { RaiseError("Not implemented"); }

void Grid::AddNode(const Vector<double>&, UInt&) { RaiseError("Not implemented"); }

void Grid::GetElemData(UInt, FEType&, RegionIdType&, UInt*) const {
  RaiseError("Not implemented");
}

// There is no return statement, here or in the other defaults with a result: they rely on
// RaiseError leaving by an exception.
UInt Grid::GetMaxNumNodesPerElem() const { RaiseError("Not implemented"); }

void Grid::SetElemRegion(UInt, RegionIdType) { RaiseError("Not implemented"); }

RegionIdType Grid::GetElemRegion(UInt) const { RaiseError("Not implemented"); }

void Grid::GetElemRegion(UInt, RegionIdType&) const { RaiseError("Not implemented"); }

void Grid::MapElemNeighbours() { RaiseError("Not implemented"); }

StdVector<UInt> Grid::GetNumElemsPerDim() const { RaiseError("not implemented"); }

void Grid::AddSurfElems(RegionIdType, const StdVector<SurfElem*>&, StdVector<UInt>&) {
  RaiseError("Not implemented");
}

void Grid::AddVolElems(RegionIdType, const StdVector<Elem*>&, StdVector<UInt>&) {
  RaiseError("Not implemented");
}

void Grid::DeleteElemsOfRegion(RegionIdType) { RaiseError("Not implemented"); }

void Grid::DeleteNamedNodes(const std::string&) { RaiseError("Not implemented here."); }

// A default that works: each call allocates its own map and sets the element before returning it,
// so maps of several elements can be held side by side.
std::shared_ptr<ElemShapeMap> Grid::GetElemShapeMap(const Elem* elem, bool updatedGeo) const {
  auto map = std::make_shared<LagrangeElemShapeMap>(this);
  map->SetElem(elem, updatedGeo);
  return map;
}

void Grid::GetElemMidPoint(Vector<double>&, UInt, bool) {
  RaiseError("Grid::GetElemMidPoint not overwritten by child class");
}

void Grid::CalcRegionBoundingBox(RegionIdType, Matrix<double>&, const CoordSystem*) {
  RaiseError("Grid::CalcRegionBoundingBox not overwritten by child class");
}

double Grid::CalcVolumeOfRegion(RegionIdType, bool) {
  RaiseError("Grid::CalcVolumeOfRegion not overwritten by child class");
}

double Grid::CalcVolumeOfEntityList(std::shared_ptr<EntityList>, bool) {
  RaiseError("Grid::CalcVolumeOfEntityList not overwritten by child class");
}

// Raises instead of returning -1, so a caller testing for that value must be ready for the
// exception as well.
double Grid::ComputeBoundingPlanes(bool) {
  RaiseError("Grid::ComputeBoundingPlanes not overwritten by child class");
}

void Grid::GenerateDGSurfaceElemes(std::set<RegionIdType>, StdVector<std::shared_ptr<NcSurfElem>>&,
                                   StdVector<std::shared_ptr<NcSurfElem>>&) {
  RaiseError("GenerateDGSurfaceElemes: Not implemented here!");
}

void Grid::TriggerAutoLayerGeneration() {
  RaiseError("Grid::TriggerAutoLayerGeneration not overwritten by child class");
}

void Grid::GenerateExternalLayer(RegionIdType, std::shared_ptr<ParamNode>) {
  RaiseError("Grid::GenerateExternalLayer not overwritten by child class");
}

void Grid::ComputeGeometryOnSurfaceRegionNodes(std::shared_ptr<ParamNode>) {
  RaiseError("Grid::ComputeGeometryOnSurfaceRegionNodes not overwritten by child class");
}

void Grid::ComputeGeometryOfSimpleType(const RegionIdType&, std::shared_ptr<ParamNode>) {
  RaiseError("Grid::ComputeGeometryOfSimpleType not overwritten by child class");
}

// The parameter node is not looked at, so a null one leads to the same error.
void Grid::ReadGeometryFromFile(std::shared_ptr<ParamNode>) {
  RaiseError("Grid::ReadGeometryFromFile not overwritten by child class");
}

void Grid::WriteGeometryToFile(std::shared_ptr<ParamNode>) {
  RaiseError("Grid::WriteGeometryToFile not overwritten by child class");
}

} // namespace Tessaron
