/*
 * Turns a file name into a mesh of a single element in its reference position, without opening a
 * file. InitModule parses the element type from the name and takes dimension and node count from
 * the element shape; ReadMesh then copies the coordinates of that type from a constant table into
 * the grid. InitModule has to run first, since ReadMesh refuses an undefined type. The table holds
 * three values per node for every type, whatever its dimension.
 */
#include "DataInOut/SimInputRefElems.hh"

#include <iostream>
#include <map>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

namespace {

using Coords = StdVector<double>;

// A higher-order type lists its lower-order sibling's nodes first.
Coords Extend(const Coords& base, std::initializer_list<double> more) {
  // The copy keeps the sibling's own table entry unchanged.
  Coords all = base;
  for (double v : more)
    all.Push_back(v);
  return all;
}

// Each entry is built from one assigned before it, so the order of the lines matters: operator[]
// on a type not yet filled would insert an empty list, and the extended type would lack its corner
// nodes.
std::map<FEType, Coords> BuildTable() {
  std::map<FEType, Coords> t;
  t[ET_LINE2] = {-1, 0, 0, 1, 0, 0};
  // Two nodes give 6 values, and the midpoint at the origin adds 3, which makes 9 values for 3
  // nodes.
  t[ET_LINE3] = Extend(t[ET_LINE2], {0, 0, 0});
  t[ET_TRIA3] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  t[ET_TRIA6] = Extend(t[ET_TRIA3], {0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0});
  t[ET_QUAD4] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  t[ET_QUAD8] = Extend(t[ET_QUAD4], {0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0});
  t[ET_QUAD9] = Extend(t[ET_QUAD8], {0, 0, 0});
  t[ET_TET4] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  t[ET_TET10] = Extend(t[ET_TET4], {0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0,
                                    0, 0, 0.5, 0.5, 0, 0.5, 0, 0.5, 0.5});
  t[ET_HEXA8] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                 -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
  // Twelve edge midpoints follow the corners: four edges of the bottom face, four of the top face,
  // then the four upright ones.
  t[ET_HEXA20] = Extend(t[ET_HEXA8], {0, -1, -1, 1, 0, -1, 0, 1, -1, -1, 0, -1,
                                      0, -1, 1,  1, 0, 1,  0, 1, 1,  -1, 0, 1,
                                      -1, -1, 0, 1, -1, 0, 1, 1, 0,  -1, 1, 0});
  // Six face centres and the volume centre bring the 60 values of the 20-node type to 81, which is
  // 27 nodes.
  t[ET_HEXA27] = Extend(t[ET_HEXA20], {0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0,
                                       0, 0, -1, 0, 0, 1, 0, 0, 0});
  // The base starts at (1, 1) and runs counter-clockwise, unlike the quadrilateral, which starts
  // at (-1, -1). The edge midpoints added below follow this order, so changing one means changing
  // the other.
  t[ET_PYRA5] = {1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0, 0, 0, 1};
  t[ET_PYRA13] = Extend(t[ET_PYRA5], {0, 1, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0,
                                      0.5, 0.5, 0.5, -0.5, 0.5, 0.5, -0.5, -0.5, 0.5,
                                      0.5, -0.5, 0.5});
  t[ET_PYRA14] = Extend(t[ET_PYRA13], {0, 0, 0});
  t[ET_WEDGE6] = {0, 0, -1, 1, 0, -1, 0, 1, -1, 0, 0, 1, 1, 0, 1, 0, 1, 1};
  t[ET_WEDGE15] = Extend(t[ET_WEDGE6], {0.5, 0, -1, 0.5, 0.5, -1, 0, 0.5, -1,
                                        0.5, 0, 1,  0.5, 0.5, 1,  0, 0.5, 1,
                                        0, 0, 0,    1, 0, 0,      0, 1, 0});
  // The three added nodes are the centres of the quadrilateral side faces.
  t[ET_WEDGE18] = Extend(t[ET_WEDGE15], {0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0});
  return t;
}

} // namespace

const StdVector<double>& SimInputRefElems::ReferenceCoordinates(FEType type) {
  // Both statics are created once, on the first call, and live until the program ends, so the
  // returned reference stays valid for callers that keep it.
  static const std::map<FEType, Coords> table = BuildTable();
  static const Coords none;
  const auto it = table.find(type);
  return it == table.end() ? none : it->second;
}

SimInputRefElems::SimInputRefElems(const std::string& fileName, std::shared_ptr<ParamNode> param,
                                   std::shared_ptr<ParamNode> info)
    : SimInput(fileName, std::move(param), std::move(info)) {
  supportedData.insert(MESH);
}

void SimInputRefElems::InitModule() {
  std::cout << "Got file name '" << fileName << "'" << std::endl;
  // For "HEXA8.refelem" the suffix is found at position 5 and "HEXA8" is parsed. A name without
  // the suffix is parsed whole.
  const std::size_t pos = fileName.find(".refelem");
  const std::string typeName = pos == std::string::npos ? fileName : fileName.substr(0, pos);
  const FEType type = FETypeEnum.Parse(typeName);
  // Types without a reference layout would give nodes at the origin and a
  // connectivity of zeros.
  if (ReferenceCoordinates(type).GetSize() == 0)
    RaiseError("The element type " << FETypeEnum.ToString(type)
                                   << " has no reference element to read (file name '"
                                   << fileName << "')");
  // The member is set only after the layout check, so a refused type leaves it undefined and
  // ReadMesh still raises its error.
  feType = type;
  std::cout << "FETYPE: " << FETypeEnum.ToString(feType) << std::endl;
  const ElemShape& shape = Elem::shapes.at(feType);
  dim = shape.dim;
  numNodes = shape.numNodes;
  numElems = 1;
}

void SimInputRefElems::ReadMesh(Grid* grid) {
  if (feType == ET_UNDEF)
    RaiseError("The reference-element reader of '" << fileName << "' was not initialised");
  mi = grid;
  const Coords& coords = ReferenceCoordinates(feType);
  // The loop below reads up to index 3 * numNodes - 1, so the table and the element shape must
  // agree on the node count before the grid is touched.
  if (coords.GetSize() != 3 * numNodes)
    RaiseError("Reference layout of " << FETypeEnum.ToString(feType) << " has "
                                      << coords.GetSize() / 3 << " nodes, its shape "
                                      << numNodes);
  grid->AddElems(1);
  grid->AddNodes(numNodes);
  StdVector<UInt> connect(numNodes, 0);
  for (UInt i = 0; i < numNodes; ++i) {
    // The point has three components in every case; those from dim upwards stay 0. For a QUAD4
    // with dim 2 the z value is not read from the table.
    Vector<double> point(3, 0.0);
    for (UInt c = 0; c < dim; ++c)
      point[c] = coords[3 * i + c];
    grid->SetNodeCoordinate(i + 1, point);
    // Grid node numbers start at 1 while the table starts at 0: table node 0 becomes grid node 1,
    // and the connectivity is simply 1 to numNodes.
    connect[i] = i + 1;
  }
  StdVector<std::string> names(1, FETypeEnum.ToString(feType));
  StdVector<RegionIdType> ids;
  // Registration has to come before SetElemData, which needs the region id it delivers in ids[0].
  grid->RegisterRegions(names, ids);
  grid->SetElemData(1, feType, ids[0], connect);
}

void SimInputRefElems::GetResult(UInt, UInt, std::shared_ptr<BaseResult>, bool) {}

} // namespace Tessaron
