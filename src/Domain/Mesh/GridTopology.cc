// Topology queries every grid offers: higher-order nodes, and surface
// regions of line elements built from the volume regions of a 2-D grid.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

bool HasMidEdgeNodes(FEType type) {
  return type == ET_TRIA6 || type == ET_QUAD8 || type == ET_QUAD9;
}

//! A new line element (LINE3 with mid when the element is of second order).
SurfElem* NewLine(const Elem* elem, UInt a, UInt b, UInt mid) {
  // The unique_ptr frees the line if filling it throws; after release the caller owns it, here the
  // NewLines holder.
  auto line = std::make_unique<SurfElem>();
  line->ExtendedForUpdate();
  if (HasMidEdgeNodes(elem->type)) {
    line->type = ET_LINE3;
    line->connect = StdVector<UInt>{a, b, mid};
  } else {
    line->type = ET_LINE2;
    line->connect = StdVector<UInt>{a, b};
  }
  return line.release();
}

} // namespace

void Grid::MapEdges() { RaiseError("Grid::MapEdges not overwritten by child class"); }

void Grid::MapFaces() { RaiseError("Grid::MapFaces not overwritten by child class"); }

void Grid::MapHigherOrderNodes() {
  RaiseError("Grid::MapHigherOrderNodes not overwritten by child class");
}

// Fills the node map on first use and returns the first entry whose element lies in one of the
// given regions. lp is written only on a hit; an empty region set gives null.
const Elem* Grid::GetElemOfHigherOrderNode(UInt node, LocPoint& lp,
                                           const std::set<RegionIdType>& regions) {
  if (higherOrderNodes_.empty())
    MapHigherOrderNodes();
  const auto it = higherOrderNodes_.find(node);
  if (it == higherOrderNodes_.end())
    return nullptr;
  for (const HigherOrderNode& entry : it->second)
    if (regions.count(entry.elem->regionId)) {
      lp = entry.lp;
      return entry.elem;
    }
  return nullptr;
}

namespace {

//! Line elements made for a new surface region, freed unless handed over.
struct NewLines {
  StdVector<SurfElem*> lines;
  NewLines() = default;
  // A copy would hold the same pointers, and both destructors would delete them.
  NewLines(const NewLines&) = delete;
  NewLines& operator=(const NewLines&) = delete;
  ~NewLines() {
    for (SurfElem* line : lines)
      delete line;
  }
  //! Enters the lines as the surface region `name`, when there are any.
  void HandOver(Grid& grid, const std::string& name) {
    if (lines.GetSize() == 0)
      return;
    StdVector<UInt> numbers;
    // Type 2 makes a surface region, which must exist before AddSurfElems can look it up.
    const RegionIdType region = grid.AddRegion(name, 2);
    grid.AddSurfElems(region, lines, numbers);
    // The grid owns the lines from here; forgetting the pointers keeps the destructor from
    // deleting them.
    lines.Clear();
  }
};

} // namespace

void Grid::SurfRegionFromVolRegions(const std::string& name, const std::string& volRegion1,
                                    const std::string& volRegion2) {
  if (dim_ != 2)
    RaiseError("SurfRegionFromVolRegions is only implemented for 2D!");
  if (volRegion2 == "NO_REGION") {
    SurfRegionFromVolRegion(name, volRegion1);
    return;
  }
  const RegionIdType first = regionEnum_.Parse(volRegion1);
  const RegionIdType second = regionEnum_.Parse(volRegion2);
  StdVector<Elem*> elems;
  GetElems(elems, first);
  StdVector<UInt> nodes;
  GetNodesByRegion(nodes, second);
  // Sorted here because binary_search needs it, whatever order a grid returns its nodes in.
  std::vector<UInt> secondNodes(nodes.begin(), nodes.end());
  std::sort(secondNodes.begin(), secondNodes.end());
  auto inSecond = [&](UInt node) {
    return std::binary_search(secondNodes.begin(), secondNodes.end(), node);
  };

  NewLines made;
  for (const Elem* elem : elems) {
    const UInt numVertices = Elem::shapes.at(elem->type).numVertices;
    for (UInt j = 0; j < numVertices; ++j) {
      // The last edge wraps around: in a six-node triangle edge 2 joins vertices 2 and 0, and its
      // middle node is entry 3 + 2 = 5. The centre node of a nine-node quadrilateral, entry 8, is
      // not reached.
      const UInt a = elem->connect[j], b = elem->connect[(j + 1) % numVertices];
      const UInt mid = HasMidEdgeNodes(elem->type) ? elem->connect[numVertices + j] : 0;
      if (inSecond(a) && inSecond(b))
        made.lines.Push_back(NewLine(elem, a, b, mid));
    }
  }
  made.HandOver(*this, name);
}

// Finds the rim of the region by counting: an edge used by one of its elements is on the rim, one
// used by two is inside. Two triangles sharing an edge have five edges, of which four become
// lines.
void Grid::SurfRegionFromVolRegion(const std::string& name, const std::string& volRegion) {
  // Edge i joins vertices i and i + 1: the rule of triangles and quadrilaterals.
  if (dim_ != 2)
    RaiseError("SurfRegionFromVolRegion is only implemented for 2D!");
  const RegionIdType region = regionEnum_.Parse(volRegion);
  if (GetNumEdges() == 0)
    MapEdges();
  StdVector<Elem*> elems;
  GetElems(elems, region);
  // Edge numbers can carry a sign; without abs the two elements at an edge could count it under
  // different keys.
  std::unordered_map<UInt, UInt> occurrences;
  for (const Elem* elem : elems)
    for (int edge : elem->Extended()->edges)
      ++occurrences[static_cast<UInt>(std::abs(edge))];

  NewLines made;
  for (const Elem* elem : elems) {
    const StdVector<int>& edges = elem->Extended()->edges;
    const UInt numEdges = edges.GetSize();
    for (UInt i = 0; i < numEdges; ++i) {
      // The count covers elements of this region only, so an edge shared with a neighbouring
      // region also counts once and gets a line.
      if (occurrences[static_cast<UInt>(std::abs(edges[i]))] != 1)
        continue;
      const UInt mid = HasMidEdgeNodes(elem->type) ? elem->connect[numEdges + i] : 0;
      made.lines.Push_back(NewLine(elem, elem->connect[i], elem->connect[(i + 1) % numEdges], mid));
    }
  }
  made.HandOver(*this, name);
}

} // namespace Tessaron
