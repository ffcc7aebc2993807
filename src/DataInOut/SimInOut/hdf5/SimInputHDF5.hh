#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_SIMINPUTHDF5_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_SIMINPUTHDF5_HH

#include <hdf5.h>

#include <complex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "DataInOut/SimInput.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/ElementTypes.hh"

namespace Tessaron {

//! Reader of the HDF5 simulation file: the mesh with its regions and named
//! groups, mesh results (also from external step files) and history results
//! of every multi-sequence step, user data, the parameter-file database and
//! the node history. Everything read from the file is checked before it is
//! used as a count, an index or a size; a bad file gives an Exception that
//! names the file, the entry inside it and what is wrong.
class SimInputHDF5 : public SimInput {
public:
  SimInputHDF5(const std::string& fileName, std::shared_ptr<ParamNode> param,
               std::shared_ptr<ParamNode> info);
  ~SimInputHDF5() override;

  SimInputHDF5(const SimInputHDF5&) = delete;
  SimInputHDF5& operator=(const SimInputHDF5&) = delete;

  void InitModule() override;
  void ReadMesh(Grid* grid) override;
  //! The mesh in blocks: coordinates and connectivity checked, not kept.
  bool ReadMeshValues(ValueGrid& grid) override;
  UInt GetDim() override { return dim; }
  const char* GetFormatName() const override { return "HDF5"; }

  void GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                std::map<UInt, UInt>& numSteps, bool isHistory) override;
  void GetResultTypes(UInt sequenceStep, StdVector<std::shared_ptr<ResultInfo>>& infos,
                      bool isHistory) override;
  void GetStepValues(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                     std::map<UInt, double>& steps, bool isHistory) override;
  void GetResultEntities(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                         StdVector<std::shared_ptr<EntityList>>& lists, bool isHistory) override;
  void GetResult(UInt sequenceStep, UInt stepNum, std::shared_ptr<BaseResult> result,
                 bool isHistory) override;

  //! Makes the group DataBase the current main group.
  void OpenDataBase();
  //! First entry of InputFiles/ParameterFile below the current main group.
  void GetParameterFile(std::string& content);
  void CloseDataBase();
  //! First entry of UserData/<name>.
  void GetUserData(const std::string& name, std::string& content);
  //! One complex value of a result at the first node of a named node group:
  //! its first history entry of multi-sequence step 1, else the first degree
  //! of freedom of the node in step 1 of the mesh results.
  void GetNodeHistory(const std::string& nodeName, const std::string& resultName,
                      StdVector<std::complex<double>>& value);

private:
  using NumberMap = std::unordered_map<UInt, UInt>;

  void ReadEntityNames();
  //! The entities to read and to linearise, from the options; once.
  void SelectEntities();
  //! ReadMeshValues up to its verdict; exceptions go to the caller.
  bool FillValueGrid(ValueGrid& grid);
  void ReadCoordinates(hid_t meshGroup);
  void ReadElements(hid_t meshGroup);
  void ReadNamedGroups(hid_t meshGroup);
  //! Hands the nodes and elements to the grid, renumbered unless the grid
  //! was empty.
  void FillGrid(const StdVector<int>& types, StdVector<UInt>& connect, UInt width,
                const StdVector<RegionIdType>& elemRegion, const std::set<UInt>& usedNodes,
                const std::set<UInt>& usedElems, UInt firstNode, UInt firstElem);
  //! Elements of a region or element group, each within 1..NumElems.
  void ReadElementNumbers(hid_t group, const std::string& name, UInt numElems,
                          StdVector<UInt>& elems);
  //! The Elements and Nodes of a region, each ascending; its elements get
  //! the region's id in elemRegion, and one that another region lists
  //! already is refused.
  void ReadRegionLists(hid_t group, const std::string& name, RegionIdType id, UInt numElems,
                       StdVector<RegionIdType>& elemRegion, StdVector<UInt>& elems,
                       StdVector<UInt>& fileNodes);
  //! Refuses the first coordinate of the rows (three each, the first of
  //! node firstNode) that is no finite number.
  static void RequireFiniteCoordinates(const double* xyz, UInt rows, UInt firstNode,
                                       hid_t nodes);
  //! Nodes of a region or group, each within 1..number of nodes.
  void ReadNodeNumbers(hid_t group, const std::string& name, StdVector<UInt>& nodes);
  //! Corner nodes of the elements in ascending order; their types become the
  //! first-order types.
  void LinearizeElements(const StdVector<UInt>& elems, StdVector<int>& types,
                         const StdVector<UInt>& connect, UInt width, hid_t where,
                         StdVector<UInt>& nodes);
  //! Records, for each node of the entity's list, its index in the entity's
  //! Nodes dataset.
  void StoreNodePositions(const std::string& name, const StdVector<UInt>& listNodes,
                          const StdVector<UInt>& fileNodes);

  void GetMeshResult(UInt sequenceStep, UInt stepNum, BaseResult& result);
  void GetHistoryResult(UInt sequenceStep, UInt stepNum, BaseResult& result);
  //! Opens the external step file named by the step group; refuses any name
  //! that is not a bare file name in the main file's folder.
  hid_t OpenExternalFile(hid_t stepGroup, const std::string& resultName, UInt sequenceStep,
                         UInt stepNum);
  std::string HistoryEntityName(const EntityIterator& it, const std::string& entityGroup);
  void CheckOpen(const char* operation) const;
  void CheckMesh(const char* operation) const;

  hid_t fileId_ = -1;
  hid_t rootGroup_ = -1;
  hid_t mainGroup_ = -1;
  bool entityNamesRead_ = false;
  bool entitiesSelected_ = false;
  bool externalFiles_ = false;
  bool genRegionNodes_ = false;
  bool sameNumbering_ = true;
  std::string fileDir_;
  std::set<std::string> readEntities_;
  std::set<std::string> linearizeEntities_;
  StdVector<std::string> regionNames_;
  StdVector<std::string> nodeGroupNames_;
  StdVector<std::string> elemGroupNames_;
  UInt numFileNodes_ = 0;
  //! Rows of the file's Coordinates: the node numbers the file may use.
  UInt coordRows_ = 0;
  //! The file's coordinates, three per node; handed to the grid when the
  //! grid numbers the nodes as the file does.
  std::vector<double> fileCoords_;
  NumberMap fileToGridNode_;
  NumberMap gridToFileNode_;
  NumberMap fileToGridElem_;
  NumberMap gridToFileElem_;
  std::unordered_map<std::string, StdVector<UInt>> nodePositions_;
  //! Number of entries of each read entity's Nodes dataset: the rows a node
  //! result on that entity must have.
  std::unordered_map<std::string, UInt> storedNodeCounts_;
  //! The entities whose node positions are 0, 1, 2, ...: their values are
  //! stored in list order, so a read needs no walk over the positions.
  std::set<std::string> positionsInListOrder_;
  std::string coordSysId_ = "default";
  double scaleFac_ = 1.0;
};

} // namespace Tessaron

#endif
