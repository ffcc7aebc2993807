// Construction, opening and mesh reading of the HDF5 simulation-file reader.

#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/StringStorageCheck.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"
#include "Utils/FileChecks.hh"
#include "Utils/FileIdentity.hh"

namespace Tessaron {

namespace {

// Marks a listed node that has no row in the entity's Nodes dataset. The largest UInt cannot be
// mistaken for a row index, whereas 0 is a real row.
constexpr UInt NOT_STORED = std::numeric_limits<UInt>::max();

//! Cuts the text at ";", "|" and " "; empty pieces are dropped.
void SplitEntityNames(const std::string& text, std::set<std::string>& names) {
  std::string piece;
  // The appended ";" closes the last piece, so no flush is needed after the loop: "coil;air|core"
  // yields coil, air and core. Text made of separators alone leaves the set as it was.
  for (char c : text + ";") {
    if (c == ';' || c == '|' || c == ' ') {
      if (!piece.empty())
        names.insert(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
}

//! First-order counterpart of an element type; ET_UNDEF when there is none.
FEType LinearType(FEType type) {
  // First-order types map to themselves, so an element that is linearised twice, once through a
  // group and once through a region, keeps its type the second time.
  static const std::map<FEType, FEType> table = {
      {ET_POINT, ET_POINT},   {ET_LINE2, ET_LINE2},   {ET_LINE3, ET_LINE2},
      {ET_TRIA3, ET_TRIA3},   {ET_TRIA6, ET_TRIA3},   {ET_QUAD4, ET_QUAD4},
      {ET_QUAD8, ET_QUAD4},   {ET_QUAD9, ET_QUAD4},   {ET_TET4, ET_TET4},
      {ET_TET10, ET_TET4},    {ET_HEXA8, ET_HEXA8},   {ET_HEXA20, ET_HEXA8},
      {ET_HEXA27, ET_HEXA8},  {ET_PYRA5, ET_PYRA5},   {ET_PYRA13, ET_PYRA5},
      {ET_WEDGE6, ET_WEDGE6}, {ET_WEDGE15, ET_WEDGE6}};
  const auto it = table.find(type);
  return it == table.end() ? ET_UNDEF : it->second;
}

//! Node count of an element type with a reference shape; 0 otherwise.
UInt NodesOfType(int code) {
  // One table lookup per element of large meshes: cache the counts by code.
  static const std::vector<UInt> counts = [] {
    // One slot per code from 0 to ET_POLYHEDRON inclusive, hence the + 1. Codes without an entry
    // in Elem::shapes keep the count 0, which callers take as "cannot be read".
    std::vector<UInt> c(ET_POLYHEDRON + 1, 0);
    for (int t = 0; t <= ET_POLYHEDRON; ++t) {
      const auto it = Elem::shapes.find(static_cast<FEType>(t));
      c[t] = it == Elem::shapes.end() ? 0 : it->second.numNodes;
    }
    return c;
  }();
  // The code comes straight from the file and may be negative or too large, so its range is tested
  // before it is used as an index.
  return code < 0 || code > ET_POLYHEDRON ? 0 : counts[code];
}

//! Index of the first element whose type code is unknown, whose row is too
//! short for its type or holds a node number outside 1 … numNodes; the
//! element count when there is none. Parallel over large meshes.
UInt FirstBadElement(const StdVector<int>& types, const StdVector<UInt>& connect, UInt width,
                     UInt numNodes) {
  const std::ptrdiff_t n = types.GetSize();
  if (n == 0)
    return 0;
  const int* codes = types.GetPointer();
  // The caller has already matched the array's size to rows times width, so with elements present
  // an empty array means width 0. Each element is then bad before its row is looked at, and the
  // null pointer is not read.
  const UInt* rows = connect.GetSize() > 0 ? connect.GetPointer() : nullptr;
  // Under the min reduction each thread works on a private copy that starts at the largest value,
  // and the smallest is merged with this n at the end. The result is therefore the lowest bad
  // index whatever the thread count, or n when no thread found one.
  std::ptrdiff_t firstBad = n;
#pragma omp parallel for schedule(static) reduction(min : firstBad) if (n >= 16384)
  for (std::ptrdiff_t e = 0; e < n; ++e) {
    // Within its own share a thread has nothing to gain after its first bad element. A break is
    // not allowed in an OpenMP loop, so the remaining rounds are skipped this way.
    if (e >= firstBad)
      continue;
    const UInt count = NodesOfType(codes[e]);
    // A row shorter than the type needs must be caught before the node loop, which would otherwise
    // run on into the next element's row or past the end of the array.
    bool bad = count == 0 || width < count;
    for (UInt k = 0; k < count && !bad; ++k) {
      const UInt node = rows[std::size_t(e) * width + k];
      bad = node < 1 || node > numNodes;
    }
    if (bad)
      firstBad = e;
  }
  return static_cast<UInt>(firstBad);
}

//! Refuses a list of a region (or of an element group) whose numbers do not
//! rise: the grid lists the entity's elements and nodes in ascending order,
//! and the values stored row by row for them are placed in that order.
void RequireAscending(const StdVector<UInt>& numbers, const char* entityWord,
                      const std::string& dataset, const char* owner, const std::string& name,
                      hid_t group) {
  // Starts at 1 because each number is compared with the one before it; empty and one-entry lists
  // pass. For 3, 5, 5 the repeat is reported at positions 1 and 2, and for 3, 7, 5 position 2 is
  // reported as holding 5 after 7.
  for (UInt i = 1; i < numbers.GetSize(); ++i) {
    if (numbers[i] > numbers[i - 1])
      continue;
    if (numbers[i] == numbers[i - 1])
      RaisePlainError(entityWord << " " << numbers[i] << " is listed twice in the " << dataset
                                 << " of " << owner << " '" << name << "' (positions " << i - 1
                                 << " and " << i << ")" << DescribeLocation(group));
    RaisePlainError("The " << dataset << " of " << owner << " '" << name
                           << "' are not ascending: position " << i << " holds " << numbers[i]
                           << " after " << numbers[i - 1] << DescribeLocation(group));
  }
}

//! The number a dataset of node numbers holds at index: read as unsigned, a
//! negative number arrives as 0, so a 0 is looked up again as a signed one.
long long FileNumberAt(hid_t group, const std::string& name, std::size_t index, UInt read) {
  if (read != 0)
    return read;
  // This reads the whole dataset a second time. The callers do so only while building an error
  // message, so a valid mesh never pays for it.
  StdVector<int> raw;
  ReadDataSet(group, name, raw);
  return index < raw.GetSize() ? raw[index] : 0;
}

//! Index of the first coordinate that is no finite number; the count of
//! values when all are.
std::size_t FirstNonFinite(const double* values, std::size_t count) {
  // find_if returns the end pointer when nothing matches, and its distance from the start is
  // count. Infinities are refused as well as NaN.
  return static_cast<std::size_t>(
      std::find_if(values, values + count, [](double v) { return !std::isfinite(v); }) -
      values);
}

bool Contains(const StdVector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name)
      return true;
  return false;
}

//! The file a reader of fileName opens: absolute, normalised, with the
//! extension .vrt when it has none.
std::filesystem::path InputPath(const std::string& fileName) {
  // The normalisation works on the text alone and does not resolve links. A relative name is taken
  // from the working directory at the time of the call. Any extension counts: "case" becomes
  // "case.vrt", but "case.v2" is left as it is.
  std::filesystem::path path = std::filesystem::absolute(fileName).lexically_normal();
  if (!path.has_extension())
    path += ".vrt";
  return path;
}

//! Why the HDF5 library could not open the file, as the system and the
//! file's first bytes tell it.
std::string WhyNotOpened(const std::string& fileName) {
  // The causes are tried from the outside in: the system's refusal, an empty file, a missing
  // signature. Damage is what remains once these are ruled out. errno must be read directly after
  // the failed open, before another call can change it.
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::strerror(errno);
  struct stat info {};
  // When fstat itself fails the file does not count as empty, and the signature test below
  // decides.
  const bool empty = fstat(fd, &info) == 0 && info.st_size == 0;
  close(fd);
  if (empty)
    return "the file is empty";
  if (H5Fis_hdf5(fileName.c_str()) <= 0)
    return "it is not an HDF5 file (no HDF5 signature)";
  return "the HDF5 file is damaged or cut off";
}

} // namespace

// Only takes in the options and starts the string check; the file is opened by InitModule. Entity
// names are kept as given, because they can be compared with the file only once its groups have
// been listed.
SimInputHDF5::SimInputHDF5(const std::string& fileName, std::shared_ptr<ParamNode> param,
                           std::shared_ptr<ParamNode> info)
    : SimInput(fileName, std::move(param), std::move(info)) {
  supportedData.insert(MESH);
  supportedData.insert(RESULTS);
  if (myParam) {
    if (myParam->Has("generateRegionNodes"))
      genRegionNodes_ = myParam->Get("generateRegionNodes")->As<bool>();
    if (myParam->Has("readEntities"))
      SplitEntityNames(myParam->Get("readEntities")->As<std::string>(), readEntities_);
    if (myParam->Has("linearizeEntities"))
      SplitEntityNames(myParam->Get("linearizeEntities")->As<std::string>(),
                       linearizeEntities_);
    myParam->GetValue("coordSysId", coordSysId_, ParamNode::INSERT);
    scaleFac_ = ReadScaleFactor("HDF5", true);
  }
  // An absent option and one holding only separators both end here with an empty set. The markers
  // are replaced by real names in SelectEntities, which relies on each set having a first element.
  if (readEntities_.empty())
    readEntities_.insert("__all__");
  if (linearizeEntities_.empty())
    linearizeEntities_.insert("__none__");
  // The check of the file's strings runs while this process is small and
  // other files are read; the opening takes its verdict.
  // A name that cannot be resolved here is left to the opening to report.
  try {
    // InputPath is also what InitModule uses, so the check started here and the later opening name
    // the file in the same way. The error_code overload makes a failed file test return false
    // instead of throwing.
    std::error_code ec;
    const std::filesystem::path path = InputPath(fileName);
    if (std::filesystem::is_regular_file(path, ec))
      StartStringStorageCheck(path.string());
  } catch (const std::exception&) {
  }
}

// Groups go before the file, since by default HDF5 keeps a file open until the last object
// identifier in it is closed. Identifiers that are zero or negative were never opened and are
// skipped.
SimInputHDF5::~SimInputHDF5() {
  if (mainGroup_ > 0)
    H5Gclose(mainGroup_);
  if (rootGroup_ > 0)
    H5Gclose(rootGroup_);
  if (fileId_ > 0)
    H5Fclose(fileId_);
}

// The test for less than 1 covers a reader that was never opened as well as one whose root group
// failed to open and left a negative identifier.
void SimInputHDF5::CheckOpen(const char* operation) const {
  if (rootGroup_ < 1)
    RaiseError(operation << " of '" << fileName << "' needs the file to be opened first");
}

// Tests the opening first, so that the message names the earliest step that was left out. The grid
// pointer is set by ReadMesh.
void SimInputHDF5::CheckMesh(const char* operation) const {
  CheckOpen(operation);
  if (!mi)
    RaiseError(operation << " of '" << fileName << "' needs the mesh to be read first");
}

// Opens the file and reads what must be known before the mesh: the root group, the dimension and
// whether results lie in external files. Refusals run from the outside in, from a missing path
// through the file's kind to its contents, so the message names the first thing that is wrong.
void SimInputHDF5::InitModule() {
  // A second call on an open reader does nothing, which keeps the open identifiers from being
  // overwritten and lost.
  if (rootGroup_ >= 1)
    return;
  SuppressHDF5ErrorPrinting();
  const std::filesystem::path path = InputPath(fileName);
  // Step files lie beside the main file, also when it is read through a link.
  fileDir_ = FolderOfFileBehind(path.string()).string();
  fileName = path.string();
  // Names cached from an earlier state must not outlive a new opening; the next mesh read lists
  // them again.
  entityNamesRead_ = false;

  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    RaisePlainError("Input file does not exist: " << fileName);
  RequireRegularFile(fileName, "Input file");

  // The file is opened without HDF5's file lock, which a reader does not need and which some
  // network file systems cannot give. If the property list could not be created, the short circuit
  // keeps it from being passed on.
  HDF5Handle fapl(H5Pcreate(H5P_FILE_ACCESS));
  if (fapl < 0 || H5Pset_file_locking(fapl, false, true) < 0)
    RaisePlainError("Could not set up file access to open HDF5 file '" << fileName << "'");
  CheckHDF5LibraryVersion();
  fileId_ = H5Fopen(fileName.c_str(), H5F_ACC_RDONLY, fapl);
  if (fileId_ < 0)
    RaisePlainError("Could not open HDF5 file '" << fileName << "' for reading: "
                                                 << WhyNotOpened(fileName));
  rootGroup_ = H5Gopen2(fileId_, "/", H5P_DEFAULT);
  if (rootGroup_ < 0)
    RaisePlainError("Could not open main root for reading (file '" << fileName << "')");
  // Both checks run before this method opens anything below the root group, so a refused file is
  // not read any further.
  CheckNoExternalLinks(rootGroup_, fileName);
  CheckStringStorage(fileId_, fileName);

  HDF5Handle mesh(OpenGroup(rootGroup_, "Mesh"));
  // Without its dimension the grid would take none and drop every coordinate.
  if (!AttributeExists(mesh, ".", "Dimension"))
    RaisePlainError("The mesh has no attribute Dimension, which gives its dimension 1, 2 or 3"
                    << DescribeLocation(mesh));
  ReadAttribute(rootGroup_, "Mesh", "Dimension", dim);
  if (dim < 1 || dim > 3)
    RaisePlainError("The mesh dimension " << dim << " is not 1, 2 or 3 (attribute Dimension)"
                                          << DescribeLocation(mesh));
  // A file without mesh results has no such group, and externalFiles_ then keeps the value it had.
  if (LinkExists(rootGroup_, "Results/Mesh")) {
    int external = 0;
    ReadAttribute(rootGroup_, "Results/Mesh", "ExternalFiles", external);
    externalFiles_ = external != 0;
  }
}

// Lists the regions and sorts the named groups into two kinds by their content. The flag is set
// last, so a listing that throws halfway is started afresh at the next call.
void SimInputHDF5::ReadEntityNames() {
  HDF5Handle regions(OpenGroup(rootGroup_, "Mesh/Regions"));
  regionNames_.Clear();
  const hsize_t numRegions = GetGroupInfo(regions).nlinks;
  for (hsize_t i = 0; i < numRegions; ++i)
    regionNames_.Push_back(GetObjNameByIdx(regions, i));
  if (LinkExists(rootGroup_, "Mesh/Groups")) {
    HDF5Handle groups(OpenGroup(rootGroup_, "Mesh/Groups"));
    nodeGroupNames_.Clear();
    elemGroupNames_.Clear();
    const hsize_t numGroups = GetGroupInfo(groups).nlinks;
    for (hsize_t i = 0; i < numGroups; ++i) {
      const std::string name = GetObjNameByIdx(groups, i);
      // The presence of Elements decides the kind: a group with Elements and Nodes is an element
      // group, one with Nodes alone is a node group.
      if (LinkExists(groups, name + "/Elements"))
        elemGroupNames_.Push_back(name);
      else
        nodeGroupNames_.Push_back(name);
    }
  }
  entityNamesRead_ = true;
}

// Turns the names from the options into names that exist in the file. ReadEntityNames must have
// run before, and readEntities_ must be settled first because linearizeEntities_ is derived from
// it.
void SimInputHDF5::SelectEntities() {
  // A second mesh read (after a value grid the file did not allow) keeps
  // the selection of the first.
  if (entitiesSelected_)
    return;
  // Reading the first element needs a set that is not empty, which the constructor ensures for the
  // first pass. Afterwards either set may be empty, one more reason for the early return above.
  if (*readEntities_.begin() == "__all__") {
    readEntities_.clear();
    for (const StdVector<std::string>* names : {&regionNames_, &nodeGroupNames_, &elemGroupNames_})
      for (const std::string& name : *names)
        readEntities_.insert(name);
  }
  for (const std::string& name : readEntities_)
    if (!Contains(regionNames_, name) && !Contains(nodeGroupNames_, name) &&
        !Contains(elemGroupNames_, name))
      RaisePlainError("Entity " << name << " specified for reading not found in file.");

  if (*linearizeEntities_.begin() == "__none__") {
    linearizeEntities_.clear();
  } else if (*linearizeEntities_.begin() == "__all__") {
    linearizeEntities_ = readEntities_;
  } else {
    // Names that are not being read are dropped here without a message, unlike an unknown name in
    // readEntities_, which is an error.
    std::set<std::string> kept;
    for (const std::string& name : linearizeEntities_)
      if (readEntities_.count(name))
        kept.insert(name);
    linearizeEntities_ = kept;
  }
  // A node group has no elements whose type could be reduced.
  for (const std::string& name : nodeGroupNames_)
    linearizeEntities_.erase(name);
  entitiesSelected_ = true;
}

// The order of the three reads is fixed: elements are checked against the node count from
// ReadCoordinates, and named groups are translated with the file-to-grid maps that ReadElements
// fills.
void SimInputHDF5::ReadMesh(Grid* grid) {
  CheckOpen("Reading the mesh");
  if (!grid)
    RaiseError("Reading the mesh of '" << fileName << "' needs a grid");
  mi = grid;
  HDF5Handle mesh(OpenGroup(rootGroup_, "Mesh"));
  if (!entityNamesRead_)
    ReadEntityNames();
  SelectEntities();
  ReadCoordinates(mesh);
  ReadElements(mesh);
  ReadNamedGroups(mesh);
  // Assigning a new vector gives the memory back, which clear() would not do. The two file-to-grid
  // maps serve only while the mesh is read; the maps from grid to file stay.
  fileCoords_ = std::vector<double>();
  fileToGridElem_.clear();
  fileToGridNode_.clear();
}

void SimInputHDF5::ReadCoordinates(hid_t mesh) {
  HDF5Handle nodes(OpenGroup(mesh, "Nodes"));
  const StdVector<UInt> dims = GetDims(nodes, "Coordinates");
  if (dims.GetSize() != 2 || dims[1] != 3)
    RaisePlainError("Coordinates must hold three coordinates per node (a dataset of N rows and "
                    "3 columns), its shape is " << dims.ToString() << DescribeLocation(nodes));
  ReadDataSet(nodes, "Coordinates", fileCoords_);
  numFileNodes_ = dims[0];
  // The same number is kept twice on purpose. FillGrid may lower numFileNodes_ to the count of
  // nodes taken over, while node lists read later must still be checked against the rows of the
  // file. With 100 rows and 40 nodes used, node 70 in a group is still a valid number.
  coordRows_ = dims[0];
  if (fileCoords_.size() != 3 * std::size_t(numFileNodes_))
    RaisePlainError("Coordinates holds " << fileCoords_.size() << " values for "
                                         << numFileNodes_ << " nodes" << DescribeLocation(nodes));

  // Runs before the scaling, so the message shows the value as it stands in the file.
  RequireFiniteCoordinates(fileCoords_.data(), numFileNodes_, 1, nodes);

  const bool scaled = scaleFac_ != 1.0;
  if (coordSysId_ != "default")
    RaisePlainError("A coordinate system with name '" << coordSysId_
                                                      << "' is not registered! (option coordSysId "
                                                         "of the reader of '"
                                                      << fileName << "')");
  if (!scaled)
    return;
  // The global Cartesian system maps points unchanged; only the scale applies.
  ScaleCoordinates(fileCoords_, dim == 3 ? 3 : 2, scaleFac_, "HDF5",
                   [](std::size_t k) { return static_cast<UInt>(k + 1); });
}

void SimInputHDF5::RequireFiniteCoordinates(const double* xyz, UInt rows, UInt firstNode,
                                            hid_t nodes) {
  const std::size_t bad = FirstNonFinite(xyz, std::size_t(rows) * 3);
  if (bad == std::size_t(rows) * 3)
    return;
  // Three values belong to one node, so index 7 with firstNode 1 is node 1 + 7 / 3 = 3, and 7 % 3
  // = 1 picks its y coordinate.
  RaisePlainError("Node " << firstNode + bad / 3 << " has the coordinate " << xyz[bad] << " ("
                          << "xyz"[bad % 3] << "), which is not a finite number (Coordinates)"
                          << DescribeLocation(nodes));
}

void SimInputHDF5::ReadElementNumbers(hid_t group, const std::string& name, UInt numElems,
                                      StdVector<UInt>& elems) {
  // Read as signed, so that a negative entry appears in the message as it is stored. The test for
  // less than 1 comes before the cast, which therefore sees positive numbers only. After this
  // check callers may index per-element arrays with number - 1.
  StdVector<int> raw;
  ReadDataSet(group, name, raw);
  elems.Resize(raw.GetSize());
  for (UInt i = 0; i < raw.GetSize(); ++i) {
    if (raw[i] < 1 || static_cast<UInt>(raw[i]) > numElems)
      RaisePlainError("Element number " << raw[i] << " at position " << i << " of " << name
                                        << " is not within 1 to NumElems = " << numElems
                                        << DescribeLocation(group));
    elems[i] = static_cast<UInt>(raw[i]);
  }
}

// Negative entries arrive as 0 and so fail the lower bound. The upper bound is coordRows_, because
// this also runs after FillGrid, when numFileNodes_ may have shrunk.
void SimInputHDF5::ReadNodeNumbers(hid_t group, const std::string& name, StdVector<UInt>& nodes) {
  ReadDataSet(group, name, nodes);
  for (UInt i = 0; i < nodes.GetSize(); ++i)
    if (nodes[i] < 1 || nodes[i] > coordRows_)
      RaisePlainError("Node number " << FileNumberAt(group, name, i, nodes[i]) << " at position "
                                     << i << " of " << name
                                     << " is not within 1 to the number of nodes "
                                     << coordRows_ << DescribeLocation(group));
}

// Reads both lists of one region and enters its id for each of its elements. The region must
// already be registered under id, and the array must hold one entry per element of the file, since
// e - 1 is the index.
void SimInputHDF5::ReadRegionLists(hid_t group, const std::string& name, RegionIdType id,
                                   UInt numElems, StdVector<RegionIdType>& elemRegion,
                                   StdVector<UInt>& elems, StdVector<UInt>& fileNodes) {
  ReadElementNumbers(group, "Elements", numElems, elems);
  RequireAscending(elems, "Element", "Elements", "region", name, group);
  for (UInt e : elems) {
    // Another region's id (an element group leaves none): one element
    // cannot lie in two regions.
    RegionIdType& region = elemRegion[e - 1];
    if (region != Grid::NO_REGION && region != id)
      RaisePlainError("Element " << e << " is listed by the regions '"
                                 << mi->GetRegionName(region) << "' and '" << name
                                 << "'; an element lies in one region only (Elements)"
                                 << DescribeLocation(group));
    region = id;
  }
  ReadNodeNumbers(group, "Nodes", fileNodes);
  RequireAscending(fileNodes, "Node", "Nodes", "region", name, group);
}

// Lowers the types of the listed elements in place and returns their corner nodes, in file
// numbering, ascending and without repeats. The rows of connect stay as they are, because a
// first-order element uses the leading entries of the row. A six-node triangle with the row 4, 7,
// 9, 12, 13, 14 becomes a three-node one and contributes 4, 7 and 9.
void SimInputHDF5::LinearizeElements(const StdVector<UInt>& elems, StdVector<int>& types,
                                     const StdVector<UInt>& connect, UInt width, hid_t where,
                                     StdVector<UInt>& nodes) {
  std::set<UInt> corners;
  for (UInt e : elems) {
    const FEType type = static_cast<FEType>(types[e - 1]);
    const FEType linear = LinearType(type);
    // Codes without a node count were refused before, so this concerns types that can be read but
    // have no entry in LinearType's table.
    if (linear == ET_UNDEF)
      RaisePlainError("Element " << e << " of type " << FETypeEnum.ToString(type)
                                 << " has no first-order type to linearise to"
                                 << DescribeLocation(where));
    types[e - 1] = linear;
    const UInt n = NodesOfType(linear);
    for (UInt k = 0; k < n; ++k)
      corners.insert(connect[(e - 1) * width + k]);
  }
  nodes = StdVector<UInt>(corners.begin(), corners.end());
}

// Records for each node of the entity's list the row of the Nodes dataset that holds it, so that
// values stored per row can be matched to the list. With fileNodes 2, 5, 8, 9 and listNodes 2, 8
// the positions are 0 and 2. Both lists must be in file numbering.
void SimInputHDF5::StoreNodePositions(const std::string& name, const StdVector<UInt>& listNodes,
                                      const StdVector<UInt>& fileNodes) {
  StdVector<UInt>& positions = nodePositions_[name];
  positions.Resize(listNodes.GetSize());
  // This is the length of the dataset, not of the list, which can be shorter after linearising or
  // when nodes were left out.
  storedNodeCounts_[name] = fileNodes.GetSize();
  // Clears the mark from an earlier read of the same name, since the list may now differ from the
  // dataset.
  positionsInListOrder_.erase(name);
  // The comparison is by address, not by content. Callers must pass the very same object for both
  // arguments to take this route; a copy would go through the search below and not be marked as
  // being in list order.
  if (&listNodes == &fileNodes) { // the list is the dataset itself
    for (UInt j = 0; j < listNodes.GetSize(); ++j)
      positions[j] = j;
    positionsInListOrder_.insert(name);
    return;
  }
  std::unordered_map<UInt, UInt> index;
  // emplace keeps the first entry, so a node number listed twice is found at its earlier row.
  for (UInt i = 0; i < fileNodes.GetSize(); ++i)
    index.emplace(fileNodes[i], i);
  for (UInt j = 0; j < listNodes.GetSize(); ++j) {
    const auto it = index.find(listNodes[j]);
    positions[j] = it == index.end() ? NOT_STORED : it->second;
  }
}

// Checks the element arrays as a whole, then lets groups and regions adjust types and region ids,
// and hands everything to FillGrid last. Nothing may change the types after that call, as the grid
// has then taken them.
void SimInputHDF5::ReadElements(hid_t mesh) {
  HDF5Handle elemsGroup(OpenGroup(mesh, "Elements"));
  UInt numElems = 0;
  ReadAttribute(mesh, "Elements", "NumElems", numElems);
  // Counts first: a Types dataset declaring more entries than NumElems is
  // refused before room for them is made.
  const UInt numTypes = GetNumberOfElements(elemsGroup, "Types");
  if (numTypes != numElems)
    RaisePlainError("Types holds " << numTypes << " entries, but NumElems is " << numElems
                                   << DescribeLocation(elemsGroup));
  StdVector<int> types;
  ReadDataSet(elemsGroup, "Types", types);
  if (types.GetSize() != numElems)
    RaisePlainError("Types holds " << types.GetSize() << " entries, but NumElems is " << numElems
                                   << DescribeLocation(elemsGroup));
  const StdVector<UInt> dims = GetDims(elemsGroup, "Connectivity");
  if (dims.GetSize() != 2 || dims[0] != numElems)
    RaisePlainError("Connectivity must have NumElems = " << numElems
                                                         << " rows, its shape is "
                                                         << dims.ToString()
                                                         << DescribeLocation(elemsGroup));
  const UInt width = dims[1];
  StdVector<UInt> connect;
  ReadDataSet(elemsGroup, "Connectivity", connect);
  if (connect.GetSize() != numElems * width)
    RaisePlainError("Connectivity holds " << connect.GetSize() << " entries for " << numElems
                                          << " rows of " << width
                                          << DescribeLocation(elemsGroup));
  // One pass over the whole arrays finds the first element to refuse; only
  // that one is then described.
  const UInt firstBad = FirstBadElement(types, connect, width, numFileNodes_);
  // With no bad element firstBad equals numElems and the loop does not run. Otherwise its first
  // round raises the error. This is done here and not in the parallel search, because an exception
  // must not leave an OpenMP loop.
  for (UInt e = firstBad; e < numElems; ++e) {
    const int code = types[e];
    const UInt n = NodesOfType(code);
    if (n == 0)
      RaisePlainError("Element " << e + 1 << " has the element type code " << code
                                 << ", which is no element type this reader can read (Types)"
                                 << DescribeLocation(elemsGroup));
    if (width < n)
      RaisePlainError("Element " << e + 1 << " of type "
                                 << FETypeEnum.ToString(static_cast<FEType>(code)) << " has "
                                 << n << " nodes, but the rows of Connectivity hold only "
                                 << width << " entries" << DescribeLocation(elemsGroup));
    for (UInt k = 0; k < n; ++k) {
      const UInt node = connect[e * width + k];
      if (node < 1 || node > numFileNodes_)
        RaisePlainError("Element " << e + 1 << " has node number "
                                   << FileNumberAt(elemsGroup, "Connectivity",
                                                   std::size_t(e) * width + k, node)
                                   << " at position "
                                   << k + 1 << " of Connectivity, not within 1 to the number "
                                   << "of nodes " << numFileNodes_
                                   << DescribeLocation(elemsGroup));
    }
  }
  elemsGroup.Close();

  // Indexed by file element number minus 1. Elements that no selected region claims keep
  // NO_REGION.
  StdVector<RegionIdType> elemRegion(numElems, Grid::NO_REGION);
  if (!entityNamesRead_)
    ReadEntityNames();
  // Grid numbers start at 1, so these are the next free ones: a grid that already holds 50 nodes
  // gives firstNode 51. File numbers then no longer equal grid numbers, and the mapped route in
  // FillGrid is taken.
  const UInt firstNode = mi->GetNumNodes(Grid::ALL_REGIONS) + 1;
  const UInt firstElem = mi->GetNumElems(Grid::ALL_REGIONS) + 1;
  if (firstNode > 1 || firstElem > 1)
    sameNumbering_ = false;
  // Filled only when the numbering differs. Being sorted, they also fix the order in which grid
  // numbers are handed out.
  std::set<UInt> usedNodes, usedElems;

  // Element groups first: an element in a region as well ends with the
  // region's id.
  bool anyElemGroup = false;
  for (const std::string& name : elemGroupNames_)
    anyElemGroup = anyElemGroup || readEntities_.count(name) > 0;
  // The Groups group is opened only when a selected element group needs it, as a mesh may have
  // none.
  if (anyElemGroup) {
    HDF5Handle groups(OpenGroup(mesh, "Groups"));
    for (const std::string& name : elemGroupNames_) {
      if (!readEntities_.count(name))
        continue;
      HDF5Handle group(OpenGroup(groups, name));
      StdVector<UInt> elems, fileNodes, listNodes;
      ReadElementNumbers(group, "Elements", numElems, elems);
      for (UInt e : elems) {
        if (!sameNumbering_)
          usedElems.insert(e);
        elemRegion[e - 1] = Grid::NO_REGION;
      }
      ReadNodeNumbers(group, "Nodes", fileNodes);
      RequireAscending(fileNodes, "Node", "Nodes", "element group", name, group);
      const bool linear = linearizeEntities_.count(name) > 0;
      // Changes types for every user of these elements, so a region that shares them sees the
      // reduced type too.
      if (linear)
        LinearizeElements(elems, types, connect, width, group, listNodes);
      const StdVector<UInt>& nodeList = linear ? listNodes : fileNodes;
      StoreNodePositions(name, nodeList, fileNodes);
      if (!sameNumbering_)
        usedNodes.insert(nodeList.begin(), nodeList.end());
    }
  }

  HDF5Handle regions(OpenGroup(mesh, "Regions"));
  for (const std::string& name : regionNames_) {
    if (!readEntities_.count(name))
      continue;
    HDF5Handle group(OpenGroup(regions, name));
    RegionIdType id = Grid::NO_REGION;
    try {
      // Must come before ReadRegionLists, which writes this id into elemRegion and asks the grid
      // for region names when two regions claim one element.
      id = mi->RegisterRegion(name, false);
    } catch (const Exception& e) {
      RaisePlainError("The region '" << name << "' cannot be entered into the grid: "
                                     << e.GetMsg() << DescribeLocation(group));
    }
    StdVector<UInt> elems, fileNodes, listNodes;
    ReadRegionLists(group, name, id, numElems, elemRegion, elems, fileNodes);
    if (!sameNumbering_)
      usedElems.insert(elems.begin(), elems.end());
    const bool linear = linearizeEntities_.count(name) > 0;
    if (linear)
      LinearizeElements(elems, types, connect, width, group, listNodes);
    StoreNodePositions(name, linear ? listNodes : fileNodes, fileNodes);
    if (!sameNumbering_)
      usedNodes.insert(fileNodes.begin(), fileNodes.end());
  }

  // The grid's own refusals (a 3-D element in a 2-D mesh, a z coordinate in
  // a plane mesh) are reported with the file they come from.
  try {
    FillGrid(types, connect, width, elemRegion, usedNodes, usedElems, firstNode, firstElem);
  } catch (const Exception& e) {
    RaisePlainError("The mesh of '" << fileName << "' cannot be entered into the grid: "
                                    << e.GetMsg());
  }
  regions.Close();
  if (genRegionNodes_)
    RaiseError("Generation of nodes per region temporarily not supported!");
}

// Passes the mesh to the grid by one of two routes. With equal numbering whole arrays are moved
// over; otherwise only the used nodes and elements are entered one by one and the maps between
// file and grid numbers are built. Coordinates and, on the first route, connect are given away and
// must not be read afterwards.
void SimInputHDF5::FillGrid(const StdVector<int>& types, StdVector<UInt>& connect,
                            UInt width, const StdVector<RegionIdType>& elemRegion,
                            const std::set<UInt>& usedNodes, const std::set<UInt>& usedElems,
                            UInt firstNode, UInt firstElem) {
  const UInt numElems = types.GetSize();
  Vector<double> point(3, 0.0);
  if (sameNumbering_) {
    // Straight from the file's arrays: the grid takes over the coordinates
    // and the rows.
    mi->AddNodesWithCoordinates(std::move(fileCoords_));
    mi->AddElems(numElems);
    mi->SetElemsData(1, types, elemRegion, std::move(connect), width);
  } else {
    numFileNodes_ = static_cast<UInt>(usedNodes.size());
    mi->AddNodes(numFileNodes_);
    UInt gridNode = firstNode;
    // The set is walked in ascending order, so grid numbers rise with file numbers. With firstNode
    // 51 and used nodes 3, 7 and 8, these become 51, 52 and 53, and node 7 takes its coordinates
    // from values 18 to 20.
    for (UInt fileNode : usedNodes) {
      for (UInt c = 0; c < 3; ++c)
        point[c] = fileCoords_[3 * (fileNode - 1) + c];
      mi->SetNodeCoordinate(gridNode, point);
      fileToGridNode_[fileNode] = gridNode;
      gridToFileNode_[gridNode] = fileNode;
      ++gridNode;
    }
    mi->AddElems(static_cast<UInt>(usedElems.size()));
    UInt gridElem = firstElem;
    StdVector<UInt> row(width, 0);
    for (UInt e : usedElems) {
      fileToGridElem_[e] = gridElem;
      gridToFileElem_[gridElem] = e;
      // Taken from the type after linearising, so only the nodes the element still has are
      // required below.
      const UInt n = NodesOfType(types[e - 1]);
      for (UInt k = 0; k < width; ++k) {
        const auto it = fileToGridNode_.find(connect[(e - 1) * width + k]);
        // 0 stands for "not in the grid" and cannot clash with a real node, since grid numbers
        // start at 1. It is accepted only beyond the first n entries: in a row of six reduced to a
        // three-node triangle, entries 3 to 5 may be 0.
        row[k] = it == fileToGridNode_.end() ? 0 : it->second;
        if (k < n && row[k] == 0)
          RaisePlainError("Element " << e << " uses node " << connect[(e - 1) * width + k]
                                     << ", which is in none of the Nodes of the regions and "
                                        "groups read (file '"
                                     << fileName << "', /Mesh/Elements/Connectivity)");
      }
      mi->SetElemData(gridElem, static_cast<FEType>(types[e - 1]), elemRegion[e - 1],
                      row.GetPointer());
      ++gridElem;
    }
  }
}

// Enters the selected node and element groups under their names. It runs after FillGrid because
// the nodes and elements must exist in the grid and the file-to-grid maps must be filled.
void SimInputHDF5::ReadNamedGroups(hid_t mesh) {
  bool any = false;
  for (const StdVector<std::string>* names : {&nodeGroupNames_, &elemGroupNames_})
    for (const std::string& name : *names)
      any = any || readEntities_.count(name) > 0;
  if (!any)
    return;
  HDF5Handle groups(OpenGroup(mesh, "Groups"));
  for (const std::string& name : nodeGroupNames_) {
    if (!readEntities_.count(name))
      continue;
    HDF5Handle group(OpenGroup(groups, name));
    StdVector<UInt> fileNodes, nodes, kept;
    ReadNodeNumbers(group, "Nodes", fileNodes);
    // Builds two parallel lists: nodes in grid numbering for the grid, kept in file numbering for
    // the row lookup. Nodes that no region or element group brought into the grid are left out of
    // both.
    for (UInt n : fileNodes) {
      if (sameNumbering_) {
        nodes.Push_back(n);
        kept.Push_back(n);
        continue;
      }
      const auto it = fileToGridNode_.find(n);
      if (it != fileToGridNode_.end()) {
        nodes.Push_back(it->second);
        kept.Push_back(n);
      }
    }
    // Node results on the group are stored in the order of its Nodes.
    StoreNodePositions(name, sameNumbering_ ? fileNodes : kept, fileNodes);
    // A group left without nodes is not entered into the grid, though its empty position list has
    // been stored.
    if (nodes.GetSize() > 0)
      try {
        mi->AddNamedNodes(name, nodes);
      } catch (const Exception& e) {
        RaisePlainError("The named node group '" << name << "' cannot be entered into the grid: "
                                                 << e.GetMsg() << DescribeLocation(group));
      }
  }
  for (const std::string& name : elemGroupNames_) {
    if (!readEntities_.count(name))
      continue;
    HDF5Handle group(OpenGroup(groups, name));
    StdVector<UInt> fileElems, elems;
    // Read without a range check, because ReadElements has already passed the same list of each
    // selected group through ReadElementNumbers.
    ReadDataSet(group, "Elements", fileElems);
    for (UInt e : fileElems) {
      if (sameNumbering_) {
        elems.Push_back(e);
        continue;
      }
      const auto it = fileToGridElem_.find(e);
      // The lookup guards the translation: an element without a grid number is left out instead of
      // being entered under a wrong one.
      if (it != fileToGridElem_.end())
        elems.Push_back(it->second);
    }
    if (elems.GetSize() > 0)
      try {
        mi->AddNamedElems(name, elems);
      } catch (const Exception& e) {
        RaisePlainError("The named element group '" << name
                                                    << "' cannot be entered into the grid: "
                                                    << e.GetMsg() << DescribeLocation(group));
      }
  }
}

} // namespace Tessaron
