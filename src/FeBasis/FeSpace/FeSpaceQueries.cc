// The questions assembly, conditions and result extraction ask of a
// numbered space: carriers and equations of elements, entities and lists,
// volume neighbours and integration rules.
#include <set>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/RegionList.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

namespace {
// Turns elements, nodes and lists into carriers and equation numbers, using the tables
// entityCarriers, nodeCarriers and carrierEqns. Element queries run through GetNodesOfElement,
// which gathers carriers, and then CollectEqns, which reads their equations; GetElemEqns puts a
// cache in front of the two. List queries repeat the entity query at each iterator step and merge
// the results. The numbering must exist before equations are asked for, because CollectEqns raises
// an error for a carrier without an entry. Finding a volume neighbour and deriving the integration
// order rest on the space's regions and settings instead.
bool Selects(BaseFE::EntityType asked, BaseFE::EntityType type) { return asked == BaseFE::ALL || asked == type; }

//! The carriers of one entity, or null when the table or the entity is absent.
const StdVector<UInt>* Find(const std::unordered_map<int, FeSpace::CarrierLists>& table,
                            int type, UInt number) {
  const auto entities = table.find(type);
  if (entities == table.end())
    return nullptr;
  const auto carriers = entities->second.find(number);
  return carriers == entities->second.end() ? nullptr : &carriers->second;
}
} // namespace

// Appends in the order in which this element sees the edge or face, not in stored order. With
// stored carriers {20, 21} and the permutation {1, 0} the element receives 21, 20. Nothing already
// in nodes is touched, so the caller clears it.
void FeSpace::AppendEntityCarriers(StdVector<UInt>& nodes, const Elem* elem, BaseFE* fe, EntityType type) {
  const auto table = entityCarriers.find(type);
  if (table == entityCarriers.end() || table->second.empty())
    return;
  const ElemExtendedInfo& ext = EntitiesOf(elem);
  const UInt count = type == EDGE ? ext.edges.GetSize() : ext.faces.GetSize();
  StdVector<UInt> perm;
  for (UInt i = 0; i < count; ++i) {
    // Edge numbers carry a sign, but the table is keyed by the positive number: -7 and 7 both look
    // up entry 7.
    const int signedNumber = type == EDGE ? ext.edges[i] : static_cast<int>(ext.faces[i]);
    const UInt k = static_cast<UInt>(signedNumber < 0 ? -signedNumber : signedNumber);
    const auto entry = table->second.find(k);
    // An entity without carriers is passed over silently; GetNodesOfElement raises the error if
    // the whole element ends up with none.
    if (entry == table->second.end() || entry->second.GetSize() == 0)
      continue;
    const StdVector<UInt>& c = entry->second;
    if (!fe->HasNodalPermutation()) {
      for (UInt j = 0; j < c.GetSize(); ++j)
        nodes.Push_back(c[j]);
      continue;
    }
    fe->GetNodalPermutation(perm, elem, type, i);
    // The length of perm, not that of the stored list, decides how many carriers are appended, so
    // a shorter permutation picks a subset.
    for (UInt j = 0; j < perm.GetSize(); ++j) {
      if (perm[j] >= c.GetSize())
        RaiseError("Element #" << elem->elemNum << ": the permutation of its local " << EntityTypeEnum.ToString(type)
                   << " " << i + 1 << " names carrier " << perm[j] << " of " << c.GetSize());
      nodes.Push_back(c[perm[j]]);
    }
  }
}

// Carriers come out as vertices, edges, faces, then interior, and CollectEqns keeps this order.
// The position of an equation in an element's list therefore depends on the sequence of these
// blocks.
void FeSpace::GetNodesOfElement(StdVector<UInt>& nodes, const Elem* elem, EntityType type) {
  nodes.Resize(0);
  BaseFE* fe = GetFe(elem->elemNum);
  if (Selects(type, VERTEX))
    for (UInt i = 0; i < elem->connect.GetSize(); ++i)
      if (const StdVector<UInt>* c = Find(entityCarriers, VERTEX, elem->connect[i]))
        for (UInt j = 0; j < c->GetSize(); ++j)
          nodes.Push_back((*c)[j]);
  if (Selects(type, EDGE))
    AppendEntityCarriers(nodes, elem, fe, EDGE);
  if (Selects(type, FACE))
    AppendEntityCarriers(nodes, elem, fe, FACE);
  if (Selects(type, INTERIOR))
    if (const StdVector<UInt>* c = Find(entityCarriers, INTERIOR, elem->elemNum))
      for (UInt j = 0; j < c->GetSize(); ++j)
        nodes.Push_back((*c)[j]);
  // Also raised when the element exists but has no carriers of the requested type, for example
  // when EDGE is asked of a space that holds vertex carriers only.
  if (nodes.GetSize() == 0)
    RaiseError("FeSpace::GetNodesOfElement: Could not find requested element #"
               << elem->elemNum << " of region " << (grid ? grid->GetRegionName(elem->regionId) : std::string()));
}

// A negative dof selects all dofs, listed carrier by carrier. If carrier 3 has equations {1, 2}
// and carrier 8 has {5, 0}, dof -1 gives 1, 2, 5, 0 and dof 1 gives 2, 0. Zeros and negative slave
// entries are passed on, so callers must expect them.
void FeSpace::CollectEqns(StdVector<int>& eqns, const StdVector<UInt>& carriers, int dof) const {
  const UInt numDofs = GetNumDofs();
  if (dof >= 0 && static_cast<UInt>(dof) >= numDofs)
    RaiseError("FeSpace: dof " << dof << " was asked for, but the function has " << numDofs << " dofs");
  eqns.Resize(0);
  eqns.Reserve(carriers.GetSize() * (dof < 0 ? numDofs : 1));
  for (UInt i = 0; i < carriers.GetSize(); ++i) {
    const auto entry = carrierEqns.find(carriers[i]);
    if (entry == carrierEqns.end())
      RaiseError("FeSpace: carrier " << carriers[i] << " has no equation numbers; the space is not numbered");
    if (dof >= 0) {
      eqns.Push_back(entry->second[dof]);
      continue;
    }
    for (UInt j = 0; j < numDofs; ++j)
      eqns.Push_back(entry->second[j]);
  }
}

void FeSpace::GetElemEqns(StdVector<int>& eqns, const Elem* elem) {
  const UInt slot = lastElemNum.GetIndex();
  // The size test keeps a slot that was never filled from counting as a hit when its initial
  // number happens to equal the element's. A hit does not consult carrierEqns, so cached lists are
  // valid only as long as the numbering they were read from.
  if (lastElemNum[slot] == elem->elemNum && elemEqnsCache[slot].GetSize() > 0) {
    eqns = elemEqnsCache[slot];
    return;
  }
  GetNodesOfElement(nodeBuffer[slot], elem, ALL);
  CollectEqns(eqns, nodeBuffer[slot], -1);
  // The slot is updated after both lookups have succeeded; an error in either leaves the previous
  // number and list together.
  lastElemNum[slot] = elem->elemNum;
  elemEqnsCache[slot] = eqns;
}

void FeSpace::GetEqns(StdVector<int>& eqns, const EntityIterator& it) {
  // Nodes take the uncached path, because the cache is keyed by element number.
  if (it.GetType() == EntityList::NODE_LIST) {
    GetEqns(eqns, it, ALL);
    return;
  }
  if (!HoldsElems(it.GetType()))
    RaiseError("In FeSpace::GetEqns(): Supplied an iterator which is not supported by FeSpace");
  GetElemEqns(eqns, it.GetElem());
}

void FeSpace::EntityCarriers(StdVector<UInt>& carriers, const EntityIterator& it, EntityType type) {
  carriers.Resize(0);
  if (it.GetType() == EntityList::NODE_LIST) {
    // A node yields its first carrier and type plays no part. A node unknown to the space gives an
    // empty list, whereas an element without carriers is an error.
    const auto node = nodeCarriers.find(it.GetNode());
    if (node != nodeCarriers.end())
      carriers.Push_back(node->second[0]);
    return;
  }
  if (!HoldsElems(it.GetType()))
    RaiseError("In FeSpace::GetEqns(StdVector,EntityIterator,UInt):  Supplied an iterator which is not supported by "
               "FeSpace");
  GetNodesOfElement(carriers, it.GetElem(), type);
}

void FeSpace::GetEqns(StdVector<int>& eqns, const EntityIterator& it, EntityType type) {
  StdVector<UInt> carriers;
  EntityCarriers(carriers, it, type);
  CollectEqns(eqns, carriers, -1);
}

void FeSpace::GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof, EntityType type) {
  StdVector<UInt> carriers;
  EntityCarriers(carriers, it, type);
  CollectEqns(eqns, carriers, static_cast<int>(dof));
}

void FeSpace::GetEqns(StdVector<int>& eqns, const EntityIterator& it, UInt dof) { GetEqns(eqns, it, dof, ALL); }

// The set merges equations shared by neighbouring entities and sorts them: {1, 2, 0} and {2, -3}
// become -3, 0, 1, 2. The result has no relation to the order of the list or to local element
// positions.
void FeSpace::ListEqns(StdVector<int>& eqns, const EntityList& list, int dof, EntityType type) {
  std::set<int> all;
  StdVector<int> some;
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    if (dof < 0)
      GetEqns(some, it, type);
    else
      GetEqns(some, it, static_cast<UInt>(dof), type);
    all.insert(some.begin(), some.end());
  }
  eqns.Resize(0);
  eqns.Reserve(static_cast<UInt>(all.size()));
  for (int e : all)
    eqns.Push_back(e);
}

void FeSpace::GetListEqns(StdVector<int>& eqns, std::shared_ptr<EntityList> list, UInt dof, EntityType type) {
  ListEqns(eqns, *list, static_cast<int>(dof), type);
}

void FeSpace::GetListEqns(StdVector<int>& eqns, std::shared_ptr<EntityList> list, EntityType type) {
  ListEqns(eqns, *list, -1, type);
}

void FeSpace::GetNodesOfEntities(StdVector<UInt>& nodes, std::shared_ptr<EntityList> list, EntityType type) {
  nodes.Resize(0);
  StdVector<UInt> some;
  // With virtual nodes, carrier numbers are not grid node numbers, so they must be looked up
  // through the carrier tables. Nothing is merged here: a carrier shared by two elements of the
  // list appears twice.
  if (useVirtualNodes != 0) {
    switch (list->GetType()) {
    case EntityList::ELEM_LIST:
    case EntityList::SURF_ELEM_LIST:
    case EntityList::NC_ELEM_LIST:
      for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
        GetNodesOfElement(some, it.GetElem(), type);
        for (UInt c : some)
          nodes.Push_back(c);
      }
      return;
    case EntityList::NODE_LIST:
      for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
        const auto entry = nodeCarriers.find(it.GetNode());
        if (entry != nodeCarriers.end())
          for (UInt c : entry->second)
            nodes.Push_back(c);
      }
      return;
    case EntityList::REGION_LIST: {
      StdVector<Elem*> elems;
      for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it) {
        list->GetGrid()->GetElems(elems, it.GetRegion());
        for (UInt e = 0; e < elems.GetSize(); ++e) {
          GetNodesOfElement(some, elems[e], type);
          for (UInt c : some)
            nodes.Push_back(c);
        }
      }
      return;
    }
    default:
      RaiseError("FeSpace::GetNodesOfEntities: Called with a list which is not supported ");
    }
  }
  StdVector<UInt> candidates;
  // Without virtual nodes a carrier number is a grid node number, so the nodes of the list are
  // candidates themselves. Lists of other kinds are resolved by name through the grid, and type is
  // not used.
  if (list->GetType() == EntityList::NODE_LIST) {
    for (EntityIterator it = list->GetIterator(); !it.IsEnd(); ++it)
      candidates.Push_back(it.GetNode());
  } else {
    std::shared_ptr<BaseFeFunction> function = LockFunction("GetNodesOfEntities");
    if (function->GetGrid() == nullptr)
      RaiseError("FeSpace::GetNodesOfEntities: the finite-element function has no grid");
    function->GetGrid()->GetNodesByName(candidates, list->GetName());
  }
  // Nodes that carry no unknowns of this space are dropped.
  for (UInt n : candidates)
    if (carrierEntityType.count(n) > 0)
      nodes.Push_back(n);
}

void FeSpace::GetElems(ElemSet& elems) {
  // Adds to elems without clearing it; lists that hold no elements, such as node lists, contribute
  // nothing.
  const StdVector<std::shared_ptr<EntityList>> lists = LockFunction("GetElems")->GetEntityLists();
  for (UInt l = 0; l < lists.GetSize(); ++l)
    if (HoldsElems(lists[l]->GetType()))
      for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it)
        elems.insert(it.GetElem());
}

// The dimension of the element decides the route: equal to the grid's, it is its own volume
// element; one lower, its stored neighbours are searched; lower still, as for a line in a 3D grid,
// the search goes through the elements attached to its edge.
const Elem* FeSpace::GetVolElemOfSurfElem(const Elem* elem) {
  const auto shape = Elem::shapes.find(elem->type);
  if (shape == Elem::shapes.end())
    RaiseError("Element #" << elem->elemNum << " has a type without reference shape");
  const UInt a = shape->second.dim;
  const UInt g = grid->GetDim();
  if (a == g)
    return elem;
  if (g == a + 1) {
    if (skipVolNeighbour)
      return elem;
    const SurfElem* surf = dynamic_cast<const SurfElem*>(elem);
    if (surf == nullptr)
      RaiseError("Element #" << elem->elemNum << " of region " << grid->GetRegionName(elem->regionId)
                 << " is one dimension below the grid but no surface element");
    // The first neighbour in a region of this space wins, so at an interface between two such
    // regions the order of volElems decides. Null entries stand for an absent neighbour.
    for (const Elem* vol : surf->volElems)
      if (vol != nullptr && regions.count(vol->regionId) > 0)
        return vol;
    RaiseError("Could not find a suitable volume neighbor for surface element #"
               << elem->elemNum << " in region " << grid->GetRegionName(elem->regionId) << ".");
  }
  // A line has exactly one edge. Edges are mapped on demand when that information is absent, which
  // must happen before the edge number is read below.
  if (elem->Extended() == nullptr || elem->Extended()->edges.GetSize() != 1)
    grid->MapEdges();
  const ElemExtendedInfo& ext = EntitiesOf(elem);
  if (ext.edges.GetSize() == 0)
    RaiseError("Could not find a suitable volume neighbor for  element #" << elem->elemNum << ". ");
  const UInt edge = static_cast<UInt>(ext.edges[0] < 0 ? -ext.edges[0] : ext.edges[0]);
  // Edge numbers start at 1, so 0 and numbers above the edge count are rejected before GetEdge is
  // called.
  if (edge == 0 || edge > grid->GetNumEdges())
    RaiseError("Could not find a suitable volume neighbor for  element #" << elem->elemNum << ". ");
  const StdVector<Elem*>& attached = grid->GetEdge(edge);
  for (UInt i = 0; i < attached.GetSize(); ++i) {
    const Elem* vol = attached[i];
    const auto volShape = Elem::shapes.find(vol->type);
    // The attached elements are filtered by full grid dimension and by region, so
    // lower-dimensional elements on the same edge are passed over.
    if (volShape != Elem::shapes.end() && volShape->second.dim == g && regions.count(vol->regionId) > 0)
      return vol;
  }
  RaiseError("Could not find a suitable volume neighbor for  element #" << elem->elemNum << ". ");
}

void FeSpace::GetIntegration(BaseFE* fe, RegionIdType region, IntScheme::IntegMethod& method,
                             IntegOrder& order) const {
  auto entry = regionIntegration.find(region);
  // Key -2 holds the default settings for regions without an entry of their own.
  if (entry == regionIntegration.end())
    entry = regionIntegration.find(-2);
  if (entry == regionIntegration.end())
    RaiseError("FeSpace::GetIntegration: region " << region
               << " has no integration settings and the space has no default entry (-2)");
  const RegionIntegration& e = entry->second;
  method = e.method;
  if (!e.relative) {
    order = e.order;
    return;
  }
  IntegOrder p;
  // Orders per direction are used for Gauss rules only; other methods get the highest order of the
  // element in all directions.
  if (method == IntScheme::GAUSS && !fe->IsIsotropic()) {
    StdVector<UInt> orders;
    fe->GetAnisoOrder(orders);
    p.SetAnisoOrder(orders);
  } else {
    p.SetIsoOrder(fe->GetMaxOrder());
  }
  if (spaceType == SPACE_HCURL)
    p += 1;
  // For a relative entry the configured order is an offset. Offset 0 and element order 2 give (2 +
  // 1) * 2 - 1 = 5; in SPACE_HCURL the order is first raised to 3, which gives 7.
  order = e.order;
  order += (p + 1) * 2 - 1;
}

} // namespace Tessaron
