/*
 * Keeps the table of reference shapes and answers questions about single elements from it.
 * InitShapes fills the table, and the edge and face lookups then turn the local numbers of a shape
 * into global node numbers through connect, so they end in an error for a type without an entry.
 * The edge and face numbers themselves come from the extension record, which is owned, kept
 * elsewhere or the shared empty one; SetExtended makes that choice. CorrectConnectivity reorders
 * connect and uses neither table nor record.
 */
#include "Domain/ElemMapping/Elem.hh"

#include <cstdlib>
#include <vector>

#include "Domain/ElemMapping/ShapeTableData.hh"

namespace Tessaron {

std::map<FEType, ElemShape> Elem::shapes;

// There is one such object for the whole program. ExtendedPending() recognises a record that is
// not made yet by this address, so a second empty object would not count as pending.
const ElemExtendedInfo& ElemExtendedInfo::Empty() {
  static const ElemExtendedInfo empty;
  return empty;
}

Elem::~Elem() {
  // ownsExtended starts out true with a null pointer, and deleting null does nothing, so an
  // element that never got a record needs no special case.
  if (ownsExtended)
    delete extended;
}

ElemExtendedInfo& Elem::ExtendedForUpdate() {
  if (extended == nullptr || ExtendedPending())
    SetExtended(new ElemExtendedInfo(), true);
  // Every record but the shared empty one is made writable.
  return const_cast<ElemExtendedInfo&>(*extended);
}

void Elem::SetExtended(ElemExtendedInfo* record, bool owned) {
  // Setting the record that is already in use must not free it, as the same pointer is stored
  // again just below.
  if (ownsExtended && extended != record)
    delete extended;
  extended = record != nullptr ? record : &ElemExtendedInfo::Empty();
  // A null record switches ownership off even when owned is true, so the static empty record is
  // never handed to delete.
  ownsExtended = record != nullptr && owned;
}

NcSurfElem::NcSurfElem() {
  neighbours.Reserve(1);
}

ShapeType Elem::GetShapeType(FEType type) {
  switch (type) {
  case ET_POINT: return ST_POINT;
  case ET_LINE2: case ET_LINE3: return ST_LINE;
  case ET_TRIA3: case ET_TRIA6: return ST_TRIA;
  case ET_QUAD4: case ET_QUAD8: case ET_QUAD9: return ST_QUAD;
  case ET_TET4: case ET_TET10: return ST_TET;
  case ET_HEXA8: case ET_HEXA20: case ET_HEXA27: return ST_HEX;
  case ET_PYRA5: case ET_PYRA13: case ET_PYRA14: return ST_PYRA;
  case ET_WEDGE6: case ET_WEDGE15: case ET_WEDGE18: return ST_WEDGE;
  case ET_POLYGON: return ST_POLYGON;
  case ET_POLYHEDRON: return ST_POLYHEDRON;
  default: return ST_UNDEF;
  }
}

const ElemShape& Elem::GetShapeByShapeType(ShapeType shape) {
  switch (shape) {
  case ST_UNDEF: RaiseError("Unknown shape type");
  case ST_POINT: return shapes[ET_POINT];
  case ST_LINE: return shapes[ET_LINE2];
  case ST_TRIA: return shapes[ET_TRIA3];
  case ST_QUAD: return shapes[ET_QUAD4];
  case ST_TET: return shapes[ET_TET4];
  case ST_HEX: return shapes[ET_HEXA8];
  case ST_PYRA: return shapes[ET_PYRA5];
  case ST_WEDGE: return shapes[ET_WEDGE6];
  case ST_POLYGON: return shapes[ET_POLYGON];
  case ST_POLYHEDRON: return shapes[ET_POLYHEDRON];
  default: return shapes[ET_UNDEF];
  }
}

namespace {

template <class T>
StdVector<T> ToStdVector(const std::vector<T>& values) {
  return StdVector<T>(values.begin(), values.end());
}

ElemShape MakeShape(const ShapeTableRow& row) {
  ElemShape s;
  s.dim = row.dim;
  s.order = row.order;
  s.numVertices = row.numVertices;
  s.numNodes = row.numNodes;
  s.numEdges = row.numEdges;
  s.numFaces = row.numFaces;
  s.numSurfElems = row.numSurfElems;
  s.volume = row.volume;
  s.midPointCoord.Resize(row.dim);
  for (UInt d = 0; d < row.dim; ++d)
    s.midPointCoord[d] = row.midPoint[d];
  s.nodeCoords.Resize(row.numNodes);
  for (UInt n = 0; n < row.numNodes; ++n) {
    s.nodeCoords[n].Resize(row.dim);
    // The coordinates of all nodes lie in one flat array, node after node: with dim 3, node 2
    // (counted from 0) has the entries 6, 7 and 8.
    for (UInt d = 0; d < row.dim; ++d)
      s.nodeCoords[n][d] = row.nodeCoords[n * row.dim + d];
  }
  s.edgeVertices.Resize(row.numEdges);
  s.edgeNodes.Resize(row.numEdges);
  s.edgeDirections.Resize(row.numEdges);
  for (UInt e = 0; e < row.numEdges; ++e) {
    s.edgeVertices[e] = ToStdVector(row.edgeVertices[e]);
    s.edgeNodes[e] = ToStdVector(row.edgeNodes[e]);
    s.edgeDirections[e] = row.edgeDirections[e];
  }
  s.surfElemTypes = ToStdVector(row.surfElemTypes);
  s.faceVertices.Resize(row.numFaces);
  s.faceNodes.Resize(row.numFaces);
  for (UInt f = 0; f < row.numFaces; ++f) {
    s.faceVertices[f] = ToStdVector(row.faceVertices[f]);
    s.faceNodes[f] = ToStdVector(row.faceNodes[f]);
  }
  if (row.numFaces != 0)
    s.faceDirections = ToStdVector(row.faceDirections);
  return s;
}

//! New order of the local node positions (1-based): after the correction,
//! position p holds the node that stood at position perm[p - 1].
const std::vector<UInt>* CorrectionPermutation(FEType type) {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  // A type missing here, such as ET_HEXA27, gives null. Applying an entry twice need not restore
  // the order: ET_TET4 turns a, b, c, d into d, a, b, c and then into c, d, a, b.
  static const std::map<FEType, std::vector<UInt>> perms = {
      {ET_TRIA3, {2, 1, 3}},
      {ET_TRIA6, {2, 1, 3, 4, 6, 5}},
      {ET_QUAD4, {1, 4, 3, 2}},
      {ET_PYRA5, {1, 4, 3, 2, 5}},
      {ET_QUAD8, {1, 4, 3, 2, 8, 7, 6, 5}},
      {ET_QUAD9, {1, 4, 3, 2, 8, 7, 6, 5, 9}},
      {ET_PYRA13, {1, 4, 3, 2, 5, 9, 8, 7, 6, 10, 13, 12, 11}},
      {ET_TET4, {4, 1, 2, 3}},
      {ET_TET10, {4, 1, 2, 3, 8, 5, 9, 10, 7, 6}},
      {ET_HEXA8, {5, 6, 7, 8, 1, 2, 3, 4}},
      {ET_HEXA20, {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20}},
      {ET_WEDGE6, {4, 5, 6, 1, 2, 3}},
      {ET_WEDGE15, {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9, 13, 14, 15}},
  };
  auto it = perms.find(type);
  return it == perms.end() ? nullptr : &it->second;
}

} // namespace

void Elem::InitShapes() {
  for (const ShapeTableRow& row : GetShapeTableRows())
    shapes[row.type] = MakeShape(row);
}

void Elem::GetEdgeNodes(int edgeNum, StdVector<UInt>& nodes) const {
  auto shape = shapes.find(type);
  if (Extended() != nullptr && shape != shapes.end()) {
    const StdVector<int>& edges = Extended()->edges;
    for (UInt i = 0; i < edges.GetSize(); ++i) {
      // Stored edge numbers carry a sign for the direction, the number asked for does not: with
      // edges 12, -7, 30, edgeNum 7 matches at i = 1, whereas edgeNum -7 matches nothing and ends
      // in the error below.
      if (std::abs(edges[i]) != edgeNum)
        continue;
      // An edge list that does not fit the element's type is a corrupt
      // record; answer as for an unknown edge instead of reading past it.
      if (i >= shape->second.edgeVertices.GetSize())
        break;
      const StdVector<UInt>& verts = shape->second.edgeVertices[i];
      StdVector<UInt> result(verts.GetSize());
      for (UInt k = 0; k < verts.GetSize(); ++k) {
        if (verts[k] > connect.GetSize())
          RaiseError("Element #" << elemNum << " has " << connect.GetSize()
                     << " nodes, too few for its type " << FETypeEnum.ToString(type));
        result[k] = connect[verts[k] - 1];
      }
      // The output is written only once every node was found, so an error leaves the caller's list
      // as it was.
      nodes = result;
      return;
    }
  }
  RaiseError("Could not find edge " << edgeNum << " for element #" << elemNum);
}

void Elem::GetFaceNodes(UInt faceNum, StdVector<UInt>& nodes) const {
  auto shape = shapes.find(type);
  if (Extended() != nullptr && shape != shapes.end()) {
    const StdVector<UInt>& faces = Extended()->faces;
    for (UInt i = 0; i < faces.GetSize(); ++i) {
      if (faces[i] != faceNum)
        continue;
      if (i >= shape->second.faceNodes.GetSize())
        break;
      // Unlike the edgeVertices used for edges, faceNodes includes the higher-order nodes, so a
      // face can give more nodes than it has corners.
      const StdVector<UInt>& local = shape->second.faceNodes[i];
      StdVector<UInt> result(local.GetSize());
      for (UInt k = 0; k < local.GetSize(); ++k) {
        if (local[k] > connect.GetSize())
          RaiseError("Element #" << elemNum << " has " << connect.GetSize()
                     << " nodes, too few for its type " << FETypeEnum.ToString(type));
        result[k] = connect[local[k] - 1];
      }
      nodes = result;
      return;
    }
  }
  RaiseError("Could not find face " << faceNum << " for element #" << elemNum);
}

void Elem::CorrectConnectivity(const Enum<RegionIdType>& regionNames) {
  const std::vector<UInt>* perm = CorrectionPermutation(type);
  if (perm == nullptr)
    RaiseError("Connectivity for " << FETypeEnum.ToString(type) << " element " << elemNum
               << " in region " << regionNames.ToString(regionId)
               << " is not properly oriented!");
  const UInt n = static_cast<UInt>(perm->size());
  if (connect.GetSize() != n)
    RaiseError("Connectivity for " << FETypeEnum.ToString(type) << " element " << elemNum
               << " has " << connect.GetSize() << " nodes instead of " << n);
  // A copy is needed because positions are overwritten while later ones still read the old nodes:
  // an ET_TET4 with 11, 12, 13, 14 becomes 14, 11, 12, 13, and without the copy all four positions
  // would end up as 14.
  StdVector<UInt> old(connect);
  for (UInt p = 0; p < n; ++p)
    connect[p] = old[(*perm)[p] - 1];
}

} // namespace Tessaron
