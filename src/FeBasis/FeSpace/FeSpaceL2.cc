/*
 * Gives each element of the function's lists its virtual nodes, and builds and fills the surface
 * lists for discontinuous-Galerkin integrals. Control starts with the list requests, which only
 * create empty lists; FillDGSurfaceLists later fills them and registers the exterior and interior
 * ones with the function. AssignVirtualNodes then walks the function's lists, so surface elements
 * registered after it would get no nodes. Its results go into elemEntityNodes_, which serves the
 * node queries, and into the carrier tables shared with the base class. The equation queries check
 * the kind of iterator and leave the rest to the base class.
 */
#include "FeBasis/FeSpace/FeSpaceL2.hh"

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NcSurfElemList.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"

namespace Tessaron {

FeSpaceL2::FeSpaceL2(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid)
    : FeSpaceNodal(std::move(paramNode), std::move(infoNode), grid) {
  // Set in the body because these are inherited members, which the base constructor must have set
  // up first.
  spaceType = SPACE_L2;
  useGridNodes = false;
}

// The links are cut in the destructor body, while the lists still hold their elements; the list
// members are destroyed only afterwards. An element that stands in several lists, or several times
// in one, is simply cleared again.
FeSpaceL2::~FeSpaceL2() {
  for (const auto* lists : {&interiorSurfLists_, &interiorOppositeSurfLists_, &exteriorSurfLists_})
    for (const auto& [region, list] : *lists)
      if (auto* ncList = dynamic_cast<NcSurfElemList*>(list.get()))
        for (UInt i = 0; i < ncList->GetSize(); ++i)
          ncList->GetNcSurfElem(i)->neighbours.Clear();
}

void FeSpaceL2::GetNodeEqns() { RaiseError("NODE EQN NUMBERS NOT AVAILABLE FOR L2Space"); }

// ---- DG surface lists -----------------------------------------------------------

void FeSpaceL2::GenerateInteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list) {
  // The new list replaces the stored one, and FillDGSurfaceLists fills only the stored list. No
  // opposite list is made here, so by itself this request leads to no pairing of the two sides.
  list = std::make_shared<NcSurfElemList>(grid, grid->GetRegionName(region) + "_dgInterior");
  interiorSurfLists_[region] = list;
}

void FeSpaceL2::GenerateInteriorSurfLists(RegionIdType region, std::shared_ptr<EntityList>& list,
                                          std::shared_ptr<EntityList>& opposite) {
  // Both lists are made together, and only if the region has no interior list yet. Repeated
  // requests therefore return the same objects, and a list made alone earlier is kept without a
  // partner.
  if (interiorSurfLists_.count(region) == 0) {
    const std::string name = grid->GetRegionName(region);
    interiorSurfLists_[region] = std::make_shared<NcSurfElemList>(grid, name + "_dgInterior");
    interiorOppositeSurfLists_[region] = std::make_shared<NcSurfElemList>(grid, name + "_dgInteriorOpposite");
  }
  list = interiorSurfLists_[region];
  const auto other = interiorOppositeSurfLists_.find(region);
  // Uses find because operator[] would insert a null entry, which FillDGSurfaceLists would then
  // take for an existing opposite list.
  opposite = other != interiorOppositeSurfLists_.end() ? other->second : nullptr;
}

void FeSpaceL2::GenerateExteriorSurfList(RegionIdType region, std::shared_ptr<EntityList>& list) {
  // The reference points into the map, so assigning to it stores the new list. Later calls for the
  // region find it and return the same object.
  std::shared_ptr<EntityList>& entry = exteriorSurfLists_[region];
  if (!entry)
    entry = std::make_shared<NcSurfElemList>(grid, grid->GetRegionName(region) + "_dgExterior");
  list = entry;
}

// Sorts the generated surface elements into the lists by region, then registers the lists. It must
// run before AssignVirtualNodes, which sees only lists the function already knows. The lists are
// not emptied first.
void FeSpaceL2::FillDGSurfaceLists() {
  std::set<RegionIdType> regionsWithLists;
  for (const auto& [region, list] : interiorSurfLists_)
    regionsWithLists.insert(region);
  StdVector<std::shared_ptr<NcSurfElem>> interior, exterior;
  grid->GenerateDGSurfaceElemes(regionsWithLists, interior, exterior);
  auto add = [](const std::shared_ptr<EntityList>& list, const std::shared_ptr<NcSurfElem>& elem) {
    dynamic_cast<NcSurfElemList&>(*list).AddNcSurfElement(elem);
  };
  for (UInt i = 0; i < interior.GetSize(); ++i) {
    const std::shared_ptr<NcSurfElem>& s = interior[i];
    const auto list = interiorSurfLists_.find(s->regionId);
    // A surface element whose region has no interior list is dropped.
    if (list == interiorSurfLists_.end())
      continue;
    add(list->second, s);
    const auto opposite = interiorOppositeSurfLists_.find(s->regionId);
    if (opposite == interiorOppositeSurfLists_.end())
      continue;
    // Entry k of the two lists forms a pair: a face with several opposite
    // pieces stands once per piece.
    if (s->neighbours.GetSize() == 0)
      RaiseError("DG interior surface element #" << s->elemNum << " of region " << grid->GetRegionName(s->regionId)
                 << " has no element on its opposite side");
    // With neighbours a, b and c, the opposite list receives a, b, c and the interior list
    // receives s three times. Each pass of the loop adds one entry to both lists, which keeps them
    // equally long. Without an opposite list, s is entered just once.
    add(opposite->second, s->neighbours[0]);
    for (UInt k = 1; k < s->neighbours.GetSize(); ++k) {
      add(opposite->second, s->neighbours[k]);
      add(list->second, s);
    }
  }
  for (UInt i = 0; i < exterior.GetSize(); ++i) {
    const auto list = exteriorSurfLists_.find(exterior[i]->regionId);
    if (list != exteriorSurfLists_.end())
      add(list->second, exterior[i]);
  }
  // Registration passes the exterior lists first and then the interior ones, and this affects the
  // numbering if the function keeps that order. The opposite lists are not registered; they serve
  // only as partners of the interior lists.
  std::shared_ptr<BaseFeFunction> function = LockFunction("FillDGSurfaceLists");
  for (const auto& [region, list] : exteriorSurfLists_)
    function->AddEntityList(list);
  for (const auto& [region, list] : interiorSurfLists_)
    function->AddEntityList(list);
}

// ---- virtual nodes ----------------------------------------------------------------

const Elem* FeSpaceL2::OwnerOf(const Elem* elem, int listType, Grid& grid) {
  if (listType == EntityList::ELEM_LIST)
    return elem;
  // A list of another type must hold surface elements with a first volume neighbour, since that
  // neighbour's number is the key under which the unknowns are shared.
  const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
  if (surf == nullptr || surf->volElems[0] == nullptr)
    RaiseError("Surface element #" << elem->elemNum << " of region " << grid.GetRegionName(elem->regionId)
               << " has no volume neighbour whose unknowns it could use");
  return surf->volElems[0];
}

namespace {
using OwnerEntries = std::map<UInt, std::map<UInt, StdVector<UInt>>>;

//! Elements of the function's lists with their unknowns' owner, numbered in
//! list order: the work of one numbering.
class L2Numbering {
public:
  L2Numbering(NumberTable<int>& types, std::map<UInt, StdVector<UInt>>& nodeCarriers,
              std::unordered_map<int, FeSpace::CarrierLists>& entityCarriers)
      : types_(types), nodeCarriers_(nodeCarriers), entityCarriers_(entityCarriers) {}

  //! The owner's nodes of one entity (made on first use), appended to rec
  //! in the element's permuted order.
  void Take(FeSpaceL2::ElemEntityNodes& rec, OwnerEntries& work, BaseFE::EntityType type, UInt entity, UInt owner,
            const StdVector<UInt>& perm, const Elem* elem, UInt gridNode) {
    const UInt n = perm.GetSize();
    StdVector<UInt>& entry = work[entity][owner];
    // Whichever element comes first for this entity and owner creates the nodes, be it the owner
    // or a surface element on it; later ones reuse them. An entry left empty by an element needing
    // no nodes here can still be filled by a later one.
    if (entry.GetSize() == 0 && n > 0) {
      entry.Resize(n);
      for (UInt k = 0; k < n; ++k) {
        entry[k] = ++counter_;
        types_[counter_] = type;
        entityCarriers_[type][entity].Push_back(counter_);
      }
      // A grid node gets one carrier per owner, the last node of the entry. Callers pass 0 for
      // edges, faces and interiors, which have no grid node to link.
      if (gridNode != 0)
        nodeCarriers_[gridNode].Push_back(entry[n - 1]);
    } else if (entry.GetSize() != n && type == BaseFE::FACE) {
      RaiseWarning("Face #" << entity << " for element #" << owner << " got " << entry.GetSize()
                   << " faceNodes, whereas we want to set " << n << " entries for element #" << elem->elemNum);
    }
    // The permutation turns the stored order into the element's own. With entry {7, 8} and perm
    // {1, 0}, the element records 8, 7. An index beyond the entry is an error, because the owner
    // has no such node.
    for (UInt m = 0; m < n; ++m) {
      if (perm[m] >= entry.GetSize())
        RaiseError("Element #" << elem->elemNum << " needs " << n << " virtual nodes on its "
                   << EntityTypeEnum.ToString(type) << " #" << entity << ", but element #" << owner << " holds "
                   << entry.GetSize() << " there");
      rec.nodes.Push_back(entry[perm[m]]);
    }
    // Recorded even when n is 0, so that counts keeps one value per entity and nodes can be split
    // up again by position.
    rec.counts.Push_back(n);
  }

  // One table per entity type, because a vertex, an edge and a face may bear the same number. The
  // outer key is the entity and the inner key the owner.
  OwnerEntries vertices, edges, faces, interiors;

private:
  UInt counter_ = 0;
  NumberTable<int>& types_;
  std::map<UInt, StdVector<UInt>>& nodeCarriers_;
  std::unordered_map<int, FeSpace::CarrierLists>& entityCarriers_;
};
} // namespace

void FeSpaceL2::AssignVirtualNodes() {
  std::shared_ptr<BaseFeFunction> function = LockFunction("AssignVirtualNodes");
  Grid* g = function->GetGrid();
  if (g == nullptr)
    RaiseError("FeSpaceL2::AssignVirtualNodes: the finite-element function has no grid");
  // The edge and face numbers read from the extended info below come from these mappings, so they
  // must precede the loop.
  g->MapEdges();
  g->MapFaces();
  L2Numbering work(carrierEntityType, nodeCarriers, entityCarriers);
  StdVector<UInt> perm;
  const StdVector<std::shared_ptr<EntityList>> lists = function->GetEntityLists();
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    const int listType = lists[l]->GetType();
    if (!HoldsElems(listType))
      continue;
    for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it) {
      const Elem* elem = it.GetElem();
      BaseFE* fe = GetFe(it);
      const UInt owner = OwnerOf(elem, listType, *g)->elemNum;
      std::map<EntityType, ElemEntityNodes>& rec = elemEntityNodes_[elem->elemNum];
      const ElemShape& shape = Elem::shapes.at(elem->type);
      if (elem->Extended() == nullptr)
        RaiseError("Element #" << elem->elemNum << " has no edge and face numbers");
      const ElemExtendedInfo& ext = *elem->Extended();
      // An element met again (in a second list) keeps its nodes.
      if (rec.count(VERTEX) == 0) {
        ElemEntityNodes& nodes = rec[VERTEX];
        for (UInt v = 0; v < shape.numVertices; ++v) {
          fe->GetNodalPermutation(perm, elem, VERTEX, v);
          // The vertex number goes in twice: as the entity to number and as the grid node to link
          // to the new carrier.
          work.Take(nodes, work.vertices, VERTEX, elem->connect[v], owner, perm, elem, elem->connect[v]);
        }
      }
      if (rec.count(EDGE) == 0) {
        ElemEntityNodes& nodes = rec[EDGE];
        for (UInt k = 0; k < shape.numEdges && k < ext.edges.GetSize(); ++k) {
          fe->GetNodalPermutation(perm, elem, EDGE, k);
          const int e = ext.edges[k];
          // The sign is removed so that elements using the edge with opposite signs refer to the
          // same entity.
          work.Take(nodes, work.edges, EDGE, static_cast<UInt>(e < 0 ? -e : e), owner, perm, elem, 0);
        }
      }
      if (rec.count(FACE) == 0) {
        ElemEntityNodes& nodes = rec[FACE];
        for (UInt k = 0; k < shape.numFaces && k < ext.faces.GetSize(); ++k) {
          fe->GetNodalPermutation(perm, elem, FACE, k);
          work.Take(nodes, work.faces, FACE, ext.faces[k], owner, perm, elem, 0);
        }
      }
      if (rec.count(INTERIOR) == 0) {
        fe->GetNodalPermutation(perm, elem, INTERIOR, 0);
        // The element is its own owner here even if it is a surface element, so interior nodes are
        // not shared with the volume neighbour.
        work.Take(rec[INTERIOR], work.interiors, INTERIOR, elem->elemNum, elem->elemNum, perm, elem, 0);
      }
    }
  }
}

// Copies the recorded nodes, already in the element's order. The inner map is sorted by entity
// type, so for ALL the order of the types follows the enum values.
void FeSpaceL2::GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type) {
  const auto rec = elemEntityNodes_.find(elem->elemNum);
  if (rec == elemEntityNodes_.end())
    RaiseError("FeSpace::GetNodesOfElement: Could not find requested element #"
               << elem->elemNum << " of region " << grid->GetRegionName(elem->regionId));
  nodes.Resize(0);
  for (const auto& [entityType, entity] : rec->second)
    if (type == ALL || type == entityType)
      for (UInt n : entity.nodes)
        nodes.Push_back(n);
}

// ---- equations -----------------------------------------------------------------------

void FeSpaceL2::CheckIterator(const EntityIterator& it, const char* text) {
  if (it.GetType() != EntityList::NODE_LIST && !HoldsElems(it.GetType()))
    RaiseError(text);
}

// The check comes first, so that an unsupported list is refused with this class's message before
// the base class touches the iterator.
void FeSpaceL2::GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof, EntityType type) {
  CheckIterator(it, "In FeSpaceH1::GetEqns(StdVector,EntityIterator,UInt):  Supplied an iterator which is not "
                    "supported by FeSpace");
  FeSpace::GetEqns(eqns, it, dof, type);
}

void FeSpaceL2::GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof) {
  CheckIterator(it, "In FeSpaceL2::GetEqns():  Supplied an iterator which is not supported by FeSpace");
  FeSpace::GetEqns(eqns, it, dof, ALL);
}

void FeSpaceL2::GetEqns(StdVector<int>& eqns, const EntityIterator& it) {
  CheckIterator(it, "In FeSpaceL2::GetEqns():  Supplied an iterator which is not supported by FeSpace");
  FeSpace::GetEqns(eqns, it);
}

// A linear search through the registered DG lists, returning null if nothing matches. The opposite
// lists are left out, as they are not handed to the function.
const Elem* FeSpaceL2::FindElem(UInt elemNum) const {
  for (const auto* lists : {&interiorSurfLists_, &exteriorSurfLists_})
    for (const auto& [region, list] : *lists)
      for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it)
        if (it.GetElem()->elemNum == elemNum)
          return it.GetElem();
  return nullptr;
}

} // namespace Tessaron
