#ifndef TESSARON_DATAINOUT_SIMINOUT_GMSH_SIMINPUTGMSH_HH
#define TESSARON_DATAINOUT_SIMINOUT_GMSH_SIMINPUTGMSH_HH

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataInOut/SimInput.hh"
#include "General/ElementTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class GmshScanner;

//! Reader of Gmsh .msh meshes of versions 1 and 2 (ASCII, and binary in
//! either byte order). InitModule reads the whole file into tables;
//! ReadMesh moves the elements of the selected physical groups, the nodes
//! they use, the regions and the named node and element lists into a grid.
//! Offers no results.
class SimInputGmsh : public SimInput {
public:
  //! Settings (all optional): coordSysId, scaleFac, and repeated region
  //! elements with name, physicalEntity and linearize.
  SimInputGmsh(const std::string& fileName, std::shared_ptr<ParamNode> param,
               std::shared_ptr<ParamNode> info);
  ~SimInputGmsh() override;

  void InitModule() override;
  void ReadMesh(Grid* grid) override;
  UInt GetDim() override { return dim_; }
  const char* GetFormatName() const override { return "Gmsh"; }

private:
  //! A physical group: its physical number and its dimension. ANY_DIM where
  //! the source gives no dimension (version 1 names, regions configured by
  //! number, made-up names); such a group takes its elements' dimension.
  using GroupKey = std::pair<UInt, UInt>;
  static constexpr UInt ANY_DIM = 0xFFFFFFFFu;

  void ReadFormat(GmshScanner& in);
  void ReadNodes(GmshScanner& in, const std::string& endKeyword);
  void ReadElements(GmshScanner& in, const std::string& endKeyword);
  void ReadAsciiElement(GmshScanner& in, bool autoNaming, bool versionTwoSection);
  void ReadBinaryElements(GmshScanner& in, UInt count, bool autoNaming);
  void ReadPhysicalNames(GmshScanner& in);
  //! Gives the group (physical, dim) its role by the dimension: node list,
  //! element list or region.
  void NameGroup(const std::string& name, UInt dim, UInt physical);
  //! Configured regions whose name the file does not list take their
  //! configured number; two that would replace each other are refused.
  void SelectConfiguredRegions();
  //! Stores one element record; nodes in Gmsh order.
  void AddElemRecord(FEType type, UInt numNodes, UInt physical, UInt number, UInt line,
                     const UInt* gmshNodes, bool autoNaming);
  //! Builds the node lookup and refuses records that name undefined nodes.
  void CheckElemNodes();
  //! Row of a Gmsh node number in nodeCoords_, or NO_ROW.
  UInt FindNode(UInt number) const;
  //! The group of a record as dimension and number, and the region entry
  //! that takes it; false when no region does.
  GroupKey GroupOf(std::size_t record) const;
  bool RegionKeyOf(std::size_t record, GroupKey& key) const;
  //! Refuses a region without dimension whose records have two dimensions.
  void CheckGroupDimensions(const std::map<GroupKey, std::vector<std::size_t>>& records) const;
  //! Warns about the groups left out because they have no name, with the
  //! number of their records.
  void WarnUnnamedGroups(const std::map<GroupKey, UInt>& leftOut) const;
  void ApplyCoordinateSettings();

  static constexpr UInt NO_ROW = 0xFFFFFFFFu;

  // file contents
  //! x, y, z of every node record, in file order.
  std::vector<double> nodeCoords_;
  //! (Gmsh node number, 0-based row) for every node record, in file order.
  std::vector<std::pair<UInt, UInt>> nodeRecords_;
  //! Node numbers in increasing order with their rows (the last definition
  //! of a number wins); dense lookup when numbers are compact.
  std::vector<UInt> nodeNumbers_;
  std::vector<UInt> nodeRows_;
  std::vector<UInt> denseRows_;
  std::vector<UInt> elemTypes_;
  std::vector<UInt> elemPhysical_;
  std::vector<UInt> elemNodes_;
  //! Element number and line of every record, for messages.
  std::vector<UInt> elemNumbers_;
  std::vector<UInt> elemLines_;
  UInt maxNumElemNodes_ = 27;
  UInt dim_ = 0;

  // scan state
  double version_ = 1.0;
  UInt fileType_ = 0;
  bool swap_ = false;
  bool formatRead_ = false;

  // selection
  std::map<GroupKey, std::string> regionNames_;
  //! Physical numbers whose region name was made up from the number.
  std::set<UInt> autoNamed_;
  std::map<GroupKey, std::string> nodeListNames_;
  std::map<GroupKey, std::string> elemListNames_;
  std::map<std::string, bool> linearizeRegion_;
  //! The configured regions, in document order.
  struct RegionSetting {
    std::string name;
    UInt physical;
  };
  std::vector<RegionSetting> regionSettings_;
  //! Configured region names that the file's physical names list.
  std::set<std::string> namesInFile_;
  bool regionsDefined_ = false;
  std::string coordSysId_ = "default";
  double scaleFac_ = 1.0;
};

} // namespace Tessaron

#endif
