// Surface elements of discontinuous-Galerkin methods: one per face (3-D)
// or edge (2-D) of every element of given regions, paired across shared
// faces.

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The surface element on face c of the solid element: the face's nodes,
//! its face number and flag, and the element's edge numbers around it.
void FillFromFace(NcSurfElem& surf, const Elem& elem, const ElemShape& shape, UInt c) {
  // Extended() is dereferenced without a check, so MapEdges and MapFaces must have filled the
  // element's record before this runs.
  const ElemExtendedInfo& ext = *elem.Extended();
  ElemExtendedInfo& out = surf.ExtendedForUpdate();
  // The shape tables count nodes from 1 and connect is indexed from 0, hence the minus one.
  for (UInt local : shape.faceNodes[c])
    surf.connect.Push_back(elem.connect[local - 1]);
  out.faces.Push_back(ext.faces[c]);
  out.faceFlags.Push_back(ext.faceFlags[c]);
  const StdVector<UInt>& vertices = shape.faceVertices[c];
  const UInt m = vertices.GetSize();
  // Walks once around the face: a triangle gives the vertex pairs 0-1, 1-2 and 2-0, the modulo
  // closing the loop. An edge matches in either direction, and its number keeps the sign it has in
  // the solid element, which need not agree with the direction of this walk.
  for (UInt k = 0; k < m; ++k) {
    const UInt a = vertices[k], b = vertices[(k + 1) % m];
    for (UInt e = 0; e < shape.numEdges; ++e) {
      const StdVector<UInt>& pair = shape.edgeVertices[e];
      if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a))
        out.edges.Push_back(ext.edges[e]);
    }
  }
}

//! The surface element on edge c of the plane element, its nodes in the
//! direction of the global edge.
void FillFromEdge(NcSurfElem& surf, const Elem& elem, const ElemShape& shape, UInt c) {
  // MapEdges makes the number positive when the edge's first local vertex has the smaller grid
  // node number, and negative otherwise.
  const int edge = elem.Extended()->edges[c];
  surf.ExtendedForUpdate().edges.Push_back(std::abs(edge));
  const StdVector<UInt>& nodes = shape.edgeNodes[c];
  auto append = [&](UInt local) {
    surf.connect.Push_back(elem.connect[local - 1]);
    surf.locCoords.Push_back(shape.nodeCoords[local - 1]);
  };
  const StdVector<UInt>& ends = shape.edgeVertices[c];
  // The end with the smaller node number comes first, so both elements at a shared edge list its
  // nodes alike. With ends at grid nodes 7 and 3 the edge is negative and 3 is appended before 7.
  append(edge > 0 ? ends[0] : ends[1]);
  append(edge > 0 ? ends[1] : ends[0]);
  const UInt n = nodes.GetSize();
  // Entries 0 and 1 are the ends, already appended. A negative edge takes the inner nodes
  // backwards: for n = 4, k = 2 reads nodes[3] and k = 3 reads nodes[2].
  for (UInt k = 2; k < n; ++k)
    append(edge > 0 ? nodes[k] : nodes[n + 1 - k]);
}

} // namespace

// A face shared by two given elements yields two surface elements, one from each side. Results are
// appended to both lists, which are not cleared first. A face towards a region that was not given
// finds no partner and ends up in boundary.
void GridVRT::GenerateDGSurfaceElemes(std::set<RegionIdType> regions,
                                      StdVector<std::shared_ptr<NcSurfElem>>& interior,
                                      StdVector<std::shared_ptr<NcSurfElem>>& boundary) {
  std::cout << "   ++ Generating Surface Elements for DG-Methods ..." << std::flush;
  // The surface elements carry the elements' edge and face numbers.
  MapEdges();
  MapFaces();
  StdVector<Elem*> elems, regionElems;
  for (RegionIdType region : regions) {
    GetElems(regionElems, region);
    for (Elem* elem : regionElems)
      elems.Push_back(elem);
  }
  StdVector<std::shared_ptr<NcSurfElem>> made;
  made.Reserve((dim_ == 2 ? 4 : 6) * elems.GetSize());
  for (Elem* elem : elems) {
    const ElemShape& shape = Elem::shapes.at(elem->type);
    if (shape.dim != 2 && shape.dim != 3)
      RaiseError("surfelem creation for one dimensional shapes not implemented");
    for (UInt c = 0; c < shape.numSurfElems; ++c) {
      auto surf = std::make_shared<NcSurfElem>();
      // Numbers continue after the grid's own elements, and the counter carries over between
      // calls: with 100 elements and none made so far, the first gets 101.
      surf->elemNum = numElems_ + numDGSurfElems_ + 1;
      ++numDGSurfElems_;
      surf->type = shape.surfElemTypes[c];
      surf->regionId = elem->regionId;
      // Only the element it was made from is entered; the one across the face is reached through
      // neighbours.
      surf->volElems[0] = elem;
      surf->ExtendedForUpdate();
      if (shape.dim == 3)
        FillFromFace(*surf, *elem, shape, c);
      else
        FillFromEdge(*surf, *elem, shape, c);
      made.Push_back(surf);
    }
  }
  MapFaceNeighbours(made, interior, boundary, true);
  std::cout << "done" << std::endl;
}

void GridVRT::MapFaceNeighbours(StdVector<std::shared_ptr<NcSurfElem>> elems,
                                StdVector<std::shared_ptr<NcSurfElem>>& interior,
                                StdVector<std::shared_ptr<NcSurfElem>>& boundary,
                                bool conforming) {
  if (!conforming)
    RaiseError("The nonconforming case is not implemented for the calculation of surf elem "
               "neighbors");
  const UInt n = elems.GetSize();
  // Leaving here also protects the later read of elems[0], which selects the map.
  if (n == 0)
    return;
  // Positions of the elements by face number (surfaces) or edge number (lines).
  std::map<UInt, std::vector<UInt>> byFace, byEdge;
  for (UInt i = 0; i < n; ++i) {
    const NcSurfElem& elem = *elems[i];
    const UInt dim = Elem::shapes.at(elem.type).dim;
    if (dim != 1 && dim != 2)
      RaiseError("Unsupported dimension");
    const ElemExtendedInfo* ext = elem.Extended();
    if (ext == nullptr || (dim == 2 ? ext->faces.GetSize() : ext->edges.GetSize()) == 0)
      RaiseError("Surface element #" << elem.elemNum << " has no " << (dim == 2 ? "face" : "edge")
                 << " number: the grid's " << (dim == 2 ? "faces" : "edges")
                 << " must be numbered first");
    // The edge's sign is dropped so that both directions fall into one group.
    if (dim == 2)
      byFace[ext->faces[0]].push_back(i);
    else
      byEdge[static_cast<UInt>(std::abs(ext->edges[0]))].push_back(i);
  }
  // Only one of the two maps is walked below, so a mixed list would lose the elements of the
  // other.
  if (!byFace.empty() && !byEdge.empty())
    RaiseError("Supplied an invlid SufelemList: Edge and facemaps have entries. This is not "
               "allowed rigth now");

  // The split is just an estimate to save regrowth: 110 elements reserve 105 and 6 places.
  interior.Reserve(interior.GetSize() + static_cast<UInt>(std::ceil(0.95 * n)));
  boundary.Reserve(boundary.GetSize() + static_cast<UInt>(std::ceil(0.05 * n)));
  const auto& groups = Elem::shapes.at(elems[0]->type).dim == 2 ? byFace : byEdge;
  // The map is ordered, so the results come out by ascending face or edge number, and within a
  // group in list order.
  for (const auto& [key, members] : groups) {
    if (members.size() == 1) {
      boundary.Push_back(elems[members[0]]);
      continue;
    }
    // Every member is linked to all others of its group, so three elements meeting at one edge get
    // two neighbours each.
    for (UInt i : members) {
      for (UInt j : members)
        if (j != i)
          elems[i]->neighbours.Push_back(elems[j]);
      interior.Push_back(elems[i]);
    }
  }
}

// Undoes the mutual links set by MapFaceNeighbours; the elements stay in the list, and null
// entries are skipped.
void GridVRT::ReleaseFaceNeighbours(StdVector<std::shared_ptr<NcSurfElem>>& elems) {
  for (const auto& elem : elems)
    if (elem)
      elem->neighbours.Clear();
}

} // namespace Tessaron
