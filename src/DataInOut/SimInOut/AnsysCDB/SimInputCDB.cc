/*
 * Controls the reading of an ANSYS mesh file in two passes. The scan walks through the file once
 * and records marks, or the command text itself for element types; InitModule then runs the
 * readers for which something was found, in the order types, nodes, elements, groups. Regions are
 * registered in one place that keeps the region list, the element-to-region map and the set of
 * grouped elements in step. A last check compares that set with the elements read and refuses a
 * file that would give an empty mesh.
 */
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"

#include <algorithm>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

bool StartsWith(const std::string& line, const char* prefix) {
  // compare clips the range to the line's length, so a line shorter than the prefix simply does
  // not match.
  return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

//! A keyword in its two accepted spellings, all upper or all lower case.
bool StartsWithEither(const std::string& line, const char* upper, const char* lower) {
  return StartsWith(line, upper) || StartsWith(line, lower);
}

bool Contains(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

} // namespace

SimInputCDB::SimInputCDB(const std::string& fileName, std::shared_ptr<ParamNode> param,
                         std::shared_ptr<ParamNode> info)
    : SimInput(fileName, param, info) {
  supportedData.insert(MESH);
  // Without parameters, or without a given option, the member initialisers hold: strict on,
  // degenerate off, surface mode 1.
  if (!param)
    return;
  if (param->Has("strict"))
    param->GetValue("strict", strict_, ParamNode::PASS);
  if (param->Has("degenerate"))
    param->GetValue("degenerate", degenerate_, ParamNode::PASS);
  if (param->Has("surfElemsMode")) {
    std::string mode;
    param->GetValue("surfElemsMode", mode, ParamNode::PASS);
    if (mode == "nodeCmpToNamedElems")
      surfElemsMode_ = 0;
    else if (mode == "surfBCsToNamedElems")
      surfElemsMode_ = 2;
  }
}

SimInputCDB::~SimInputCDB() = default;

void SimInputCDB::InitModule() {
  // The list must be complete before ScanFile, which compares every line it reads outside a block
  // with it.
  skipBlocks_.clear();
  skipBlocks_.emplace_back("/wb,contact,start", "/wb,contact,end");
  skipBlocks_.emplace_back("/com, Contact Elements", "/com, Components");
  // Commands between the load markers are recorded only in mode 2; in the other modes the scan
  // passes over them, so pressure surfaces and SFE commands in there are never read.
  if (surfElemsMode_ != 2)
    skipBlocks_.emplace_back("/wb,load,start", "/wb,load,end");
  file_.Open(fileName);
  ScanFile();

  // Types come first because elements refer to them by type number, and nodes and elements come
  // before the groups, whose entries are checked against them.
  MapAnsysElemTypes();
  // The blocked form has precedence: when a file holds both NBLOCK and N commands, the N command
  // reader does not run. Elements likewise come from one reader only, EBLOCK before MAT before EN
  // with ATTR.
  if (!nblockPos_.empty())
    ReadNBlocks();
  else if (!nCmdPos_.empty())
    ReadNCommands();
  if (!eblockPos_.empty())
    ReadEBlocks();
  else if (!matCmdPos_.empty())
    ReadTypeMatEnCommands();
  else if (!enAttrPos_.empty())
    ReadEnAttrCommands();

  if (!cmblockPos_.empty())
    ReadCmBlocks();
  if (!cmCmdPos_.empty())
    ReadCmCommands();
  if (!pressureGroupPos_.empty())
    ReadPressureSurfaces();
  if (!sfePos_.empty())
    ReadSfeCommands();
  // Sorting waits until the group readers above are done, and precedes the step that derives
  // regions from the node groups.
  for (Group& group : nodeGroups_)
    std::sort(group.entries.GetPointer(), group.entries.GetPointer() + group.entries.GetSize());
  RegionsFromNodeGroups();
  RequireMesh();
}

void SimInputCDB::RequireMesh() const {
  if (nodeCoords_.empty())
    RaiseError("CDB file '" << fileName << "' defines no node (no NBLOCK and no N command with "
                            << "a node record): there is no mesh to read");
  if (elems_.empty()) {
    // Separates a file without any element from one whose elements all have types without a
    // counterpart, since the user has to mend different things.
    if (skippedElems_.empty())
      RaiseError("CDB file '" << fileName << "' defines no element (no EBLOCK, no EN command): "
                              << "there is no mesh to read");
    RaiseError("CDB file '" << fileName << "': none of its " << skippedElems_.size()
                            << " elements has an element type with a counterpart, so the mesh "
                            << "would have no element");
  }
  if (regionElemSet_.empty())
    RaiseError("CDB file '" << fileName << "': none of its " << elems_.size()
                            << " elements belongs to a region or element group (a component, a "
                            << "selection stored by CM, a material of the command form or a "
                            << "node group holding all its nodes), so the mesh would have no "
                            << "element");
  // Both sets are ordered: one walk finds the elements outside every group.
  std::size_t leftOut = 0;
  const ElemRecord* first = nullptr;
  UInt firstNumber = 0;
  // For elements 1, 2, 3, 5 and grouped elements 2, 3 the walk finds 1 below the first grouped
  // number and 5 after the last one, so two are left out and the first is 1. Each set is passed
  // only once.
  auto inGroup = regionElemSet_.begin();
  for (const auto& [number, elem] : elems_) {
    while (inGroup != regionElemSet_.end() && *inGroup < number)
      ++inGroup;
    if (inGroup != regionElemSet_.end() && *inGroup == number)
      continue;
    // True for the first element left out only. The map is ordered, so this is the one with the
    // lowest number, and the pointer is set whenever the count is above 0.
    if (leftOut++ == 0) {
      first = &elem;
      firstNumber = number;
    }
  }
  if (leftOut > 0)
    file_.Warn(first->line, std::to_string(leftOut) + " of the " + std::to_string(elems_.size()) +
                                " elements (the first is element " + std::to_string(firstNumber) +
                                ") belong to no region or element group and are left out of "
                                "the mesh");
}

void SimInputCDB::ScanFile() {
  std::cout << "Initial scan of input file";
  // Cuts the size down to tenths of 2^30 bytes: 2.57 becomes 25 tenths and shows as 2.5. Files
  // below 0.2 print no size.
  const double gib = static_cast<double>(static_cast<std::int64_t>(
                         static_cast<double>(file_.Size()) / 1073741824.0 * 10.0)) * 0.1;
  if (gib > 0.1)
    std::cout << " (" << gib << " GB)";
  std::cout << std::endl;
  // The scan must see the file from its first byte, or commands before the start would be missing
  // from the lists.
  if (file_.Tell() != 0)
    RaiseError("File scan: initial position not at beginning of file");

  std::string line;
  while (true) {
    // The mark is taken before the line is read, because Next moves the position on to the
    // following piece.
    CdbMark mark = file_.NextMark();
    // SkipIgnoredBlock may replace both line and mark with those of the block's end line, so the
    // tests below must use these variables and not the reader's position.
    if (!file_.Next(line) || !SkipIgnoredBlock(line, mark))
      break;
    const auto record = [&](std::vector<CdbMark>& list) { list.push_back(mark); };
    // The tests are independent, not a chain, and match from the first column. The comma in "N,"
    // and "CM," keeps NBLOCK, NSEL and CMBLOCK out of those lists.
    if (StartsWithEither(line, "NBLOCK", "nblock"))
      record(nblockPos_);
    if (StartsWithEither(line, "EBLOCK", "eblock"))
      record(eblockPos_);
    if (StartsWithEither(line, "N,", "n,"))
      record(nCmdPos_);
    if (StartsWithEither(line, "EN,", "en,") && (Contains(line, "ATTR") || Contains(line, "attr")))
      record(enAttrPos_);
    if (StartsWithEither(line, "TYPE,", "type,"))
      record(typeCmdPos_);
    if (StartsWithEither(line, "MAT,", "mat,"))
      record(matCmdPos_);
    if (StartsWithEither(line, "CMBLOCK", "cmblock"))
      record(cmblockPos_);
    if (StartsWithEither(line, "ESEL", "esel"))
      record(eselPos_);
    if (StartsWithEither(line, "NSEL", "nsel"))
      record(nselPos_);
    if (StartsWithEither(line, "CM,", "cm,"))
      record(cmCmdPos_);
    // ET and KEYOPT commands are stored as text with their line number, so their evaluation needs
    // no seeking.
    if (StartsWithEither(line, "ET,", "et,"))
      etCommands_.emplace_back(line, mark.line);
    if (StartsWithEither(line, "KEYOP", "keyop"))
      keyoptCommands_.emplace_back(line, mark.line);
    if (Contains(line, "Pressure Using Surface Effect Elements"))
      record(pressureGroupPos_);
    // Holds one position, so a later line with this text replaces an earlier one.
    if (Contains(line, "Construct Weak Springs"))
      weakSpringsPos_ = mark.pos;
    if (StartsWithEither(line, "SFE,", "sfe,"))
      record(sfePos_);
    if (file_.Line() % 10000000 == 0)
      std::cout << "Lines read " << file_.Line() << "\r" << std::flush;
  }
  std::cout << std::endl;
  const auto report = [](const char* text, std::size_t count) {
    if (count > 0)
      std::cout << text << count << std::endl;
  };
  report("Number of node blocks found ", nblockPos_.size());
  report("Number of element blocks found ", eblockPos_.size());
  report("Number of cm blocks found ", cmblockPos_.size());
  report("Number of N commands found ", nCmdPos_.size());
  report("Number of MAT commands found ", matCmdPos_.size());
  report("Number of EN commands found ", enAttrPos_.size());
  report("Number of ESEL commands found ", eselPos_.size());
  report("Number of CM commands found ", cmCmdPos_.size());
  report("Number of ET commands found ", etCommands_.size());
  report("Number of TYPE commands found ", typeCmdPos_.size());
  report("Number of Pressure Surface groups found ", pressureGroupPos_.size());
  report("Number of SFE commands found ", sfePos_.size());
  std::cout << "Finished scanning input file" << std::endl;
}

bool SimInputCDB::SkipIgnoredBlock(std::string& line, CdbMark& mark) {
  // The start marker need only be a prefix of the line, so text after it does not matter.
  const auto block = std::find_if(skipBlocks_.begin(), skipBlocks_.end(),
                                  [&](const auto& b) { return StartsWith(line, b.first.c_str()); });
  if (block == skipBlocks_.end())
    return true;
  std::cout << "Ignoring block '" << block->first << "' starting in line " << file_.Line() << "..."
            << std::endl;
  while (true) {
    // Renewed for each line, so that on return the mark belongs to the end line the caller goes on
    // to test.
    mark = file_.NextMark();
    if (!file_.Next(line))
      return false; // not closed: the scan ends here
    if (StartsWith(line, block->second.c_str())) {
      std::cout << "Continuing scan after '" << block->second << "' in line " << file_.Line()
                << "..." << std::endl;
      return true; // the end line is tested like any other
    }
  }
}

void SimInputCDB::AddRegion(const std::string& name, const StdVector<UInt>& elems, UInt line) {
  std::cout << "Region name: " << name << std::endl;
  std::cout << "Region " << name << " contains " << elems.GetSize() << " entries" << std::endl;
  // The index the new region will get once it is appended, which happens only after all its
  // elements have passed the check.
  const UInt index = static_cast<UInt>(regions_.size());
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    // emplace leaves an existing entry alone and returns it, which gives the region that already
    // owns the element.
    const auto [it, added] = elemRegion_.emplace(elems[i], index);
    if (!added) {
      // An element listed twice in the new region finds its own index, for which regions_ has no
      // entry yet, so the name must come from the argument. With two regions stored, the index is
      // 2 and regions_[2] would be out of range.
      const std::string other = it->second == index ? name : regions_[it->second].name;
      file_.Fail(line, "Element nr. " + std::to_string(elems[i]) +
                           " is contained in more than one region. This affects region " + name +
                           " and region " + other);
    }
  }
  regions_.push_back({name, elems});
  // Without this entry RequireMesh would count the elements as belonging to no group.
  for (UInt i = 0; i < elems.GetSize(); ++i)
    regionElemSet_.insert(elems[i]);
}

} // namespace Tessaron
