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

UInt ShapeDim(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.dim;
}

UInt ShapeNodes(FEType type) {
  auto it = Elem::shapes.find(type);
  return it == Elem::shapes.end() ? 0 : it->second.numNodes;
}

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
  const std::size_t first = data.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && data[first] != '$')
    RaiseError("Gmsh file '" << fileName << "' does not begin with a '$' keyword line");
  try {
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    RaiseError("Gmsh file '" << fileName << "' of " << size << " bytes does not fit into memory");
  }
  if (size > head)
    file.read(data.data() + head, static_cast<std::streamsize>(size - head));
  if (file.bad() || static_cast<std::uintmax_t>(file.gcount()) != size - (size > head ? head : 0))
    RaiseError("Could not read '" << fileName << "'!");
  return data;
}

//! The element type and node count of a Gmsh type code; an unknown code is
//! refused naming the file and the line.
void ElementType(GmshScanner& in, std::int64_t gmshType, FEType& type, UInt& numNodes) {
  if (gmshType < 1 || gmshType > 0xFFFFFFFFll)
    in.Fail("Gmsh element type " + std::to_string(gmshType) + " not supported!");
  try {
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

//! Unsigned decimal number that makes up the whole token.
bool ParseUInt(const std::string& token, UInt& value) {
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
    int physical = 0;
    bool linearize = false;
    region->GetValue("name", name, ParamNode::MUST_EXIST);
    region->GetValue("physicalEntity", physical, ParamNode::PASS);
    region->GetValue("linearize", linearize, ParamNode::PASS);
    if (physical < 0)
      RaiseError("Gmsh reader settings for '" << fileName << "': region '" << name
                                              << "' has the negative physicalEntity "
                                              << physical);
    physRegionNames_[static_cast<UInt>(physical)] = name;
    linearizeRegion_[name] = linearize;
  }
  regionsDefined_ = regions.GetSize() > 0;
}

SimInputGmsh::~SimInputGmsh() = default;

void SimInputGmsh::InitModule() {
  GmshScanner in(fileName, ReadWholeFile(fileName));
  std::string line;
  while (in.ReadLine(line)) {
    if (line == "$MeshFormat") {
      ReadFormat(in);
    } else if (line == "$Nodes") {
      ReadNodes(in, "$EndNodes");
    } else if (line == "$NOD" || line == "$NOE") {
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
      const std::string end = "$End" + line.substr(1);
      if (!in.SkipPast(end))
        RaiseError("Gmsh file '" << fileName << "', line " << start << ": section '" << line
                                 << "' has no '" << end << "'");
    }
  }
  CheckElemNodes();
  if (nodeRecords_.empty() || elemTypes_.empty())
    RaiseError("Gmsh file '" << fileName << "' holds no "
                             << (nodeRecords_.empty() ? "nodes" : "elements")
                             << ": a mesh needs a $Nodes and an $Elements section with entries");
}

void SimInputGmsh::ReadFormat(GmshScanner& in) {
  version_ = in.ReadDouble("format version");
  if (!(version_ >= 0.0 && version_ < 3.0)) {
    std::ostringstream v;
    v << version_;
    in.Fail("Gmsh input files with version " + v.str() + " are not supported at this time!\n" +
            "The Gmsh reader currently supports up to version 2.");
  }
  fileType_ = in.ReadUInt("file type");
  const UInt dataSize = in.ReadUInt("data size");
  if (fileType_ > 1)
    in.Fail("file type " + std::to_string(fileType_) + " is neither 0 (ASCII) nor 1 (binary)");
  in.FinishLine("the format line");
  if (fileType_ == 1) {
    if (dataSize != 8)
      in.Fail("binary files with data size " + std::to_string(dataSize) +
              " are not supported (only 8)");
    const std::int32_t one = in.ReadBinaryInt(false);
    if (one == 1) {
      swap_ = false;
    } else if (one == 0x01000000) {
      swap_ = true;
    } else {
      in.Fail("the binary check integer is " + std::to_string(one) +
              ", neither 1 nor 1 in the other byte order");
    }
    in.SkipLineEnd();
  }
  in.ExpectLine("$EndMeshFormat");
}

void SimInputGmsh::ReadNodes(GmshScanner& in, const std::string& endKeyword) {
  const UInt n = in.ReadUInt("node count");
  const UInt first = static_cast<UInt>(nodeCoords_.size() / 3);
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
      nodeCoords_.resize(3 * (std::size_t(first) + k + 1), 0.0);
      addNode(number, xyz, k);
    }
  }
  in.SkipLineEnd();
  in.ExpectLine(endKeyword);
}

void SimInputGmsh::ReadElements(GmshScanner& in, const std::string& endKeyword) {
  const UInt n = in.ReadUInt("element count");
  const bool autoNaming = physRegionNames_.empty();
  // Every record takes at least 8 bytes in either format.
  const std::size_t reserve = static_cast<std::size_t>(std::min<std::uint64_t>(n, in.Remaining() / 8));
  elemTypes_.reserve(elemTypes_.size() + reserve);
  elemPhysical_.reserve(elemPhysical_.size() + reserve);
  elemNodes_.reserve(elemNodes_.size() + reserve * maxNumElemNodes_);
  elemNumbers_.reserve(elemNumbers_.size() + reserve);
  elemLines_.reserve(elemLines_.size() + reserve);
  if (fileType_ == 1) {
    in.FinishLine("the element count");
    ReadBinaryElements(in, n, autoNaming);
  } else {
    for (UInt k = 0; k < n; ++k)
      ReadAsciiElement(in, autoNaming);
  }
  in.SkipLineEnd();
  in.ExpectLine(endKeyword);
}

void SimInputGmsh::ReadAsciiElement(GmshScanner& in, bool autoNaming) {
  const UInt number = in.ReadUInt("element number");
  const UInt line = in.Line();
  const UInt gmshType = in.ReadUInt("element type");
  FEType type = ET_UNDEF;
  UInt k = 0;
  ElementType(in, gmshType, type, k);
  UInt physical = 0;
  if (version_ == 1.0) {
    physical = in.ReadUInt("physical entity");
    in.ReadUInt("elementary entity");
    const UInt count = in.ReadUInt("node count");
    if (count != k)
      in.Fail("element " + std::to_string(number) + " of Gmsh type " + std::to_string(gmshType) +
              " lists " + std::to_string(count) + " nodes instead of " + std::to_string(k));
  } else {
    const UInt numTags = in.ReadUInt("tag count");
    for (UInt t = 0; t < numTags; ++t) {
      const std::int64_t tag = in.ReadInt("element tag");
      if (t == 0) {
        if (tag < 0)
          in.Fail("element " + std::to_string(number) + " has the negative physical entity " +
                  std::to_string(tag));
        physical = static_cast<UInt>(tag);
      }
    }
  }
  UInt nodes[27];
  for (UInt i = 0; i < k; ++i)
    nodes[i] = in.ReadUInt("node number of an element");
  AddElemRecord(type, k, physical, number, line, nodes, autoNaming);
}

void SimInputGmsh::ReadBinaryElements(GmshScanner& in, UInt count, bool autoNaming) {
  UInt read = 0;
  std::vector<std::int32_t> block;
  while (read < count) {
    const UInt line = in.Line();
    const std::int32_t gmshType = in.ReadBinaryInt(swap_);
    const std::int32_t m = in.ReadBinaryInt(swap_);
    const std::int32_t numTags = in.ReadBinaryInt(swap_);
    FEType type = ET_UNDEF;
    UInt k = 0;
    ElementType(in, gmshType, type, k);
    if (m < 1 || static_cast<UInt>(m) > count - read)
      in.Fail("element block of " + std::to_string(m) + " records where " +
              std::to_string(count - read) + " of " + std::to_string(count) + " remain");
    if (numTags < 0)
      in.Fail("element block with the negative tag count " + std::to_string(numTags));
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

void SimInputGmsh::AddElemRecord(FEType type, UInt numNodes, UInt physical, UInt number,
                                 UInt line, const UInt* gmshNodes, bool autoNaming) {
  dim_ = std::max(dim_, ShapeDim(type));
  elemTypes_.push_back(static_cast<UInt>(type));
  elemPhysical_.push_back(physical);
  elemNumbers_.push_back(number);
  elemLines_.push_back(line);
  if (autoNaming && physRegionNames_.count(physical) == 0) {
    physRegionNames_[physical] = "physical_entity_" + std::to_string(physical);
    autoNamed_.insert(physical);
  }
  const std::size_t base = elemNodes_.size();
  elemNodes_.resize(base + maxNumElemNodes_, 0);
  const GmshNodeMap& map = gmshNodeMaps[type];
  for (auto it = map.left.begin(); it != map.left.end(); ++it)
    if (it->first < numNodes)
      elemNodes_[base + it->second] = gmshNodes[it->first];
}

void SimInputGmsh::ReadPhysicalNames(GmshScanner& in) {
  const UInt count = in.ReadUInt("physical name count");
  in.FinishLine("the physical name count");
  struct Named {
    UInt dim, physical;
  };
  std::map<std::string, Named> recorded;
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
    UInt d = 3, p = 0;
    if (version_ >= 2.0) {
      if (!(words >> word) || !ParseUInt(word, d))
        fail("malformed dimension of a physical name '" + word + "'");
      dim_ = std::max(dim_, d);
    }
    if (!(words >> word) || !ParseUInt(word, p))
      fail("malformed physical number '" + word + "'");
    std::string name;
    if (!(words >> word) || (name = StripName(word)).empty())
      fail("physical name is missing");
    bool removed = false;
    for (auto it = physRegionNames_.begin(); it != physRegionNames_.end();) {
      if (it->second == name) {
        it = physRegionNames_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
    if (!regionsDefined_ || removed)
      recorded[name] = Named{d, p};
    ++found;
  }
  in.ExpectLine("$EndPhysicalNames");
  dim_ = std::max<UInt>(dim_, 2);
  for (const auto& [name, named] : recorded) {
    switch (named.dim) {
    case 0: physNodeNames_[named.physical] = name; break;
    case 1:
      if (dim_ == 2) {
        physRegionNames_[named.physical] = name;
      } else if (name != "GmshNamedElems") {
        physRegionNames_[named.physical] = "GmshNamedElems";
        physElemNames_[named.physical] = name;
      }
      break;
    case 2:
    case 3: physRegionNames_[named.physical] = name; break;
    default: break;
    }
  }
}

void SimInputGmsh::CheckElemNodes() {
  // Sorted by number, the last definition of a number first among equals.
  std::vector<std::pair<UInt, UInt>> sorted(nodeRecords_);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nodeNumbers_.clear();
  nodeRows_.clear();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i + 1 < sorted.size() && sorted[i + 1].first == sorted[i].first)
      continue;
    nodeNumbers_.push_back(sorted[i].first);
    nodeRows_.push_back(sorted[i].second);
  }
  denseRows_.clear();
  if (!nodeNumbers_.empty() && nodeNumbers_.back() <= 4ull * nodeNumbers_.size() + 1024) {
    denseRows_.assign(nodeNumbers_.back() + 1ull, NO_ROW);
    for (std::size_t i = 0; i < nodeNumbers_.size(); ++i)
      denseRows_[nodeNumbers_[i]] = static_cast<UInt>(i);
  }
  for (std::size_t e = 0; e < elemTypes_.size(); ++e) {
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

UInt SimInputGmsh::FindNode(UInt number) const {
  if (!denseRows_.empty())
    return number < denseRows_.size() ? denseRows_[number] : NO_ROW;
  auto it = std::lower_bound(nodeNumbers_.begin(), nodeNumbers_.end(), number);
  if (it == nodeNumbers_.end() || *it != number)
    return NO_ROW;
  return static_cast<UInt>(it - nodeNumbers_.begin());
}

void SimInputGmsh::ApplyCoordinateSettings() {
  if (coordSysId_ == "default" && scaleFac_ == 1.0)
    return;
  if (coordSysId_ != "default")
    RaiseError("Gmsh reader for '" << fileName << "': the coordinate system '" << coordSysId_
                                   << "' is not available; the mesh reader can only use the "
                                      "coordinate system 'default'");
  for (double& x : nodeCoords_)
    x *= scaleFac_;
}

void SimInputGmsh::ReadMesh(Grid* grid) {
  if (grid == nullptr)
    RaiseError("Gmsh reader for '" << fileName << "': no grid to read into");
  mi = grid;
  const std::size_t numRecords = elemTypes_.size();
  bool completeSecondOrder = false;
  for (UInt t : elemTypes_)
    if (t == ET_QUAD9 || t == ET_HEXA27 || t == ET_WEDGE18)
      completeSecondOrder = true;

  // Records of the selected physical groups, in group order, file order within.
  std::map<UInt, RegionIdType> regionOfPhysical;
  std::vector<std::size_t> records;
  std::vector<UInt> gridNode(nodeNumbers_.size(), 0);
  std::map<UInt, std::vector<std::size_t>> recordsOfPhysical;
  for (std::size_t e = 0; e < numRecords; ++e)
    if (physRegionNames_.count(elemPhysical_[e]))
      recordsOfPhysical[elemPhysical_[e]].push_back(e);
  for (const auto& [p, name] : physRegionNames_) {
    // A made-up region of point elements only would stay empty, which a
    // completed grid refuses; such groups give no region.
    if (autoNamed_.count(p) &&
        std::all_of(recordsOfPhysical[p].begin(), recordsOfPhysical[p].end(),
                    [this](std::size_t e) { return elemTypes_[e] == ET_POINT; }))
      continue;
    RegionIdType id = grid->GetRegionEnum().Parse(name, -1);
    if (id == -1)
      id = grid->RegisterRegion(name, false);
    regionOfPhysical[p] = id;
    const bool linearize = linearizeRegion_.count(name) ? linearizeRegion_.at(name) : false;
    for (std::size_t e : recordsOfPhysical[p]) {
      records.push_back(e);
      FEType type = static_cast<FEType>(elemTypes_[e]);
      if (linearize)
        type = LinearType(type);
      if (!completeSecondOrder && type == ET_PYRA14)
        type = ET_PYRA13;
      elemTypes_[e] = static_cast<UInt>(type);
      const UInt k = ShapeNodes(type);
      for (UInt i = 0; i < k; ++i)
        gridNode[FindNode(elemNodes_[e * maxNumElemNodes_ + i])] = 1;
    }
  }

  UInt numElems = 0;
  for (std::size_t e : records)
    if (elemTypes_[e] != ET_UNDEF && elemTypes_[e] != ET_POINT)
      ++numElems;
  if (numElems == 0)
    RaiseError("Gmsh file '" << fileName << "': none of its " << numRecords
                             << " element records becomes an element of the mesh (only records "
                             << "of the physical groups read as regions do, and points never)");

  ApplyCoordinateSettings();

  UInt numUsed = 0;
  for (UInt used : gridNode)
    numUsed += used;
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
  std::map<UInt, StdVector<UInt>> elemLists;
  // Grid numbers go into a copy, so the records keep the file's node numbers.
  UInt slots[27] = {};
  for (std::size_t e : records) {
    const FEType type = static_cast<FEType>(elemTypes_[e]);
    if (type == ET_UNDEF || type == ET_POINT)
      continue;
    const UInt k = ShapeNodes(type);
    for (UInt i = 0; i < k; ++i)
      slots[i] = gridNode[FindNode(elemNodes_[e * maxNumElemNodes_ + i])];
    const UInt p = elemPhysical_[e];
    OnGrid(fileName, [&] { grid->SetElemData(q, type, regionOfPhysical[p], slots); });
    if (physElemNames_.count(p))
      elemLists[p].Push_back(q);
    ++q;
  }

  std::map<UInt, StdVector<UInt>> nodeLists;
  for (const auto& [p, name] : physNodeNames_) {
    for (std::size_t e = 0; e < numRecords; ++e) {
      if (elemPhysical_[e] != p)
        continue;
      const UInt idx = FindNode(elemNodes_[e * maxNumElemNodes_]);
      if (idx != NO_ROW && gridNode[idx] != 0)
        nodeLists[p].Push_back(gridNode[idx]);
    }
  }
  OnGrid(fileName, [&] {
    for (const auto& [p, nodes] : nodeLists)
      if (nodes.GetSize() > 0)
        grid->AddNamedNodes(physNodeNames_[p], nodes);
    for (const auto& [p, elems] : elemLists)
      if (elems.GetSize() > 0)
        grid->AddNamedElems(physElemNames_[p], elems);
  });
}

} // namespace Tessaron
