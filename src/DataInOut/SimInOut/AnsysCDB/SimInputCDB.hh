#ifndef TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_SIMINPUTCDB_HH
#define TESSARON_DATAINOUT_SIMINOUT_ANSYSCDB_SIMINPUTCDB_HH

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DataInOut/SimInOut/AnsysCDB/CdbLineReader.hh"
#include "DataInOut/SimInput.hh"
#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class CdbFields;

//! Reader of ANSYS mesh input (.cdb, .inp): blocked node and element data
//! (NBLOCK, EBLOCK) or single commands (N, TYPE/MAT/EN/EMORE, EN with ATTR),
//! element types from ET/KEYOPT, components (CMBLOCK), selections stored by
//! CM, Workbench pressure surfaces and SFE loads. InitModule scans the file
//! once, recording where every block and command starts, then reads each by
//! seeking to it; ReadMesh moves the result into a grid and makes surface
//! elements from the faces of volume elements. Offers no results.
//!
//! Sources: SimInputCDB.cc (options, scan, regions), SimInputCDBTypes.cc
//! (element types), SimInputCDBNodesElems.cc (node and element readers),
//! SimInputCDBGroups.cc (components and selections), SimInputCDBMesh.cc
//! (grid assembly and faces).
class SimInputCDB : public virtual SimInput {
public:
  //! Settings (all optional): strict (default true), degenerate (default
  //! false), surfElemsMode ("nodeCmpToNamedElems" 0, "surfBCsToNamedElems"
  //! 2, otherwise 1).
  SimInputCDB(const std::string& fileName, std::shared_ptr<ParamNode> param,
              std::shared_ptr<ParamNode> info);
  ~SimInputCDB() override;

  void InitModule() override;
  void ReadMesh(Grid* grid) override;
  UInt GetDim() override { return dim; }
  const char* GetFormatName() const override { return "CDB"; }

private:
  //! One element read from the file, in file numbers.
  struct ElemRecord {
    FEType type = ET_UNDEF;
    UInt material = 0;
    UInt line = 0;
    std::vector<UInt> nodes;
  };
  //! A named group of node or element numbers.
  struct Group {
    std::string name;
    StdVector<UInt> entries;
    //! Line of the command or block that defines the group.
    UInt line = 0;
  };

  // scan (SimInputCDB.cc)
  void ScanFile();
  //! Skips a block of skipBlocks_ that starts with the line; the line and
  //! its mark become the block's end line. False when the file ends first.
  bool SkipIgnoredBlock(std::string& line, CdbMark& mark);
  //! Refuses a file that gives no mesh: no node, no element with a
  //! counterpart, or no element in a region or element group (only those
  //! enter the grid). Elements left out beside others are warned about.
  void RequireMesh() const;
  //! Appends a region; an element that already has one is refused, naming
  //! the line that defines the new region.
  void AddRegion(const std::string& name, const StdVector<UInt>& elems, UInt line);

  // element types (SimInputCDBTypes.cc)
  void MapAnsysElemTypes();
  FEType ElemTypeOfEtLine(const std::string& line, UInt lineNum, UInt& typeNum, UInt& elem);
  //! Refuses a node count, given in the named field, that the element type
  //! of the type number does not take; types without counterpart pass.
  void CheckNodeCount(UInt number, UInt typeNum, UInt count, UInt line,
                      const std::string& field) const;
  static FEType AnsysTableType(UInt ansysElem, UInt column);
  static FEType ReduceElemType(FEType type, UInt distinctNodes);
  static FEType ExpandToDegenerate(FEType tableType, FEType reduced, UInt* nodes);

  // nodes and elements (SimInputCDBNodesElems.cc)
  void AddNode(UInt number, double x, double y, double z, UInt line);
  //! After a node reader: gaps in the numbering (largest number above the
  //! count) are an error when strict, else reported.
  void CheckNodeGaps(UInt line, bool plainText);
  //! Notes a node whose rotation angles, fields first to first + 2, are not
  //! all 0: the grid has no nodal coordinate systems.
  void NoteRotation(const CdbFields& fields, UInt first, UInt node);
  //! One warning for the rotated nodes noted since the last one.
  void WarnRotations();
  void ReadNBlocks();
  void ReadNCommands();
  void ReadEBlocks();
  void ReadTypeMatEnCommands();
  void ReadEnAttrCommands();
  //! Stores an element of the given type number with numGiven node numbers;
  //! false when its type has no counterpart.
  bool StoreElem(UInt number, UInt typeNum, UInt* nodes, UInt numGiven, UInt material, UInt line);
  //! Appends the node fields from `first` on to nodes, refusing more than
  //! MAX_ELEM_NODES.
  void TakeNodeFields(const CdbFields& fields, UInt first, UInt* nodes, UInt& count, UInt limit);
  //! Takes the node fields of one line of a blocked record, from `first` on:
  //! as many as are due on the line (the rest of the record's numNodes, at
  //! most up to the last of numWidths fields). A line that ends before them
  //! or holds node numbers past them is refused.
  void TakeRecordNodes(const CdbFields& fields, UInt first, UInt numWidths, UInt number,
                       UInt numNodes, UInt* nodes, UInt& count);
  //! Warns when an element was stored after the first skipped one.
  void WarnSkippedBeforeKept(UInt kept, UInt skipped, UInt firstSkipped) const;

  // groups (SimInputCDBGroups.cc)
  void ReadCmBlocks();
  void ReadCmCommands();
  void ReadSelection(std::size_t cmIndex, const std::string& name, bool elements);
  void ReadPressureSurfaces();
  void ReadSfeCommands();
  void RegionsFromNodeGroups();
  //! Expands ranges (k, -m) of component entries into numbers, checked
  //! against the file's nodes or elements; elements without counterpart
  //! are left out. A range end without its start is refused at the entry's
  //! line (entryLines), the rest at the component's line.
  StdVector<UInt> ExpandEntries(const std::vector<std::int32_t>& entries,
                                const std::vector<UInt>& entryLines, bool nodes,
                                const std::string& name, UInt line);
  //! Appends an element of the file to out; one without counterpart is left
  //! out, an element the file does not define is refused.
  void CheckElemEntry(UInt elem, UInt line, StdVector<UInt>& out) const;
  void CheckNodeEntry(UInt node, UInt line) const;
  void AddNodeGroup(const std::string& name, const StdVector<UInt>& nodes, UInt line);
  void AddElemGroup(const std::string& name, const StdVector<UInt>& elems, UInt line);
  //! A region when the first element has a volume type, else an element group.
  void AddElemsAsRegionOrGroup(const std::string& name, const StdVector<UInt>& elems, UInt line);
  //! Names the elements after the one node group that has exactly their nodes.
  void MatchNodeGroup(const StdVector<UInt>& elems, UInt line);
  bool IsVolumeElem(UInt elem) const;
  bool IsVolumeType(FEType type) const;
  static bool IsConsumed(const std::string& name);

  // grid (SimInputCDBMesh.cc)
  //! A face of a volume element: the hash of its sorted file node numbers,
  //! the element and the face's index in the element type's face table.
  struct FaceRecord {
    std::uint64_t hash;
    const ElemRecord* elem;
    UInt face;
  };
  //! The unique faces of the volume elements, in ascending hash (equal
  //! hashes in the order the elements and faces come).
  void GenerateFaces(std::vector<FaceRecord>& faces) const;
  //! Surface elements, one per face and node group that holds all its
  //! nodes: their faces and the new element numbers per group name.
  void CreateSurfElems(const std::vector<FaceRecord>& faces, UInt firstNumber,
                       std::map<std::string, StdVector<UInt>>& surfGroupElems,
                       std::vector<const FaceRecord*>& newElems) const;
  StdVector<UInt> GridNodes(const std::vector<UInt>& fileNodes, UInt line) const;
  [[nodiscard]] UInt GridNode(UInt fileNode, UInt line) const;

  static constexpr UInt MAX_ELEM_NODES = 40;
  //! Node numbers of each full EN,R5.5,NODE line.
  static constexpr UInt NODES_PER_NODE_LINE = 8;

  std::vector<std::pair<std::string, std::string>> skipBlocks_;
  //! Elements of all regions and element groups: only these enter the grid.
  std::set<UInt> regionElemSet_;
  int surfElemsMode_ = 1;
  bool strict_ = true;
  bool degenerate_ = false;

  std::vector<Group> nodeGroups_;
  std::vector<Group> elemGroups_;
  std::vector<Group> regions_;
  //! Element number -> index of its region in regions_.
  std::map<UInt, UInt> elemRegion_;

  //! ET type number -> element type (UNDEF: no counterpart).
  std::map<UInt, FEType> ansysTypeMap_;
  //! ET type number -> ANSYS element number (for messages).
  std::map<UInt, UInt> ansysElemOfType_;

  //! x, y, z of every node, in reading order.
  std::vector<double> nodeCoords_;
  //! Node number of the file -> grid node number (reading order from 1).
  std::map<UInt, UInt> nodeNumMap_;
  //! The same by index (0: no node), when the numbers are compact.
  std::vector<UInt> denseNodes_;
  UInt nextNode_ = 1;
  UInt maxNodeNum_ = 0;
  UInt nodesOfBlock_ = 0;
  //! Rotated nodes noted by the node reader: how many, the first and its line.
  struct {
    UInt count = 0;
    std::string first;
    UInt line = 0;
  } rotated_;

  std::map<UInt, ElemRecord> elems_;
  //! Elements the file defines with a type that has no counterpart.
  std::set<UInt> skippedElems_;
  //! Elements whose type number no ET command defines (not strict).
  UInt undefinedTypeElems_ = 0;
  UInt maxNodesPerElem_ = 0;

  // what the scan found
  std::vector<std::pair<std::string, UInt>> etCommands_, keyoptCommands_;
  std::vector<CdbMark> nblockPos_, eblockPos_, nCmdPos_, enAttrPos_, matCmdPos_, typeCmdPos_,
      cmblockPos_, eselPos_, nselPos_, cmCmdPos_, pressureGroupPos_, sfePos_;
  std::int64_t weakSpringsPos_ = 0;

  CdbLineReader file_;
};

} // namespace Tessaron

#endif
