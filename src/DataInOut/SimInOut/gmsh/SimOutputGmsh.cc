/*
 * Writes a finite element grid and the results of its time or frequency steps as one Gmsh 2.1
 * file, in text or raw bytes. The mesh goes out first, either at once for a grid-only run or at
 * sequence step 1, and data blocks are then added behind it. Within a step the order is BeginStep,
 * AddResult for each result, then FinishStep, which maps the collected results to grid-wide
 * vectors and writes them. The output goes to a temporary file until Finalize renames it. Node and
 * element numbers link the sections, so the mesh and data blocks count entities the same way, from
 * 1.
 */
#include "DataInOut/SimInOut/gmsh/SimOutputGmsh.hh"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/gmsh/GmshHelper.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"

namespace Tessaron {

namespace {

// Reverses the bytes in place, so callers pass a copy or data they no longer need in host order.
template <class T>
void Reverse(T& value) {
  char* b = reinterpret_cast<char*>(&value);
  std::reverse(b, b + sizeof(T));
}

} // namespace

SimOutputGmsh::SimOutputGmsh(const std::string& name, std::shared_ptr<ParamNode> param,
                             std::shared_ptr<ParamNode> info, bool isRestarted)
    : SimOutput(name, param, info, isRestarted) {
  if (isRestarted)
    RaiseWarning("The GMSH-Writer is currently not adapted to write restarted results "
                 "correctly, thus the results of the previous run get overwritten.");
  formatName = "gmsh";
  capabilities.insert(SimInput::MESH);
  capabilities.insert(SimInput::RESULTS);
  std::string directory = "results_" + formatName;
  std::string endianness;
  // A yes/no setting as every other one: what it does not take is refused.
  bool binary = false;
  // Without a parameter node the defaults stand: folder results_gmsh and ASCII output.
  if (myParam) {
    myParam->GetValue("directory", directory, ParamNode::PASS);
    myParam->GetValue("binaryFormat", binary, ParamNode::PASS);
    myParam->GetValue("endianness", endianness, ParamNode::PASS);
  }
  // The folder is made with its parents when the file is opened: a writer
  // made to learn its file's name (and refused over an input) makes nothing.
  dirName = directory;
  isAscii_ = !binary;
  // ASCII output ignores the endianness setting. Binary output is little-endian for anything but
  // "big", also on a big-endian host.
  bigEndian_ = !isAscii_ && endianness == "big";
  // Byte reversal is needed when the wanted order is not the host's.
  const bool hostBig = std::endian::native == std::endian::big;
  // On a little-endian host "big" gives true != false, so bytes are reversed. The ASCII test is
  // still needed: on a big-endian host bigEndian_ is false for text output, and the comparison
  // alone would ask for a swap.
  swapInts_ = bigEndian_ != hostBig && !isAscii_;
  swapDoubles_ = swapInts_;
  InitNodeMaps();
}

// The stream is closed before its file is removed, since some platforms refuse to delete an open
// file. After a completed Finalize tempPath_ is empty, so the finished output is no longer tied to
// this object.
SimOutputGmsh::~SimOutputGmsh() {
  if (outFile_)
    outFile_->close();
  // An output that was not finalised never takes the output name.
  RemoveTemporary(tempPath_);
  stepResults_.clear();
}

std::string SimOutputGmsh::GetFilePath() const { return (dirName / (fileName + ".msh")).string(); }

// The temporary path is chosen on the first call and kept until Finalize. A later call with append
// therefore continues the same partial file, while one without it truncates that file and starts
// over.
std::unique_ptr<std::ofstream> SimOutputGmsh::OpenFile(const std::string& name, bool append) {
  std::ios::openmode mode = std::ios::out | (append ? std::ios::app : std::ios::trunc);
  // Without binary mode, platforms that translate line ends would insert bytes wherever a raw
  // value happens to contain a newline byte.
  if (!isAscii_)
    mode |= std::ios::binary;
  const std::filesystem::path path = dirName / name;
  // The output folder with its parents, and the folders of an output name
  // with folders below it.
  try {
    std::filesystem::create_directories(path.parent_path());
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
  // Written beside its name and renamed onto it by Finalize, so that the
  // name always holds one whole file.
  if (tempPath_.empty())
    tempPath_ = CreateTemporaryBeside(path.string());
  auto file = std::make_unique<std::ofstream>(tempPath_, mode);
  if (!file->is_open()) {
    if (append)
      RaiseError("Could not open file " << name << " for appending Gmsh output");
    RaiseError("Could not open file " << name << " for writing Gmsh output");
  }
  return file;
}

// Does nothing when no stream exists, so callers need not check first. Buffered data may reach the
// disk only on closing, which is why a failure here is raised as a write error.
void SimOutputGmsh::CloseFile() {
  if (!outFile_)
    return;
  if (!CloseWritten(outFile_))
    RaiseError("Could not write Gmsh output " << fileName << ".msh (" << GetFilePath()
                                              << "): " << WriteFailureReason());
}

// The grid is kept as a plain pointer and must outlive all writing. Unless gridOnly is set,
// nothing is written until BeginMultiSequenceStep is called with step 1.
void SimOutputGmsh::Init(Grid* grid, bool gridOnly) {
  ptGrid = grid;
  if (gridOnly)
    WriteMesh(true);
}

void SimOutputGmsh::BeginMultiSequenceStep(UInt step, AnalysisType type, UInt /*numSteps*/) {
  msStep_ = static_cast<int>(step);
  analysisType_ = static_cast<int>(type);
  if (step == 1) {
    WriteMesh(false);
  } else if (step == 2) {
    // Step 1 wrote the mesh and its results to this file. It is closed and reopened for appending,
    // so the mesh is not written a second time; later sequence steps go on with the open stream.
    CloseFile();
    outFile_ = OpenFile(fileName + ".msh", true);
  }
}

// Save intervals are not used here: whatever AddResult receives between BeginStep and FinishStep
// is considered for output.
void SimOutputGmsh::RegisterResult(std::shared_ptr<BaseResult>, UInt, UInt, UInt, bool) {}

void SimOutputGmsh::BeginStep(UInt stepNum, double stepVal) {
  stepResults_.clear();
  actStepVal = stepVal;
  actStep = stepNum;
  // Static and transient steps are numbered on across sequence steps. If the first sequence ended
  // at step 10, step 1 of the next becomes 11. Other analysis types keep their own numbers.
  if (analysisType_ == BasePDEEnums::STATIC || analysisType_ == BasePDEEnums::TRANSIENT)
    actStep = stepNum + static_cast<UInt>(stepOffset_);
}

void SimOutputGmsh::AddResult(std::shared_ptr<BaseResult> result) {
  if (!result || !result->resultInfo)
    RaiseError("Gmsh output " << fileName << ".msh: a result without descriptor was handed in");
  // Results of the same name, for instance from several regions, collect under one key and end up
  // in one data block.
  stepResults_[result->resultInfo->resultName].Push_back(result);
}

// The first result of each name supplies the descriptor and the real or complex choice for the
// whole list, so results sharing a name must agree in both. The list is never empty, because
// AddResult creates an entry only when it pushes into it.
void SimOutputGmsh::FinishStep() {
  for (const auto& [name, results] : stepResults_) {
    const std::shared_ptr<ResultInfo> info = results[0]->resultInfo;
    std::string title = name;
    if (!info->unit.empty())
      title += " (" + info->unit + ")";
    // Tested before the open-file check, so a result this format cannot take is skipped without an
    // error even when no file is open.
    if (!CanWriteResult(info))
      continue;
    if (!outFile_)
      RaiseError("Gmsh output " << fileName << ".msh: result '" << name
                                << "' cannot be written, since no file is open");
    if (results[0]->GetEntryType() != MatrixEntryType::COMPLEX) {
      Vector<double> values;
      MapResultsToGrid(values, results, info->definedOn);
      WriteData(values, info->dofNames, title, info->definedOn);
    } else {
      Vector<std::complex<double>> values;
      MapResultsToGrid(values, results, info->definedOn);
      WriteComplexData(values, info, title);
    }
  }
}

void SimOutputGmsh::FinishMultiSequenceStep() {
  // actStep already contains the previous offset, so this assignment accumulates over the sequence
  // steps.
  if (analysisType_ == BasePDEEnums::STATIC || analysisType_ == BasePDEEnums::TRANSIENT)
    stepOffset_ = static_cast<int>(actStep);
}

// The file is closed before the rename, so a failed last write raises an error and leaves the
// output name untouched. Clearing the path afterwards makes a second call skip the move.
void SimOutputGmsh::Finalize() {
  CloseFile();
  if (!tempPath_.empty()) {
    MoveIntoPlace(tempPath_, GetFilePath());
    tempPath_.clear();
  }
}

std::string SimOutputGmsh::QuotedName(const std::string& name) const {
  // The format delimits names by double quotes on one line; a quote inside would end the name
  // early and shift the fields after it.
  if (name.find_first_of("\"\n\r") != std::string::npos)
    RaiseError("The name '" << name << "' cannot be written as a quoted name of the Gmsh "
                            << "output " << GetFilePath()
                            << ": it holds a quote or a line break");
  return "\"" + name + "\"";
}

// Takes the value by copy, so the reversal does not reach the caller. Used for binary output only;
// a file must be open.
void SimOutputGmsh::WriteInt(std::int32_t value) {
  if (swapInts_)
    Reverse(value);
  outFile_->write(reinterpret_cast<const char*>(&value), 4);
}

void SimOutputGmsh::WriteDouble(double value) {
  if (swapDoubles_)
    Reverse(value);
  outFile_->write(reinterpret_cast<const char*>(&value), 8);
}

void SimOutputGmsh::WriteMesh(bool close) {
  if (ptGrid == nullptr)
    RaiseError("Gmsh output " << fileName << ".msh: no grid to write");
  // Closes the stream of an earlier mesh, if there is one; the following OpenFile truncates, so
  // writing the mesh again replaces what was there.
  CloseFile();
  outFile_ = OpenFile(fileName + ".msh", false);
  std::ofstream& out = *outFile_;
  out << "$MeshFormat\n" << "2.1 " << (isAscii_ ? 0 : 1) << " 8\n";
  // Readers detect the byte order from this integer 1, so it has to pass through the same swap as
  // all later data.
  if (!isAscii_)
    WriteInt(1);
  out << "$EndMeshFormat\n";
  WritePhysicalNames();
  WriteNodes();
  WriteElements();
  // Flushing forces pending output through, so that a full disk is reported here and not at some
  // later block.
  out.flush();
  if (!out.good())
    RaiseError("Could not write Gmsh output " << fileName << ".msh (" << GetFilePath()
                                              << "): " << WriteFailureReason());
  if (close)
    CloseFile();
}

// A physical name has a single dimension in the file, so a list that mixes, say, triangles and
// tetrahedra is refused.
UInt SimOutputGmsh::PhysicalDim(const StdVector<Elem*>& elems) const {
  if (elems.GetSize() == 0)
    return 1000;
  const UInt d = Elem::shapes[elems[0]->type].dim;
  for (UInt i = 1; i < elems.GetSize(); ++i)
    if (Elem::shapes[elems[i]->type].dim != d)
      RaiseError("Physical entities must have same dimension.");
  return d;
}

// Numbers follow one sequence: regions by id + 1, then element lists, then node lists. With 3
// regions (ids 0 to 2), 2 element lists and 1 node list, the regions get 1 to 3, the element lists
// 4 and 5, the node list 6. WriteElements tags its records by the same scheme, so a change of
// order here must be made there too.
void SimOutputGmsh::WritePhysicalNames() {
  std::ofstream& out = *outFile_;
  StdVector<RegionIdType> vol, surf;
  StdVector<std::string> elemNames, nodeNames;
  ptGrid->GetVolRegionIds(vol);
  ptGrid->GetSurfRegionIds(surf);
  ptGrid->GetListElemNames(elemNames);
  ptGrid->GetListNodeNames(nodeNames);
  const UInt numRegions = vol.GetSize() + surf.GetSize();
  out << "$PhysicalNames\n"
      << numRegions + elemNames.GetSize() + nodeNames.GetSize() << "\n";
  const Enum<RegionIdType> regionEnum = ptGrid->GetRegionEnum();
  StdVector<Elem*> elems;
  for (const StdVector<RegionIdType>* ids : {&vol, &surf}) {
    for (RegionIdType r : *ids) {
      const std::string& name = regionEnum.ToString(r);
      ptGrid->GetElems(elems, r);
      out << PhysicalDim(elems) << " " << r + 1 << " " << QuotedName(name) << "\n";
    }
  }
  for (UInt k = 0; k < elemNames.GetSize(); ++k) {
    ptGrid->GetNamedElems(elems, elemNames[k]);
    out << PhysicalDim(elems) << " " << numRegions + k + 1 << " " << QuotedName(elemNames[k])
        << "\n";
  }
  for (UInt j = 0; j < nodeNames.GetSize(); ++j)
    out << 0 << " " << numRegions + elemNames.GetSize() + j + 1 << " "
        << QuotedName(nodeNames[j]) << "\n";
  out << "$EndPhysicalNames\n";
}

void SimOutputGmsh::WriteNodes() {
  std::ofstream& out = *outFile_;
  const UInt n = ptGrid->GetNumNodes(Grid::ALL_REGIONS);
  out << "$Nodes\n" << n << "\n";
  Vector<double> p(3, 0.0);
  // Grid nodes are numbered from 1 without gaps; element connectivity and node data refer to these
  // numbers.
  for (UInt i = 1; i <= n; ++i) {
    ptGrid->GetNodeCoordinate3D(p, i, false);
    if (isAscii_) {
      out << i << " " << p[0] << " " << p[1] << " " << p[2] << "\n";
    } else {
      WriteInt(static_cast<std::int32_t>(i));
      WriteDouble(p[0]);
      WriteDouble(p[1]);
      WriteDouble(p[2]);
    }
  }
  out << "$EndNodes\n";
}

void SimOutputGmsh::WriteElements() {
  std::ofstream& out = *outFile_;
  const UInt m = ptGrid->GetNumElems(Grid::ALL_REGIONS);
  // Starts at the region count, so the first list gets the next number. This has to equal the
  // volume plus surface region count used in WritePhysicalNames, or tags and names drift apart.
  physNumber_ = static_cast<int>(ptGrid->GetNumRegions());
  StdVector<std::string> elemNames, nodeNames;
  ptGrid->GetListElemNames(elemNames);
  ptGrid->GetListNodeNames(nodeNames);

  // Records grouped by element type: number, three tags, nodes in Gmsh order.
  struct Group {
    UInt gmshType = 0;
    UInt numNodes = 0;
    UInt count = 0;
    std::vector<std::int32_t> ints;
  };
  // A binary block has one header for many records of equal type and length, hence the grouping.
  // Both formats are written from these groups, so records appear by type and not in increasing
  // element number.
  std::map<FEType, Group> groups;
  const auto add = [&](UInt number, FEType type, int tag, const UInt* connect) {
    Group& g = groups[type];
    // Zero marks a group just created by the map lookup; type number and node count are then
    // fetched once per element type.
    if (g.gmshType == 0)
      GetGmshFromFEType(type, g.gmshType, g.numNodes);
    const std::size_t base = g.ints.size();
    g.ints.resize(base + 4 + g.numNodes, 0);
    g.ints[base] = static_cast<std::int32_t>(number);
    // Tags: physical and elementary entity, then the number of partitions,
    // which must be 0: gmsh reads any other value as a partitioned mesh.
    g.ints[base + 1] = g.ints[base + 2] = tag;
    g.ints[base + 3] = 0;
    const GmshNodeMap& map = gmshNodeMaps[type];
    // In each pair, first is the node's position in Gmsh order and second its position in the
    // grid's connectivity.
    for (auto it = map.left.begin(); it != map.left.end(); ++it)
      g.ints[base + 4 + it->first] = static_cast<std::int32_t>(connect[it->second]);
    ++g.count;
  };

  // One buffer serves all elements, so it must hold the largest connectivity in the grid.
  std::vector<UInt> buffer(std::max<UInt>(27, ptGrid->GetMaxNumNodesPerElem()), 0);
  for (UInt j = 1; j <= m; ++j) {
    FEType type = ET_UNDEF;
    RegionIdType r = Grid::NO_REGION;
    ptGrid->GetElemData(j, type, r, buffer.data());
    add(j, type, r + 1, buffer.data());
  }
  // A record carries one physical group, so list members are written again as extra records
  // numbered after the grid's own. With 100 elements, an element list of 5 gives 101 to 105 and a
  // node list of 3 gives points 106 to 108, for a total of 108. Numbers 1 to m stay with the real
  // elements, which element data relies on.
  UInt q = m + 1, total = m;
  StdVector<Elem*> elems;
  for (UInt k = 0; k < elemNames.GetSize(); ++k) {
    ++physNumber_;
    ptGrid->GetNamedElems(elems, elemNames[k]);
    for (Elem* e : elems)
      add(q++, e->type, physNumber_, e->connect.GetPointer());
    total += elems.GetSize();
  }
  StdVector<UInt> nodes;
  for (UInt k = 0; k < nodeNames.GetSize(); ++k) {
    ++physNumber_;
    ptGrid->GetNodesByName(nodes, nodeNames[k]);
    // Only one node number lies behind this pointer, so the point type's node map may refer to
    // position 0 alone.
    for (UInt node : nodes)
      add(q++, ET_POINT, physNumber_, &node);
    total += nodes.GetSize();
  }

  out << "$Elements\n" << total << "\n";
  for (auto& [type, g] : groups) {
    const std::size_t perRecord = 4 + g.numNodes;
    if (isAscii_) {
      for (std::size_t r = 0; r < g.count; ++r) {
        // Each record is 4 + numNodes integers long; for a 4-node element, record 2 starts at
        // integer 16.
        const std::int32_t* rec = g.ints.data() + r * perRecord;
        out << rec[0] << " " << g.gmshType << " " << 3 << " ";
        for (std::size_t i = 1; i < perRecord; ++i)
          out << rec[i] << " ";
        out << "\n";
      }
    } else {
      WriteInt(static_cast<std::int32_t>(g.gmshType));
      WriteInt(static_cast<std::int32_t>(g.count));
      WriteInt(3);
      // The whole array is reversed in place, as the groups are not read again afterwards. The
      // three header integers are swapped by WriteInt itself.
      if (swapInts_)
        for (std::int32_t& v : g.ints)
          Reverse(v);
      outFile_->write(reinterpret_cast<const char*>(g.ints.data()),
                      static_cast<std::streamsize>(4 * g.ints.size()));
    }
  }
  out << "$EndElements\n";
}

std::string SimOutputGmsh::StepValueText() const {
  // The step value is a text line even in binary files. ASCII files give it
  // the six significant digits of all their numbers; binary files keep
  // their values exact, so it gets the 17 digits that restore every double.
  std::ostringstream text;
  // The precision is set on a local stream, so it does not stick to outFile_. A step value of 0.1
  // reads 0.10000000000000001 in a binary file and 0.1 in ASCII.
  if (!isAscii_)
    text << std::setprecision(17);
  text << actStepVal;
  return text.str();
}

// The values must be ordered by entity number with the components of one entity side by side. Six
// values with 3 components give n = 2, and entity 2 starts at index 3. The header holds one text
// tag, one real tag and three integer tags: step index, component count and entity count.
void SimOutputGmsh::WriteData(const Vector<double>& values, const StdVector<std::string>& dofNames,
                              const std::string& title, EntityUnknownType definedOn) {
  std::ofstream& out = *outFile_;
  const std::string kind = definedOn == ResultInfo::NODE ? "NodeData" : "ElementData";
  const UInt c = dofNames.GetSize();
  // Without component names the count is 0; the test avoids a division by zero and leaves an empty
  // block.
  const UInt n = c == 0 ? 0 : values.GetSize() / c;
  // The time-step index counts from 0; a step numbered 0 stays 0.
  const UInt stepIndex = actStep == 0 ? 0 : actStep - 1;
  out << "$" << kind << "\n"
      << 1 << "\n" << QuotedName(title) << "\n"
      << 1 << "\n" << StepValueText() << "\n"
      << 3 << "\n" << stepIndex << "\n" << c << "\n" << n << "\n";
  for (UInt e = 1; e <= n; ++e) {
    if (isAscii_) {
      out << e;
      for (UInt j = 0; j < c; ++j)
        out << " " << values[(e - 1) * c + j] << "\n";
    } else {
      WriteInt(static_cast<std::int32_t>(e));
      for (UInt j = 0; j < c; ++j)
        WriteDouble(values[(e - 1) * c + j]);
    }
  }
  out << "$End" << kind << "\n";
  out.flush();
  if (!out.good())
    RaiseError("Could not write Gmsh output " << fileName << ".msh (" << GetFilePath()
                                              << "): " << WriteFailureReason());
}

// The format's data blocks hold real numbers, so one complex result becomes two views of the same
// step. A title "u (V)" yields "u (V)-amp" and "u (V)-phase", or "-real" and "-imag".
void SimOutputGmsh::WriteComplexData(const Vector<std::complex<double>>& values,
                                     const std::shared_ptr<ResultInfo>& info,
                                     const std::string& title) {
  const UInt n = values.GetSize();
  Vector<double> first(n, 0.0), second(n, 0.0);
  const bool ampPhase = info->complexFormat == AMPLITUDE_PHASE;
  for (UInt i = 0; i < n; ++i) {
    const double re = values[i].real(), im = values[i].imag();
    if (ampPhase) {
      first[i] = std::hypot(re, im);
      // A negligible imaginary part is treated as zero, so its sign cannot flip the phase of a
      // negative real value between 180 and -180 degrees. For example, -1 - 1e-17i gives 180,
      // while 0 + 1i takes the atan2 branch and gives 90.
      if (std::abs(im) > 1e-16)
        second[i] = std::atan2(im, re) * 180.0 / 3.141592653589793;
      else
        second[i] = re < 0.0 ? 180.0 : 0.0;
    } else {
      first[i] = re;
      second[i] = im;
    }
  }
  WriteData(first, info->dofNames, title + (ampPhase ? "-amp" : "-real"), info->definedOn);
  WriteData(second, info->dofNames, title + (ampPhase ? "-phase" : "-imag"), info->definedOn);
}

} // namespace Tessaron
