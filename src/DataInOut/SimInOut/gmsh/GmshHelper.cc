/*
 * Translates between Gmsh element types and the program's own, and between the two node orders
 * within an element. The type conversions search one shared table in opposite directions and take
 * node counts from Elem::shapes, which must be filled beforehand. InitNodeMaps has to run before
 * gmshNodeMaps is used, as the maps hold no pairs until then.
 */
#include "DataInOut/SimInOut/gmsh/GmshHelper.hh"

#include <vector>

#include "Domain/ElemMapping/Elem.hh"
#include "General/Exception.hh"

namespace Tessaron {

// One two-way map per element type: the left side is the Gmsh position, the right side the
// program's local index, both counted from 0.
std::map<FEType, GmshNodeMap> gmshNodeMaps;

namespace {

//! Gmsh element types 1 to 19, index = Gmsh type - 1.
const FEType gmshTypes[19] = {ET_LINE2,  ET_TRIA3,  ET_QUAD4,   ET_TET4,   ET_HEXA8,
                              ET_WEDGE6, ET_PYRA5,  ET_LINE3,   ET_TRIA6,  ET_QUAD9,
                              ET_TET10,  ET_HEXA27, ET_WEDGE18, ET_PYRA14, ET_POINT,
                              ET_QUAD8,  ET_HEXA20, ET_WEDGE15, ET_PYRA13};

//! Node count from the reference-shape table, without inserting into it.
UInt ShapeNodeCount(FEType type) {
  auto it = Elem::shapes.find(type);
  if (it == Elem::shapes.end())
    RaiseError("The reference shape of element type " << static_cast<int>(type)
                                                        << " is not known; shapes not initialised");
  return it->second.numNodes;
}

//! Program local index of Gmsh position 0, 1, 2, ... for the types whose
//! order differs from the identity. Both Gmsh and the program number the
//! tetrahedron's vertices alike, so only the last two edge nodes of TET10
//! trade places and orientation is kept.
const std::vector<std::pair<FEType, std::vector<UInt>>>& Permutations() {
  // Read a row by position: in ET_HEXA20, Gmsh position 9 holds the program's node 11. Each row
  // must contain every index from 0 to its length - 1 once, otherwise InsertPair drops the
  // repeated one and leaves a gap.
  static const std::vector<std::pair<FEType, std::vector<UInt>>> rows = {
      {ET_TET4, {0, 1, 2, 3}},
      {ET_TET10, {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}},
      {ET_HEXA20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 16, 9, 17, 10, 18, 19, 12, 15, 13, 14}},
      {ET_HEXA27, {0,  1,  2,  3,  4,  5,  6,  7,  8,  11, 16, 9,  17, 10,
                   18, 19, 12, 15, 13, 14, 24, 20, 23, 21, 22, 25, 26}},
      {ET_PYRA13, {0, 1, 2, 3, 4, 5, 8, 9, 6, 10, 7, 11, 12}},
      {ET_PYRA14, {0, 1, 2, 3, 4, 5, 8, 9, 6, 10, 7, 11, 12, 13}},
      {ET_WEDGE15, {0, 1, 2, 3, 4, 5, 6, 8, 12, 7, 13, 14, 9, 11, 10}},
      {ET_WEDGE18, {0, 1, 2, 3, 4, 5, 6, 8, 12, 7, 13, 14, 9, 11, 10, 15, 17, 16}},
  };
  return rows;
}

// Adds a pair only if both sides are still free, so the first entry wins and a second run of
// InitNodeMaps changes nothing.
void InsertPair(GmshNodeMap& map, UInt gmshPos, UInt localIdx) {
  if (map.left.count(gmshPos) == 0 && map.right.count(localIdx) == 0)
    map.insert(GmshNodeMap::value_type(gmshPos, localIdx));
}

} // namespace

void GetFETypeFromGmsh(UInt gmshType, FEType& type, UInt& numNodes) {
  // The range check must precede the table access, because type 0 would wrap around in the
  // unsigned subtraction below.
  if (gmshType < 1 || gmshType > 19)
    RaiseError("Gmsh element type " << gmshType << " not supported!\n"
               << "Please refer to the Gmsh documentation at\n"
               << "the section 'MSH file format' of the Gmsh reference manual\n"
               << "Documentation for Dorvane element types may be found in\n"
               << "VRT_SOURCE_DIR/share/doc/developer/AddDoc/element_types.");
  type = gmshTypes[gmshType - 1];
  numNodes = ShapeNodeCount(type);
}

// Inverse of GetFETypeFromGmsh: the table lists each type once, so the first hit is the only one.
// ET_POINT at index 14 gives Gmsh type 15. Without a hit an error is raised and the output
// arguments stay untouched.
void GetGmshFromFEType(FEType type, UInt& gmshType, UInt& numNodes) {
  for (UInt i = 0; i < 19; ++i) {
    if (gmshTypes[i] == type) {
      gmshType = i + 1;
      numNodes = ShapeNodeCount(type);
      return;
    }
  }
  RaiseError("Wrong FEType for Gmsh.");
}

void InitNodeMaps() {
  const FEType identity[] = {ET_POINT, ET_LINE2, ET_LINE3, ET_TRIA3,  ET_TRIA6, ET_QUAD4,
                             ET_QUAD8, ET_QUAD9, ET_HEXA8, ET_PYRA5,  ET_WEDGE6};
  // Runs parallel to the list above, entry by entry; a new type needs its node count at the same
  // place and a higher loop bound. These 11 types and the 8 rows of Permutations together cover
  // the 19 types of the table.
  const UInt identityNodes[] = {1, 2, 3, 3, 6, 4, 8, 9, 8, 5, 6};
  for (UInt t = 0; t < 11; ++t) {
    GmshNodeMap& map = gmshNodeMaps[identity[t]];
    for (UInt i = 0; i < identityNodes[t]; ++i)
      InsertPair(map, i, i);
  }
  for (const auto& [type, row] : Permutations()) {
    GmshNodeMap& map = gmshNodeMaps[type];
    for (UInt g = 0; g < row.size(); ++g)
      InsertPair(map, g, row[g]);
  }
}

} // namespace Tessaron
