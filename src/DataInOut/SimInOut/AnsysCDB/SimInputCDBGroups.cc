/*
 * Builds the named node groups, element groups and regions of a mesh from the component records
 * and surface loads of a CDB file. Component blocks list their numbers directly, while CM commands
 * are resolved by going through the ESEL or NSEL lines ahead of them. Loaded surfaces come without
 * a name, so they borrow that of the one node group with exactly their nodes; node groups must
 * therefore be read first. A node group whose name has been passed on gets the suffix _NODES,
 * which marks it as used up. Lookups go to elems_ and nodeNumMap_, so both must be filled
 * beforehand.
 */
#include <algorithm>
#include <iostream>
#include <set>

#include "DataInOut/SimInOut/AnsysCDB/CdbFields.hh"
#include "DataInOut/SimInOut/AnsysCDB/CdbShapes.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

bool Contains(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

bool ContainsAny(const std::string& line, std::initializer_list<const char*> texts) {
  return std::any_of(texts.begin(), texts.end(), [&](const char* t) { return Contains(line, t); });
}

// The word ends at a blank or tab, not at a comma; text of blanks only gives an empty string.
std::string FirstWord(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos)
    return "";
  const std::size_t e = text.find_first_of(" \t", b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string Trimmed(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos)
    return "";
  const std::size_t e = text.find_last_not_of(" \t");
  return text.substr(b, e - b + 1);
}

//! A line of component entries only: signed integers in their columns.
bool IsEntryLine(const std::string& line) {
  // A digit is required, so a blank line is not taken for a line of entries.
  return line.find_first_of("0123456789") != std::string::npos &&
         line.find_first_not_of("0123456789+- ") == std::string::npos;
}

//! VMIN, VMAX, VINC of a selection line keyword,Comp,VMIN,VMAX,VINC.
struct Range {
  // The defaults serve empty fields: VMIN 0 and a step of 1. ReadSelection sets an empty VMAX to
  // VMIN.
  UInt min = 0, max = 0, inc = 1;
};

} // namespace

// Volume is meant relative to dim: with dim 2 a triangle counts, with dim 3 it is a surface
// element. The order of the tests keeps undefined types and types without a shape away from
// ShapeDim.
bool SimInputCDB::IsVolumeType(FEType type) const {
  return type != ET_UNDEF && Elem::shapes.count(type) && ShapeDim(type) == dim;
}

// A number without an element record gives false, not an error.
bool SimInputCDB::IsVolumeElem(UInt elem) const {
  auto it = elems_.find(elem);
  return it != elems_.end() && IsVolumeType(it->second.type);
}

// At least one character must stand before the suffix: "wall_NODES" is consumed, a group named
// just "_NODES" is not.
bool SimInputCDB::IsConsumed(const std::string& name) {
  return name.size() > 6 && name.compare(name.size() - 6, 6, "_NODES") == 0;
}

// There are three outcomes: a defined element is appended, a skipped one is dropped silently, and
// an unknown one fails. The list can therefore end up shorter than the entries, or empty, and
// callers must be ready for that.
void SimInputCDB::CheckElemEntry(UInt elem, UInt line, StdVector<UInt>& out) const {
  if (elems_.count(elem)) {
    out.Push_back(elem);
  } else if (!skippedElems_.count(elem)) {
    file_.Fail(line, "the group names element " + std::to_string(elem) +
                         ", which the file does not define");
  }
}

void SimInputCDB::CheckNodeEntry(UInt node, UInt line) const {
  if (!nodeNumMap_.count(node))
    file_.Fail(line, "the group names node " + std::to_string(node) +
                         ", which no node record defines");
}

// Writes out the ranges of a component: the entries 5, 8, -11, 20 give 5, 8, 9, 10, 11, 20. A
// positive entry followed by a negative one starts a range, any other positive entry stands for
// itself. Order and duplicates are kept as written.
StdVector<UInt> SimInputCDB::ExpandEntries(const std::vector<std::int32_t>& e,
                                           const std::vector<UInt>& entryLines, bool nodes,
                                           const std::string& name, UInt line) {
  StdVector<UInt> out;
  const auto append = [&](std::int64_t number) {
    // Tested in 64 bits before the cast to UInt, which would turn a negative number into a large
    // positive one.
    if (number <= 0 || number > 0xFFFFFFFFll)
      file_.Fail(line, std::string("the group names ") + (nodes ? "node " : "element ") +
                           std::to_string(number) + ", which the file does not define");
    if (nodes) {
      CheckNodeEntry(static_cast<UInt>(number), line);
      out.Push_back(static_cast<UInt>(number));
    } else {
      CheckElemEntry(static_cast<UInt>(number), line, out);
    }
  };
  // A lone entry cannot form a range; if it is zero or negative, append refuses it as an undefined
  // number.
  if (e.size() == 1) {
    append(e[0]);
    return out;
  }
  // Each range end needs a positive entry right before it. In 5, -8, -10 the -8 closes 5 to 8, and
  // the -10 fails with the line it was read from.
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i] < 0 && (i == 0 || e[i - 1] <= 0))
      file_.Fail(entryLines[i], "component " + name + ": the entry " + std::to_string(e[i]) +
                                    " ends a range that no entry starts (a range is k, -m)");
  for (std::size_t i = 0; i + 1 < e.size(); ++i) {
    if (e[i] <= 0)
      continue;
    // The end is widened to 64 bits before its sign is turned, because -2147483648 has no positive
    // 32-bit counterpart.
    if (e[i + 1] < 0) {
      // Every number of the range is checked before it is taken, so the
      // range cannot run beyond what the file defines.
      for (std::int64_t k = e[i]; k <= -static_cast<std::int64_t>(e[i + 1]); ++k)
        append(k);
    } else {
      append(e[i]);
    }
  }
  // The loop above looks at pairs and stops one short, so a last entry that does not end a range
  // is added here.
  if (!e.empty() && e.back() >= 0)
    append(e.back());
  return out;
}

// Stores the list as given, without sorting it or removing duplicates. MatchNodeGroup compares
// sets and does not mind, but the binary search in RegionsFromNodeGroups needs ascending entries.
void SimInputCDB::AddNodeGroup(const std::string& name, const StdVector<UInt>& nodes, UInt line) {
  std::cout << "NodeGroup " << nodeGroups_.size() + 1 << " contains " << nodes.GetSize()
            << " entries" << std::endl;
  nodeGroups_.push_back({name, nodes, line});
}

void SimInputCDB::AddElemGroup(const std::string& name, const StdVector<UInt>& elems, UInt line) {
  std::cout << "ElemGroup " << elemGroups_.size() + 1 << " contains " << elems.GetSize()
            << " entries" << std::endl;
  elemGroups_.push_back({name, elems, line});
  // ReadMesh passes only the elements of regionElemSet_ to the grid and looks up the members of
  // each group among them, so every member has to be entered here.
  for (UInt i = 0; i < elems.GetSize(); ++i)
    regionElemSet_.insert(elems[i]);
}

// The list must not be empty, since its first element decides for all: a volume element makes the
// whole list a region, anything else makes it an element group.
void SimInputCDB::AddElemsAsRegionOrGroup(const std::string& name, const StdVector<UInt>& elems,
                                          UInt line) {
  if (IsVolumeElem(elems[0]))
    AddRegion(name, elems, line);
  else
    AddElemGroup(name, elems, line);
}

// Each block is a header line with name, kind and entry count, then a Fortran format line giving
// the column widths, then the entries in those columns. The count is binding: too few entries
// fail, and so do too many.
void SimInputCDB::ReadCmBlocks() {
  std::string line;
  std::vector<UInt> widths;
  CdbFields f(file_);
  for (const CdbMark& mark : cmblockPos_) {
    file_.ReadAt(mark, line);
    f.Split(line, mark.line, "!", true);
    const std::string name(f[1]), kind(f[2]);
    const bool nodes = kind == "NODE" || kind == "node";
    const bool elems = kind == "ELEM" || kind == "ELEMENT" || kind == "elem";
    // Components of other kinds are passed over without a message.
    if (!nodes && !elems)
      continue;
    if (name.empty())
      f.Fail("component block without a name");
    const UInt count = f.GetUInt(3, "entry count of the component block");
    if (!file_.Next(line))
      file_.Fail(mark.line, "component block " + name + " ends before its format line");
    ParseFortranFormat(file_, line, file_.Line(), widths);
    std::vector<std::int32_t> entries;
    std::vector<UInt> entryLines;
    const auto tooMany = [&](UInt at) {
      file_.Fail(at, "component " + name + " holds more entries than the " +
                         std::to_string(count) + " of its header line (line " +
                         std::to_string(mark.line) + ")");
    };
    while (entries.size() < count) {
      if (!file_.Next(line))
        file_.Fail(mark.line, "component block " + name + " ends after " +
                                  std::to_string(entries.size()) + " of its " +
                                  std::to_string(count) + " entries");
      f.SplitFixed(line, file_.Line(), widths);
      for (UInt i = 0; i < f.Size(); ++i) {
        // The last line may have unused columns, but they must be blank. With a count of 10 and
        // eight columns a line, the second line supplies two entries, and text in a later column
        // is refused.
        if (entries.size() == count) {
          if (f.HasText(i))
            tooMany(f.LineNum());
          continue;
        }
        entries.push_back(f.GetInt(i, "component entry"));
        entryLines.push_back(f.LineNum());
      }
    }
    // A further line of entries belongs to the block as well.
    if (file_.Next(line) && IsEntryLine(line))
      tooMany(file_.Line());
    // Reached with a count of 0 in the header, where the reading loop does not run at all.
    if (entries.empty()) {
      file_.Warn(mark.line, "component " + name + " has no entries and is left out");
      continue;
    }
    if (nodes) {
      AddNodeGroup(name, ExpandEntries(entries, entryLines, true, name, mark.line), mark.line);
      continue;
    }
    // The choice below looks at entries[0], not list[0]. If the element named first was skipped,
    // it has no record in elems_, so the list becomes an element group even when volume elements
    // follow.
    const StdVector<UInt> list = ExpandEntries(entries, entryLines, false, name, mark.line);
    if (list.GetSize() == 0) {
      file_.Warn(mark.line, "component " + name +
                                " holds only elements without counterpart and is left out");
      continue;
    }
    // The element named first, as written, decides between region and group.
    if (IsVolumeElem(static_cast<UInt>(std::max(entries[0], 0))))
      AddRegion(name, list, mark.line);
    else
      AddElemGroup(name, list, mark.line);
  }
}

void SimInputCDB::ReadCmCommands() {
  std::string line;
  for (std::size_t i = 0; i < cmCmdPos_.size(); ++i) {
    file_.ReadAt(cmCmdPos_[i], line);
    const std::size_t first = line.find(',');
    const std::size_t last = line.rfind(',');
    // The name lies between the first and the last comma and the entity after the last: in
    // "CM,wall,ELEM" the commas are at 2 and 7, which gives "wall" and "ELEM".
    const std::string name =
        FirstWord(first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1));
    const std::string entity = line.substr(last + 1);
    // Shorter text cannot contain ELEM or NODE.
    if (entity.size() < 4)
      continue;
    if (ContainsAny(entity, {"ELEM", "elem"}))
      ReadSelection(i, name, true);
    else if (ContainsAny(entity, {"NODE", "node"}))
      ReadSelection(i, name, false);
  }
}

// Rebuilds the set a CM command stores by scanning the file from the first to the last selection
// line that applies to it. S and A lines alike add to one list; lines of other selection kinds are
// ignored, and if no line matches, nothing is stored.
void SimInputCDB::ReadSelection(std::size_t cmIndex, const std::string& name, bool elements) {
  const std::vector<CdbMark>& sel = elements ? eselPos_ : nselPos_;
  const CdbMark& cm = cmCmdPos_[cmIndex];
  const std::int64_t q = cmIndex > 0 ? cmCmdPos_[cmIndex - 1].pos : 0;
  // Both binary searches need the marks in ascending file position. The mark just before this
  // result is the last selection ahead of the CM command.
  const auto below = std::lower_bound(sel.begin(), sel.end(), cm.pos,
                                      [](const CdbMark& m, std::int64_t p) { return m.pos < p; });
  if (below == sel.begin() || (below - 1)->pos == 0)
    return;
  const CdbMark last = *(below - 1);
  // Finds the first selection strictly beyond the previous CM command. If it lies after the last
  // one found above, no selection stands between the two commands and nothing is stored.
  const auto above = std::upper_bound(sel.begin(), sel.end(), q,
                                      [](std::int64_t p, const CdbMark& m) { return p < m.pos; });
  const CdbMark first = above == sel.end() ? CdbMark{0, 1} : *above;
  if (first.pos > last.pos)
    return;

  // Returns false for a blank field and leaves value untouched, so the caller's default stays;
  // malformed text fails.
  const auto number = [&](const std::string& text, UInt lineNum, const char* what, UInt& value) {
    const std::string t = Trimmed(text);
    if (t.empty())
      return false;
    if (!ParseCdbUInt(t, value))
      file_.Fail(lineNum, std::string("malformed ") + what + " '" + t.substr(0, 40) + "'");
    return true;
  };
  const auto range = [&](const std::string& line, UInt lineNum) {
    Range r;
    // The comma after ELEM or NODE is at index 11, and the next one ends the Comp field.
    // "ESEL,S,ELEM,,5,20,3" has them at 11 and 12, leaving "5,20,3": VMIN 5, VMAX 20, VINC 3, so
    // 5, 8, 11, 14, 17 and 20 are selected where defined.
    std::size_t at = line.find(',', std::min<std::size_t>(11, line.size()));
    at = at == std::string::npos ? line.size() : line.find(',', at + 1);
    std::string rest = at == std::string::npos || at >= line.size() ? "" : line.substr(at + 1);
    const std::size_t c1 = rest.find(',');
    const std::string vmin = rest.substr(0, c1);
    const std::string afterMin = c1 == std::string::npos ? "" : rest.substr(c1 + 1);
    const std::size_t c2 = afterMin.find(',');
    const std::string vmax = afterMin.substr(0, c2);
    const std::string vinc = c2 == std::string::npos ? "" : afterMin.substr(c2 + 1);
    number(vmin, lineNum, "VMIN of a selection", r.min);
    // An empty VMAX selects the single number VMIN.
    if (!number(vmax, lineNum, "VMAX of a selection", r.max))
      r.max = r.min;
    // A step of 0 would make the remainder tests below divide by zero.
    if (!number(vinc, lineNum, "VINC of a selection", r.inc) || r.inc < 1)
      r.inc = 1;
    return r;
  };

  StdVector<UInt> list;
  bool matched = false;
  std::string line;
  file_.Seek(first);
  while (true) {
    // The position is taken before reading, so it is that of the line's start and can be compared
    // with the mark; the line at last.pos is still handled.
    const std::int64_t start = file_.Tell();
    if (start > last.pos || !file_.Next(line))
      break;
    const UInt lineNum = file_.Line();
    if (elements) {
      if (ContainsAny(line, {"ESEL,S,MAT", "esel,s,mat", "ESEL,A,MAT", "esel,a,mat"})) {
        matched = true;
        UInt material = 0;
        // The material number is the text after the last comma; if that is blank, material stays
        // 0.
        number(line.substr(line.rfind(',') + 1), lineNum, "material number of a selection",
               material);
        for (const auto& [num, elem] : elems_)
          if (elem.material == material)
            list.Push_back(num);
      }
      if (ContainsAny(line, {"ESEL,S,ELEM", "esel,s,elem", "ESEL,A,ELEM", "esel,a,elem"})) {
        matched = true;
        // A range selects the elements the file defines within it.
        const Range r = range(line, lineNum);
        for (auto it = elems_.lower_bound(r.min); it != elems_.end() && it->first <= r.max; ++it)
          if ((it->first - r.min) % r.inc == 0)
            list.Push_back(it->first);
      }
    } else if (ContainsAny(line, {"NSEL,S,NODE", "nsel,s,node", "NSEL,A,NODE", "nsel,a,node"})) {
      matched = true;
      const Range r = range(line, lineNum);
      for (auto it = nodeNumMap_.lower_bound(r.min); it != nodeNumMap_.end() && it->first <= r.max;
           ++it)
        if ((it->first - r.min) % r.inc == 0)
          list.Push_back(it->first);
    }
    if (start == last.pos)
      break;
  }
  if (!matched)
    return;
  // Node lists are stored as collected, even when empty or with duplicates; only element lists are
  // reduced and checked below.
  if (!elements) {
    AddNodeGroup(name, list, cm.line);
    return;
  }
  // Each element once, even when S and A selections overlap.
  StdVector<UInt> unique;
  std::set<UInt> seen;
  for (UInt i = 0; i < list.GetSize(); ++i)
    if (seen.insert(list[i]).second)
      unique.Push_back(list[i]);
  if (unique.GetSize() == 0) {
    file_.Warn(cm.line, "the selection stored as " + name + " holds no element and is left out");
    return;
  }
  // The list keeps the order of first appearance, so the element selected first decides between
  // region and group.
  AddElemsAsRegionOrGroup(name, unique, cm.line);
}

// For each pressure mark, reads the first suitable element block at or after it and before
// weakSpringsPos_, and collects the element numbers from column 0. The very first element block is
// never considered.
void SimInputCDB::ReadPressureSurfaces() {
  std::string line;
  std::vector<UInt> widths;
  CdbFields f(file_);
  for (const CdbMark& c : pressureGroupPos_) {
    // The search starts at begin() + 1, which needs a first block to step over; with no second
    // block there is nothing to find for any mark.
    if (eblockPos_.size() < 2)
      return;
    const auto block = std::find_if(eblockPos_.begin() + 1, eblockPos_.end(), [&](const CdbMark& p) {
      return c.pos <= p.pos && p.pos < weakSpringsPos_;
    });
    if (block == eblockPos_.end())
      continue;
    file_.ReadAt(*block, line);
    if (!file_.Next(line))
      file_.Fail(block->line, "element block ends before its format line");
    ParseFortranFormat(file_, line, file_.Line(), widths);
    StdVector<UInt> elems;
    while (true) {
      if (!file_.Next(line))
        file_.Fail(block->line, "element block ends at the end of the file without its "
                                "terminator line -1");
      // Tested before the fields are split, because the terminator would otherwise fail as a
      // non-positive element number.
      if (line.size() > 1 && Contains(line, "-1"))
        break;
      f.SplitFixed(line, file_.Line(), widths);
      const std::int32_t number = f.GetInt(0, "element number");
      if (number <= 0)
        f.Fail("element number " + std::to_string(number));
      CheckElemEntry(static_cast<UInt>(number), file_.Line(), elems);
    }
    std::cout << "Found " << elems.GetSize() << " elements for " << "eblock" << std::endl;
    MatchNodeGroup(elems, c.line);
  }
}

// Consecutive commands with the same key, the word after the fifth comma, form one surface, which
// goes to MatchNodeGroup when the key changes. The same key met again later starts another
// surface.
void SimInputCDB::ReadSfeCommands() {
  // The last volume element, taking elements as numbered from 1 with the
  // volume elements first.
  UInt h = static_cast<UInt>(elems_.size());
  // Counts down from the number of elements; a number without a record counts as dimension 0 and
  // is passed over.
  while (h > 0) {
    auto it = elems_.find(h);
    const UInt d = it == elems_.end() ? 0 : ShapeDim(it->second.type);
    if (d >= dim)
      break;
    --h;
  }
  std::cout << "Last volume element found is " << h << std::endl;
  std::string line, key, previousKey;
  StdVector<UInt> current;
  bool any = false;
  UInt groupLine = 0;
  for (std::size_t l = 0; l < sfePos_.size(); ++l) {
    const CdbMark& mark = sfePos_[l];
    file_.ReadAt(mark, line);
    const std::size_t c1 = line.find(',');
    const std::size_t c2 = line.find(',', c1 + 1);
    const std::string field = Trimmed(line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
    if (field == "ALL" || field == "all") {
      file_.Warn(mark.line, "SFE,ALL is not supported; the line is skipped");
      continue;
    }
    // A field starting with '*' gives no number, so the position of the command supplies it: with
    // h = 100 the third command (l = 2) means element 103. Skipped ALL commands count in l as
    // well.
    UInt elem = 0;
    if (!field.empty() && field[0] == '*')
      elem = h + 1 + static_cast<UInt>(l);
    else if (!ParseCdbUInt(field, elem))
      file_.Fail(mark.line, "malformed element number of an SFE command '" + field.substr(0, 40) + "'");
    std::size_t at = 0;
    UInt commas = 0;
    while (commas < 5 && (at = line.find(',', at)) != std::string::npos) {
      ++commas;
      ++at;
    }
    // "SFE,12,1,PRES,,5.0" gives the key "5.0"; a line with fewer than five commas gives an empty
    // key.
    key = commas == 5 ? FirstWord(line.substr(at)) : "";
    if (any && key != previousKey) {
      MatchNodeGroup(current, groupLine);
      current = StdVector<UInt>();
    }
    if (current.GetSize() == 0)
      groupLine = mark.line;
    CheckElemEntry(elem, mark.line, current);
    previousKey = key;
    any = true;
  }
  // No change of key follows the last surface, so it is handed over here.
  if (any)
    MatchNodeGroup(current, groupLine);
}

// Looks for the node group whose set of nodes equals that of the elements, and turns it into an
// element group of the same name. With no match or several, a message is printed and the elements
// stay without a group.
void SimInputCDB::MatchNodeGroup(const StdVector<UInt>& elems, UInt line) {
  if (elems.GetSize() == 0)
    return;
  std::set<UInt> nodes;
  for (UInt i = 0; i < elems.GetSize(); ++i) {
    auto it = elems_.find(elems[i]);
    if (it != elems_.end())
      nodes.insert(it->second.nodes.begin(), it->second.nodes.end());
  }
  std::vector<std::size_t> matches;
  for (std::size_t g = 0; g < nodeGroups_.size(); ++g) {
    const StdVector<UInt>& entries = nodeGroups_[g].entries;
    // A group with fewer entries than there are nodes cannot match. More entries are allowed,
    // since duplicates vanish in the set.
    if (entries.GetSize() < nodes.size())
      continue;
    const std::set<UInt> groupNodes(entries.GetPointer(), entries.GetPointer() + entries.GetSize());
    if (groupNodes == nodes) {
      std::cout << "Node group " << nodeGroups_[g].name << " (grp. no. " << g << ") has been found"
                << std::endl;
      matches.push_back(g);
    }
  }
  if (matches.size() != 1) {
    std::cout << "Case encountered which can not be handled: not excactly "
              << "one node group has been found" << std::endl;
    return;
  }
  // The element group must take the name before the suffix is added: "load" becomes element group
  // "load" and node group "load_NODES".
  Group& group = nodeGroups_[matches[0]];
  AddElemGroup(group.name, elems, line);
  group.name += "_NODES";
}

// Makes a region from each node group that holds all nodes of at least one volume element. An
// element can join several lists, and groups of equal name share one, with the line of the first
// group to receive an element.
void SimInputCDB::RegionsFromNodeGroups() {
  std::map<std::string, std::pair<StdVector<UInt>, UInt>> lists;
  std::vector<UInt> sorted;
  for (const auto& [number, elem] : elems_) {
    if (!IsVolumeType(elem.type))
      continue;
    sorted.assign(elem.nodes.begin(), elem.nodes.end());
    std::sort(sorted.begin(), sorted.end());
    for (const Group& group : nodeGroups_) {
      const UInt* g = group.entries.GetPointer();
      const UInt* end = g + group.entries.GetSize();
      if (group.entries.GetSize() < sorted.size())
        continue;
      // One walk over both sorted lists; the group skips ahead by search.
      bool all = true;
      for (UInt node : sorted) {
        // Starting each search behind the last hit is enough as both lists ascend: for nodes 3, 7
        // and group 1, 3, 5, 7 the second search begins at 5.
        g = std::lower_bound(g, end, node);
        if (g == end || *g != node) {
          all = false;
          break;
        }
        ++g;
      }
      if (!all)
        continue;
      auto& list = lists.try_emplace(group.name, StdVector<UInt>(), group.line).first->second;
      list.first.Push_back(number);
      regionElemSet_.insert(number);
    }
  }
  // Groups are renamed only after the search, because their names are the keys of the lists while
  // it runs.
  for (const auto& [name, list] : lists) {
    AddRegion(name, list.first, list.second);
    for (Group& group : nodeGroups_)
      if (group.name == name) {
        group.name += "_NODES";
        break;
      }
  }
}

} // namespace Tessaron
