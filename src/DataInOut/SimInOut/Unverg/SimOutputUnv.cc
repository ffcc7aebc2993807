/*
 * Writes a grid into a universal file made of numbered datasets. Init opens a temporary file
 * beside the output name and writes the mesh at once; Finalize closes it, checks it and moves it
 * onto the name, and the destructor removes what was not finalised. The flavor picks one of two
 * sets of datasets in WriteMesh. The dataset writers share outFile_ and ptGrid, format integer
 * records with Fields and finish in EndDataset, where write errors surface. Results are collected
 * by name per step, and step numbers continue across sequence steps.
 */
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Identification of the program in the header dataset.
constexpr const char* PROGRAM_TEXT = "VRTTOOL - File Conversions/Comparisons for Dorvane";
constexpr const char* PROGRAM_SHORT_NAME = "vrttool";
// Year and month must start with digits: WriteHeader151 turns both into one number with std::stoi,
// which throws otherwise.
constexpr const char* RELEASE_YEAR = "26";
constexpr const char* RELEASE_MONTH = "09";
//! Build revision: a number, optionally followed by the word "modified".
constexpr const char* BUILD_REVISION = "0";

//! Appends integers as I<width> fields.
class Fields {
public:
  // Collects the digits from the last to the first and appends them in reverse, right-aligned with
  // blanks. For -42 the buffer holds '2', '4', '-', and the field becomes seven blanks and "-42".
  // A number wider than the field is written in full, which moves the following fields to the
  // right.
  Fields& I(long long value, int width = 10) {
    // Digits by hand: printf with a run-time width is slow for millions of fields.
    char buf[24];
    int n = 0;
    // The subtraction in unsigned arithmetic also yields the magnitude of the smallest long long,
    // whose plain negation would overflow.
    unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    // The body runs at least once, so 0 gives the digit '0' and not an empty field.
    do {
      buf[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    if (value < 0)
      buf[n++] = '-';
    if (n < width)
      text_.append(static_cast<std::size_t>(width - n), ' ');
    while (n > 0)
      text_ += buf[--n];
    return *this;
  }
  // Text goes in as it is, without padding, so the caller answers for its width.
  Fields& Text(const std::string& s) {
    text_ += s;
    return *this;
  }
  const char* c_str() const { return text_.c_str(); }

private:
  std::string text_;
};

//! Node positions written per line for the types whose order differs from
//! the grid's; an empty list writes the connectivity in order on one line.
struct ElemLayout {
  // 0 stands for a type that MakeLayout does not list.
  int descriptor;
  std::vector<std::vector<UInt>> lines;
  // Set for the two line types, which get one more record in front of their nodes.
  bool beam = false;
};

// Lists positions in the grid's connectivity, counted from 0 and at most eight to a line. For
// TRIA6 the order 0, 3, 1, 4, 2, 5 puts a midside node behind each corner. Types with an empty
// list already have the order needed.
ElemLayout MakeLayout(FEType type) {
  switch (type) {
  case ET_LINE2: return {21, {{0, 1}}, true};
  // The parabolic beam lists end, middle, end.
  case ET_LINE3: return {24, {{0, 2, 1}}, true};
  case ET_TRIA3: return {91, {}};
  case ET_TRIA6: return {92, {{0, 3, 1, 4, 2, 5}}};
  case ET_QUAD4: return {94, {}};
  case ET_QUAD8:
  // QUAD9 goes out as the 8-node element, without its node at position 8.
  case ET_QUAD9: return {95, {{0, 4, 1, 5, 2, 6, 3, 7}}};
  case ET_TET4: return {111, {}};
  case ET_TET10: return {118, {{0, 4, 1, 5, 2, 6, 7, 8}, {9, 3}}};
  case ET_HEXA8: return {115, {}};
  // The format has no 27-node brick: HEXA27 goes out as the 20-node one,
  // without its face and centre nodes.
  case ET_HEXA20:
  case ET_HEXA27:
    return {116, {{0, 8, 1, 9, 2, 10, 3, 11}, {16, 17, 18, 19, 4, 12, 5, 13}, {6, 14, 7, 15}}};
  // A pyramid is written as a brick whose upper four corners are all the apex, position 4, so 5
  // nodes yield 8 labels.
  case ET_PYRA5: return {115, {{0, 1, 2, 3, 4, 4, 4, 4}}};
  case ET_PYRA13:
  case ET_PYRA14:
    // The 20-node brick is collapsed in the same way: the apex fills the upper corners and the
    // midside nodes between them. PYRA14 goes out without its node at position 13.
    return {116, {{0, 5, 1, 6, 2, 7, 3, 8}, {9, 10, 11, 12, 4, 4, 4, 4}, {4, 4, 4, 4}}};
  case ET_WEDGE6: return {112, {}};
  case ET_WEDGE15:
  // WEDGE18 goes out as the 15-node wedge, without positions 15 to 17.
  case ET_WEDGE18: return {113, {{0, 6, 1, 7, 2, 8, 12, 13}, {14, 3, 9, 4, 10, 5, 11}}};
  default: return {0, {}};
  }
}

//! The name with its control characters spelled out, for messages.
std::string Visible(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else
      out += c;
  }
  return out;
}

//! Whether a line of this text would be taken for the delimiter "    -1":
//! after leading blanks it is -1, alone or followed by a blank.
bool ReadsAsDelimiter(const std::string& text) {
  // " -1 x" counts as a delimiter, while "-10" and "-1a" do not, because another character follows
  // the -1 directly. A blank or empty text does not count either.
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || text.compare(at, 2, "-1") != 0)
    return false;
  at += 2;
  return at == text.size() || text[at] == ' ' || text[at] == '\t';
}

// The table is built on the first call, so a large mesh costs one lookup per element and no new
// vectors. Its index is the value of the type, which is why the loop must run over all values from
// 0 to ET_POLYHEDRON. A type outside that range gets descriptor 0 and its connectivity in order.
const ElemLayout& LayoutOf(FEType type) {
  static const std::vector<ElemLayout> layouts = [] {
    std::vector<ElemLayout> all;
    for (int t = 0; t <= ET_POLYHEDRON; ++t)
      all.push_back(MakeLayout(static_cast<FEType>(t)));
    return all;
  }();
  static const ElemLayout none{0, {}};
  return type >= 0 && type <= ET_POLYHEDRON ? layouts[type] : none;
}

} // namespace

SimOutputUnv::SimOutputUnv(const std::string& name, std::shared_ptr<ParamNode> param,
                           std::shared_ptr<ParamNode> info, bool isRestarted)
    : SimOutput(name, param, info, isRestarted) {
  if (isRestart)
    RaiseWarning("The UNV-Writer is currently not adapted to write restarted results correctly, "
                 "thus the results of the previous run get overwritten.");
  std::string flavor;
  if (myParam)
    myParam->GetValue("flavor", flavor, ParamNode::PASS);
  // The flavor is settled first, since formatName supplies both the file extension and the default
  // folder, "results_unv" or "results_unverg".
  zuvaFlavor_ = flavor == "ZUVA";
  formatName = zuvaFlavor_ ? "unverg" : "unv";
  std::string directory = "results_" + formatName;
  if (myParam)
    myParam->GetValue("directory", directory, ParamNode::PASS);
  dirName = directory;
  fileName = name;
  capabilities.insert(SimInput::MESH);
  capabilities.insert(SimInput::RESULTS);
}

SimOutputUnv::~SimOutputUnv() {
  // The stream is closed before its file is removed. Finalize empties tempPath_, so a finished
  // file is not touched.
  outFile_.reset();
  // A file that was not finalised never takes the output name.
  RemoveTemporary(tempPath_);
  stepResults_.clear();
}

std::string SimOutputUnv::GetFilePath() const {
  return (dirName / (fileName + "." + formatName)).string();
}

void SimOutputUnv::Init(Grid* grid, bool /*gridOnly*/) {
  try {
    std::filesystem::create_directory(dirName);
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
  const std::string name = fileName + "." + formatName;
  const std::filesystem::path path = dirName / name;
  // An output name with folders gets them below the output folder.
  std::error_code ignored;
  // An error is dropped here because opening the temporary file below fails in that case and names
  // the folder.
  std::filesystem::create_directories(path.parent_path(), ignored);
  // Written beside its name and moved onto it by Finalize: the name holds
  // one whole file, also after a failed write or beside concurrent runs.
  outFile_.reset();
  RemoveTemporary(tempPath_);
  tempPath_.clear();
  outFile_ = std::make_unique<std::ofstream>();
  tempPath_ = OpenTemporaryBeside(path.string(), *outFile_);
  if (tempPath_.empty()) {
    // Saved at once, since closing the stream and building strings may change errno.
    const int error = errno;
    outFile_.reset();
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    RaiseError("Unv file ' " << name << "' could not be openend! It cannot be created in the "
                             << "folder '" << folder << "': " << std::strerror(error));
  }
  // WriteMesh needs both the open stream and the grid, so it comes last.
  ptGrid = grid;
  WriteMesh();
}

void SimOutputUnv::Finalize() {
  if (!outFile_)
    return;
  // A failed close raises before the move, so an incomplete file does not take the output name;
  // tempPath_ still names it for the destructor to remove.
  if (!CloseWritten(outFile_))
    RaiseError("Could not write the UNV file " << GetFilePath() << ": " << WriteFailureReason());
  MoveIntoPlace(tempPath_, GetFilePath());
  tempPath_.clear();
}

void SimOutputUnv::BeginStep(UInt stepNum, double stepVal) {
  // If the previous sequence step ended at 5, step 1 becomes 6. The offset applies to every
  // analysis type.
  actStep = stepNum + static_cast<UInt>(stepOffset_);
  actStepVal = stepVal;
  stepResults_.clear();
}

void SimOutputUnv::AddResult(std::shared_ptr<BaseResult> result) {
  if (!result || !result->resultInfo)
    RaiseError("UNV output " << GetFilePath() << ": a result without descriptor was handed in");
  stepResults_[result->resultInfo->resultName].Push_back(result);
}

// actStep already includes the earlier offset, so assigning it is enough.
void SimOutputUnv::FinishMultiSequenceStep() { stepOffset_ = static_cast<int>(actStep); }

void SimOutputUnv::CheckGrid() const {
  if (ptGrid == nullptr)
    RaiseError("ptGrid_ is not initialized");
}

// Returns the same name once it can stand as a line of its own, and raises otherwise. A line break
// would push all later records out of place, and a name such as "-1" would end the dataset early.
// Tabs are let through.
const std::string& SimOutputUnv::NameRecord(const std::string& name, const char* what) const {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
  if (control)
    RaiseError("The " << what << " '" << Visible(name) << "' cannot be written into the UNV file "
                      << GetFilePath()
                      << ": a name is one line of text, and it holds a line break or another "
                         "control character");
  if (ReadsAsDelimiter(name))
    RaiseError("The " << what << " '" << name << "' cannot be written into the UNV file "
                      << GetFilePath() << ": it would read as the dataset delimiter -1");
  return name;
}

// Does not look at the stream state; EndDataset does so once per dataset. outFile_ must exist,
// which WriteMesh tests before the first line.
void SimOutputUnv::Line(const char* text) {
  *outFile_ << text << '\n';
}

// The field is six wide, so 151 is written as three blanks and "151".
void SimOutputUnv::DatasetNumber(int number) { Line(Fields().I(number, 6).c_str()); }

void SimOutputUnv::EndDataset() {
  Delimiter();
  // The flush pushes buffered text out before the test, so a full disk is reported with the
  // dataset that hit it.
  outFile_->flush();
  if (!outFile_->good())
    RaiseError("Could not write the UNV file " << GetFilePath() << ": " << WriteFailureReason());
}

// Writes the datasets of one flavor in a fixed order, nodes before the elements that refer to
// them. Groups are written for the default flavor only.
void SimOutputUnv::WriteMesh() {
  if (!outFile_)
    RaiseError("File for output results is not initialized");
  if (zuvaFlavor_) {
    WriteMeshSizes();
    WriteNodes781();
    WriteElements780();
    return;
  }
  WriteHeader151();
  WriteUnits164();
  WriteNodes2411();
  WriteElements2412();
  WriteGroups2467();
}

void SimOutputUnv::WriteHeader151() {
  CheckGrid();
  const std::string stamp = Timer::TimeStamp("%d-%b-%y %H:%M:%S");
  // The year "26" and the month "09" give 2609.
  const int release = std::stoi(RELEASE_YEAR) * 100 + std::stoi(RELEASE_MONTH);
  std::istringstream revisionText(BUILD_REVISION);
  int revision = 0;
  std::string word;
  // A revision that does not start with a number counts as 0 and leaves word empty, so the
  // modified flag is 0 too. The text "12 modified" would give 12 and the flag 1.
  if (!(revisionText >> revision))
    revision = 0;
  else
    revisionText >> word;
  Delimiter();
  DatasetNumber(151);
  // Cut to length before the check, so that the text tested is the line really written.
  const std::string modelName = fileName.substr(0, 80);
  Line(NameRecord(modelName, "model name").c_str());
  char description[128];
  std::snprintf(description, sizeof description, "UNV Flavor: %s", "SDRC I-DEAS");
  Line(description);
  Line(PROGRAM_TEXT);
  Line(Fields().Text(stamp).I(1).I(0).I(0).c_str());
  Line(stamp.c_str());
  Line(PROGRAM_SHORT_NAME);
  Line(Fields().Text(stamp).I(release).I(revision).I(0).I(word == "modified" ? 1 : 0).I(0).c_str());
  EndDataset();
}

void SimOutputUnv::WriteUnits164() {
  Delimiter();
  DatasetNumber(164);
  // The columns are fixed: an integer of width 10, 20 characters of text and another integer of
  // width 10. The blanks are part of the record.
  Line("         1Meter (newton)               2");
  Line("  1.00000000000000000D+00  1.00000000000000000D+00  1.00000000000000000D+00");
  Line("  2.73149999999999980D+02");
  EndDataset();
}

void SimOutputUnv::WriteNodes2411() {
  CheckGrid();
  Delimiter();
  DatasetNumber(2411);
  const UInt n = ptGrid->GetNumNodes(Grid::ALL_REGIONS);
  Vector<double> xyz(3, 0.0);
  char line[128];
  // Nodes are labelled from 1 to n without gaps. The element and group datasets refer to nodes by
  // these numbers.
  for (UInt node = 1; node <= n; ++node) {
    Line(Fields().I(node).I(1).I(1).I(11).c_str());
    ptGrid->GetNodeCoordinate3D(xyz, node, false);
    std::snprintf(line, sizeof line, "%25.16E%25.16E%25.16E", xyz[0], xyz[1], xyz[2]);
    // Turns the exponent letter into D, so 0.5 reads 5.0000000000000000D-01. The three fields of
    // 25 take 75 of the 128 characters.
    std::replace(line, line + std::char_traits<char>::length(line), 'E', 'D');
    Line(line);
  }
  EndDataset();
}

void SimOutputUnv::WriteElements2412() {
  CheckGrid();
  Delimiter();
  DatasetNumber(2412);
  StdVector<RegionIdType> vol, surf;
  ptGrid->GetVolRegionIds(vol);
  ptGrid->GetSurfRegionIds(surf);
  StdVector<Elem*> elems;
  // Writes the elements of one region, with the region's running number k repeated in three fields
  // of the element record.
  const auto writeRegion = [&](RegionIdType region, UInt k) {
    ptGrid->GetElems(elems, region);
    for (UInt e = 0; e < elems.GetSize(); ++e) {
      const Elem& elem = *elems[e];
      const ElemLayout& layout = LayoutOf(elem.type);
      // The record must announce the labels that follow, not the nodes the element has: 20 for a
      // HEXA27 with its 27 nodes, 8 for a PYRA5 with its 5.
      UInt written = elem.connect.GetSize();
      if (!layout.lines.empty()) {
        written = 0;
        for (const auto& l : layout.lines)
          written += static_cast<UInt>(l.size());
      }
      Line(Fields().I(elem.elemNum).I(layout.descriptor).I(k).I(k).I(k).I(written).c_str());
      if (layout.beam)
        Line(Fields().I(0).I(1).I(1).c_str());
      if (layout.lines.empty()) {
        Fields all;
        for (UInt j = 0; j < elem.connect.GetSize(); ++j)
          all.I(elem.connect[j]);
        Line(all.c_str());
        continue;
      }
      for (const auto& l : layout.lines) {
        Fields labels;
        // A position beyond the element's connectivity is written as 0, which keeps the number of
        // labels equal to the count announced.
        for (UInt j : l)
          labels.I(j < elem.connect.GetSize() ? elem.connect[j] : 0);
        Line(labels.c_str());
      }
    }
  };
  // One counter serves both kinds of region: after two volume regions the first surface region has
  // number 3.
  UInt k = 0;
  for (UInt r = 0; r < vol.GetSize(); ++r)
    writeRegion(vol[r], ++k);
  for (UInt r = 0; r < surf.GetSize(); ++r)
    writeRegion(surf[r], ++k);
  EndDataset();
}

void SimOutputUnv::WriteGroups2467() {
  CheckGrid();
  Delimiter();
  DatasetNumber(2467);
  // Group numbers start at 1 and run on through regions, element lists and node lists.
  UInt g = 0;
  const auto writeGroup = [&](const std::string& name, int code, const StdVector<UInt>& entities) {
    // Checked before the group's record goes out, so a refused name leaves no half-written group
    // behind it.
    const std::string& record = NameRecord(name, "group name");
    Line(Fields().I(++g).I(0).I(0).I(0).I(0).I(0).I(0).I(entities.GetSize()).c_str());
    Line(record.c_str());
    // Two entities share a line: five entities take three lines, the last one half filled. An
    // empty group consists of its record with count 0 and its name.
    for (UInt i = 0; i < entities.GetSize(); i += 2) {
      Fields pair;
      pair.I(code).I(entities[i]).I(0).I(0);
      if (i + 1 < entities.GetSize())
        pair.I(code).I(entities[i + 1]).I(0).I(0);
      Line(pair.c_str());
    }
  };
  const auto numbers = [](const StdVector<Elem*>& elems) {
    StdVector<UInt> out(elems.GetSize());
    for (UInt i = 0; i < elems.GetSize(); ++i)
      out[i] = elems[i]->elemNum;
    return out;
  };
  StdVector<RegionIdType> regions, surf;
  ptGrid->GetVolRegionIds(regions);
  ptGrid->GetSurfRegionIds(surf);
  // Surface regions follow the volume regions, the same order as in WriteElements2412.
  for (UInt r = 0; r < surf.GetSize(); ++r)
    regions.Push_back(surf[r]);
  StdVector<Elem*> elems;
  for (UInt r = 0; r < regions.GetSize(); ++r) {
    ptGrid->GetElems(elems, regions[r]);
    // Code 8 marks the entries as elements; the node lists below use 7.
    writeGroup(ptGrid->GetRegionName(regions[r]), 8, numbers(elems));
  }
  StdVector<std::string> names;
  ptGrid->GetListElemNames(names);
  for (UInt i = 0; i < names.GetSize(); ++i) {
    ptGrid->GetNamedElems(elems, names[i]);
    writeGroup(names[i], 8, numbers(elems));
  }
  ptGrid->GetListNodeNames(names);
  StdVector<UInt> nodes;
  for (UInt i = 0; i < names.GetSize(); ++i) {
    ptGrid->GetNodesByName(nodes, names[i]);
    writeGroup(names[i], 7, nodes);
  }
  EndDataset();
}

// Gives the dimension, then the numbers of nodes and volume elements. Surface elements are not
// counted, just as WriteElements780 does not write them.
void SimOutputUnv::WriteMeshSizes() {
  CheckGrid();
  Delimiter();
  DatasetNumber(-666);
  Line(Fields().I(1).I(1).I(ptGrid->GetDim()).c_str());
  Line(Fields().I(ptGrid->GetNumNodes(Grid::ALL_REGIONS)).I(ptGrid->GetNumVolElems(Grid::ALL_REGIONS)).c_str());
  EndDataset();
}

void SimOutputUnv::WriteNodes781() {
  CheckGrid();
  Delimiter();
  DatasetNumber(781);
  const UInt n = ptGrid->GetNumNodes(Grid::ALL_REGIONS);
  const bool is3D = ptGrid->GetDim() == 3;
  Vector<double> xyz(3, 0.0);
  char line[128];
  for (UInt node = 1; node <= n; ++node) {
    Line(Fields().I(node).I(0).I(0).I(11).c_str());
    ptGrid->GetNodeCoordinate3D(xyz, node, false);
    // In a 2-D grid the first column is 0 and the coordinates move to the second and third: (2, 3)
    // is written as 0, 2, 3.
    if (is3D)
      std::snprintf(line, sizeof line, "   %.16E   %.16E   %.16E", xyz[0], xyz[1], xyz[2]);
    else
      std::snprintf(line, sizeof line, "   %.16E   %.16E   %.16E", 0.0, xyz[0], xyz[1]);
    Line(line);
  }
  EndDataset();
}

// Writes the volume regions only, numbered from 1 in k. The descriptor follows from the number of
// nodes and not from the element type, so a count outside the lists below, such as 5 in 3-D,
// raises an Exception and ends the output of the mesh.
void SimOutputUnv::WriteElements780() {
  CheckGrid();
  Delimiter();
  DatasetNumber(780);
  StdVector<RegionIdType> vol;
  ptGrid->GetVolRegionIds(vol);
  const bool is2D = ptGrid->GetDim() == 2;
  StdVector<Elem*> elems;
  for (UInt r = 0; r < vol.GetSize(); ++r) {
    const UInt k = r + 1;
    ptGrid->GetVolElems(elems, vol[r]);
    for (UInt e = 0; e < elems.GetSize(); ++e) {
      const Elem& elem = *elems[e];
      const UInt n = elem.connect.GetSize();
      Fields record;
      if (is2D) {
        const int descriptor = n == 3 ? 91 : n == 4 ? 94 : n == 6 ? 92 : n == 8 ? 95 : 0;
        if (descriptor == 0)
          RaiseError("Please, put element type according to unverg-format for this number of "
                     "nodes per element");
        record.I(elem.elemNum).I(descriptor).I(2).I(2).I(1).I(1).I(k).I(n);
      } else {
        const int descriptor = n == 4 ? 111 : n == 6 ? 112 : n == 8 ? 115 : n == 15 ? 113
                             : n == 20 ? 116 : 0;
        if (descriptor == 0)
          RaiseError("Please, put element type according to unverg-format for " << n
                     << " nodes per Element in 3D!");
        record.I(elem.elemNum).I(descriptor).I(11).I(1).I(1).I(1).I(k).I(n);
      }
      Line(record.c_str());
      Fields labels;
      // The parabolic 2-D elements alternate corner and midside nodes: for n = 6 the positions
      // come out as 0, 3, 1, 4, 2, 5, the order MakeLayout gives for TRIA6.
      if (is2D && (n == 6 || n == 8)) {
        for (UInt j = 0; j < n / 2; ++j)
          labels.I(elem.connect[j]).I(elem.connect[j + n / 2]);
      } else {
        for (UInt j = 0; j < n; ++j)
          labels.I(elem.connect[j]);
      }
      Line(labels.c_str());
    }
  }
  EndDataset();
}

} // namespace Tessaron
