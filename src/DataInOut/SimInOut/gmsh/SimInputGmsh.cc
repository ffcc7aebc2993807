/*
 * Turns a Gmsh mesh file into the nodes, elements, regions and named lists of a Grid. InitModule
 * has to run first: it reads the sections into flat arrays, one entry per node or element record,
 * then checks the node references and ties configured regions to physical groups. ReadMesh works
 * from those arrays, picks the records whose group has a region name and gives the grid just the
 * nodes they use. Groups are keyed by physical number and dimension, with ANY_DIM where no
 * dimension is given. FindNode turns node numbers into positions through tables that
 * CheckElemNodes builds.
 */
#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/gmsh/GmshHelper.hh"
#include "DataInOut/SimInOut/gmsh/GmshScanner.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "DataInOut/SimInOut/GridRefusals.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace {

// A type without an entry in Elem::shapes yields 0, and CheckGroupDimensions then passes over it
// as it does over points.
UInt ShapeDim(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.dim;
}

UInt ShapeNodes(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.numNodes;
}

// Keeps the shape and so the dimension, which means a record stays in its group. ReadMesh
// afterwards takes the first ShapeNodes(type) slots of the record, so ET_HEXA20 reduced to
// ET_HEXA8 uses 8 of its 20 stored nodes; this relies on the corners coming first in the local
// order. Types that are not listed become ET_UNDEF, and ReadMesh makes no element of those.
FEType LinearType(FEType type) {
  switch (type) {
  case ET_POINT: return ET_POINT;
  case ET_LINE2: case ET_LINE3: return ET_LINE2;
  case ET_TRIA3: case ET_TRIA6: return ET_TRIA3;
  case ET_QUAD4: case ET_QUAD8: case ET_QUAD9: return ET_QUAD4;
  case ET_TET4: case ET_TET10: return ET_TET4;
  case ET_HEXA8: case ET_HEXA20: case ET_HEXA27: return ET_HEXA8;
  case ET_PYRA5: case ET_PYRA13: case ET_PYRA14: return ET_PYRA5;
  case ET_WEDGE6: case ET_WEDGE15: case ET_WEDGE18: return ET_WEDGE6;
  default: return ET_UNDEF;
  }
}

std::string ReadWholeFile(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec))
    RaiseError("Input file does not exist:\n" << fileName << "\n");
  RequireRegularFile(fileName, "Gmsh file");
  std::ifstream file(fileName, std::ios::in | std::ios::binary);
  if (!file.good())
    RaiseError("Could not open '" << fileName << "'!");
  const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
  if (ec)
    RaiseError("Could not get the size of '" << fileName << "': " << ec.message());
  // A Gmsh file begins with a keyword line; a file that does not (a file of
  // zeros, say) is refused before it is read whole.
  const std::size_t head = static_cast<std::size_t>(std::min<std::uintmax_t>(size, 4096));
  std::string data(head, '\0');
  file.read(data.data(), static_cast<std::streamsize>(head));
  // A head made up of white space alone, or an empty file, passes this test; InitModule later
  // refuses it if no nodes or elements turn up.
  const std::size_t first = data.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && data[first] != '$')
    RaiseError("Gmsh file '" << fileName << "' does not begin with a '$' keyword line");
  try {
    // The size comes from the file system, so a failing allocation is caught here and reported
    // with the file name and size.
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    RaiseError("Gmsh file '" << fileName << "' of " << size << " bytes does not fit into memory");
  }
  if (size > head)
    file.read(data.data() + head, static_cast<std::streamsize>(size - head));
  // gcount covers the last read alone. A file of 10000 bytes is read as 4096 and then 5904, so
  // 5904 is expected; a file of 100 bytes has a single read, and 100 is expected.
  if (file.bad() || static_cast<std::uintmax_t>(file.gcount()) != size - (size > head ? head : 0))
    RaiseError("Could not read '" << fileName << "'!");
  return data;
}

//! The element type and node count of a Gmsh type code; an unknown code is
//! refused naming the file and the line.
void ElementType(GmshScanner& in, std::int64_t gmshType, FEType& type, UInt& numNodes) {
  // The range is tested before the cast to UInt, which would turn a type of -1 from a binary block
  // into a huge positive code.
  if (gmshType < 1 || gmshType > 0xFFFFFFFFll)
    in.Fail("Gmsh element type " + std::to_string(gmshType) + " not supported!");
  try {
    // The helper knows neither file nor line, so its message is raised again through the scanner,
    // which adds both.
    GetFETypeFromGmsh(static_cast<UInt>(gmshType), type, numNodes);
  } catch (const Exception& e) {
    in.Fail(e.GetMsg());
  }
}

//! Physical names keep their first white-space free word without quotes.
std::string StripName(const std::string& token) {
  std::size_t b = 0, e = token.size();
  const auto strip = [](char c) { return c == '"' || c == ' ' || c == '\t'; };
  while (b < e && strip(token[b]))
    ++b;
  while (e > b && strip(token[e - 1]))
    --e;
  return token.substr(b, e - b);
}

//! The whole name of a physical-name line's rest: the text between its
//! quotes, or the whole rest when it is not quoted.
std::string FullName(const std::string& rest) {
  const std::size_t open = rest.find_first_not_of(" \t\r");
  if (open == std::string::npos)
    return "";
  if (rest[open] != '"')
    return StripName(rest.substr(open));
  // The line rest ' "outer wall"' gives 'outer wall'. Without a closing quote, substr receives
  // npos and takes everything after the opening one.
  const std::size_t close = rest.find('"', open + 1);
  return StripName(rest.substr(open + 1, close == std::string::npos ? close : close - open - 1));
}

//! Unsigned decimal number that makes up the whole token.
bool ParseUInt(const std::string& token, UInt& value) {
  // Ten digits are enough for 4294967295 and far too few to overflow std::stoull, so the call
  // below cannot throw. Larger ten-digit numbers such as 9999999999 are caught by the comparison
  // after it. Signs and the empty token fail here.
  if (token.empty() || token.size() > 10 ||
      token.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long v = std::stoull(token);
  if (v > 0xFFFFFFFFull)
    return false;
  value = static_cast<UInt>(v);
  return true;
}

template <class Call>
void OnGrid(const std::string& fileName, Call&& call) {
  NameFileInGridRefusals("Gmsh", fileName, std::forward<Call>(call));
}

} // namespace

SimInputGmsh::SimInputGmsh(const std::string& fileName, std::shared_ptr<ParamNode> param,
                           std::shared_ptr<ParamNode> info)
    : SimInput(fileName, param, info) {
  // Comes before the early return because AddElemRecord needs the maps even when there are no
  // settings. With an empty map it would leave the record's node slots at 0.
  InitNodeMaps();
  if (!param)
    return;
  param->GetValue("coordSysId", coordSysId_, ParamNode::PASS);
  scaleFac_ = ReadScaleFactor("Gmsh", false);
  const ParamNode::List regions = param->GetList("region");
  for (UInt i = 0; i < regions.GetSize(); ++i) {
    const std::shared_ptr<ParamNode>& region = regions[i];
    if (!region->Has("name"))
      RaiseError("Gmsh reader settings for '" << fileName << "': region element " << i + 1
                                              << " has no 'name'");
    std::string name;
    // Stays 0 when the setting is absent. SelectConfiguredRegions uses this number when the file
    // does not list the region's name.
    int physical = 0;
    bool linearize = false;
    region->GetValue("name", name, ParamNode::MUST_EXIST);
    region->GetValue("physicalEntity", physical, ParamNode::PASS);
    region->GetValue("linearize", linearize, ParamNode::PASS);
    if (physical < 0)
      RaiseError("Gmsh reader settings for '" << fileName << "': region '" << name
                                              << "' has the negative physicalEntity "
                                              << physical);
    regionSettings_.push_back({name, static_cast<UInt>(physical)});
    // Keyed by name, so if a name is configured twice, the later linearize value counts.
    linearizeRegion_[name] = linearize;
  }
  // Once regions are configured, ReadElements makes up no names, ReadPhysicalNames keeps the
  // configured names only, and WarnUnnamedGroups stays silent.
  regionsDefined_ = regions.GetSize() > 0;
}

SimInputGmsh::~SimInputGmsh() = default;

// Reads line by line until a known keyword hands the cursor to a section reader, which consumes
// its end keyword itself. $MeshFormat has to come before the sections it describes, because
// version_, fileType_ and swap_ decide how their records are laid out. Lines without a leading '$'
// between sections are passed over.
void SimInputGmsh::InitModule() {
  GmshScanner in(fileName, ReadWholeFile(fileName));
  std::string line;
  while (in.ReadLine(line)) {
    if (line == "$MeshFormat") {
      ReadFormat(in);
    } else if (line == "$Nodes") {
      ReadNodes(in, "$EndNodes");
    } else if (line == "$NOD" || line == "$NOE") {
      // The end keyword is built from the opening one: '$NOD' gives '$ENDNOD'.
      ReadNodes(in, "$END" + line.substr(1));
    } else if (line == "$Elements") {
      ReadElements(in, "$EndElements");
    } else if (line == "$ELM") {
      ReadElements(in, "$ENDELM");
    } else if (line == "$PhysicalNames") {
      ReadPhysicalNames(in);
    } else if (line.size() > 1 && line[0] == '$' && line.compare(0, 4, "$End") != 0 &&
               line.compare(0, 4, "$END") != 0) {
      // Sections of other kinds (node data, comments, ...) may hold binary
      // data, so they are skipped up to their end keyword, not line by line.
      const UInt start = in.Line() - 1;
      // A section '$Comments' is skipped up to '$EndComments'. SkipPast leaves the cursor where it
      // was when it finds no such marker.
      const std::string end = "$End" + line.substr(1);
      if (!in.SkipPast(end))
        RaiseError("Gmsh file '" << fileName << "', line " << start << ": section '" << line
                                 << "' has no '" << end << "'");
    }
  }
  // Both steps wait for the end of the file: elements may stand before the nodes they refer to,
  // and namesInFile_ is complete only after the last $PhysicalNames section.
  CheckElemNodes();
  SelectConfiguredRegions();
  if (nodeRecords_.empty() || elemTypes_.empty())
    RaiseError("Gmsh file '" << fileName << "' holds no "
                             << (nodeRecords_.empty() ? "nodes" : "elements")
                             << ": a mesh needs a $Nodes and an $Elements section with entries");
}

void SimInputGmsh::ReadFormat(GmshScanner& in) {
  version_ = in.ReadDouble("format version");
  formatRead_ = true;
  // Versions 1 and 2.x are the ones whose sections this reader knows.
  if (!(version_ == 1.0 || (version_ >= 2.0 && version_ < 3.0))) {
    std::ostringstream v;
    v << version_;
    in.Fail("Gmsh input files with version " + v.str() + " are not supported at this time!\n" +
            "The Gmsh reader currently supports up to version 2.");
  }
  fileType_ = in.ReadUInt("file type");
  const UInt dataSize = in.ReadUInt("data size");
  if (fileType_ > 1)
    in.Fail("file type " + std::to_string(fileType_) + " is neither 0 (ASCII) nor 1 (binary)");
  // Consumes a single line feed, so in a binary file the cursor now stands on the first byte of
  // the check integer. Skipping further white space here could swallow bytes of that integer.
  in.FinishLine("the format line");
  if (fileType_ == 1) {
    if (dataSize != 8)
      in.Fail("binary files with data size " + std::to_string(dataSize) +
              " are not supported (only 8)");
    // Read without swapping on purpose, since the value itself tells the byte order. A 1 written
    // in the other order has its bytes reversed and arrives as 0x01000000, after which the binary
    // records are swapped too.
    const std::int32_t one = in.ReadBinaryInt(false);
    if (one == 1) {
      swap_ = false;
    } else if (one == 0x01000000) {
      swap_ = true;
    } else {
      in.Fail("the binary check integer is " + std::to_string(one) +
              ", neither 1 nor 1 in the other byte order");
    }
    // Tolerant of a missing line feed, because the end keyword may follow the integer directly.
    in.SkipLineEnd();
  }
  in.ExpectLine("$EndMeshFormat");
}

// Appends to what earlier node sections left. The coordinates of record r occupy entries 3r to
// 3r+2 of nodeCoords_, and nodeRecords_[r] pairs the file's node number with r. Both arrays must
// grow in step, as ApplyCoordinateSettings uses the row as an index into nodeRecords_. Repeated
// numbers are stored here and resolved in CheckElemNodes.
void SimInputGmsh::ReadNodes(GmshScanner& in, const std::string& endKeyword) {
  const UInt n = in.ReadUInt("node count");
  const UInt first = static_cast<UInt>(nodeCoords_.size() / 3);
  // The sum is formed in 64 bits, so it cannot wrap. The limit of 1073741823 nodes keeps three
  // times the count, 3221225469, within 32 bits.
  if (static_cast<std::uint64_t>(first) + n > 0x3FFFFFFFull)
    in.Fail("node count " + std::to_string(n) + " is too large");
  const auto addNode = [&](std::int64_t number, const double* xyz, UInt k) {
    if (number < 1 || number > 0xFFFFFFFFll)
      in.Fail("node number " + std::to_string(number) + " is not positive");
    for (UInt c = 0; c < 3; ++c) {
      if (!std::isfinite(xyz[c]))
        in.Fail("coordinate of node " + std::to_string(number) + " is not a finite number");
      nodeCoords_[3 * (std::size_t(first) + k) + c] = xyz[c];
    }
    nodeRecords_.emplace_back(static_cast<UInt>(number), first + k);
  };
  if (fileType_ == 1) {
    in.FinishLine("the node count");
    // A binary node is a 4-byte number and three 8-byte coordinates, 28 bytes without padding.
    // Taking the bytes before resizing means a count larger than the file can hold is refused
    // before memory is claimed for it.
    const char* data = in.Take(28ull * n, "node records");
    nodeCoords_.resize(3 * (std::size_t(first) + n), 0.0);
    nodeRecords_.reserve(nodeRecords_.size() + n);
    for (UInt k = 0; k < n; ++k) {
      std::int32_t number;
      double xyz[3];
      std::memcpy(&number, data + 28ull * k, 4);
      std::memcpy(xyz, data + 28ull * k + 4, 24);
      if (swap_) {
        char* b = reinterpret_cast<char*>(&number);
        std::reverse(b, b + 4);
        for (double& x : xyz) {
          char* d = reinterpret_cast<char*>(&x);
          std::reverse(d, d + 8);
        }
      }
      addNode(number, xyz, k);
    }
  } else {
    // An ASCII node needs at least 8 bytes, which bounds what is reserved.
    const UInt reserve = static_cast<UInt>(std::min<std::uint64_t>(n, in.Remaining() / 8));
    nodeRecords_.reserve(nodeRecords_.size() + reserve);
    nodeCoords_.reserve(3 * (std::size_t(first) + reserve));
    for (UInt k = 0; k < n; ++k) {
      const std::int64_t number = in.ReadInt("node number");
      double xyz[3];
      xyz[0] = in.ReadDouble("x coordinate");
      xyz[1] = in.ReadDouble("y coordinate");
      xyz[2] = in.ReadDouble("z coordinate");
      // Grown after each node has been read, so a count that is too high ends in a message about
      // the missing number and not in a huge allocation.
      nodeCoords_.resize(3 * (std::size_t(first) + k + 1), 0.0);
      addNode(number, xyz, k);
    }
  }
  in.SkipLineEnd();
  in.ExpectLine(endKeyword);
}

void SimInputGmsh::ReadElements(GmshScanner& in, const std::string& endKeyword) {
  const UInt n = in.ReadUInt("element count");
  // Decided once before the records, because AddElemRecord fills regionNames_ itself and the test
  // would turn false after the first made-up name.
  const bool autoNaming = !regionsDefined_ && regionNames_.empty();
  // Every record takes at least 8 bytes in either format.
  const std::size_t reserve = static_cast<std::size_t>(std::min<std::uint64_t>(n, in.Remaining() / 8));
  elemTypes_.reserve(elemTypes_.size() + reserve);
  elemPhysical_.reserve(elemPhysical_.size() + reserve);
  // Each record gets maxNumElemNodes_ slots whatever its type, so the nodes of record e start at e
  // * maxNumElemNodes_ without an offset table.
  elemNodes_.reserve(elemNodes_.size() + reserve * maxNumElemNodes_);
  elemNumbers_.reserve(elemNumbers_.size() + reserve);
  elemLines_.reserve(elemLines_.size() + reserve);
  if (fileType_ == 1) {
    in.FinishLine("the element count");
    ReadBinaryElements(in, n, autoNaming);
  } else {
    in.FinishLine("the element count");
    // The last argument tells a $Elements section from $ELM, which ReadAsciiElement needs for one
    // of its messages.
    for (UInt k = 0; k < n; ++k)
      ReadAsciiElement(in, autoNaming, endKeyword == "$EndElements");
  }
  in.SkipLineEnd();
  in.ExpectLine(endKeyword);
}

namespace {

//! The fields of one ASCII element record, which all stand on the record's
//! line: a line that ends early or holds more is refused, so one stray or
//! missing number cannot shift the records after it.
class ElementLine {
public:
  ElementLine(GmshScanner& in, UInt number) : in_(in), number_(number) {}

  UInt ReadUInt(const char* what) {
    Next(what);
    return in_.ReadUInt(what);
  }
  std::int64_t ReadInt(const char* what) {
    Next(what);
    return in_.ReadInt(what);
  }
  //! The record's whole length, once its type (and tag count) are known.
  void Expect(UInt total, const std::string& layout) {
    // Until this is called total_ is 0, and Next names the single missing value instead of the
    // expected length.
    total_ = total;
    layout_ = layout;
  }
  void Finish() {
    // read_ counts what was taken and the scanner counts the rest. If 8 numbers were read and 2
    // more follow, the message speaks of 10.
    if (!in_.AtLineEnd())
      in_.Fail("element " + std::to_string(number_) + " holds " +
               std::to_string(read_ + in_.WordsLeftOnLine()) + " numbers on its line, but " +
               layout_ + " asks for " + std::to_string(total_));
  }

private:
  // Checks the line before the scanner reads, since the scanner's number functions would step over
  // the line feed and take a value from the next record.
  void Next(const char* what) {
    // At the end of the data the scanner names what is missing.
    if (in_.AtLineEnd() && !in_.AtEnd())
      in_.Fail("element " + std::to_string(number_) + " ends after " + std::to_string(read_) +
               " numbers on its line, where " +
               (total_ ? layout_ + " asks for " + std::to_string(total_)
                       : std::string(what) + " is expected"));
    ++read_;
  }

  GmshScanner& in_;
  UInt number_;
  UInt read_ = 1; // the element number
  UInt total_ = 0;
  std::string layout_;
};

} // namespace

// Reads one record in the layout that version_ selects. The element number is taken by the scanner
// directly, as it may stand after line feeds; the fields after it go through ElementLine and must
// be on the same line. Nothing is stored until the whole line has been checked.
void SimInputGmsh::ReadAsciiElement(GmshScanner& in, bool autoNaming, bool versionTwoSection) {
  const UInt number = in.ReadUInt("element number");
  const UInt line = in.Line();
  ElementLine record(in, number);
  const UInt gmshType = record.ReadUInt("element type");
  FEType type = ET_UNDEF;
  UInt k = 0;
  ElementType(in, gmshType, type, k);
  const std::string typeName = "Gmsh type " + std::to_string(gmshType);
  UInt physical = 0;
  if (version_ == 1.0) {
    // Number, type, physical entity, elementary entity and node count make five, so a 4-node
    // element has 9 numbers on its line.
    record.Expect(5 + k, typeName + " in version 1");
    physical = record.ReadUInt("physical entity");
    record.ReadUInt("elementary entity");
    const UInt count = record.ReadUInt("node count");
    // Catches version 2 records read with the version 1 layout. In '1 2 2 5 1 10 11 12', a
    // triangle with the two tags 5 and 1, the fifth number is the tag 1, while a triangle has 3
    // nodes. The condition comes before the plain mismatch below so that the message can point to
    // the absent $MeshFormat.
    if (count != k && !formatRead_ && versionTwoSection)
      in.Fail("element " + std::to_string(number) + ": its fifth number, " +
              std::to_string(count) + ", is read as the node count of a version 1 record, but " +
              typeName + " has " + std::to_string(k) +
              " nodes; the file has no '$MeshFormat' section, which a version 2 file must begin "
              "with");
    if (count != k)
      in.Fail("element " + std::to_string(number) + " of Gmsh type " + std::to_string(gmshType) +
              " lists " + std::to_string(count) + " nodes instead of " + std::to_string(k));
  } else {
    const UInt numTags = record.ReadUInt("tag count");
    // Number, type and tag count make three: a triangle with two tags has 3 + 2 + 3 = 8 numbers.
    record.Expect(3 + numTags + k,
                  typeName + " with " + std::to_string(numTags) +
                      (numTags == 1 ? " tag" : " tags"));
    for (UInt t = 0; t < numTags; ++t) {
      const std::int64_t tag = record.ReadInt("element tag");
      // The first tag is the physical entity. Later tags are read to move the cursor on and then
      // dropped; a record without tags keeps physical number 0.
      if (t == 0) {
        if (tag < 0)
          in.Fail("element " + std::to_string(number) + " has the negative physical entity " +
                  std::to_string(tag));
        physical = static_cast<UInt>(tag);
      }
    }
  }
  // Holds the nodes in the file's order; AddElemRecord reorders them. The node count of a type
  // must not exceed this size.
  UInt nodes[27];
  for (UInt i = 0; i < k; ++i)
    nodes[i] = record.ReadUInt("node number of an element");
  record.Finish();
  AddElemRecord(type, k, physical, number, line, nodes, autoNaming);
}

// Binary elements come in blocks: a header with type, record count and tag count, then that many
// records of equal length. The header is checked before its numbers are used for sizes, and blocks
// are read until their record counts add up to the section's count.
void SimInputGmsh::ReadBinaryElements(GmshScanner& in, UInt count, bool autoNaming) {
  UInt read = 0;
  std::vector<std::int32_t> block;
  while (read < count) {
    // Binary records have no lines of their own, so the records of a block share the line count at
    // its header for later messages.
    const UInt line = in.Line();
    const std::int32_t gmshType = in.ReadBinaryInt(swap_);
    const std::int32_t m = in.ReadBinaryInt(swap_);
    const std::int32_t numTags = in.ReadBinaryInt(swap_);
    FEType type = ET_UNDEF;
    UInt k = 0;
    ElementType(in, gmshType, type, k);
    // At least one record per block guarantees that the loop advances, and the upper bound keeps
    // read from passing count.
    if (m < 1 || static_cast<UInt>(m) > count - read)
      in.Fail("element block of " + std::to_string(m) + " records where " +
              std::to_string(count - read) + " of " + std::to_string(count) + " remain");
    if (numTags < 0)
      in.Fail("element block with the negative tag count " + std::to_string(numTags));
    // Counted in 4-byte integers: the element number, the tags and the nodes. A triangle with two
    // tags takes 1 + 2 + 3 = 6 integers, or 24 bytes.
    const std::uint64_t perRecord = 1ull + static_cast<std::uint64_t>(numTags) + k;
    const char* raw = in.Take(4ull * perRecord * static_cast<std::uint64_t>(m), "element records");
    block.resize(perRecord * static_cast<std::size_t>(m));
    std::memcpy(block.data(), raw, 4 * block.size());
    if (swap_)
      for (std::int32_t& v : block) {
        char* b = reinterpret_cast<char*>(&v);
        std::reverse(b, b + 4);
      }
    UInt nodes[27];
    for (std::int32_t r = 0; r < m; ++r) {
      // rec[0] is the element number, rec[1] the first tag if there are tags, and the nodes start
      // at rec[1 + numTags].
      const std::int32_t* rec = block.data() + perRecord * r;
      if (numTags > 0 && rec[1] < 0)
        in.Fail("element " + std::to_string(rec[0]) + " has the negative physical entity " +
                std::to_string(rec[1]));
      const UInt physical = numTags > 0 ? static_cast<UInt>(rec[1]) : 0;
      for (UInt i = 0; i < k; ++i)
        nodes[i] = static_cast<UInt>(rec[1 + numTags + i]);
      AddElemRecord(type, k, physical, static_cast<UInt>(rec[0]), line, nodes, autoNaming);
    }
    read += static_cast<UInt>(m);
  }
}

// Common end of both element readers. The vectors elemTypes_, elemPhysical_, elemNumbers_ and
// elemLines_ get one entry per call and elemNodes_ a full stride, so one record index serves them
// all; a new per-record field has to be added here as well.
void SimInputGmsh::AddElemRecord(FEType type, UInt numNodes, UInt physical, UInt number,
                                 UInt line, const UInt* gmshNodes, bool autoNaming) {
  dim_ = std::max(dim_, ShapeDim(type));
  elemTypes_.push_back(static_cast<UInt>(type));
  elemPhysical_.push_back(physical);
  elemNumbers_.push_back(number);
  elemLines_.push_back(line);
  // Made-up names apply to the physical number in whatever dimension. autoNamed_ remembers them,
  // so that NameGroup can replace them and ReadMesh can drop those that cover points only.
  if (autoNaming && regionNames_.count({physical, ANY_DIM}) == 0) {
    regionNames_[{physical, ANY_DIM}] = "physical_entity_" + std::to_string(physical);
    autoNamed_.insert(physical);
  }
  const std::size_t base = elemNodes_.size();
  elemNodes_.resize(base + maxNumElemNodes_, 0);
  // The left side of the map is the position in the Gmsh record, the right side the local slot. If
  // position 9 maps to slot 8, the tenth number of the file's node list lands in slot 8. Slots
  // beyond the type's nodes stay 0.
  const GmshNodeMap& map = gmshNodeMaps[type];
  for (auto it = map.left.begin(); it != map.left.end(); ++it)
    if (it->first < numNodes)
      elemNodes_[base + it->second] = gmshNodes[it->first];
}

// Reads the name lines in two passes: the loop checks and collects them, and NameGroup is called
// once the section is complete. Blank lines do not count towards the announced number.
void SimInputGmsh::ReadPhysicalNames(GmshScanner& in) {
  const UInt count = in.ReadUInt("physical name count");
  in.FinishLine("the physical name count");
  std::set<std::string> configured;
  for (const RegionSetting& setting : regionSettings_)
    configured.insert(setting.name);
  struct Named {
    std::string name, fullName;
    UInt dim, physical, line;
  };
  std::vector<Named> recorded;
  std::map<std::string, Named> byName;
  std::map<GroupKey, Named> byGroup;
  UInt found = 0;
  std::string line;
  while (found < count) {
    if (!in.ReadLine(line))
      in.Fail("file ends after " + std::to_string(found) + " of " + std::to_string(count) +
              " physical names");
    if (line.empty())
      continue;
    const UInt lineNum = in.Line() - 1;
    std::istringstream words(line);
    const auto fail = [&](const std::string& what) {
      RaiseError("Gmsh file '" << fileName << "', line " << lineNum << ": " << what);
    };
    std::string word;
    UInt d = ANY_DIM, p = 0;
    // From version 2 on a line reads '2 7 "wall"': dimension, physical number, name. Version 1
    // lines have no dimension, so d stays ANY_DIM and the name holds for the number in whatever
    // dimension.
    if (version_ >= 2.0) {
      if (!(words >> word) || !ParseUInt(word, d))
        fail("malformed dimension of a physical name '" + word + "'");
      dim_ = std::max(dim_, d);
    }
    if (!(words >> word) || !ParseUInt(word, p))
      fail("malformed physical number '" + word + "'");
    std::string rest;
    std::getline(words, rest);
    std::string name;
    if (!(std::istringstream(rest) >> word) || (name = StripName(word)).empty())
      fail("physical name is missing");
    const Named named{name, FullName(rest), d, p, lineNum};
    // A name is cut at its first blank: two names that differ after it
    // would silently become one region.
    const auto [same, freshName] = byName.emplace(name, named);
    // Repeating the same full name for another group is accepted. 'outer wall' and 'outer rim' are
    // refused, as both shorten to 'outer'.
    if (!freshName && same->second.fullName != named.fullName)
      fail("the physical names '" + same->second.fullName + "' (line " +
           std::to_string(same->second.line) + ") and '" + named.fullName +
           "' would both be read as '" + name + "', since a name keeps its first word only");
    // The reverse check: a physical number within one dimension may be listed twice only under the
    // same short name. Numbers of different dimensions are separate groups and may differ.
    const auto [group, freshGroup] = byGroup.emplace(GroupKey{p, d}, named);
    if (!freshGroup && group->second.name != name)
      fail("physical number " + std::to_string(p) +
           (d == ANY_DIM ? std::string() : " of dimension " + std::to_string(d)) +
           " is named '" + named.fullName + "' here and '" + group->second.fullName +
           "' on line " + std::to_string(group->second.line));
    // With configured regions, names outside the settings are checked above but not recorded, so
    // their groups are not read under those names.
    if (!regionsDefined_ || configured.count(name)) {
      recorded.push_back(named);
      namesInFile_.insert(name);
    }
    ++found;
  }
  in.ExpectLine("$EndPhysicalNames");
  // dim_ must be final before NameGroup runs, because it decides what a line group becomes. If '1
  // 5 "edge"' stands before '3 1 "body"', naming at once would still see the lower dimension and
  // make 'edge' a region.
  dim_ = std::max<UInt>(dim_, 2);
  for (const Named& named : recorded)
    NameGroup(named.name, named.dim, named.physical);
}

// Decides by dimension what a named group turns into: points give a node list, surfaces, volumes
// and groups without a dimension give regions, and lines depend on the mesh. Other dimensions are
// ignored.
void SimInputGmsh::NameGroup(const std::string& name, UInt dim, UInt physical) {
  const GroupKey key{physical, dim};
  const auto nameRegion = [&](const std::string& region) {
    regionNames_[key] = region;
    // A name given after the elements replaces the one made up for them.
    if (autoNamed_.erase(physical))
      regionNames_.erase({physical, ANY_DIM});
  };
  switch (dim) {
  case 0: nodeListNames_[key] = name; break;
  case 1:
    // In a 2-D mesh lines become a region under their own name. In a 3-D mesh they share the
    // region 'GmshNamedElems', and their own name lives on as an element list, which ReadMesh
    // fills.
    if (dim_ == 2) {
      nameRegion(name);
    } else if (name != "GmshNamedElems") {
      nameRegion("GmshNamedElems");
      elemListNames_[key] = name;
    }
    break;
  case 2:
  case 3:
  case ANY_DIM: nameRegion(name); break;
  default: break;
  }
}

// Gives configured regions whose names the file does not list to the physical number from their
// settings, in whatever dimension. Names the file does list were already placed by NameGroup.
void SimInputGmsh::SelectConfiguredRegions() {
  for (const RegionSetting& setting : regionSettings_) {
    if (namesInFile_.count(setting.name))
      continue;
    // emplace keeps an existing entry, so a clash shows up as a differing name. Two such regions
    // without a physicalEntity both ask for number 0 and are refused here.
    const auto [it, fresh] = regionNames_.emplace(GroupKey{setting.physical, ANY_DIM}, setting.name);
    if (!fresh && it->second != setting.name)
      RaiseError("Gmsh reader settings for '"
                 << fileName << "': the regions '" << it->second << "' and '" << setting.name
                 << "' would both be physical number " << setting.physical
                 << " (the physicalEntity of a region whose name the file does not list, 0 "
                    "when not given); give each region the physicalEntity of its group");
  }
}

// Builds the lookup tables for FindNode, then checks the node references of the element records,
// so ReadMesh can use the results for a record's nodes without testing for NO_ROW.
void SimInputGmsh::CheckElemNodes() {
  // Sorted by number, the last definition of a number first among equals.
  std::vector<std::pair<UInt, UInt>> sorted(nodeRecords_);
  // The sort has to be stable: equal numbers then stay in file order, and the loop below can tell
  // which definition came last.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nodeNumbers_.clear();
  nodeRows_.clear();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Skips an entry while the next one has the same number, so the last definition wins. With
    // node 7 in rows 2 and 9, row 9 is kept.
    if (i + 1 < sorted.size() && sorted[i + 1].first == sorted[i].first)
      continue;
    nodeNumbers_.push_back(sorted[i].first);
    nodeRows_.push_back(sorted[i].second);
  }
  denseRows_.clear();
  // A direct table is used while the highest number is not much above the node count. For 10 nodes
  // the limit is 4 * 10 + 1024 = 1064: a highest number of 1000 gets a table of 1001 entries, one
  // of 2000 leaves the table empty and FindNode searches instead.
  if (!nodeNumbers_.empty() && nodeNumbers_.back() <= 4ull * nodeNumbers_.size() + 1024) {
    denseRows_.assign(nodeNumbers_.back() + 1ull, NO_ROW);
    for (std::size_t i = 0; i < nodeNumbers_.size(); ++i)
      denseRows_[nodeNumbers_[i]] = static_cast<UInt>(i);
  }
  for (std::size_t e = 0; e < elemTypes_.size(); ++e) {
    // Limits the check to the slots the type uses; the remaining ones hold 0 and are no
    // references.
    const UInt k = ShapeNodes(static_cast<FEType>(elemTypes_[e]));
    for (UInt i = 0; i < k; ++i) {
      const UInt node = elemNodes_[e * maxNumElemNodes_ + i];
      if (FindNode(node) == NO_ROW)
        RaiseError("Gmsh file '" << fileName << "', line " << elemLines_[e] << ": element "
                                 << elemNumbers_[e] << " refers to node " << node
                                 << ", which no node section defines");
    }
  }
}

// Returns an index into nodeNumbers_ and nodeRows_, not a coordinate row; nodeRows_ gives the row.
// An empty denseRows_ means that the sorted numbers are searched.
UInt SimInputGmsh::FindNode(UInt number) const {
  if (!denseRows_.empty())
    return number < denseRows_.size() ? denseRows_[number] : NO_ROW;
  auto it = std::lower_bound(nodeNumbers_.begin(), nodeNumbers_.end(), number);
  if (it == nodeNumbers_.end() || *it != number)
    return NO_ROW;
  return static_cast<UInt>(it - nodeNumbers_.begin());
}

SimInputGmsh::GroupKey SimInputGmsh::GroupOf(std::size_t record) const {
  return {elemPhysical_[record], ShapeDim(static_cast<FEType>(elemTypes_[record]))};
}

// A name given for the exact dimension goes before one for ANY_DIM. On return key is the entry
// that matched, so records of several dimensions can meet under one ANY_DIM key; when the result
// is false it holds the ANY_DIM form and is of no use.
bool SimInputGmsh::RegionKeyOf(std::size_t record, GroupKey& key) const {
  key = GroupOf(record);
  if (regionNames_.count(key))
    return true;
  key.second = ANY_DIM;
  return regionNames_.count(key) > 0;
}

void SimInputGmsh::CheckGroupDimensions(
    const std::map<GroupKey, std::vector<std::size_t>>& records) const {
  for (const auto& [group, list] : records) {
    // Keys with a dimension were matched exactly by RegionKeyOf, so their records cannot mix.
    if (group.second != ANY_DIM)
      continue;
    // Points never become elements, so they share a region with any dimension.
    UInt first = ANY_DIM;
    for (std::size_t e : list) {
      const UInt d = GroupOf(e).second;
      if (d == 0 || d == first)
        continue;
      // The first dimension other than 0 is remembered and a different one is refused: triangles
      // followed by lines under one number report the dimensions 1 and 2.
      if (first == ANY_DIM) {
        first = d;
        continue;
      }
      RaiseError("Gmsh file '" << fileName << "': physical number " << group.first
                               << " is used by elements of dimension " << std::min(first, d)
                               << " and of dimension " << std::max(first, d)
                               << ", which the region '" << regionNames_.at(group)
                               << "' cannot both take: nothing gives the group a dimension (a "
                                  "$PhysicalNames line of version 2 names a group with its "
                                  "dimension)");
    }
  }
}

void SimInputGmsh::WarnUnnamedGroups(const std::map<GroupKey, UInt>& leftOut) const {
  if (regionsDefined_ || leftOut.empty())
    return;
  std::ostringstream groups;
  // tellp is still 0 before the first group, so the separator appears between groups only.
  for (const auto& [group, count] : leftOut)
    groups << (groups.tellp() > 0 ? ", " : "") << "physical number " << group.first
           << " of dimension " << group.second << " (" << count
           << (count == 1 ? " element)" : " elements)");
  RaiseWarning("Gmsh file '" << fileName
                             << "': groups without a name are not read beside named ones: "
                             << groups.str());
}

// Has an effect only if a setting differs from its default. A coordinate system other than
// 'default' is refused, so what remains to be done is the scaling.
void SimInputGmsh::ApplyCoordinateSettings() {
  if (coordSysId_ == "default" && scaleFac_ == 1.0)
    return;
  if (coordSysId_ != "default")
    RaiseError("Gmsh reader for '" << fileName << "': the coordinate system '" << coordSysId_
                                   << "' is not available; the mesh reader can only use the "
                                      "coordinate system 'default'");
  // The callback turns a coordinate row into the file's node number, which works because row k
  // belongs to nodeRecords_[k].
  ScaleCoordinates(nodeCoords_, 3, scaleFac_, "Gmsh",
                   [this](std::size_t k) { return nodeRecords_[k].first; });
}

// Works in this order: sort the records into groups, register regions and mark the nodes they
// need, add those nodes, add the elements, then add the named lists. Each step uses numbers from
// the one before, and the checks on groups come before the grid is changed.
void SimInputGmsh::ReadMesh(Grid* grid) {
  if (grid == nullptr)
    RaiseError("Gmsh reader for '" << fileName << "': no grid to read into");
  mi = grid;
  const std::size_t numRecords = elemTypes_.size();
  // Looks at the types in the whole file, selected or not, and before linearizing changes them, so
  // the outcome does not depend on which regions are read.
  bool completeSecondOrder = false;
  for (UInt t : elemTypes_)
    if (t == ET_QUAD9 || t == ET_HEXA27 || t == ET_WEDGE18)
      completeSecondOrder = true;

  // Records of the selected physical groups, in group order, file order
  // within, each with its group; the rest counted by group for the warning.
  std::vector<std::pair<std::size_t, GroupKey>> records;
  // Indexed like nodeNumbers_ and used twice: first 1 marks a node that a selected element needs,
  // later the mark is replaced by the node's grid number. As grid numbers start at 1, 0 keeps
  // meaning that the node is not read.
  std::vector<UInt> gridNode(nodeNumbers_.size(), 0);
  std::map<GroupKey, std::vector<std::size_t>> recordsOfGroup;
  std::map<GroupKey, UInt> leftOut;
  GroupKey key;
  // Records without a region name are counted as left out unless they belong to a named point
  // group, which is turned into a node list further down.
  for (std::size_t e = 0; e < numRecords; ++e)
    if (RegionKeyOf(e, key))
      recordsOfGroup[key].push_back(e);
    else if (!nodeListNames_.count(GroupOf(e)))
      ++leftOut[GroupOf(e)];
  CheckGroupDimensions(recordsOfGroup);
  WarnUnnamedGroups(leftOut);
  std::map<GroupKey, RegionIdType> regionOfGroup;
  for (const auto& [group, name] : regionNames_) {
    std::vector<std::size_t>& groupRecords = recordsOfGroup[group];
    // A made-up region of point elements only would stay empty, which a
    // completed grid refuses; such groups give no region.
    if (group.second == ANY_DIM && autoNamed_.count(group.first) &&
        std::all_of(groupRecords.begin(), groupRecords.end(),
                    [this](std::size_t e) { return elemTypes_[e] == ET_POINT; }))
      continue;
    // A region name the grid already has is reused, so several groups may feed one region, as the
    // line groups of a 3-D mesh do with 'GmshNamedElems'.
    RegionIdType id = grid->GetRegionEnum().Parse(name, -1);
    if (id == -1)
      id = grid->RegisterRegion(name, false);
    regionOfGroup[group] = id;
    const bool linearize = linearizeRegion_.count(name) ? linearizeRegion_.at(name) : false;
    for (std::size_t e : groupRecords) {
      records.emplace_back(e, group);
      FEType type = static_cast<FEType>(elemTypes_[e]);
      if (linearize)
        type = LinearType(type);
      // Without other complete second-order elements in the file, the 14-node pyramid gives up its
      // last node and fits neighbours that have no node in the middle of their quadrilateral
      // faces.
      if (!completeSecondOrder && type == ET_PYRA14)
        type = ET_PYRA13;
      // Written back because the loops below read the type again; the count, the node marks and
      // the final elements must agree on it.
      elemTypes_[e] = static_cast<UInt>(type);
      // Taken from the reduced type, so nodes that linearizing drops are not marked here and do
      // not reach the grid through this element.
      const UInt k = ShapeNodes(type);
      for (UInt i = 0; i < k; ++i)
        gridNode[FindNode(elemNodes_[e * maxNumElemNodes_ + i])] = 1;
    }
  }

  // Counts with the same condition that the loop filling the grid uses to skip records. The two
  // must stay alike, since AddElems is told this number beforehand.
  UInt numElems = 0;
  for (const auto& record : records)
    if (elemTypes_[record.first] != ET_UNDEF && elemTypes_[record.first] != ET_POINT)
      ++numElems;
  if (numElems == 0)
    RaiseError("Gmsh file '" << fileName << "': none of its " << numRecords
                             << " element records becomes an element of the mesh (only records "
                             << "of the physical groups read as regions do, and points never)");

  // Has to come before the coordinates are copied into the grid, which takes them from
  // nodeCoords_.
  ApplyCoordinateSettings();

  UInt numUsed = 0;
  for (UInt used : gridNode)
    numUsed += used;
  // Numbering goes on after the nodes the grid already holds. With 100 nodes present, the first
  // new one gets 101, and the new nodes follow in ascending order of their file numbers.
  UInt f = grid->GetNumNodes(Grid::ALL_REGIONS) + 1;
  OnGrid(fileName, [&] {
    grid->AddNodes(numUsed);
    Vector<double> coord(3, 0.0);
    for (std::size_t i = 0; i < gridNode.size(); ++i) {
      if (gridNode[i] == 0)
        continue;
      const UInt row = nodeRows_[i];
      for (UInt c = 0; c < 3; ++c)
        coord[c] = nodeCoords_[3 * std::size_t(row) + c];
      grid->SetNodeCoordinate(f, coord);
      gridNode[i] = f++;
    }
  });

  UInt q = grid->GetNumElems(Grid::ALL_REGIONS) + 1;
  OnGrid(fileName, [&] { grid->AddElems(numElems); });
  std::map<GroupKey, StdVector<UInt>> elemLists;
  // Grid numbers go into a copy, so the records keep the file's node numbers.
  UInt slots[27] = {};
  for (const auto& [e, group] : records) {
    const FEType type = static_cast<FEType>(elemTypes_[e]);
    if (type == ET_UNDEF || type == ET_POINT)
      continue;
    const UInt k = ShapeNodes(type);
    // Slot to file number, to table index, to grid number. The loop that marked the nodes covered
    // the same slots, so none of these is 0.
    for (UInt i = 0; i < k; ++i)
      slots[i] = gridNode[FindNode(elemNodes_[e * maxNumElemNodes_ + i])];
    OnGrid(fileName, [&] { grid->SetElemData(q, type, regionOfGroup.at(group), slots); });
    // Only line groups of a mesh that is not 2-D have an entry here; their elements are collected
    // under their grid numbers.
    if (elemListNames_.count(group))
      elemLists[group].Push_back(q);
    ++q;
  }

  std::map<GroupKey, StdVector<UInt>> nodeLists;
  for (const auto& [group, name] : nodeListNames_) {
    // Goes through all records again, since point groups need not have a region and may be absent
    // from the selected ones.
    for (std::size_t e = 0; e < numRecords; ++e) {
      if (GroupOf(e) != group)
        continue;
      // A point element has its node in the first slot. A point that no selected element uses has
      // no grid node and is left out of the list; the lists therefore depend on gridNode holding
      // its final numbers.
      const UInt idx = FindNode(elemNodes_[e * maxNumElemNodes_]);
      if (idx != NO_ROW && gridNode[idx] != 0)
        nodeLists[group].Push_back(gridNode[idx]);
    }
  }
  // Lists are added last, when the nodes and elements they refer to are in the grid. Groups that
  // gathered nothing are not passed on.
  OnGrid(fileName, [&] {
    for (const auto& [group, nodes] : nodeLists)
      if (nodes.GetSize() > 0)
        grid->AddNamedNodes(nodeListNames_.at(group), nodes);
    for (const auto& [group, elems] : elemLists)
      if (elems.GetSize() > 0)
        grid->AddNamedElems(elemListNames_.at(group), elems);
  });
}

} // namespace Tessaron
