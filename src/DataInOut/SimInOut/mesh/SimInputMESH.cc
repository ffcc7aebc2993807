/*
 * Reads a text mesh in one forward pass and hands it to a grid, refusing input that contradicts
 * its own header. InitModule finds the [Info] line, stores the key lines in header_ and checks the
 * counts; ReadMesh relies on those counts and on the reader standing just behind the header, so it
 * must run second. Nodes come first, then three element blocks, then the named lists, each step
 * continuing where the last one left in_. Numbers go through ReadField and grid calls through
 * OnGrid, so that both kinds of failure name the file and the current line.
 */
#include "DataInOut/SimInOut/mesh/SimInputMESH.hh"

#include <cmath>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace {

// Wider than what ends a number field: there only a blank, a tab or a CR at the very end of the
// line counts.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  return s;
}

//! A line of fewer than two characters (a CR alone counts as one).
bool IsShort(std::string_view line) { return line.size() < 2; }

//! "<key> <unsigned>" with anything after the number; false otherwise.
bool ParseHeaderLine(std::string_view line, std::string& key, UInt& value) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i]))
    ++i;
  const std::size_t keyStart = i;
  while (i < line.size() && !IsBlank(line[i]))
    ++i;
  if (i == keyStart)
    return false;
  key.assign(line.substr(keyStart, i - keyStart));
  while (i < line.size() && IsBlank(line[i]))
    ++i;
  std::size_t next = 0;
  // In "NumNodes 8 total" the key is "NumNodes" and the value 8; the rest is ignored because a
  // blank ends the number. "NumNodes 8.5" is refused as malformed.
  return ParseMeshUInt(line, i, value, next) == MeshField::NUMBER;
}

} // namespace

SimInputMESH::SimInputMESH(const std::string& fileName, std::shared_ptr<ParamNode> param,
                           std::shared_ptr<ParamNode> info)
    : SimInput(fileName, std::move(param), std::move(info)) {
  supportedData.insert(MESH);
}

SimInputMESH::~SimInputMESH() = default;

FEType SimInputMESH::TypeOfCode(UInt code) {
  switch (code) {
  case 4: return ET_TRIA3;
  case 5: return ET_TRIA6;
  case 6: return ET_QUAD4;
  case 7: return ET_QUAD8;
  case 8: return ET_TET4;
  case 9: return ET_TET10;
  case 10: return ET_HEXA8;
  case 11: return ET_HEXA20;
  case 12: return ET_PYRA5;
  case 13: return ET_PYRA13;
  case 14: return ET_WEDGE6;
  case 15: return ET_WEDGE15;
  case 100: return ET_LINE2;
  case 101: return ET_LINE3;
  case 107: return ET_QUAD9;
  case 111: return ET_HEXA27;
  default: return ET_UNDEF;
  }
}

void SimInputMESH::InitModule() {
  // A folder, a named pipe or a device is refused before it is opened: a
  // pipe would block, a device such as /dev/zero never ends.
  RefuseNonRegularFile(fileName, "Mesh file");
  if (!in_.Open(fileName))
    RaisePlainError("Cannot open mesh file '" << fileName << "'");
  std::string_view line;
  bool found = false;
  while (!found && in_.Next(line))
    found = line.size() >= 6 && line.find("[Info]") != std::string_view::npos;
  if (!found)
    RaisePlainError("Input file is no valid Dorvane mesh file: " << fileName);
  ReadHeader();
  meshDim_ = HeaderValue("Dimension");
  numNodes_ = HeaderValue("NumNodes");
  // Summed in 64 bits so that the limit below can be tested: 3000000000 + 2000000000 would wrap to
  // 705032704 in 32 bits and pass for a valid count.
  const std::uint64_t elems = std::uint64_t(HeaderValue("Num3DElements")) +
                              HeaderValue("Num2DElements") + HeaderValue("Num1DElements");
  if (meshDim_ != 2 && meshDim_ != 3)
    RaisePlainError("Mesh file '" << fileName << "': the header's Dimension " << meshDim_
                                  << " is neither 2 nor 3");
  if (elems > 0xFFFFFFFFull)
    RaisePlainError("Mesh file '" << fileName << "': the header's element counts add up to "
                                  << elems << ", more than a grid can number");
  numElems_ = static_cast<UInt>(elems);
  if (numNodes_ == 0 || numElems_ == 0)
    RaisePlainError("Mesh file '" << fileName << "': the header counts " << numNodes_
                                  << " nodes and " << numElems_
                                  << " elements; a mesh needs at least one of each");
  // Has to follow ReadHeader, because Remaining then covers just the data behind the header, and
  // to precede ReadMesh, which sizes its storage by these counts.
  CheckCountsFitFile();
}

void SimInputMESH::ReadHeader() {
  std::string_view line;
  std::string key;
  for (UInt n = 1; n <= 9; ++n) {
    UInt value = 0;
    // Next leaves `line` unset at the end of the file; an empty line makes the parse below fail,
    // so a header cut short gets the same refusal as a garbled one.
    if (!in_.Next(line))
      line = std::string_view();
    if (!ParseHeaderLine(line, key, value))
      RaisePlainError("Unexpected format in [Info] header line "
                      << n << ": " << TrimRight(line) << " (mesh file '" << fileName
                      << "', line " << in_.Line() << ")");
    // The order of the keys does not matter, and a repeated key keeps its last value. Whether a
    // needed key is there shows only when HeaderValue asks for it.
    header_[key] = value;
  }
  // The header ends with an empty line.
  while (in_.Next(line) && !IsShort(line)) {
  }
}

UInt SimInputMESH::HeaderValue(const std::string& key) const {
  // Looked up with find, since operator[] would turn a missing key into a count of 0.
  auto it = header_.find(key);
  if (it == header_.end())
    RaisePlainError("Mesh file '" << fileName << "': the [Info] header has no key '" << key
                                  << "'");
  return it->second;
}

void SimInputMESH::CheckCountsFitFile() const {
  // Shortest lines: a node "1 0 0 0" and its line end, an element record
  // "1 4 3" and "1 2" with line ends, a named entry "1 a".
  const std::uint64_t named = std::uint64_t(HeaderValue("NumNodeBC")) +
                              HeaderValue("NumSaveNodes") + HeaderValue("NumSaveElements");
  // A lower bound in 64 bits, where these sums cannot overflow: 8 nodes, 1 element and no named
  // entries need 64 + 10 = 74 bytes. Passing does not prove the counts right; it stops a small
  // file from asking for huge arrays.
  const std::uint64_t need = 8ull * numNodes_ + 10ull * numElems_ + 3ull * named;
  if (need > in_.Remaining())
    RaisePlainError("Mesh file '" << fileName << "': the header's counts (" << numNodes_
                                  << " nodes, " << numElems_ << " elements, " << named
                                  << " named entries) need at least " << need
                                  << " bytes, but only " << in_.Remaining() << " follow");
}

// The view returned points into the reader and is valid only until the next line is read; text
// needed longer has to be copied.
std::string_view SimInputMESH::NextLine(const char* what) {
  std::string_view line;
  if (!in_.Next(line))
    in_.Fail(std::string("the file ends where ") + what + " is expected");
  return line;
}

std::string_view SimInputMESH::SkipShortLines() {
  std::string_view line;
  do {
    if (!in_.Next(line))
      RaisePlainError("Unexpected end of file searching [*D Elements] block in " << fileName);
  } while (IsShort(line));
  // A line of blanks alone is not short if it has two or more, so the result can be empty; the
  // callers' title checks then refuse it.
  return TrimRight(line);
}

void SimInputMESH::ReadMesh(Grid* grid) {
  if (grid == nullptr)
    RaisePlainError("Mesh file '" << fileName << "': no grid to read into");
  // Set before any block is read, as ReadNodes and ReadElemBlock reach the grid through mi.
  mi = grid;
  if (meshDim_ != grid->GetDim())
    RaisePlainError("Mesh '" << fileName << "' has dimension " << meshDim_ << " but grid has "
                             << grid->GetDim());
  // These two lines are passed over without a look at their text; they only have to exist.
  NextLine("the node block title");
  NextLine("the line after the node block title");
  ReadNodes();
  OnGrid([&] { grid->AddElems(numElems_); });
  // Cleared before the first element block and shared by all three, so that a number repeated in
  // another block is noticed too.
  elemLine_.assign(numElems_, 0);
  // The blocks may come in any order. Since ReadElemBlock refuses a second one of the same
  // dimension, three calls cover all three, and the records read add up to numElems_. With every
  // number in range and none repeated, each element gets its data exactly once.
  for (int block = 0; block < 3; ++block)
    ReadElemBlock();
  const struct {
    const char* title;
    const char* key;
    bool elems;
  } blocks[3] = {{"[Node BC]", "NumNodeBC", false},
                 {"[Save Nodes]", "NumSaveNodes", false},
                 {"[Save Elements]", "NumSaveElements", true}};
  // Unlike the element blocks, these must stand in the order of the table. Each is read completely
  // before its lists go to the grid, so a grid refusal names the last line read for the block.
  for (const auto& block : blocks) {
    StdVector<NamedEntityList> lists;
    ReadNamedEntities(block.title, HeaderValue(block.key), block.elems ? numElems_ : numNodes_,
                      lists);
    OnGrid([&] {
      for (const NamedEntityList& list : lists) {
        if (block.elems)
          grid->AddNamedElems(list.name, list.numbers);
        else
          grid->AddNamedNodes(list.name, list.numbers);
      }
    });
  }
}

void SimInputMESH::ReadNodes() {
  OnGrid([&] { mi->AddNodes(numNodes_); });
  Vector<double> coord(3, 0.0);
  for (UInt i = 1; i <= numNodes_; ++i) {
    const std::string_view line = NextLine("a node line");
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
      ++at;
    UInt number = 0;
    // The text passed as the last argument is a function, called only for a refusal, so no message
    // is built for the numbers that read well.
    if (!ReadField(ParseMeshUInt, line, at, number,
                   [&] { return "the node number of node line " + std::to_string(i); }))
      in_.Fail("node line " + std::to_string(i) + " does not begin with a node number");
    for (UInt c = 0; c < 3; ++c) {
      // A parser steps over a single separator, so further blanks are skipped here and columns may
      // be aligned: in "1  0.5 0 0" `at` moves from 2 to 3.
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
      if (!ReadField(ParseMeshReal, line, at, coord[c], [&] {
            return std::string("the ") + "xyz"[c] + " coordinate of node " + std::to_string(i);
          }))
        in_.Fail("node line " + std::to_string(i) + " holds fewer than three coordinates");
      // std::from_chars also accepts "inf" and "nan", which would otherwise reach the grid as
      // coordinates.
      if (!std::isfinite(coord[c]))
        in_.Fail("a coordinate of node " + std::to_string(i) + " is not a finite number");
    }
    // The grid's node number is i, the place of the line in the block. All three coordinates are
    // passed on, in a 2-D mesh as well.
    OnGrid([&] { mi->SetNodeCoordinate(i, coord); });
  }
}

void SimInputMESH::ReadElemBlock() {
  // Copied, because the title is still used after further lines have been read.
  const std::string title(SkipShortLines());
  if (title != "[1D Elements]" && title != "[2D Elements]" && title != "[3D Elements]")
    RaisePlainError("Unexpected mesh file format. Got '" << title
                                                          << "' expected [1/2/3D Elements]"
                                                          << " (mesh file '" << fileName
                                                          << "', line " << in_.Line() << ")");
  const char digit = title[1];
  if (blocksRead_.find(digit) != std::string::npos)
    in_.Fail("a second block " + title);
  blocksRead_ += digit;
  // The digit selects the count: "[2D Elements]" gives '2' and so "Num2DElements". A block with
  // count 0 still needs its title and the two lines after it.
  const UInt count = HeaderValue(std::string("Num") + digit + "DElements");
  NextLine("the line after the block title");
  NextLine("the second line after the block title");

  // Remembers the region of the previous record, so that a run of elements with the same name asks
  // the grid for its id just once.
  std::string region, lastRegion;
  RegionIdType lastId = Grid::NO_REGION;
  StdVector<UInt> connect;
  connect.Reserve(27);
  for (UInt k = 0; k < count; ++k) {
    const std::string_view head = TrimRight(NextLine("an element record"));
    UInt elemNum = 0, code = 0, numNodes = 0;
    std::size_t at = 0;
    const auto ofElem = [&](const char* field) {
      // `field` is captured by value because the parameter is gone once ofElem returns; elemNum is
      // captured by reference, so the message shows the number read in the meantime.
      return [&, field] { return std::string(field) + " of element " + std::to_string(elemNum); };
    };
    // The || keeps the order of the fields, each starting where the one before left `at`. In "7 8
    // 4 solid" they give element 7, code 8 (ET_TET4) and 4 nodes, and `at` ends at 6, where the
    // region name starts.
    if (!ReadField(ParseMeshUInt, head, at, elemNum,
                   [] { return std::string("the element number of a record"); }) ||
        !ReadField(ParseMeshUInt, head, at, code, ofElem("the element code")) ||
        !ReadField(ParseMeshUInt, head, at, numNodes, ofElem("the node count")))
      in_.Fail("an element record needs its number, code and node count as unsigned numbers");
    // Must come before elemLine_ is indexed with elemNum - 1, which for 0 would wrap around.
    if (elemNum == 0 || elemNum > numElems_)
      in_.Fail("element number " + std::to_string(elemNum) + " is not within 1 to the " +
               std::to_string(numElems_) + " elements of the header");
    // Each of the header's elements is given once: a repeated record would
    // leave another element without data.
    if (elemLine_[elemNum - 1] != 0)
      in_.Fail("element " + std::to_string(elemNum) + " is given twice (first in line " +
               std::to_string(elemLine_[elemNum - 1]) + ")");
    // Line numbers start at 1, so the stored value also serves as the mark that the element was
    // read.
    elemLine_[elemNum - 1] = in_.Line();
    const FEType type = TypeOfCode(code);
    if (type == ET_UNDEF)
      in_.Fail("element " + std::to_string(elemNum) + " has the unknown element code " +
               std::to_string(code));
    const UInt typeNodes = Elem::shapes[type].numNodes;
    // SetElemData receives a bare pointer without a length, so the list must have exactly the
    // number of nodes of its type. The test also keeps a wild count from the file out of
    // connect.Resize.
    if (numNodes != typeNodes)
      in_.Fail("element " + std::to_string(elemNum) + " of code " + std::to_string(code) +
               " lists " + std::to_string(numNodes) + " nodes instead of " +
               std::to_string(typeNodes));
    // An element outside every region would be written as an unnamed one.
    if (at >= head.size())
      in_.Fail("element " + std::to_string(elemNum) + " has no region name");
    // Everything after the node count is the name, inner blanks included. It is copied because
    // reading the node line below invalidates `head`.
    region.assign(head.substr(at));

    const std::string_view nodes = NextLine("the node line of an element");
    connect.Resize(numNodes);
    at = 0;
    for (UInt i = 0; i < numNodes; ++i) {
      if (!ReadField(ParseMeshUInt, nodes, at, connect[i], [&] {
            return "the node number at place " + std::to_string(i + 1) + " of element " +
                   std::to_string(elemNum);
          }))
        in_.Fail("the node line of element " + std::to_string(elemNum) + " holds fewer than " +
                 std::to_string(numNodes) + " node numbers");
      if (connect[i] == 0 || connect[i] > numNodes_)
        in_.Fail("element " + std::to_string(elemNum) + " refers to node " +
                 std::to_string(connect[i]) + ", not within 1 to the " +
                 std::to_string(numNodes_) + " nodes of the header");
    }
    OnGrid([&] {
      // The test for NO_REGION makes the first record of a block ask in any case. A region the
      // grid already knows keeps its id, so elements of several blocks can share one.
      if (region != lastRegion || lastId == Grid::NO_REGION) {
        lastId = mi->GetRegionId(region, true);
        if (lastId == Grid::NO_REGION)
          lastId = mi->RegisterRegion(region, false);
        lastRegion = region;
      }
      mi->SetElemData(elemNum, type, lastId, connect.GetPointer());
    });
  }
}

void SimInputMESH::ReadNamedEntities(const char* title, UInt count, UInt maxNumber,
                                     StdVector<NamedEntityList>& lists) {
  // The blocks are known by their titles: a block out of place, or an entry
  // beyond the count of the block before, would otherwise be read as the
  // wrong kind of list.
  const std::string_view got = SkipShortLines();
  // Compared while `got` is still valid; the line read next may overwrite it.
  if (got != title)
    in_.Fail(std::string("expected the title ") + title + ", got '" + std::string(got) + "'");
  NextLine("the line after a named block title");
  UInt current = 0;
  for (UInt k = 0; k < count; ++k) {
    const std::string_view line = TrimLeft(TrimRight(NextLine("a named entry")));
    UInt number = 0;
    std::size_t at = 0;
    if (!ReadField(ParseMeshUInt, line, at, number,
                   [] { return std::string("the entity number of a named entry"); }))
      in_.Fail("a named entry does not begin with an entity number");
    if (number == 0 || number > maxNumber)
      in_.Fail("named entry " + std::to_string(number) + " is not within 1 to " +
               std::to_string(maxNumber));
    // In "12  inlet" the number ends with `at` at 3, and the second blank is trimmed off, leaving
    // "inlet". A name may contain blanks.
    const std::string_view name = at < line.size() ? TrimLeft(line.substr(at)) : std::string_view();
    if (name.empty())
      in_.Fail("named entry " + std::to_string(number) + " has no name");
    // `current` is the list of the previous entry, tried first because equal names often follow
    // each other. Otherwise the lists are searched from the start, and a new name is appended at
    // index `current`. The names a, a, b, a use lists 0, 0, 1, 0: two lists in order of first
    // appearance, with repeated numbers kept.
    if (lists.GetSize() == 0 || lists[current].name != name) {
      current = 0;
      while (current < lists.GetSize() && lists[current].name != name)
        ++current;
      if (current == lists.GetSize())
        lists.Push_back(NamedEntityList{std::string(name), StdVector<UInt>()});
    }
    lists[current].numbers.Push_back(number);
  }
}

void SimInputMESH::RefuseField(MeshField field, std::string_view text,
                               const std::string& what) const {
  // ReadField does not pass MISSING on to here, so the last wording stands for MALFORMED, as with
  // "3.5" in an unsigned field.
  const char* problem = field == MeshField::NEGATIVE       ? "is negative"
                        : field == MeshField::OUT_OF_RANGE ? "is out of range"
                                                           : "is not a number followed by a "
                                                             "blank, a tab or the line's end";
  in_.Fail(what + " " + problem + ": '" + std::string(text) + "'");
}

} // namespace Tessaron
