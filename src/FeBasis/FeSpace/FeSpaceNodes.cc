// Placing the carriers of a function's unknowns (grid nodes, or virtual
// nodes per vertex, edge, face and interior) and marking the dofs of its
// Dirichlet conditions and constraints.
#include <algorithm>
#include <vector>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"

namespace Tessaron {

// True for the three list types whose iterators give elements. Carrier assignment skips other
// lists, while the position lookup for virtual nodes refuses those that are not node lists either.
bool FeSpace::HoldsElems(int listType) {
  return listType == EntityList::ELEM_LIST || listType == EntityList::SURF_ELEM_LIST ||
         listType == EntityList::NC_ELEM_LIST;
}

namespace {

//! Counts of one entity type, checked against the number of entities.
void CheckCountLength(const StdVector<UInt>& counts, UInt expected, const Elem* elem, BaseFE::EntityType type) {
  // An empty array is accepted and means that no carriers are wanted on this type of entity.
  // Otherwise there must be one count per entity, so an element with 4 edges gives 4 edge counts
  // or none.
  if (counts.GetSize() != 0 && counts.GetSize() != expected)
    RaiseError("Element #" << elem->elemNum << ": its reference element gives " << counts.GetSize()
               << " counts of " << EntityTypeEnum.ToString(type) << " functions, but the element has " << expected
               << " such entities");
}
} // namespace

const ElemExtendedInfo& FeSpace::EntitiesOf(const Elem* elem) {
  // Edge and face numbers must exist before carriers are placed, which is why AssignVirtualNodes
  // maps edges and faces ahead of its walk.
  if (elem->Extended() == nullptr)
    RaiseError("Element #" << elem->elemNum << " has no edge and face numbers");
  return *elem->Extended();
}

void FeSpace::AssignNodes() {
  std::shared_ptr<BaseFeFunction> function = LockFunction("AssignNodes");
  // The function's regions are stored in the space before either scheme places its carriers.
  regions = function->GetRegions();
  if (UsesVirtualNodes())
    AssignVirtualNodes();
  else
    AssignGridNodes();
}

void FeSpace::AssignGridNodes() {
  std::shared_ptr<BaseFeFunction> function = LockFunction("AssignGridNodes");
  Grid* g = function->GetGrid();
  if (g == nullptr)
    RaiseError("FeSpace::AssignGridNodes: the finite-element function has no grid");
  const StdVector<std::shared_ptr<EntityList>> lists = function->GetEntityLists();
  CarrierLists& vertices = entityCarriers[VERTEX];
  StdVector<UInt> nodes;
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    if (!HoldsElems(lists[l]->GetType()))
      continue;
    g->GetNodesByName(nodes, lists[l]->GetName());
    // A grid node is its own carrier: node 17 gets the list {17}. The insertion succeeds only the
    // first time, so nodes shared by several lists are entered once.
    for (UInt n : nodes)
      if (nodeCarriers.emplace(n, StdVector<UInt>(1, n)).second)
        vertices[n] = StdVector<UInt>(1, n);
  }
  for (const auto& [node, carriers] : nodeCarriers)
    carrierEntityType[carriers[0]] = VERTEX;
}

// Gives an entity count new carriers with consecutive numbers and records their type. With counter
// at 10 and count 3 the list gets 11, 12 and 13, and counter ends at 13. Incrementing before use
// means that the starting value itself is never handed out.
void FeSpace::AppendCarriers(StdVector<UInt>& list, UInt count, EntityType type, UInt& counter) {
  if (list.GetSize() == 0 && count > 0) {
    // A new list: a slice of the carrier store, no allocation of its own.
    carrierStore.Wrap(list, count, 0);
    for (UInt k = 0; k < count; ++k) {
      list[k] = ++counter;
      carrierEntityType[counter] = type;
    }
    return;
  }
  // An empty list with a count of 0 also arrives here and stays empty.
  list.Reserve(list.GetSize() + count);
  for (UInt k = 0; k < count; ++k) {
    list.Push_back(++counter);
    carrierEntityType[counter] = type;
  }
}

void FeSpace::AssignVirtualNodes() {
  std::shared_ptr<BaseFeFunction> function = LockFunction("AssignVirtualNodes");
  Grid* g = function->GetGrid();
  if (g == nullptr)
    RaiseError("FeSpace::AssignVirtualNodes: the finite-element function has no grid");
  // The walk reads each element's edge and face numbers, and the table sizes below use the edge
  // and face counts, so both maps have to be made first.
  g->MapEdges();
  g->MapFaces();
  const StdVector<std::shared_ptr<EntityList>> lists = function->GetEntityLists();
  // One carrier per entity is what low orders need; sized once, the tables
  // are not rehashed while a large grid is walked.
  std::size_t numListElems = 0;
  for (UInt l = 0; l < lists.GetSize(); ++l)
    numListElems += HoldsElems(lists[l]->GetType()) ? lists[l]->GetSize() : 0;
  entityCarriers[VERTEX].reserve(g->GetNumNodes());
  entityCarriers[EDGE].reserve(g->GetNumEdges());
  entityCarriers[FACE].reserve(g->GetNumFaces());
  carrierEntityType.reserve(std::size_t(g->GetNumNodes()) + g->GetNumEdges() + g->GetNumFaces() + numListElems);
  // One walk object serves all lists. Its counter runs on from element to element and across
  // entity types, which keeps carrier numbers unique in the whole space.
  CarrierWalk walk;
  walk.nodeEntries.reserve(g->GetNumNodes());
  for (UInt l = 0; l < lists.GetSize(); ++l) {
    if (!HoldsElems(lists[l]->GetType()))
      continue;
    // GetFe is called while the space is still being finalized, so each element in the lists must
    // already have a mapped reference element.
    for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it)
      AssignElemCarriers(it.GetElem(), GetFe(it), walk);
  }
  // In ascending node order each entry goes in at the end of the tree.
  std::sort(walk.nodeEntries.begin(), walk.nodeEntries.end());
  for (const auto& [node, carrier] : walk.nodeEntries) {
    // The hinted try_emplace returns only an iterator, so the change in size tells whether the
    // node is new. A node that already has an entry keeps it.
    const std::size_t before = nodeCarriers.size();
    const auto entry = nodeCarriers.try_emplace(nodeCarriers.end(), node);
    if (nodeCarriers.size() != before)
      carrierStore.Wrap(entry->second, 1, carrier);
  }
  ReportVirtualNodes();
}

// Places the carriers of one element in the order vertices, edges, faces, interior. Starting from
// counter 0, an element with one function on each of 4 vertices and 4 edges, none on faces and one
// inside gets 1 to 4, 5 to 8 and 9. Entities already met through a neighbour keep their numbers,
// and this sharing is what couples elements.
void FeSpace::AssignElemCarriers(const Elem* elem, BaseFE* fe, CarrierWalk& walk) {
  const auto shapeEntry = Elem::shapes.find(elem->type);
  if (shapeEntry == Elem::shapes.end())
    RaiseError("Element #" << elem->elemNum << " has a type without reference shape");
  const ElemShape& shape = shapeEntry->second;
  StdVector<UInt>& counts = walk.counts;
  UInt& counter = walk.counter;

  CarrierLists& vertices = entityCarriers[VERTEX];
  fe->GetNumFncsPerEntity(counts, VERTEX);
  CheckCountLength(counts, shape.numVertices, elem, VERTEX);
  for (UInt i = 0; i < shape.numVertices; ++i) {
    const UInt n = elem->connect[i];
    // The access creates the vertex's entry even when no carriers follow, so the entity counts in
    // the report include vertices without any.
    StdVector<UInt>& carriers = vertices[n];
    if (counts.GetSize() == 0)
      continue;
    // The first element that reaches a vertex decides its carriers.
    if (carriers.GetSize() > 0)
      continue;
    AppendCarriers(carriers, counts[i], VERTEX, counter);
    // The node entry comes with the vertex's carriers; a vertex without
    // carriers gets none.
    if (carriers.GetSize() > 0)
      walk.nodeEntries.emplace_back(n, carriers[carriers.GetSize() - 1]);
  }

  const ElemExtendedInfo& ext = EntitiesOf(elem);
  CarrierLists& edges = entityCarriers[EDGE];
  fe->GetNumFncsPerEntity(counts, EDGE);
  CheckCountLength(counts, shape.numEdges, elem, EDGE);
  // This check does not depend on the counts, because the loop below reads an edge number for
  // every edge even when there are no edge functions.
  if (ext.edges.GetSize() < shape.numEdges)
    RaiseError("Element #" << elem->elemNum << " has " << ext.edges.GetSize() << " edge numbers for "
               << shape.numEdges << " edges");
  for (UInt i = 0; i < shape.numEdges; ++i) {
    // The sign is dropped for the key, so elements that hold an edge as 12 and as -12 share one
    // list.
    const UInt k = static_cast<UInt>(ext.edges[i] < 0 ? -ext.edges[i] : ext.edges[i]);
    StdVector<UInt>& carriers = edges[k];
    if (counts.GetSize() == 0)
      continue;
    // Neighbours must agree on a shared edge. If the first element placed 2 carriers there and the
    // next one asks for 1, the error stops the assignment.
    if (carriers.GetSize() == 0)
      AppendCarriers(carriers, counts[i], EDGE, counter);
    else if (carriers.GetSize() != counts[i])
      RaiseError("Edge " << i + 1 << ", edge #" << k << " of element #" << elem->elemNum << " got already "
                 << carriers.GetSize() << " virtual nodes and is now assigned " << counts[i] << " virtual nodes");
  }

  CarrierLists& faces = entityCarriers[FACE];
  fe->GetNumFncsPerEntity(counts, FACE);
  CheckCountLength(counts, shape.numFaces, elem, FACE);
  // Face numbers are read only when there are face counts, so an element without face functions
  // may lack them.
  if (counts.GetSize() > 0 && ext.faces.GetSize() < shape.numFaces)
    RaiseError("Element #" << elem->elemNum << " has " << ext.faces.GetSize() << " face numbers for "
               << shape.numFaces << " faces");
  for (UInt i = 0; i < counts.GetSize(); ++i) {
    StdVector<UInt>& carriers = faces[ext.faces[i]];
    if (carriers.GetSize() == 0)
      AppendCarriers(carriers, counts[i], FACE, counter);
    else if (carriers.GetSize() != counts[i])
      RaiseError("Face " << i + 1 << " of element #" << elem->elemNum << " got already " << carriers.GetSize()
                 << " virtual nodes and is now assigned " << counts[i] << " virtual nodes");
  }

  fe->GetNumFncsPerEntity(counts, INTERIOR);
  CheckCountLength(counts, 1, elem, INTERIOR);
  if (counts.GetSize() == 0)
    return;
  // An interior belongs to one element alone. Finding carriers here means the element was walked
  // twice, for instance because two lists contain it.
  StdVector<UInt>& interior = entityCarriers[INTERIOR][elem->elemNum];
  if (interior.GetSize() > 0)
    RaiseError("Interior of element #" << elem->elemNum << " got already " << interior.GetSize()
               << " virtual nodes and is now assigned " << counts[0] << " virtual nodes");
  AppendCarriers(interior, counts[0], INTERIOR, counter);
}

void FeSpace::ReportVirtualNodes() {
  std::shared_ptr<ParamNode> report = infoNode->Get("virtualNodes");
  // Each carrier lies in the list of one entity of its type: counting the
  // carriers by type gives the lengths of the lists summed per type.
  std::vector<UInt> carriersOfType;
  for (const auto& [carrier, type] : carrierEntityType) {
    // Negative types cannot index the count array and are left out.
    if (type < 0)
      continue;
    if (std::size_t(type) >= carriersOfType.size())
      carriersOfType.resize(std::size_t(type) + 1, 0);
    ++carriersOfType[std::size_t(type)];
  }
  UInt total = 0;
  for (int type : {VERTEX, EDGE, FACE, INTERIOR}) {
    // A lookup with find keeps types that were never assigned out of both the map and the report.
    const auto entities = entityCarriers.find(type);
    if (entities == entityCarriers.end())
      continue;
    const UInt carriers = std::size_t(type) < carriersOfType.size() ? carriersOfType[std::size_t(type)] : 0;
    std::shared_ptr<ParamNode> node = report->Get(EntityTypeEnum.ToString(static_cast<EntityType>(type)));
    node->Get("numEntitiies")->SetValue(static_cast<UInt>(entities->second.size()));
    node->Get("numVirtualNodes")->SetValue(carriers);
    total += carriers;
  }
  report->Get("numVirtualNodes")->SetValue(total);
}

// Returns the markers of a carrier, one per dof, and creates them as NOBC on first use. Carriers
// that no condition touches therefore get no entry from the marking.
StdVector<int>& FeSpace::MarkersOf(UInt carrier, UInt numDofs) {
  StdVector<int>& markers = carrierBcTypes[carrier];
  if (markers.GetSize() == 0)
    markers.Resize(numDofs, NOBC);
  return markers;
}

void FeSpace::CheckConditionList(const std::shared_ptr<EntityList>& list) {
  // The other checks and messages read the list's name, so this check has to run first.
  if (!list)
    RaiseError("A boundary condition of the finite-element function has no entity list");
}

void FeSpace::CheckConditionDof(UInt dof, UInt numDofs, const std::shared_ptr<EntityList>& list) {
  if (dof >= numDofs)
    RaiseError("The condition on '" << list->GetName() << "' names dof " << dof << ", but the function has "
               << numDofs << " dofs");
}

// Marks the dofs of the Dirichlet conditions on all carriers of their lists and returns the number
// of dofs, which MarkConstraints needs for its own checks.
UInt FeSpace::MarkDirichletConditions() {
  std::shared_ptr<BaseFeFunction> function = feFunction.lock();
  if (!function)
    RaiseError("No FeFunction set at FeSpace");
  if (!function->GetResultInfo())
    RaiseError("No resultinfo associated with feFunction");
  const UInt numDofs = GetNumDofs();
  // Homogeneous, then inhomogeneous conditions: IDBC replaces HDBC.
  auto mark = [&](const std::shared_ptr<EntityList>& list, const std::set<UInt>& dofs, BcType marker) {
    CheckConditionList(list);
    // All dofs of a condition are checked before any marker is written, since they index the
    // marker arrays directly.
    for (UInt dof : dofs)
      CheckConditionDof(dof, numDofs, list);
    StdVector<UInt> carriers;
    GetNodesOfEntities(carriers, list, ALL);
    for (UInt c : carriers) {
      StdVector<int>& markers = MarkersOf(c, numDofs);
      for (UInt dof : dofs) {
        // A carrier can be reached by several conditions or entities; a dof that is already IDBC
        // is not counted again.
        if (marker == IDBC && markers[dof] == IDBC)
          continue;
        markers[dof] = marker;
        ++bcTypeCounts[marker];
      }
    }
  };
  StdVector<std::shared_ptr<HomDirichletBc>>& hom = function->GetHomDirichletBcs();
  for (UInt i = 0; i < hom.GetSize(); ++i)
    mark(hom[i]->entities, hom[i]->dofs, HDBC);
  StdVector<std::shared_ptr<InhomDirichletBc>>& inhom = function->GetInhomDirichletBcs();
  for (UInt i = 0; i < inhom.GetSize(); ++i)
    mark(inhom[i]->entities, inhom[i]->dofs, IDBC);
  return numDofs;
}

// The argument is evaluated first, so Dirichlet markers are in place before constraints are
// marked, and a constraint replaces the marker of its slave dof. With false, every carrier except
// the master becomes a copy.
void FeSpace::MarkDirichletDofs() { MarkConstraints(MarkDirichletConditions(), false); }

// Ties the slave dof of each carrier in a record's list to the master dof of the first carrier.
// For carriers 5, 8, 5, 9 the master is 5, and 8 and 9 become copies of it.
void FeSpace::MarkConstraints(UInt numDofs, bool onlyVertexCopies) {
  StdVector<std::shared_ptr<ConstraintBc>>& records = LockFunction("MarkDirichletDofs")->GetConstraintBcs();
  StdVector<UInt> carriers, vertices;
  for (UInt i = 0; i < records.GetSize(); ++i) {
    const ConstraintBc& record = *records[i];
    CheckConditionList(record.entities);
    CheckConditionDof(record.masterDof, numDofs, record.entities);
    CheckConditionDof(record.slaveDof, numDofs, record.entities);
    GetNodesOfEntities(carriers, record.entities, ALL);
    if (carriers.GetSize() == 0)
      continue;
    std::set<UInt> isVertex;
    if (onlyVertexCopies) {
      GetNodesOfEntities(vertices, record.entities, VERTEX);
      isVertex.insert(vertices.begin(), vertices.end());
    }
    // The order in which GetNodesOfEntities returns the carriers decides the master, whose own
    // markers are not changed here.
    const UInt master = carriers[0];
    // Carriers shared by several entities of the list come again; none
    // becomes a copy of itself or of the master twice.
    std::set<UInt> done = {master};
    for (UInt k = 1; k < carriers.GetSize(); ++k) {
      const UInt c = carriers[k];
      if (!done.insert(c).second)
        continue;
      StdVector<int>& markers = MarkersOf(c, numDofs);
      // In this mode only vertex carriers are tied to the master; those on edges, faces and
      // interiors get a homogeneous Dirichlet marker on the slave dof instead.
      if (onlyVertexCopies && isVertex.count(c) == 0) {
        markers[record.slaveDof] = HDBC;
        continue;
      }
      markers[record.slaveDof] = CS;
      // The key is the pair of carrier and slave dof, so a later record for the same pair replaces
      // the earlier master.
      constraints[{c, record.slaveDof}] = {master, record.masterDof};
      ++bcTypeCounts[CS];
    }
  }
}

} // namespace Tessaron
