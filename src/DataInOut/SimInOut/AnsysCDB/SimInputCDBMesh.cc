/*
 * Transfers the collected nodes, elements, regions and groups to a Grid, translating file numbers
 * into consecutive grid numbers from 1. ReadMesh drives it: nodes first, then the elements of
 * regionElemSet_ with their regions, then the element groups. Unless surfElemsMode_ is 2, the
 * faces of volume elements lying wholly in a node group become new surface elements, numbered
 * behind the existing ones. Node groups not used up on the way end as named nodes. The subset
 * searches need the entries of the node groups in ascending order.
 */
#include <algorithm>
#include <iostream>

#include "DataInOut/SimInOut/AnsysCDB/CdbShapes.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "DataInOut/SimInOut/GridRefusals.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

namespace {

//! Faces of one element type: local node indices (from 0) per face, and the
//! face type of each; a linear face takes the first entries of its list.
struct FaceTable {
  // Both vectors run in parallel: the length of types is taken as the number of faces, so it must
  // match the rows of nodes.
  std::vector<std::vector<UInt>> nodes;
  std::vector<FEType> types;
};

// Gives null for a type without a table; callers must test this before using FaceNodes. The
// pointer refers to a static map and stays valid. Faces of triangles and quadrilaterals are their
// edges.
const FaceTable* FacesOf(FEType type) {
  using L = std::vector<std::vector<UInt>>;
  static const L tria = {{0, 1, 3}, {1, 2, 4}, {2, 0, 5}};
  static const L quad = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}};
  // Corners come first, then midside nodes. Face 0 of a ET_TET4 takes only 0, 2, 1 of this row,
  // while ET_TET10 also takes 6, 5, 4, the middles of the edges 0-2, 2-1 and 1-0.
  static const L tet = {{0, 2, 1, 6, 5, 4}, {0, 3, 2, 7, 9, 6}, {0, 1, 3, 4, 8, 7}, {1, 2, 3, 5, 9, 8}};
  static const L pyra = {{0, 3, 2, 1, 8, 7, 6, 5}, {0, 1, 4, 5, 10, 9}, {1, 2, 4, 6, 11, 10},
                         {2, 3, 4, 7, 12, 11}, {3, 0, 4, 8, 9, 12}};
  static const L wedge = {{0, 2, 1, 8, 7, 6}, {3, 4, 5, 9, 10, 11}, {0, 1, 4, 3, 6, 13, 9, 12},
                          {1, 2, 5, 4, 7, 14, 10, 13}, {2, 0, 3, 5, 8, 12, 11, 14}};
  static const L hexa = {{0, 3, 2, 1, 11, 10, 9, 8}, {4, 5, 6, 7, 12, 13, 14, 15},
                         {0, 1, 5, 4, 8, 17, 12, 16}, {1, 2, 6, 5, 9, 18, 13, 17},
                         {2, 3, 7, 6, 10, 19, 14, 18}, {3, 0, 4, 7, 11, 16, 15, 19}};
  static const std::map<FEType, FaceTable> tables = {
      {ET_TRIA3, {tria, {3, ET_LINE2}}},
      {ET_TRIA6, {tria, {3, ET_LINE3}}},
      {ET_QUAD4, {quad, {4, ET_LINE2}}},
      {ET_QUAD8, {quad, {4, ET_LINE3}}},
      {ET_TET4, {tet, {4, ET_TRIA3}}},
      {ET_TET10, {tet, {4, ET_TRIA6}}},
      {ET_PYRA5, {pyra, {ET_QUAD4, ET_TRIA3, ET_TRIA3, ET_TRIA3, ET_TRIA3}}},
      {ET_PYRA13, {pyra, {ET_QUAD8, ET_TRIA6, ET_TRIA6, ET_TRIA6, ET_TRIA6}}},
      {ET_WEDGE6, {wedge, {ET_TRIA3, ET_TRIA3, ET_QUAD4, ET_QUAD4, ET_QUAD4}}},
      {ET_WEDGE15, {wedge, {ET_TRIA6, ET_TRIA6, ET_QUAD8, ET_QUAD8, ET_QUAD8}}},
      {ET_HEXA8, {hexa, {6, ET_QUAD4}}},
      {ET_HEXA20, {hexa, {6, ET_QUAD8}}},
  };
  auto it = tables.find(type);
  return it == tables.end() ? nullptr : &it->second;
}

//! The file node numbers of face i of an element, in face-table order, and
//! sorted; returns the face type.
FEType FaceNodes(const std::vector<UInt>& elemNodes, FEType elemType, UInt face, UInt* nodes,
                 UInt* sorted, UInt& n) {
  // The table is used without a null test, so the element type must have one. The two buffers need
  // room for the largest face, the eight nodes of ET_QUAD8.
  const FaceTable& table = *FacesOf(elemType);
  const FEType type = table.types[face];
  n = ShapeNodes(type);
  for (UInt j = 0; j < n; ++j)
    nodes[j] = sorted[j] = elemNodes[table.nodes[face][j]];
  std::sort(sorted, sorted + n);
  return type;
}

//! Whether every number of the sorted list lies in the sorted group.
bool SortedSubset(const UInt* sorted, UInt n, const StdVector<UInt>& group) {
  if (group.GetSize() < n)
    return false;
  const UInt* g = group.GetPointer();
  const UInt* end = g + group.GetSize();
  for (UInt j = 0; j < n; ++j) {
    // Each search begins behind the previous hit, which relies on both lists being ascending.
    g = std::lower_bound(g, end, sorted[j]);
    if (g == end || *g != sorted[j])
      return false;
    ++g;
  }
  return true;
}

template <class Call>
void OnGrid(const std::string& fileName, Call&& call) {
  NameFileInGridRefusals("CDB", fileName, std::forward<Call>(call));
}

} // namespace

UInt SimInputCDB::GridNode(UInt fileNode, UInt line) const {
  // In the table 0 means "no record", which works because grid nodes count from 1. While the table
  // is filled, the map is not consulted.
  if (!denseNodes_.empty()) {
    if (fileNode < denseNodes_.size() && denseNodes_[fileNode] != 0)
      return denseNodes_[fileNode];
  } else if (auto it = nodeNumMap_.find(fileNode); it != nodeNumMap_.end()) {
    return it->second;
  }
  file_.Fail(line, "node " + std::to_string(fileNode) + " has no node record");
}

StdVector<UInt> SimInputCDB::GridNodes(const std::vector<UInt>& fileNodes, UInt line) const {
  StdVector<UInt> nodes(static_cast<UInt>(fileNodes.size()));
  for (std::size_t j = 0; j < fileNodes.size(); ++j)
    nodes[static_cast<UInt>(j)] = GridNode(fileNodes[j], line);
  return nodes;
}

// Collects the faces of all volume elements in regionElemSet_, each distinct face once, so a face
// shared by two elements appears a single time. Equal faces are brought together by sorting on a
// hash of their nodes. The records point into elems_, whose entries must stay in place while they
// are used.
void SimInputCDB::GenerateFaces(std::vector<FaceRecord>& faces) const {
  faces.clear();
  UInt nodes[8], sorted[8], n = 0;
  for (UInt number : regionElemSet_) {
    const ElemRecord& elem = elems_.at(number);
    if (!IsVolumeType(elem.type) || !FacesOf(elem.type))
      continue;
    const UInt numFaces = static_cast<UInt>(FacesOf(elem.type)->types.size());
    for (UInt i = 0; i < numFaces; ++i) {
      FaceNodes(elem.nodes, elem.type, i, nodes, sorted, n);
      // Hashing the sorted numbers makes the value independent of the direction in which an
      // element lists its face: 5, 2 and 2, 5 both give 2 * 65599 + 5 = 131203.
      std::uint64_t h = sorted[0];
      for (UInt j = 1; j < n; ++j)
        h = h * 65599u + sorted[j];
      faces.push_back({h, &elem, i});
    }
  }
  // A stable sort keeps equal hashes in order of element number, so the lowest-numbered element
  // supplies the orientation of a shared face.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const FaceRecord& a, const FaceRecord& b) { return a.hash < b.hash; });
  // Within a run of equal hashes keep the first record of each face.
  std::vector<FaceRecord> unique;
  unique.reserve(faces.size());
  UInt a[8], as[8], b[8], bs[8], na = 0, nb = 0;
  for (std::size_t r = 0; r < faces.size();) {
    std::size_t runEnd = r + 1;
    while (runEnd < faces.size() && faces[runEnd].hash == faces[r].hash)
      ++runEnd;
    const std::size_t runStart = unique.size();
    // Different faces can share a hash, so type and nodes are compared within the run.
    for (std::size_t i = r; i < runEnd; ++i) {
      const FEType ti = FaceNodes(faces[i].elem->nodes, faces[i].elem->type, faces[i].face, a, as, na);
      bool seen = false;
      for (std::size_t k = runStart; k < unique.size() && !seen; ++k) {
        const FEType tk = FaceNodes(unique[k].elem->nodes, unique[k].elem->type, unique[k].face, b,
                                    bs, nb);
        // Equal types mean equal node counts, so comparing na entries is enough.
        seen = tk == ti && std::equal(as, as + na, bs);
      }
      if (!seen)
        unique.push_back(faces[i]);
    }
    r = runEnd;
  }
  faces.swap(unique);
  std::cout << "Overall number of faces generated: " << faces.size() << std::endl;
}

// Creates one element for each pair of face and group, so a face inside two groups yields two
// elements. The entry newElems[s] has the number firstNumber + s, which ReadMesh relies on. The
// pointers refer to faces, which must not change afterwards.
void SimInputCDB::CreateSurfElems(const std::vector<FaceRecord>& faces, UInt firstNumber,
                                  std::map<std::string, StdVector<UInt>>& surfGroupElems,
                                  std::vector<const FaceRecord*>& newElems) const {
  std::vector<const Group*> groups;
  for (const Group& group : nodeGroups_)
    if (!IsConsumed(group.name))
      groups.push_back(&group);
  if (groups.empty())
    return;
  UInt next = firstNumber;
  UInt nodes[8], sorted[8], n = 0;
  for (const FaceRecord& face : faces) {
    FaceNodes(face.elem->nodes, face.elem->type, face.face, nodes, sorted, n);
    for (const Group* group : groups) {
      if (!SortedSubset(sorted, n, group->entries))
        continue;
      newElems.push_back(&face);
      surfGroupElems[group->name].Push_back(next++);
    }
  }
}

void SimInputCDB::ReadMesh(Grid* grid) {
  if (grid == nullptr)
    RaiseError("CDB reader for '" << fileName << "': no grid to read into");
  mi = grid;
  const UInt numNodes = static_cast<UInt>(nodeCoords_.size() / 3);
  OnGrid(fileName, [&] {
    grid->AddNodes(numNodes);
    Vector<double> coord(3, 0.0);
    for (UInt i = 0; i < numNodes; ++i) {
      for (UInt c = 0; c < 3; ++c)
        coord[c] = nodeCoords_[3 * std::size_t(i) + c];
      grid->SetNodeCoordinate(i + 1, coord);
    }
  });

  // Node numbers of the file to grid nodes, by index when they are compact.
  denseNodes_.clear();
  // The table is used while it stays small for the node count: with 1000 nodes the limit is 5024,
  // so a highest number of 5000 uses the table and 6000 the map.
  if (maxNodeNum_ <= 4ull * nodeNumMap_.size() + 1024) {
    denseNodes_.assign(std::size_t(maxNodeNum_) + 1, 0);
    for (const auto& [fileNode, gridNode] : nodeNumMap_)
      denseNodes_[fileNode] = gridNode;
  }

  // The grid's elements: those of regionElemSet_, with their records, in
  // ascending number (both containers are ordered, so one walk finds them).
  std::vector<std::pair<UInt, const ElemRecord*>> gridElems;
  gridElems.reserve(regionElemSet_.size());
  auto record = elems_.begin();
  bool hasVolume = false, hasOther = false;
  for (UInt number : regionElemSet_) {
    while (record != elems_.end() && record->first < number)
      ++record;
    if (record == elems_.end() || record->first != number)
      RaiseError("CDB reader for '" << fileName << "': element " << number
                                    << " of a group has no element record");
    gridElems.emplace_back(number, &record->second);
    (IsVolumeType(record->second.type) ? hasVolume : hasOther) = true;
  }
  // The regions come first and in order, so the indices in elemRegion_ fit ids directly; the extra
  // names are appended behind them.
  StdVector<std::string> names;
  for (const Group& region : regions_)
    names.Push_back(region.name);
  // Volume elements get a region of their own only if the file gave none; otherwise those outside
  // every region keep NO_REGION. UINT32_MAX marks a name that is not registered.
  const UInt volElemsIndex = regions_.empty() && hasVolume ? names.GetSize() : UINT32_MAX;
  if (volElemsIndex != UINT32_MAX)
    names.Push_back("volElems");
  const UInt surfElemsIndex = hasOther ? names.GetSize() : UINT32_MAX;
  if (hasOther)
    names.Push_back("surfElems");
  StdVector<RegionIdType> ids;
  OnGrid(fileName, [&] {
    grid->RegisterRegions(names, ids);
    grid->AddElems(static_cast<UInt>(gridElems.size()));
  });
  auto region = elemRegion_.begin();
  const UInt k = static_cast<UInt>(gridElems.size());
  for (UInt e = 0; e < k; ++e) {
    const auto [number, elem] = gridElems[e];
    // This walk moves forward only and needs elemRegion_ in ascending element number, like
    // gridElems.
    while (region != elemRegion_.end() && region->first < number)
      ++region;
    RegionIdType id = Grid::NO_REGION;
    if (region != elemRegion_.end() && region->first == number)
      id = ids[region->second];
    else if (IsVolumeType(elem->type) && volElemsIndex != UINT32_MAX)
      id = ids[volElemsIndex];
    else if (!IsVolumeType(elem->type) && surfElemsIndex != UINT32_MAX)
      id = ids[surfElemsIndex];
    const StdVector<UInt> nodes = GridNodes(elem->nodes, elem->line);
    OnGrid(fileName, [&] { grid->SetElemData(e + 1, elem->type, id, nodes); });
  }

  for (const Group& group : elemGroups_) {
    StdVector<UInt> numbers;
    for (UInt i = 0; i < group.entries.GetSize(); ++i) {
      // The position in gridElems plus 1 is the grid number: with file numbers 10, 20 and 35,
      // element 20 becomes 2. The search finds an exact hit because AddElemGroup entered each
      // member in regionElemSet_.
      const auto at = std::lower_bound(gridElems.begin(), gridElems.end(), group.entries[i],
                                       [](const auto& g, UInt n) { return g.first < n; });
      numbers.Push_back(static_cast<UInt>(at - gridElems.begin()) + 1);
    }
    OnGrid(fileName, [&] { grid->AddNamedElems(group.name, numbers); });
  }

  if (surfElemsMode_ != 2) {
    std::vector<FaceRecord> faces;
    GenerateFaces(faces);
    std::map<std::string, StdVector<UInt>> surfGroupElems;
    std::vector<const FaceRecord*> newElems;
    CreateSurfElems(faces, k + 1, surfGroupElems, newElems);
    // Marks the node group as used, so that the last loop does not store it again as named nodes.
    const auto consume = [this](const std::string& name) {
      for (Group& group : nodeGroups_)
        if (group.name == name) {
          group.name += "_NODES";
          return;
        }
    };
    std::map<UInt, RegionIdType> regionOfNew;
    // Mode 1 makes each surface group a region, mode 0 a set of named elements without a region.
    if (surfElemsMode_ == 1) {
      StdVector<std::string> surfNames;
      for (const auto& [name, elems] : surfGroupElems) {
        surfNames.Push_back(name);
        consume(name);
      }
      StdVector<RegionIdType> surfIds;
      OnGrid(fileName, [&] { grid->RegisterRegions(surfNames, surfIds); });
      UInt g = 0;
      // The map is walked in the same order as when the names were collected, so surfIds[g]
      // belongs to the g-th entry.
      for (const auto& [name, elems] : surfGroupElems) {
        for (UInt i = 0; i < elems.GetSize(); ++i)
          regionOfNew[elems[i]] = surfIds[g];
        ++g;
      }
    }
    OnGrid(fileName, [&] { grid->AddElems(static_cast<UInt>(newElems.size())); });
    UInt nodes[8], sorted[8], n = 0;
    for (std::size_t s = 0; s < newElems.size(); ++s) {
      const FaceRecord& face = *newElems[s];
      const FEType type = FaceNodes(face.elem->nodes, face.elem->type, face.face, nodes, sorted, n);
      // Must follow the numbering of CreateSurfElems, which was given k + 1 as its first number.
      const UInt number = k + 1 + static_cast<UInt>(s);
      const auto region = regionOfNew.find(number);
      const StdVector<UInt> gridNodes =
          GridNodes(std::vector<UInt>(nodes, nodes + n), face.elem->line);
      OnGrid(fileName, [&] {
        grid->SetElemData(number, type,
                          region == regionOfNew.end() ? Grid::NO_REGION : region->second,
                          gridNodes);
      });
    }
    // Naming waits until the new elements exist on the grid and have their data.
    if (surfElemsMode_ == 0)
      for (const auto& [name, elems] : surfGroupElems) {
        OnGrid(fileName, [&] { grid->AddNamedElems(name, elems); });
        consume(name);
      }
  }

  for (const Group& group : nodeGroups_) {
    if (IsConsumed(group.name))
      continue;
    StdVector<UInt> nodes;
    for (UInt i = 0; i < group.entries.GetSize(); ++i)
      nodes.Push_back(GridNode(group.entries[i], group.line));
    OnGrid(fileName, [&] { grid->AddNamedNodes(group.name, nodes); });
  }
}

} // namespace Tessaron
