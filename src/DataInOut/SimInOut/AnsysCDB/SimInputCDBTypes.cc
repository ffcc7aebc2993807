/*
 * Turns ET commands into element types and adapts types and node lists to degenerate shapes.
 * MapAnsysElemTypes runs each ET line through ElemTypeOfEtLine, which picks a column from the key
 * options and looks the type up in a fixed table. The resulting maps serve the element readers, so
 * they must be built first, and after the KEYOPT lines are collected. ReduceElemType and
 * ExpandToDegenerate work in opposite directions between collapsed and plain shapes.
 */
#include <array>
#include <cctype>
#include <initializer_list>

#include "DataInOut/SimInOut/AnsysCDB/CdbFields.hh"
#include "DataInOut/SimInOut/AnsysCDB/CdbShapes.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

constexpr UInt TABLE_ROWS = 281;
constexpr UInt TABLE_COLS = 12;

using TypeTable = std::array<FEType, TABLE_ROWS * TABLE_COLS>;

//! The ANSYS element table: one row per ANSYS element number, column 1 the
//! plain element, column 2 the variant with midside nodes of 153 and 154,
//! columns 1 to 12 of element 200 its subtypes (key option 1 = 0 ... 11).
TypeTable BuildTypeTable() {
  TypeTable table;
  table.fill(ET_UNDEF);
  // Elements and columns count from 1, the array from 0: element 153 in column 2 lands at 152 * 12
  // + 1 = 1825. Entries not set stay ET_UNDEF, which later means no counterpart.
  const auto set = [&table](FEType type, std::initializer_list<UInt> elems, UInt column = 1) {
    for (UInt e : elems)
      table[(e - 1) * TABLE_COLS + column - 1] = type;
  };
  set(ET_LINE2, {1, 3, 4, 8, 10, 23, 24, 32, 33, 44, 54, 68, 125, 129, 138, 153, 180, 188, 200,
                 208, 251});
  set(ET_LINE3, {161, 189, 209});
  set(ET_TRIA6, {35, 146});
  set(ET_QUAD4, {13, 25, 29, 42, 55, 63, 67, 75, 79, 106, 115, 130, 141, 154, 162, 181, 182, 192,
                 202, 252});
  set(ET_QUAD8, {53, 77, 78, 82, 83, 88, 108, 118, 121, 145, 183, 190, 223, 230, 281});
  set(ET_HEXA8, {5, 30, 45, 46, 62, 65, 69, 70, 80, 96, 97, 107, 142, 164, 185, 195, 278});
  set(ET_HEXA20, {89, 90, 95, 117, 120, 122, 128, 147, 186, 191, 226, 231, 279});
  set(ET_TET10, {87, 92, 98, 119, 123, 127, 148, 168, 187, 227, 232});
  set(ET_LINE3, {153}, 2);
  set(ET_QUAD8, {154}, 2);
  const FEType subtypes[TABLE_COLS] = {ET_LINE2, ET_LINE3, ET_LINE2, ET_LINE3, ET_TRIA3, ET_TRIA6,
                                       ET_QUAD4, ET_QUAD8, ET_TET4,  ET_TET10, ET_HEXA8, ET_HEXA20};
  // Fills the whole row of element 200, including column 1 set above. Key option 1 = 6 selects
  // column 7, that is subtypes[6], ET_QUAD4.
  for (UInt c = 0; c < TABLE_COLS; ++c)
    table[(200 - 1) * TABLE_COLS + c] = subtypes[c];
  return table;
}

//! Node positions of the degenerate quadrilateral or hexahedron that stands
//! for a triangle, tetrahedron, pyramid or wedge.
struct Expansion {
  FEType from, to;
  // Entry i names the place in the list as read whose node goes to place i of the target. For
  // ET_WEDGE6, nodes 1 2 3 4 5 6 become 1 2 3 3 4 5 6 6.
  std::vector<UInt> positions;
};

const std::vector<Expansion>& Expansions() {
  // In each row new positions first appear in ascending order, so dropping repeated nodes from an
  // expanded list gives back the original order. A new row should keep to this.
  static const std::vector<Expansion> table = {
      {ET_TRIA3, ET_QUAD4, {0, 1, 2, 2}},
      {ET_TRIA6, ET_QUAD8, {0, 1, 2, 2, 3, 4, 2, 5}},
      {ET_TET4, ET_HEXA8, {0, 1, 2, 2, 3, 3, 3, 3}},
      {ET_TET10, ET_HEXA20, {0, 1, 2, 2, 3, 3, 3, 3, 4, 5, 2, 6, 3, 3, 3, 3, 7, 8, 9, 9}},
      {ET_PYRA5, ET_HEXA8, {0, 1, 2, 3, 4, 4, 4, 4}},
      {ET_PYRA13, ET_HEXA20, {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, 7, 8, 4, 4, 4, 4, 9, 10, 11, 12}},
      {ET_WEDGE6, ET_HEXA8, {0, 1, 2, 2, 3, 4, 5, 5}},
      {ET_WEDGE15, ET_HEXA20, {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 2, 8, 9, 10, 5, 11, 12, 13, 14, 14}},
  };
  return table;
}

//! The node counts a record of an element of the type may give (the
//! second 0 when there is one only): the type's own, a beam's orientation
//! node, the triangle option of the 8-node quadrilaterals. Collapsed
//! tetrahedra, pyramids and wedges of a brick (triangles of a
//! quadrilateral) give all its nodes, repeated.
std::array<UInt, 2> NodeCountsOf(FEType type) {
  switch (type) {
  case ET_LINE2: return {2, 3};
  case ET_LINE3: return {3, 4};
  // A record with six distinct nodes passes here and becomes ET_TRIA6 in ReduceElemType.
  case ET_QUAD8: return {8, 6};
  default: return {ShapeNodes(type), 0};
  }
}

std::string CountsText(const std::array<UInt, 2>& counts) {
  return std::to_string(counts[0]) +
         (counts[1] != 0 ? " or " + std::to_string(counts[1]) : std::string());
}

} // namespace

void SimInputCDB::CheckNodeCount(UInt number, UInt typeNum, UInt count, UInt line,
                                 const std::string& field) const {
  const auto mapped = ansysTypeMap_.find(typeNum);
  if (mapped == ansysTypeMap_.end() || mapped->second == ET_UNDEF)
    return; // no counterpart: the element is skipped, whatever it gives
  const std::array<UInt, 2> counts = NodeCountsOf(mapped->second);
  if (count == counts[0] || (counts[1] != 0 && count == counts[1]))
    return;
  // The lookup with at() relies on both maps having the same type numbers, which MapAnsysElemTypes
  // sees to by filling them together.
  file_.Fail(line, "element " + std::to_string(number) + " gives " + std::to_string(count) +
                       " nodes in " + field + ", but its type " + std::to_string(typeNum) +
                       " (ANSYS element " + std::to_string(ansysElemOfType_.at(typeNum)) +
                       ") takes " + CountsText(counts) + " nodes");
}

// Numbers outside the table, including column 0, give ET_UNDEF instead of an access out of range.
// The table is built once, on the first call.
FEType SimInputCDB::AnsysTableType(UInt ansysElem, UInt column) {
  static const TypeTable table = BuildTypeTable();
  if (ansysElem < 1 || ansysElem > TABLE_ROWS || column < 1 || column > TABLE_COLS)
    return ET_UNDEF;
  return table[(ansysElem - 1) * TABLE_COLS + column - 1];
}

// Tells a collapsed element by its number of distinct nodes alone. A count that fits no simpler
// shape leaves the type as it is: a hexahedron with seven distinct nodes stays ET_HEXA8, and
// without degenerate mode StoreElem then meets node 0 in the eighth place and fails.
FEType SimInputCDB::ReduceElemType(FEType type, UInt distinct) {
  switch (type) {
  case ET_QUAD4: return distinct == 3 ? ET_TRIA3 : type;
  case ET_QUAD8: return distinct == 6 ? ET_TRIA6 : type;
  case ET_HEXA8:
    switch (distinct) {
    case 4: return ET_TET4;
    case 5: return ET_PYRA5;
    case 6: return ET_WEDGE6;
    default: return type;
    }
  case ET_HEXA20:
    switch (distinct) {
    case 10: return ET_TET10;
    case 13: return ET_PYRA13;
    case 15: return ET_WEDGE15;
    default: return type;
    }
  default: return type;
  }
}

// Goes by the type from the table, not by the reduced one. Quadrilaterals and hexahedra have no
// entry and keep their nodes as read, repetitions included.
FEType SimInputCDB::ExpandToDegenerate(FEType tableType, FEType /*reduced*/, UInt* nodes) {
  for (const Expansion& e : Expansions()) {
    if (e.from != tableType)
      continue;
    // The copy is needed because places are read after they are written: for ET_TET4, place 3
    // receives node 2 before places 4 to 7 ask for the old node 3.
    UInt asRead[MAX_ELEM_NODES];
    std::copy(nodes, nodes + MAX_ELEM_NODES, asRead);
    for (std::size_t i = 0; i < e.positions.size(); ++i)
      nodes[i] = asRead[e.positions[i]];
    return e.to;
  }
  return tableType;
}

// Returns the element type of one ET line and hands back its type number and ANSYS element number.
// Key options come from the ET line if it is long enough, otherwise from the KEYOPT lines.
FEType SimInputCDB::ElemTypeOfEtLine(const std::string& line, UInt lineNum, UInt& typeNum,
                                     UInt& elem) {
  CdbFields f(file_);
  const UInt n = f.Split(line, lineNum);
  if (n < 3)
    f.Fail("ET command without an element number: " + line.substr(0, 60));
  typeNum = f.GetUInt(1, "element type number");
  // The element number starts at the first digit, so SOLID185 gives 185.
  const std::string_view name = f[2];
  std::size_t first = 0;
  while (first < name.size() && !std::isdigit(static_cast<unsigned char>(name[first])))
    ++first;
  std::size_t last = first;
  while (last < name.size() && std::isdigit(static_cast<unsigned char>(name[last])))
    ++last;
  elem = 0;
  if (first == name.size() || !ParseCdbUInt(name.substr(first, last - first), elem))
    f.Fail("ET command without an element number: " + line.substr(0, 60));

  // Makes the column from the option value, 0 to 11 giving 1 to 12. Column 0 is thus free to mean
  // that no subtype was found.
  const auto checkKeyOption1 = [&](UInt value, UInt at) {
    if (value > 11)
      file_.Fail(at, "key option 1 of element 200 is " + std::to_string(value) +
                         ", but its subtypes run from 0 to 11");
    return value + 1;
  };
  UInt column = 1;
  bool noSubtype = false;
  // Key option 4 is field 6, so the line needs seven fields. A shorter ET line of element 153 or
  // 154 falls through to the KEYOPT search below.
  if (n > 3 && (elem == 153 || elem == 154) && n >= 7) {
    column = f.GetUInt(6, "key option 4") == 0 ? 2 : 1;
  } else if (n > 3 && elem == 200) {
    column = checkKeyOption1(f.GetUInt(3, "key option 1"), lineNum);
  } else if (elem == 153 || elem == 154 || elem == 200) {
    // The first KEYOPT line of this type number decides.
    column = elem == 200 ? 0 : 2;
    for (const auto& [keyLine, keyLineNum] : keyoptCommands_) {
      CdbFields k(file_);
      k.Split(keyLine, keyLineNum);
      if (k.GetUInt(1, "element type number of a KEYOPT command") != typeNum)
        continue;
      const UInt option = k.GetUInt(2, "key option number");
      const UInt value = k.GetUInt(3, "key option value");
      if (elem == 200)
        column = option == 1 ? checkKeyOption1(value, keyLineNum) : 0;
      else
        column = option == 4 && value != 0 ? 1 : 2;
      break;
    }
    noSubtype = column == 0;
  }
  FEType type = ET_UNDEF;
  if (noSubtype) {
    const std::string msg = "ANSYS element type is 200 no subtype could be determined!";
    if (strict_)
      file_.Fail(lineNum, msg);
    file_.Warn(lineNum, msg);
  }
  // Outside strict mode a type number 0 is only warned about, whereas element number 0 still fails
  // in the range check that follows.
  if (typeNum == 0 || elem == 0) {
    const std::string msg = "ANSYS element type pointer or type is 0. A serious problem occurred "
                            "during processing the interface output from ANSYS.";
    if (strict_)
      file_.Fail(lineNum, msg);
    file_.Warn(lineNum, msg);
  }
  if (elem == 0 || elem > TABLE_ROWS)
    file_.Fail(lineNum, "Error: invalid ANSYS element type encountered in .cdb/.inp interface: " +
                            std::to_string(elem));
  if (!noSubtype)
    type = AnsysTableType(elem, column);
  // Without a subtype the type is still ET_UNDEF here, so this warning follows the earlier one.
  // The element type is returned all the same and its elements are skipped later.
  if (type == ET_UNDEF || type == ET_POINT)
    file_.Warn(lineNum, "An ANSYS element type which is mapped to element type UNDEFINED or POINT "
                        "has been found.\nThe ANSYS type, which has no counterpart, is " +
                            std::to_string(typeNum) + " and the selected ANSYS element is " +
                            std::to_string(elem));
  return type;
}

void SimInputCDB::MapAnsysElemTypes() {
  ansysTypeMap_.clear();
  ansysElemOfType_.clear();
  for (const auto& [line, lineNum] : etCommands_) {
    UInt typeNum = 0, elem = 0;
    const FEType type = ElemTypeOfEtLine(line, lineNum, typeNum, elem);
    // Types without a counterpart are entered too, which lets StoreElem tell them from numbers
    // that no ET line defines. If a type number is defined twice, the later ET line holds.
    ansysTypeMap_[typeNum] = type;
    ansysElemOfType_[typeNum] = elem;
  }
}

} // namespace Tessaron
