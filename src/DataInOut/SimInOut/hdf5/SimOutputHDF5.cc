// Set-up, mesh, file information, user data and closing of the HDF5
// simulation-file writer.

#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "DataInOut/ParamHandling/BuildConfig.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "Utils/InterruptCleanup.hh"
#include "Utils/OutputFiles.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

// Writes the parts of a simulation file that do not depend on a step: construction checks the
// settings, Init creates the file and stores the mesh, and Finalize adds file information and
// copies of the input before closing. A new file grows under a temporary name and takes its real
// one only at the end, while a restart opens the existing file and changes it in place. The
// methods share open HDF5 handles, where a negative value means closed, and the list of step
// files. Init must come before user data, sequence steps and Finalize.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

//! A name that becomes one HDF5 link must not be empty, "." or hold "/"
//! (which would silently create nested groups).
void CheckLinkName(const char* kind, const std::string& name, const std::string& file) {
  if (name.empty() || name == "." || name.find('/') != std::string::npos)
    RaisePlainError("The " << kind << " name '" << name
                           << "' cannot be written as an HDF5 group name (file '" << file
                           << "')");
}

} // namespace

// param and info are moved into the base class and are empty afterwards, so the body may use only
// myParam and myInfo. Nothing is created on disk here; OpenOutput does that.
SimOutputHDF5::SimOutputHDF5(const std::string& fileName, std::shared_ptr<ParamNode> param,
                             std::shared_ptr<ParamNode> info, bool isRestart)
    : SimOutput(fileName, std::move(param), std::move(info), isRestart) {
  formatName = "hdf5";
  std::string directory = "results_" + formatName;
  if (myParam) {
    myParam->GetValue("directory", directory, ParamNode::PASS);
    myParam->GetValue("externalFiles", externalFiles_, ParamNode::PASS);
    myParam->GetValue("flushSeconds", flushSeconds_, ParamNode::PASS);
    myParam->GetValue("compressionLevel", compressionLevel_, ParamNode::PASS);
    myParam->GetValue("extension", extension_, ParamNode::PASS);
  }
  // The deflate levels are 0 to 9; another one would only fail once a
  // dataset is large enough to be compressed, naming a temporary file.
  if (compressionLevel_ < 0 || compressionLevel_ > 9)
    RaiseError("The setting compressionLevel " << compressionLevel_ << " of the HDF5 writer of '"
                                               << fileName << "' is not within 0 to 9");
  // A negative or NaN interval would flush at every chance or never, with
  // no word; infinity is a plain "only at the end of each step".
  if (!(flushSeconds_ >= 0.0))
    RaiseError("The setting flushSeconds " << flushSeconds_ << " of the HDF5 writer of '"
                                           << fileName << "' is not a number of seconds of 0 "
                                           << "or more");
  // The extension is given without its point; one written with it (".h5")
  // means the same, not a name ending in "..h5".
  if (!extension_.empty() && extension_[0] == '.')
    extension_.erase(0, 1);
  dirName = directory;
  capabilities = {SimInput::MESH, SimInput::RESULTS, SimInput::HISTORY, 5};
  // Built after the extension lost its point: the name beam with the extension .h5 in the default
  // folder gives results_hdf5/beam.h5. An absolute fileName replaces the directory altogether.
  filePath_ = (dirName / (fileName + "." + extension_)).string();
  ownTimer_ = std::make_shared<Timer>(timer);
  if (programOptions && programOptions->IsDetailed() && myInfo)
    myInfo->Get("init/timer", ParamNode::INSERT)->SetValue(ownTimer_);
}

SimOutputHDF5::~SimOutputHDF5() {
  CloseOutput();
  // An output that was not completed never takes the output name, nor do
  // its step files.
  RemoveTemporary(tempPath_);
  for (const auto& [temporary, name] : stepFiles_)
    RemoveTemporary(temporary);
}

// CommitOutput needs the outcome, the destructor ignores it. Each handle is set to -1 once closed,
// so a second run finds nothing to do. A failure does not stop the sequence: the remaining handles
// are still closed.
bool SimOutputHDF5::CloseOutput(std::string* reason) noexcept {
  // Every close counts: a failed one lost writes (a close is a write).
  bool closed = true;
  // Only the first failure fills reason, because closed turns false right after it and stays so.
  const auto close = [&](herr_t status) {
    if (status < 0 && closed && reason)
      *reason = HDF5SystemReason();
    closed = closed && status >= 0;
  };
  // The writer's own groups, also those of a sequence step that an error
  // left unfinished, are closed first: the report names only objects that
  // someone else left open.
  for (hid_t* group : {&results_, &mesh_, &root_, &stepGroup_, &msMesh_, &msHistory_,
                       &resultsMesh_, &resultsHistory_})
    if (*group >= 0) {
      close(H5Gclose(*group));
      *group = -1;
    }
  // The step file comes after the groups, because stepGroup_ may be its root group and HDF5 by
  // default keeps a file open until the last object in it is closed.
  if (stepFile_ >= 0) {
    ReportOpenObjects(stepFile_);
    close(H5Fclose(stepFile_));
    stepFile_ = -1;
  }
  if (file_ < 0)
    return closed;
  ReportOpenObjects(file_);
  close(H5Fclose(file_));
  file_ = -1;
  return closed;
}

// The order is group, step file, main file, renames. Each close can still write buffered data and
// fail, and such a failure raises before any file of this output has taken its final name.
void SimOutputHDF5::CommitOutput() {
  // A step that was not finished still holds its step file open.
  CloseWritten(stepGroup_, "group");
  CloseStepFile();
  Flush();
  std::string reason;
  if (!CloseOutput(&reason))
    RaisePlainError("Could not write the hdf5 file '" << filePath_ << "'" << reason);
  if (tempPath_.empty())
    return;
  // The step files first, the main file that names them last; all of them
  // or none.
  std::vector<std::pair<std::string, std::string>> files = stepFiles_;
  files.emplace_back(tempPath_, filePath_);
  stepFiles_.clear();
  tempPath_.clear();
  MoveAllIntoPlace(files);
}

// The caller owns the returned list; both callers wrap it in an HDF5Handle. File locking is
// switched off, so opening does not depend on a file system that supports locks, and both format
// bounds are held at HDF5 1.10.
hid_t SimOutputHDF5::MakeFileAccess() const {
  const hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  if (fapl < 0 || H5Pset_file_locking(fapl, false, true) < 0 ||
      H5Pset_libver_bounds(fapl, H5F_LIBVER_V110, H5F_LIBVER_V110) < 0) {
    if (fapl >= 0)
      H5Pclose(fapl);
    RaisePlainError("Could not set up the file access for '" << filePath_ << "'");
  }
  return fapl;
}

// opened_ is set only at the very end, so an attempt that raised halfway does not count as open.
// Handles and the temporary name go into members at once, which lets the destructor clean up after
// it.
void SimOutputHDF5::OpenOutput() {
  if (opened_)
    return;
  SuppressHDF5ErrorPrinting();
  // The folder of the main file, with its parents.
  const std::filesystem::path folder = std::filesystem::path(filePath_).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    // create_directories resets ec on success, so the test below does not see an error that
    // is_directory left there for a missing folder.
    std::filesystem::create_directories(folder, ec);
    if (ec)
      RaisePlainError("create_directory: cannot create the output folder '"
                      << folder.string() << "': " << ec.message());
  }
  HDF5Handle fapl(MakeFileAccess());
  if (!isRestart)
    tempPath_ = CreateTemporaryBeside(filePath_);
  // A restart needs an existing file and keeps its content. A new file truncates what stands under
  // the temporary name and leaves the file at filePath_ alone until the commit.
  file_ = isRestart ? H5Fopen(filePath_.c_str(), H5F_ACC_RDWR, fapl)
                    : H5Fcreate(tempPath_.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl);
  if (file_ < 0) {
    const std::string reason = HDF5SystemReason();
    RaisePlainError("Could not open/create hdf5 file '" << filePath_ << "'" << reason);
  }
  root_ = OpenGroup(file_, "/");
  if (isRestart) {
    mesh_ = OpenGroup(root_, "Mesh");
  } else {
    mesh_ = CreateGroup(root_, "Mesh");
    // Made from the start because later code only opens them: WriteFileInfo expects FileInfo, and
    // BeginMultiSequenceStep expects Results.
    for (const char* name : {"FileInfo", "UserData", "Results"}) {
      HDF5Handle group(CreateGroup(root_, name));
      CloseWritten(group, "group");
    }
  }
  opened_ = true;
}

// The timer is stopped on both paths, so an exception from the mesh does not leave it running.
// printGridOnly is kept for Finalize, where it leaves out the dumped input files.
void SimOutputHDF5::Init(Grid* grid, bool printGridOnly) {
  if (!grid)
    RaiseError("The HDF5 writer of '" << filePath_ << "' needs a grid");
  ownTimer_->Start();
  ptGrid = grid;
  printGridOnly_ = printGridOnly;
  try {
    WriteGrid();
  } catch (...) {
    ownTimer_->Stop();
    throw;
  }
  ownTimer_->Stop();
}

// A second call returns at once, as the mesh groups can be created only once. A restart only opens
// the file and leaves mesh_ open until CloseOutput.
void SimOutputHDF5::WriteGrid() {
  if (gridWritten_)
    return;
  lastFlush_ = Now();
  OpenOutput();
  if (isRestart) {
    gridWritten_ = true;
    return;
  }
  WriteAttribute(mesh_, ".", "Dimension", static_cast<unsigned>(ptGrid->GetDim()));
  WriteNodes(mesh_);
  WriteElements(mesh_);
  WriteRegions(mesh_);
  WriteGroups(mesh_);
  gridWritten_ = true;
  content_.insert(1);
  CloseWritten(mesh_, "group");
  ThrottledFlush();
}

// Nodes count from 1 in the grid and from 0 in the array: node 5 is read at i = 4 and fills
// coords[12] to coords[14]. Components that a point lacks are stored as 0, so there are three
// columns in a plane grid too.
void SimOutputHDF5::WriteNodes(hid_t mesh) {
  HDF5Handle nodes(CreateGroup(mesh, "Nodes"));
  const UInt n = ptGrid->GetNumNodes(Grid::ALL_REGIONS);
  WriteAttribute(nodes, ".", "NumNodes", static_cast<unsigned>(n));
  std::vector<double> coords(3 * static_cast<std::size_t>(n));
  Vector<double> point;
  for (UInt i = 0; i < n; ++i) {
    ptGrid->GetNodeCoordinate3D(point, i + 1, false);
    for (UInt c = 0; c < 3; ++c)
      coords[3 * static_cast<std::size_t>(i) + c] = c < point.GetSize() ? point[c] : 0.0;
  }
  const hsize_t dims[2] = {n, 3};
  WriteDataSet(nodes, "Coordinates", 2, dims, coords.size(), coords.data(), compressionLevel_);
  CloseWritten(nodes, "group");
}

// All elements share one table as wide as the largest element, and a smaller one leaves the rest
// of its row at 0. With m = 8, element 3 starts at connect[16]; if it has four nodes, connect[20]
// to connect[23] stay 0, which is no valid node number.
void SimOutputHDF5::WriteElements(hid_t mesh) {
  HDF5Handle elems(CreateGroup(mesh, "Elements"));
  const UInt e = ptGrid->GetNumElems(Grid::ALL_REGIONS);
  const UInt m = ptGrid->GetMaxNumNodesPerElem();
  std::vector<unsigned> connect(static_cast<std::size_t>(e) * m, 0);
  std::vector<int> types(e, 0);
  UInt perDim[4] = {0, 0, 0, 0};
  std::vector<UInt> buffer(std::max<UInt>(m, 1));
  std::vector<UInt> shapeDims(ET_POLYHEDRON + 1, 0); // one lookup per type, not per element
  for (const auto& [type, shape] : Elem::shapes)
    if (type >= 0 && type <= ET_POLYHEDRON)
      shapeDims[type] = shape.dim;
  for (UInt i = 0; i < e; ++i) {
    FEType type = ET_UNDEF;
    RegionIdType region = Grid::NO_REGION;
    // The buffer is shared by all elements; without clearing, nodes of a larger element could show
    // up in the row of a smaller one.
    std::fill(buffer.begin(), buffer.end(), 0);
    ptGrid->GetElemData(i + 1, type, region, buffer.data());
    std::copy(buffer.begin(), buffer.begin() + m,
              connect.begin() + static_cast<std::ptrdiff_t>(i) * m);
    types[i] = type;
    // Points (dimension 0) count in no dimension counter.
    const UInt dim = type >= 0 && type < static_cast<int>(shapeDims.size()) ? shapeDims[type] : 0;
    if (dim >= 1 && dim <= 3)
      ++perDim[dim];
  }
  const hsize_t cdims[2] = {e, m};
  WriteDataSet(elems, "Connectivity", 2, cdims, connect.size(), connect.data(),
               compressionLevel_);
  const hsize_t tdims[1] = {e};
  WriteDataSet(elems, "Types", 1, tdims, types.size(), types.data(), compressionLevel_);
  WriteAttribute(elems, ".", "NumElems", static_cast<unsigned>(e));
  WriteAttribute(elems, ".", "QuadraticElems", ptGrid->IsQuadratic() ? 1 : 0);
  WriteAttribute(elems, ".", "Num1DElems", static_cast<unsigned>(perDim[1]));
  WriteAttribute(elems, ".", "Num2DElems", static_cast<unsigned>(perDim[2]));
  WriteAttribute(elems, ".", "Num3DElems", static_cast<unsigned>(perDim[3]));
  // The index itself is cast to the type, so the loop relies on type values that run from 0
  // without gaps.
  for (std::size_t i = 0; i < FETypeEnum.GetSize(); ++i) {
    const FEType type = static_cast<FEType>(i);
    WriteAttribute(elems, ".", "Num_" + FETypeEnum.ToString(type),
                   static_cast<unsigned>(ptGrid->GetNumElemsOfType(type)));
  }
  CloseWritten(elems, "group");
}

// A region in the grid's surface list has one dimension less than the grid: 2 in a 3D grid, 1 in a
// plane one. Other regions take the grid's dimension. A name that cannot be a link raises before
// its group is created.
void SimOutputHDF5::WriteRegions(hid_t mesh) {
  HDF5Handle regions(CreateGroup(mesh, "Regions"));
  StdVector<RegionIdType> surfIds;
  ptGrid->GetSurfRegionIds(surfIds);
  const UInt dim = ptGrid->GetDim();
  for (UInt id = 0; id < ptGrid->GetNumRegions(); ++id) {
    const RegionIdType region = static_cast<RegionIdType>(id);
    const std::string name = ptGrid->GetRegionName(region);
    CheckLinkName("region", name, filePath_);
    bool surface = false;
    for (RegionIdType s : surfIds)
      surface = surface || s == region;
    HDF5Handle group(CreateGroup(regions, name));
    WriteAttribute(group, ".", "Dimension",
                   static_cast<unsigned>(surface ? (dim == 3 ? 2 : 1) : dim));
    StdVector<UInt> nodes, elemNums;
    ptGrid->GetNodesByRegion(nodes, region);
    ptGrid->GetElemNumsByRegion(elemNums, region);
    const hsize_t ndims[1] = {nodes.GetSize()};
    WriteDataSet(group, "Nodes", 1, ndims, nodes.GetSize(), nodes.begin(), compressionLevel_);
    std::vector<int> elems(elemNums.begin(), elemNums.end());
    const hsize_t edims[1] = {elems.size()};
    WriteDataSet(group, "Elements", 1, edims, elems.size(), elems.data(), compressionLevel_);
    CloseWritten(group, "group '" + name + "'", regions);
  }
  CloseWritten(regions, "group");
}

// Node lists are stored as the grid gives them, with dimension 0. The nodes of an element list are
// gathered from its elements, which must share one dimension; a mixed list raises before its group
// is made.
void SimOutputHDF5::WriteGroups(hid_t mesh) {
  HDF5Handle groups(CreateGroup(mesh, "Groups"));
  StdVector<std::string> names;
  ptGrid->GetListNodeNames(names);
  for (const std::string& name : names) {
    CheckLinkName("named node list", name, filePath_);
    HDF5Handle group(CreateGroup(groups, name, true));
    WriteAttribute(group, ".", "Dimension", 0);
    StdVector<UInt> nodes;
    ptGrid->GetNodesByName(nodes, name);
    const hsize_t dims[1] = {nodes.GetSize()};
    WriteDataSet(group, "Nodes", 1, dims, nodes.GetSize(), nodes.begin(), compressionLevel_);
    CloseWritten(group, "group '" + name + "'", groups);
  }
  ptGrid->GetListElemNames(names);
  for (const std::string& name : names) {
    CheckLinkName("named element list", name, filePath_);
    StdVector<Elem*> elems;
    ptGrid->GetNamedElems(elems, name);
    UInt dim = 0;
    // The set drops nodes shared by neighbours and sorts the rest: elements with the nodes 1 2 5 4
    // and 2 3 6 5 give 1 to 6, each once.
    std::set<UInt> nodeSet;
    std::vector<unsigned> numbers;
    for (UInt i = 0; i < elems.GetSize(); ++i) {
      const auto shape = Elem::shapes.find(elems[i]->type);
      const UInt d = shape == Elem::shapes.end() ? 0 : shape->second.dim;
      if (i == 0)
        dim = d;
      else if (d != dim)
        RaiseError("Element group '" << name << "' contains elements of different dimensions");
      numbers.push_back(elems[i]->elemNum);
      nodeSet.insert(elems[i]->connect.begin(), elems[i]->connect.end());
    }
    // An empty list has no element to take the dimension from; it gets 0.
    HDF5Handle group(CreateGroup(groups, name, true));
    WriteAttribute(group, ".", "Dimension", static_cast<unsigned>(dim));
    const hsize_t edims[1] = {numbers.size()};
    WriteDataSet(group, "Elements", 1, edims, numbers.size(), numbers.data(), compressionLevel_);
    std::vector<unsigned> nodes(nodeSet.begin(), nodeSet.end());
    const hsize_t ndims[1] = {nodes.size()};
    WriteDataSet(group, "Nodes", 1, ndims, nodes.size(), nodes.data(), compressionLevel_);
    CloseWritten(group, "group '" + name + "'", groups);
  }
  CloseWritten(groups, "group");
}

// A restart keeps the file information and user data it finds, and the destructor closes its file.
// Otherwise everything must be written before CommitOutput, which closes the handles.
void SimOutputHDF5::Finalize() {
  if (isRestart)
    return;
  if (!opened_)
    RaiseError("The HDF5 writer of '" << filePath_ << "' was finalised before Init");
  WriteFileInfo();
  if (!printGridOnly_ && programOptions && myParam)
    DumpFiles();
  CommitOutput();
}

void SimOutputHDF5::WriteFileInfo() {
  HDF5Handle info(OpenGroup(root_, "FileInfo"));
  WriteStringDataSet(info, "Version", "0.9");
  WriteStringDataSet(info, "Date", Timer::TimeStamp("%Y-%b-%d %H:%M:%S"));
  WriteStringDataSet(info, "Creator", std::string("Dorvane ") + VRT_VERSION + ", " + VRT_NAME);
  // The set is sorted, without duplicates, and complete only after the last RegisterResult: a mesh
  // with history results alone gives 1 and 3.
  std::vector<int> codes(content_.begin(), content_.end());
  const hsize_t dims[1] = {codes.size()};
  WriteDataSet(info, "Content", 1, dims, codes.size(), codes.data(), compressionLevel_);
  CloseWritten(info, "group");
}

// Stores the input next to the results it produced. A file that cannot be opened or measured
// raises, and as nothing is committed yet, no output takes its final name.
void SimOutputHDF5::DumpFiles() {
  std::string material;
  std::shared_ptr<ParamNode> materialNode =
      myParam->GetRoot()->Get("fileFormats/materialData", ParamNode::PASS);
  if (materialNode)
    material = materialNode->GetFilePath("file");
  const std::pair<const char*, std::string> dumps[] = {
      {"ParameterFile", programOptions->GetParamFileStr()}, {"MaterialFile", material}};
  for (const auto& [entry, path] : dumps) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      RaisePlainError("Cannot open file '" << path << "' to dump into HDF5!");
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
      RaisePlainError("file_size: cannot get the size of '" << path << "': " << ec.message());
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // The read may deliver fewer bytes than file_size announced, for example if the file shrank
    // meanwhile; the text is cut to what arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    WriteUserData(entry, text);
  }
  std::ostringstream stats;
  ProgramOptions::PrintVersion(stats, false);
  WriteUserData("ProgramStats", stats.str());
}

void SimOutputHDF5::WriteUserData(const std::string& name, const std::string& text) {
  if (!opened_)
    RaiseError("User data '" << name << "' cannot be written before the HDF5 file '"
                             << filePath_ << "' is opened by Init");
  CheckLinkName("user data", name, filePath_);
  HDF5Handle group(CreateGroup(root_, "UserData", true));
  WriteStringDataSet(group, name, text);
  CloseWritten(group, "group");
}

void SimOutputHDF5::Flush() {
  if (file_ >= 0 && H5Fflush(file_, H5F_SCOPE_GLOBAL) < 0) {
    const std::string reason = HDF5SystemReason();
    RaisePlainError("Could not write the hdf5 file '" << filePath_ << "'" << reason);
  }
}

// The clock counts nanoseconds, so the default of 2 seconds is compared as 2e9, and an infinite
// interval is never exceeded. lastFlush_ moves only after Flush succeeded; the direct Flush calls
// elsewhere leave it alone.
void SimOutputHDF5::ThrottledFlush() {
  const std::int64_t now = Now();
  if (static_cast<double>(now - lastFlush_) > flushSeconds_ * 1e9) {
    Flush();
    lastFlush_ = now;
  }
}

// The kinds leave out the file itself, which is open at this point by necessity and would
// otherwise be reported on every close. With nothing else open there is no warning.
void SimOutputHDF5::ReportOpenObjects(hid_t file) noexcept {
  try {
    const unsigned kinds = H5F_OBJ_DATASET | H5F_OBJ_GROUP | H5F_OBJ_DATATYPE | H5F_OBJ_ATTR;
    const ssize_t count = H5Fget_obj_count(file, kinds);
    if (count <= 0)
      return;
    std::vector<hid_t> ids(static_cast<std::size_t>(count));
    const ssize_t got = H5Fget_obj_ids(file, kinds, ids.size(), ids.data());
    std::string fileName = "?";
    // The first call only asks for the length, which does not count the closing zero, hence one
    // more byte for the second call. Object names below are read the same way.
    const ssize_t len = H5Fget_name(file, nullptr, 0);
    if (len >= 0) {
      std::vector<char> buf(static_cast<std::size_t>(len) + 1, '\0');
      H5Fget_name(file, buf.data(), buf.size());
      fileName = OutputNameOf(buf.data()); // the name the output is written for
    }
    std::ostringstream text;
    text << count << " object(s) were open on closing " << fileName << ": ";
    for (ssize_t i = 0; i < got; ++i) {
      const char* kind = "unknown";
      switch (H5Iget_type(ids[i])) {
      case H5I_GROUP: kind = "group"; break;
      case H5I_DATATYPE: kind = "datatype"; break;
      case H5I_DATASET: kind = "dataset"; break;
      case H5I_ATTR: kind = "attr"; break;
      default: break;
      }
      std::string path = "?";
      const ssize_t plen = H5Iget_name(ids[i], nullptr, 0);
      if (plen >= 0) {
        std::vector<char> buf(static_cast<std::size_t>(plen) + 1, '\0');
        H5Iget_name(ids[i], buf.data(), buf.size());
        path = buf.data();
      }
      text << " " << kind << ": " << path;
    }
    RaiseWarning(text.str());
  } catch (...) {
    // A report must never end the program.
  }
}

} // namespace Tessaron
