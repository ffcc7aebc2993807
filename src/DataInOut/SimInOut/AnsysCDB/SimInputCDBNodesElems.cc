#include <algorithm>
#include <iostream>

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

bool Contains(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

//! Non-consecutive node numbers are reported once per process when not strict.
bool warnNonConsecutive = true;

//! Keeps the first occurrence of each value, later values moving forward.
void RemoveDuplicateNodes(UInt* nodes, UInt size) {
  UInt kept = 0;
  for (UInt i = 0; i < size; ++i) {
    if (std::find(nodes, nodes + kept, nodes[i]) == nodes + kept)
      nodes[kept++] = nodes[i];
  }
  std::fill(nodes + kept, nodes + size, 0u);
}

void Progress(const char* what, UInt count) {
  if (count % 1000000 == 0)
    std::cout << what << count << "\r" << std::flush;
}

} // namespace

void SimInputCDB::AddNode(UInt number, double x, double y, double z, UInt line) {
  if (number == 0)
    file_.Fail(line, "node number 0");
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

void SimInputCDB::ReadNBlocks() {
  std::string line;
  std::vector<UInt> widths;
  CdbFields f(file_);
  for (std::size_t t = 0; t < nblockPos_.size(); ++t) {
    const CdbMark& mark = nblockPos_[t];
    file_.ReadAt(mark, line);
    if (!Contains(line, "NBLOCK") && !Contains(line, "nblock"))
      file_.Fail(mark.line, "NBLOCK " + std::to_string(t) + " expected to start at line no. " +
                                std::to_string(mark.pos) + " not found!\nLine read was " + line);
    std::cout << "Processing node block " << t + 1 << std::endl;
    if (!file_.Next(line))
      file_.Fail(mark.line, "node block ends before its format line");
    const UInt k = ParseFortranFormat(file_, line, file_.Line(), widths);
    nodesOfBlock_ = 0;
    while (true) {
      if (!file_.Next(line))
        file_.Fail(mark.line, "node block ends at the end of the file without its terminator line");
      if (StartsWith(line, "N,") || StartsWith(line, "n,") || StartsWith(line, "N ,") ||
          StartsWith(line, "n ,") || StartsWith(line, "-1") || StartsWith(line, "!"))
        break;
      f.SplitFixed(line, file_.Line(), widths);
      AddNode(f.GetUInt(0, "node number"), f.GetDouble(k, "x coordinate"),
              f.GetDouble(k + 1, "y coordinate"), f.GetDouble(k + 2, "z coordinate"), file_.Line());
    }
    std::cout << std::endl;
    CheckNodeGaps(mark.line, true);
    std::cout << "nblock " << t + 1 << " (" << nodesOfBlock_ << " nodes found in block)" << std::endl;
  }
  std::cout << "Finished reading nodes (" << nodeNumMap_.size() << " read)" << std::endl;
}

void SimInputCDB::ReadNCommands() {
  std::string line;
  CdbFields f(file_);
  UInt lastLine = 0;
  for (const CdbMark& mark : nCmdPos_) {
    file_.ReadAt(mark, line);
    lastLine = mark.line;
    const bool longForm = f.Split(line, mark.line) >= 6;
    const UInt at = longForm ? 6 : 2;
    if (f.Size() < 2)
      f.Fail("N command without a node number");
    AddNode(f.GetUInt(longForm ? 3 : 1, "node number"), f.GetDouble(at, "x coordinate"),
            f.GetDouble(at + 1, "y coordinate"), f.GetDouble(at + 2, "z coordinate"), mark.line);
  }
  std::cout << std::endl;
  CheckNodeGaps(lastLine, false);
  std::cout << "Finished reading nodes (" << nodeNumMap_.size() << " read)" << std::endl;
}

void SimInputCDB::TakeNodeFields(const CdbFields& fields, UInt first, UInt* nodes, UInt& count,
                                 UInt limit) {
  for (UInt i = first; i < fields.Size() && count < limit; ++i) {
    if (count >= MAX_ELEM_NODES)
      fields.Fail("element with more than " + std::to_string(MAX_ELEM_NODES) + " node numbers");
    nodes[count++] = fields.GetUInt(i, "node number");
  }
}

bool SimInputCDB::StoreElem(UInt number, UInt typeNum, UInt* nodes, UInt numGiven, UInt material,
                            UInt line) {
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
    if (undefinedTypeElems_++ == 0)
      file_.Warn(line, msg + "; such elements are left out");
  }
  const FEType type = mapped == ansysTypeMap_.end() ? ET_UNDEF : mapped->second;
  if (type == ET_UNDEF) {
    skippedElems_.insert(number);
    return false;
  }
  UInt sorted[MAX_ELEM_NODES];
  std::copy(nodes, nodes + numGiven, sorted);
  std::sort(sorted, sorted + numGiven);
  const UInt distinct = static_cast<UInt>(std::unique(sorted, sorted + numGiven) - sorted) -
                        (numGiven > 0 && sorted[0] == 0 ? 1 : 0);
  maxNodesPerElem_ = std::max(maxNodesPerElem_, distinct);
  FEType reduced = ReduceElemType(type, distinct);
  if (degenerate_)
    reduced = ExpandToDegenerate(type, reduced, nodes);
  else
    RemoveDuplicateNodes(nodes, MAX_ELEM_NODES);
  const UInt n = ShapeNodes(reduced);
  ElemRecord& elem = elems_[number];
  elem.type = reduced;
  elem.material = material;
  elem.line = line;
  elem.nodes.assign(nodes, nodes + std::min(n, MAX_ELEM_NODES));
  for (UInt node : elem.nodes)
    if (!nodeNumMap_.count(node))
      file_.Fail(line, "element " + std::to_string(number) + " refers to node " +
                           std::to_string(node) + ", which no node record defines");
  dim = std::max(dim, ShapeDim(reduced));
  return true;
}

void SimInputCDB::WarnSkippedBeforeKept(UInt kept, UInt skipped, UInt firstSkipped) const {
  if (skipped > 0 && firstSkipped < kept + 1)
    RaiseWarning("CDB file '" << fileName << "': Non skipped elements found after first skipped "
                 << "element (= " << firstSkipped << ").\nThis might lead to incorrect mesh "
                 << "transfer.\nPlease check carefully!");
}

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
      std::fill(nodes, nodes + MAX_ELEM_NODES, 0u);
      UInt count = 0, number = 0, typeNum = 0, material = 0;
      f.SplitFixed(line, recordLine, widths);
      if (solid) {
        material = f.GetUInt(0, "material number");
        typeNum = f.GetUInt(1, "element type number");
        const UInt numNodes = f.GetUInt(8, "node count");
        number = f.GetUInt(10, "element number");
        if (numNodes > MAX_ELEM_NODES)
          f.Fail("element with more than " + std::to_string(MAX_ELEM_NODES) + " node numbers");
        TakeNodeFields(f, 11, nodes, count, numNodes);
        while (count < numNodes) {
          if (!file_.Next(line))
            file_.Fail(recordLine, "the file ends within the record of element " +
                                       std::to_string(number));
          f.SplitFixed(line, file_.Line(), widths);
          if (f.Size() == 0)
            f.Fail("empty continuation line of element " + std::to_string(number));
          TakeNodeFields(f, 0, nodes, count, numNodes);
        }
      } else {
        number = f.GetUInt(0, "element number");
        typeNum = f.GetUInt(1, "element type number");
        material = f.GetUInt(3, "material number");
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
    if (type == typeCmdPos_.begin())
      file_.Fail(mat.line, "MAT command without a TYPE command before it");
    --type;
    file_.ReadAt(*type, line);
    f.Split(line, type->line);
    const UInt typeNum = f.GetUInt(1, "element type number of the TYPE command");
    file_.ReadAt(mat, line);
    f.Split(line, mat.line);
    const UInt material = f.GetUInt(1, "material number of the MAT command");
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
  for (const auto& [material, group] : materials)
    if (group.first.GetSize() > 0)
      AddRegion("MAT_" + std::to_string(material), group.first, group.second);
}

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
    std::fill(nodes, nodes + MAX_ELEM_NODES, 0u);
    UInt count = 0;
    do {
      if (!file_.Next(line))
        file_.Fail(mark.line, "the file ends before the NODE lines of element " +
                                  std::to_string(number));
      if (f.Split(line, file_.Line()) < 4)
        f.Fail("NODE line of element " + std::to_string(number) + " without node numbers");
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
