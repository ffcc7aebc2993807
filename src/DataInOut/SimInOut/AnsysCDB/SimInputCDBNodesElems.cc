/*
 * Reads the nodes and elements of an ANSYS CDB file from positions that were noted beforehand: a
 * reader jumps to a mark with ReadAt and goes on line by line with Next. Nodes come from NBLOCK
 * blocks or N commands and meet in AddNode; elements come from element blocks, from EN commands
 * under TYPE and MAT, or from ATTR and NODE lines, and meet in StoreElem. Nodes must be read and
 * the ET commands mapped before the elements, because StoreElem looks up both. Broken input goes
 * to Fail, and the code after such a call counts on it not returning.
 */
#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>

#include "DataInOut/SimInOut/AnsysCDB/CdbFields.hh"
#include "DataInOut/SimInOut/AnsysCDB/CdbShapes.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

bool StartsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Finds the text anywhere in the line and heeds case, so callers test both spellings, such as
// NBLOCK and nblock.
bool Contains(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

//! The marker of a node record in an N command, such as R5.3: "R" and a
//! version number.
bool IsRecordMarker(std::string_view field) {
  while (!field.empty() && field.front() == ' ')
    field.remove_prefix(1);
  // The size test also guards the access to field[1]. R5.3 passes, while R alone or a plain node
  // number such as 12 does not.
  if (field.size() < 2 || (field[0] != 'R' && field[0] != 'r') ||
      !std::isdigit(static_cast<unsigned char>(field[1])))
    return false;
  return std::all_of(field.begin() + 1, field.end(), [](char c) {
    return c == '.' || c == ' ' || std::isdigit(static_cast<unsigned char>(c));
  });
}

//! Non-consecutive node numbers are reported once per process when not strict.
bool warnNonConsecutive = true;

//! Keeps the first occurrence of each value, later values moving forward.
void RemoveDuplicateNodes(UInt* nodes, UInt size) {
  // The first kept entries are the distinct values so far. As kept never passes i, writing in
  // place overwrites nothing unread: 1 2 3 3 5 5 5 5 becomes 1 2 3 5 0 0 0 0.
  UInt kept = 0;
  for (UInt i = 0; i < size; ++i) {
    if (std::find(nodes, nodes + kept, nodes[i]) == nodes + kept)
      nodes[kept++] = nodes[i];
  }
  // The zeros mark unused places. StoreElem rejects an element whose shape needs more nodes than
  // remain, since AddNode lets no node 0 into nodeNumMap_.
  std::fill(nodes + kept, nodes + size, 0u);
}

// Prints at multiples of one million only. The carriage return lets each count overwrite the last
// one, which is why the readers end the line themselves before their next message.
void Progress(const char* what, UInt count) {
  if (count % 1000000 == 0)
    std::cout << what << count << "\r" << std::flush;
}

} // namespace

// Gives the node the next internal number in reading order and maps the file's number to it. The
// three coordinates are appended in the same order, so the internal number also tells where they
// lie in nodeCoords_; the map, the coordinates and nextNode_ must therefore grow together.
void SimInputCDB::AddNode(UInt number, double x, double y, double z, UInt line) {
  if (number == 0)
    file_.Fail(line, "node number 0");
  // A number out of sequence is fatal in strict mode only. Otherwise the node is still stored, and
  // nodeNumMap_ bridges the difference: if 12 arrives when 11 is due, 12 maps to 11.
  if (number != nextNode_) {
    std::string msg = "Nodes seem to be not consecutive! Node number " + std::to_string(number) +
                      " in file does not match internal node number " + std::to_string(nextNode_) +
                      ".";
    if (strict_)
      file_.Fail(line, msg + "\nPlease check your model! You will have to renumber your model "
                             "(numcmp,all) eventually or switch off strict mode.");
    if (warnNonConsecutive) {
      warnNonConsecutive = false;
      file_.Warn(line, msg);
    }
  }
  // emplace leaves an existing entry alone and reports it, so a repeated node number fails before
  // its coordinates are appended.
  if (!nodeNumMap_.emplace(number, nextNode_).second)
    file_.Fail(line, "Node " + std::to_string(number) + " has been referenced before!\n");
  nodeCoords_.push_back(x);
  nodeCoords_.push_back(y);
  nodeCoords_.push_back(z);
  maxNodeNum_ = std::max(maxNodeNum_, number);
  ++nextNode_;
  ++nodesOfBlock_;
  Progress("Nodes read ", static_cast<UInt>(nodeNumMap_.size()));
}

void SimInputCDB::CheckNodeGaps(UInt line, bool plainText) {
  // Node numbers are unique and not 0, so the largest equals the count exactly when the numbers
  // are 1 to count without a hole. Nodes 1, 2 and 4 give 4 against 3, a gap. The order of reading
  // plays no part here.
  const std::size_t count = nodeNumMap_.size();
  if (maxNodeNum_ == count)
    return;
  const char* msg = "Node array written by ANSYS seems to have gaps!";
  if (strict_)
    file_.Fail(line, msg);
  if (plainText)
    std::cerr << msg << std::endl;
  else
    file_.Warn(line, msg);
  std::cerr << "maxNodeNum " << maxNodeNum_ << std::endl << "numNodes " << count << std::endl;
}

// Each block is a header line, a format line that gives the column widths, and one line per node
// up to a terminator. Node numbers, the map and the largest number run on over all blocks; only
// nodesOfBlock_ starts anew.
void SimInputCDB::ReadNBlocks() {
  std::string line;
  std::vector<UInt> widths;
  CdbFields f(file_);
  for (std::size_t t = 0; t < nblockPos_.size(); ++t) {
    const CdbMark& mark = nblockPos_[t];
    file_.ReadAt(mark, line);
    // The mark must still point at the header; a wrong position would otherwise have arbitrary
    // lines read as a format and as nodes.
    if (!Contains(line, "NBLOCK") && !Contains(line, "nblock"))
      file_.Fail(mark.line, "NBLOCK " + std::to_string(t) + " expected to start at line no. " +
                                std::to_string(mark.pos) + " not found!\nLine read was " + line);
    std::cout << "Processing node block " << t + 1 << std::endl;
    if (!file_.Next(line))
      file_.Fail(mark.line, "node block ends before its format line");
    // k is the index of the x field. With k = 3 the coordinates are fields 3 to 5 and the rotation
    // angles begin at field 6.
    const UInt k = ParseFortranFormat(file_, line, file_.Line(), widths);
    nodesOfBlock_ = 0;
    while (true) {
      if (!file_.Next(line))
        file_.Fail(mark.line, "node block ends at the end of the file without its terminator line");
      if (StartsWith(line, "N,") || StartsWith(line, "n,") || StartsWith(line, "N ,") ||
          StartsWith(line, "n ,") || StartsWith(line, "-1") || StartsWith(line, "!"))
        break;
      f.SplitFixed(line, file_.Line(), widths);
      const UInt number = f.GetUInt(0, "node number");
      // A coordinate shifted by a column spills into the angle field after
      // it, which then ends with the line: ANSYS fills every field it writes.
      const UInt last = f.Size() > k + 3 ? f.Size() - 1 : 0;
      // The test applies only to lines that reach the angles. With k = 3, a line of six fields
      // ends after z and sets last to 0, which skips it; a line of seven fields is tested on field
      // 6.
      if (last > 0 && f[last].size() < widths[last])
        f.Fail("the line ends within field " + std::to_string(last + 1) + ", a rotation angle " +
               "of " + std::to_string(widths[last]) + " columns: a value shifted out of its "
               "columns runs into it");
      NoteRotation(f, k + 3, number);
      AddNode(number, f.GetDouble(k, "x coordinate"), f.GetDouble(k + 1, "y coordinate"),
              f.GetDouble(k + 2, "z coordinate"), file_.Line());
    }
    std::cout << std::endl;
    WarnRotations();
    // The check covers all nodes read so far, not just those of this block.
    CheckNodeGaps(mark.line, true);
    std::cout << "nblock " << t + 1 << " (" << nodesOfBlock_ << " nodes found in block)" << std::endl;
  }
  std::cout << "Finished reading nodes (" << nodeNumMap_.size() << " read)" << std::endl;
}

// Keeps the text and line of the first rotated node only and counts the rest, so that a model with
// many rotated nodes ends in one warning from WarnRotations.
void SimInputCDB::NoteRotation(const CdbFields& f, UInt first, UInt node) {
  const double angles[3] = {f.GetDouble(first, "THXY rotation angle"),
                            f.GetDouble(first + 1, "THYZ rotation angle"),
                            f.GetDouble(first + 2, "THZX rotation angle")};
  if (angles[0] == 0.0 && angles[1] == 0.0 && angles[2] == 0.0)
    return;
  if (rotated_.count++ > 0)
    return;
  std::ostringstream text;
  text << "node " << node << " is rotated (THXY, THYZ, THZX = " << angles[0] << ", " << angles[1]
       << ", " << angles[2] << ")";
  rotated_.first = text.str();
  rotated_.line = f.LineNum();
}

void SimInputCDB::WarnRotations() {
  if (rotated_.count == 0)
    return;
  // The angles turn only the nodes' own coordinate systems, the directions
  // of their degrees of freedom; where the nodes lie is read in full.
  file_.Warn(rotated_.line, rotated_.first + (rotated_.count > 1
                                                   ? " and " + std::to_string(rotated_.count - 1) +
                                                         " more nodes are rotated"
                                                   : std::string()) +
                                 ": the nodes are read at their coordinates, their rotated "
                                 "coordinate systems are not kept");
  // Clearing the record lets the next node block report its own first rotated node and count.
  rotated_ = {};
}

// Reads nodes given as single N commands, one per mark, in either of two layouts told apart by the
// field after N. Both end in AddNode, so numbering and duplicate checks are the same as for node
// blocks.
void SimInputCDB::ReadNCommands() {
  std::string line;
  CdbFields f(file_);
  UInt lastLine = 0;
  for (const CdbMark& mark : nCmdPos_) {
    file_.ReadAt(mark, line);
    lastLine = mark.line;
    f.Split(line, mark.line);
    if (f.Size() < 2)
      f.Fail("N command without a node number");
    if (IsRecordMarker(f[1])) {
      // N,R5.3,...: the node record form, node number in field 3.
      AddNode(f.GetUInt(3, "node number"), f.GetDouble(6, "x coordinate"),
              f.GetDouble(7, "y coordinate"), f.GetDouble(8, "z coordinate"), mark.line);
      continue;
    }
    // N,NODE,X,Y,Z,THXY,THYZ,THZX: every field in its place, blank ones 0.
    if (f.SplitKeepingEmpty(line, mark.line) > 8)
      f.Fail("N command with more than the fields NODE, X, Y, Z, THXY, THYZ, THZX");
    if (!f.HasText(1))
      f.Fail("N command without a node number");
    const UInt number = f.GetUInt(1, "node number");
    NoteRotation(f, 5, number);
    AddNode(number, f.GetDouble(2, "x coordinate"), f.GetDouble(3, "y coordinate"),
            f.GetDouble(4, "z coordinate"), mark.line);
  }
  std::cout << std::endl;
  WarnRotations();
  // The gap can only be known after the last command, so it is reported at that command's line.
  CheckNodeGaps(lastLine, false);
  std::cout << "Finished reading nodes (" << nodeNumMap_.size() << " read)" << std::endl;
}

// Appends fields to nodes from index first on until the line or the limit is reached. A caller
// that passes MAX_ELEM_NODES + 1 gets a failure on one node too many; with MAX_ELEM_NODES the loop
// would just stop and drop the rest. The count runs on over calls, so continuation lines append.
void SimInputCDB::TakeNodeFields(const CdbFields& fields, UInt first, UInt* nodes, UInt& count,
                                 UInt limit) {
  for (UInt i = first; i < fields.Size() && count < limit; ++i) {
    if (count >= MAX_ELEM_NODES)
      fields.Fail("element with more than " + std::to_string(MAX_ELEM_NODES) + " node numbers");
    nodes[count++] = fields.GetUInt(i, "node number");
  }
}

// Takes the nodes of one line of a record whose node count is known. It does not check the array
// size itself: the caller must keep numNodes within MAX_ELEM_NODES and count no larger than
// numNodes, or the unsigned difference would wrap.
void SimInputCDB::TakeRecordNodes(const CdbFields& fields, UInt first, UInt numWidths,
                                  UInt number, UInt numNodes, UInt* nodes, UInt& count) {
  // With 19 columns, nodes starting at field 11 and 20 nodes in all, the first line owes min(8,
  // 20) = 8 and the continuation line min(19, 12) = 12.
  const UInt due = first < numWidths ? std::min(numWidths - first, numNodes - count) : 0;
  if (fields.Size() < first + due)
    fields.Fail("element " + std::to_string(number) + ": the line ends after " +
                std::to_string(fields.Size() > first ? fields.Size() - first : 0) + " of the " +
                std::to_string(due) + " node numbers due on it (its node count field gives " +
                std::to_string(numNodes) + ")");
  for (UInt i = first; i < first + due; ++i)
    nodes[count++] = fields.GetUInt(i, "node number");
  // Blank fields after the last node are accepted, but text there contradicts the node count and
  // fails.
  for (UInt i = first + due; i < fields.Size(); ++i)
    if (fields.HasText(i))
      fields.Fail("element " + std::to_string(number) + ": the line holds node numbers past the " +
                  std::to_string(numNodes) + " that its node count field gives");
}

// Checks, reduces and stores one element, and returns false if its type has no counterpart. The
// array must have MAX_ELEM_NODES places with zeros after the numGiven values, and it is changed in
// place. The stored nodes keep the file's numbers, not the internal ones.
bool SimInputCDB::StoreElem(UInt number, UInt typeNum, UInt* nodes, UInt numGiven, UInt material,
                            UInt line) {
  // Skipped elements count as defined too. Only their numbers are kept, so the line of the first
  // definition can be named for stored elements only.
  if (elems_.count(number) || skippedElems_.count(number)) {
    const auto it = elems_.find(number);
    file_.Fail(line, "element " + std::to_string(number) + " is defined twice" +
                         (it != elems_.end() ? " (first in line " + std::to_string(it->second.line) + ")"
                                             : std::string()));
  }
  const auto mapped = ansysTypeMap_.find(typeNum);
  if (mapped == ansysTypeMap_.end()) {
    // Unlike a type whose ANSYS element has no counterpart (reported when
    // the ET line is mapped), a type number without any ET line is a broken
    // reference; the element would vanish without a word.
    const std::string msg = "element " + std::to_string(number) + " has the type number " +
                            std::to_string(typeNum) + ", which no ET command defines";
    if (strict_)
      file_.Fail(line, msg);
    // The counter takes in each such element, but only the first one brings a warning.
    if (undefinedTypeElems_++ == 0)
      file_.Warn(line, msg + "; such elements are left out");
  }
  const FEType type = mapped == ansysTypeMap_.end() ? ET_UNDEF : mapped->second;
  if (type == ET_UNDEF) {
    skippedElems_.insert(number);
    return false;
  }
  // Distinct nodes are counted on a sorted copy, because the order in nodes carries the shape of
  // the element.
  UInt sorted[MAX_ELEM_NODES];
  std::copy(nodes, nodes + numGiven, sorted);
  std::sort(sorted, sorted + numGiven);
  // A 0 is an unused place and not a node. The values 1 2 3 3 5 5 5 5 give four distinct nodes,
  // which turns a hexahedron into a tetrahedron.
  const UInt distinct = static_cast<UInt>(std::unique(sorted, sorted + numGiven) - sorted) -
                        (numGiven > 0 && sorted[0] == 0 ? 1 : 0);
  maxNodesPerElem_ = std::max(maxNodesPerElem_, distinct);
  FEType reduced = ReduceElemType(type, distinct);
  // In degenerate mode the nodes keep or receive repetitions to fit a quadrilateral or hexahedron.
  // Otherwise the repetitions go and the nodes fit the reduced shape: a wedge given as 1 2 3 3 4 5
  // 6 6 is stored as 1 2 3 4 5 6.
  if (degenerate_)
    reduced = ExpandToDegenerate(type, reduced, nodes);
  else
    RemoveDuplicateNodes(nodes, MAX_ELEM_NODES);
  const UInt n = ShapeNodes(reduced);
  ElemRecord& elem = elems_[number];
  elem.type = reduced;
  elem.material = material;
  elem.line = line;
  // Only the nodes of the shape are stored, so the orientation node that may follow the two nodes
  // of an ET_LINE2 element is dropped.
  elem.nodes.assign(nodes, nodes + std::min(n, MAX_ELEM_NODES));
  for (UInt node : elem.nodes)
    if (!nodeNumMap_.count(node))
      file_.Fail(line, "element " + std::to_string(number) + " refers to node " +
                           std::to_string(node) + ", which no node record defines");
  // The mesh dimension is the highest one among the stored elements; skipped elements do not raise
  // it.
  dim = std::max(dim, ShapeDim(reduced));
  return true;
}

// firstSkipped is the number the element would have had among the kept ones. If three were kept
// before the first skip it is 4; with five kept in the end, 4 < 6 shows that kept elements
// followed, and the warning is raised.
void SimInputCDB::WarnSkippedBeforeKept(UInt kept, UInt skipped, UInt firstSkipped) const {
  if (skipped > 0 && firstSkipped < kept + 1)
    RaiseWarning("CDB file '" << fileName << "': Non skipped elements found after first skipped "
                 << "element (= " << firstSkipped << ").\nThis might lead to incorrect mesh "
                 << "transfer.\nPlease check carefully!");
}

// Reads element blocks in two layouts. A solid block states each element's node count, which
// decides how many lines the record takes; the other layout has none, and the node count in the
// block's header decides on a second line.
void SimInputCDB::ReadEBlocks() {
  std::string line;
  std::vector<UInt> widths;
  CdbFields f(file_);
  UInt kept = 0, skipped = 0, firstSkipped = 0;
  UInt nodes[MAX_ELEM_NODES];
  for (std::size_t i = 0; i < eblockPos_.size(); ++i) {
    const CdbMark& mark = eblockPos_[i];
    file_.ReadAt(mark, line);
    const bool solid = Contains(line, "solid") || Contains(line, "SOLID");
    f.Split(line, mark.line);
    const UInt maxNodes = solid ? 0 : f.GetUInt(1, "node count of the element block");
    if (!file_.Next(line))
      file_.Fail(mark.line, "element block ends before its format line");
    ParseFortranFormat(file_, line, file_.Line(), widths);
    UInt records = 0;
    while (true) {
      if (!file_.Next(line))
        file_.Fail(mark.line, "element block ends at the end of the file without its terminator "
                              "line -1");
      if (line.size() > 1 && Contains(line, "-1"))
        break;
      const UInt recordLine = file_.Line();
      // Places not filled by this record must be 0, or nodes of the element before would show up
      // in it.
      std::fill(nodes, nodes + MAX_ELEM_NODES, 0u);
      UInt count = 0, number = 0, typeNum = 0, material = 0;
      f.SplitFixed(line, recordLine, widths);
      if (solid) {
        material = f.GetUInt(0, "material number");
        typeNum = f.GetUInt(1, "element type number");
        const UInt numNodes = f.GetUInt(8, "node count");
        number = f.GetUInt(10, "element number");
        // CheckNodeCount lets types without a counterpart pass with any count, so this limit is
        // what keeps TakeRecordNodes within the array.
        if (numNodes > MAX_ELEM_NODES)
          f.Fail("element with more than " + std::to_string(MAX_ELEM_NODES) + " node numbers");
        CheckNodeCount(number, typeNum, numNodes, recordLine, "its node count field (field 9)");
        TakeRecordNodes(f, 11, static_cast<UInt>(widths.size()), number, numNodes, nodes, count);
        while (count < numNodes) {
          if (!file_.Next(line))
            file_.Fail(recordLine, "the file ends within the record of element " +
                                       std::to_string(number));
          f.SplitFixed(line, file_.Line(), widths);
          // An empty line would add no nodes, so it is reported as such instead of as a short
          // line.
          if (f.Size() == 0)
            f.Fail("empty continuation line of element " + std::to_string(number));
          TakeRecordNodes(f, 0, static_cast<UInt>(widths.size()), number, numNodes, nodes, count);
        }
      } else {
        number = f.GetUInt(0, "element number");
        typeNum = f.GetUInt(1, "element type number");
        material = f.GetUInt(3, "material number");
        // This layout has no count to compare with, so whatever the line holds is taken. Unused
        // places given as 0 are taken as well and discounted in StoreElem.
        TakeNodeFields(f, 5, nodes, count, MAX_ELEM_NODES + 1);
        if (maxNodes > 10) {
          if (!file_.Next(line))
            file_.Fail(recordLine, "the file ends within the record of element " +
                                       std::to_string(number));
          f.SplitFixed(line, file_.Line(), widths);
          TakeNodeFields(f, 0, nodes, count, MAX_ELEM_NODES + 1);
        }
      }
      ++records;
      // The line passed on is that of the record's start, since file_.Line() may already have
      // moved to a continuation line.
      if (StoreElem(number, typeNum, nodes, count, material, recordLine)) {
        ++kept;
        Progress("Elements read ", kept + 1);
      } else if (skipped++ == 0) {
        firstSkipped = kept + 1;
      }
    }
    std::cout << std::endl << "Element block " << i << " (" << records << " elements read)" << std::endl;
    if (skipped > 0)
      std::cout << skipped << " ANSYS elements have been skipped, " << " as no counterpart exists."
                << std::endl;
  }
  std::cout << "Finished reading elements (" << kept << " read)" << std::endl;
  WarnSkippedBeforeKept(kept, skipped, firstSkipped);
}

// Reads the EN and EMORE lines that directly follow each MAT command. The first other line ends
// the group. Elements are stored with material 0; the material is kept as a region MAT_ plus its
// number instead.
void SimInputCDB::ReadTypeMatEnCommands() {
  std::string line;
  CdbFields f(file_);
  UInt nodes[MAX_ELEM_NODES];
  UInt stored = 0;
  //! Material -> its elements in reading order and the line of its first MAT.
  std::map<UInt, std::pair<StdVector<UInt>, UInt>> materials;
  for (const CdbMark& mat : matCmdPos_) {
    // The last TYPE command before the MAT command gives the type.
    auto type = std::lower_bound(typeCmdPos_.begin(), typeCmdPos_.end(), mat.pos,
                                 [](const CdbMark& m, std::int64_t pos) { return m.pos < pos; });
    // The search gives the first TYPE at or behind the MAT, so the one before it is wanted; this
    // needs typeCmdPos_ in file order. With TYPE at 100 and 300, a MAT at 200 finds 300 and steps
    // back to 100. If the search stops at the beginning there is nothing to step back to.
    if (type == typeCmdPos_.begin())
      file_.Fail(mat.line, "MAT command without a TYPE command before it");
    --type;
    file_.ReadAt(*type, line);
    f.Split(line, type->line);
    const UInt typeNum = f.GetUInt(1, "element type number of the TYPE command");
    file_.ReadAt(mat, line);
    f.Split(line, mat.line);
    const UInt material = f.GetUInt(1, "material number of the MAT command");
    // A material named by several MAT commands keeps one group: try_emplace returns the existing
    // entry, with the line of its first MAT, and later elements are appended.
    auto& group = materials.try_emplace(material, StdVector<UInt>(), mat.line).first->second;

    bool have = file_.Next(line);
    while (have && (Contains(line, "EN,") || Contains(line, "en,") || Contains(line, "EMORE,") ||
                    Contains(line, "emore,"))) {
      if (!Contains(line, "EN,") && !Contains(line, "en,"))
        file_.Fail(file_.Line(), "EMORE command without its element (EN command)");
      const UInt elemLine = file_.Line();
      std::fill(nodes, nodes + MAX_ELEM_NODES, 0u);
      UInt count = 0;
      f.Split(line, elemLine);
      const UInt number = f.GetUInt(1, "element number");
      TakeNodeFields(f, 2, nodes, count, MAX_ELEM_NODES + 1);
      // The line that ends this loop is already read and is tested by the outer loop as a possible
      // next EN, so it must not be read again.
      while ((have = file_.Next(line)) && (Contains(line, "EMORE,") || Contains(line, "emore,"))) {
        f.Split(line, file_.Line());
        TakeNodeFields(f, 1, nodes, count, MAX_ELEM_NODES + 1);
      }
      if (StoreElem(number, typeNum, nodes, count, 0, elemLine)) {
        group.first.Push_back(number);
        Progress("Elements read ", ++stored);
      }
    }
  }
  std::cout << std::endl << "Finished reading elements (" << stored << " read)" << std::endl;
  // The map yields regions in order of material number. Materials without a stored element, for
  // example when all were skipped, get no region.
  for (const auto& [material, group] : materials)
    if (group.first.GetSize() > 0)
      AddRegion("MAT_" + std::to_string(material), group.first, group.second);
}

// Reads elements given as an ATTR line with count, type and number, followed by NODE lines. The
// count is known up front, so each NODE line can be checked for exactly the nodes due on it.
void SimInputCDB::ReadEnAttrCommands() {
  std::string line;
  CdbFields f(file_);
  UInt nodes[MAX_ELEM_NODES];
  UInt kept = 0, skipped = 0, firstSkipped = 0;
  for (const CdbMark& mark : enAttrPos_) {
    file_.ReadAt(mark, line);
    f.Split(line, mark.line);
    const UInt numNodes = f.GetUInt(3, "node count");
    const UInt typeNum = f.GetUInt(5, "element type number");
    const UInt number = f.GetUInt(9, "element number");
    if (numNodes > MAX_ELEM_NODES)
      f.Fail("element with more than " + std::to_string(MAX_ELEM_NODES) + " node numbers");
    CheckNodeCount(number, typeNum, numNodes, mark.line, "field 4 of its ATTR line");
    std::fill(nodes, nodes + MAX_ELEM_NODES, 0u);
    UInt count = 0;
    do {
      if (!file_.Next(line))
        file_.Fail(mark.line, "the file ends before the NODE lines of element " +
                                  std::to_string(number));
      const std::string elem = std::to_string(number);
      f.Split(line, file_.Line());
      if (f.Size() < 3 || (f[0] != "EN" && f[0] != "en") || (f[2] != "NODE" && f[2] != "node"))
        f.Fail("the ATTR line of element " + elem + " is not followed by its NODE line "
               "(EN,R5.5,NODE,...) but by '" + line.substr(0, 40) + "'");
      if (f.Size() < 4)
        f.Fail("NODE line of element " + elem + " without node numbers");
      // Each NODE line holds the next eight nodes, the last one the rest.
      const UInt due = std::min(NODES_PER_NODE_LINE, numNodes - count);
      // The first three fields are EN, the marker and NODE. An element of 20 nodes is due 8, 8 and
      // 4 node numbers on its lines; one more or one less fails.
      if (f.Size() - 3 != due)
        f.Fail("the NODE line of element " + elem + " holds " + std::to_string(f.Size() - 3) +
               " node numbers, but " + std::to_string(due) + " are due on it (its ATTR line in "
               "line " + std::to_string(mark.line) + " gives " + std::to_string(numNodes) +
               " nodes)");
      TakeNodeFields(f, 3, nodes, count, numNodes);
    } while (count < numNodes);
    if (StoreElem(number, typeNum, nodes, count, 0, mark.line)) {
      ++kept;
      Progress("Elements read ", kept + 1);
    } else if (skipped++ == 0) {
      firstSkipped = kept + 1;
    }
  }
  std::cout << std::endl << "Finished reading elements (" << kept << " read)" << std::endl;
  if (skipped > 0)
    std::cout << skipped << " ANSYS elements have been skipped, as no counterpart exists" << std::endl;
  WarnSkippedBeforeKept(kept, skipped, firstSkipped);
}

} // namespace Tessaron
