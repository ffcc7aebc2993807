#ifndef TESSARON_DATAINOUT_SIMINPUT_HH
#define TESSARON_DATAINOUT_SIMINPUT_HH

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Domain/Mesh/EntityList.hh"
#include "Domain/Results/BaseResult.hh"
#include "Domain/Results/ResultInfo.hh"
#include "General/AnalysisTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
class ParamNode;
class ValueGrid;

//! Abstract reader of a mesh-and-result file. First the mesh (dimension,
//! then ReadMesh into a grid the caller creates), then the results by
//! multi-sequence step, result, entity list and step number. Every result
//! query takes `isHistory`, which selects the history results instead of the
//! mesh results.
class SimInput {
public:
  //! What a reader delivers (and, with the same codes, what a writer writes).
  enum DataKind : int { MESH = 1, RESULTS = 2, HISTORY = 3 };

  using AnalysisType = BasePDEEnums::AnalysisType;

  SimInput(const std::string& fileName, std::shared_ptr<ParamNode> param,
           std::shared_ptr<ParamNode> info);
  virtual ~SimInput();

  //! Opens the file and reads what the later queries need; called once,
  //! right after construction.
  virtual void InitModule() = 0;
  //! Fills the caller's empty grid; called once, after InitModule.
  virtual void ReadMesh(Grid* grid) = 0;
  //! Instead of ReadMesh, fills the caller's empty grid of a comparison of
  //! result values when the mesh allows one (volume elements of the grid's
  //! dimension, no element groups): true then. False when it does not, or
  //! anything on the way fails; ReadMesh into a full grid follows, with its
  //! messages. A reader without such a path answers false.
  virtual bool ReadMeshValues(ValueGrid& grid);
  //! Always refused.
  virtual void CopyMesh(std::shared_ptr<SimInput> other);
  virtual UInt GetDim() = 0;

  //! Per multi-sequence step its analysis type and its last step number.
  virtual void GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                        std::map<UInt, UInt>& numSteps, bool isHistory);
  //! New descriptors, one per result of the multi-sequence step.
  virtual void GetResultTypes(UInt sequenceStep, StdVector<std::shared_ptr<ResultInfo>>& infos,
                              bool isHistory);
  //! Step number -> step value of one result.
  virtual void GetStepValues(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                             std::map<UInt, double>& steps, bool isHistory);
  //! The grid's entity lists on which the result has values.
  virtual void GetResultEntities(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                                 StdVector<std::shared_ptr<EntityList>>& lists, bool isHistory);
  //! Fills the container (descriptor and entity list set by the caller) with
  //! the values of one step.
  virtual void GetResult(UInt sequenceStep, UInt stepNum, std::shared_ptr<BaseResult> result,
                         bool isHistory);

  //! A new result holding the values of one step of the mesh result of the
  //! type on the entity list named region: complex for harmonic and
  //! eigenfrequency steps, real otherwise. The descriptor and list are looked
  //! up once per (sequence step, type, region) and shared by every result
  //! returned for that key.
  std::shared_ptr<BaseResult> FetchResult(UInt sequenceStep, UInt stepNum, SolutionType resultType,
                                          const std::string& region);

  const std::string& GetFileName() const { return fileName; }
  //! The format's name, as messages name the file: "<format> file '<name>'".
  virtual const char* GetFormatName() const { return "Input"; }
  //! The reader's settings node and its run-information node.
  const std::shared_ptr<ParamNode>& GetParamNode() const { return myParam; }
  const std::shared_ptr<ParamNode>& GetInfoNode() const { return myInfo; }
  const std::set<DataKind>& GetSupportedData() const { return supportedData; }
  bool Supports(DataKind kind) const { return supportedData.count(kind) > 0; }

protected:
  //! The setting scaleFac of the reader's settings (1 when absent; with
  //! insertDefault an absent one is entered as 1). Every coordinate is
  //! multiplied by it, so a factor that is not a finite number other than 0
  //! (NaN, infinite, 0, a text that is no number) would turn the mesh into
  //! NaNs or a point: it is refused naming the setting, the text given and
  //! the file of the reader (of the format named).
  double ReadScaleFactor(const char* format, bool insertDefault);
  //! Multiplies the first `components` of every three coordinates of xyz
  //! (one node each; nodeNumber(k) is the number of node k) by scale. A
  //! product that overflows from finite values is refused naming the
  //! setting, the node, the coordinate and the file.
  void ScaleCoordinates(std::vector<double>& xyz, UInt components, double scale,
                        const char* format,
                        const std::function<UInt(std::size_t)>& nodeNumber) const;

  std::string fileName;
  Grid* mi = nullptr;
  std::set<DataKind> supportedData;
  std::shared_ptr<ParamNode> myParam;
  std::shared_ptr<ParamNode> myInfo;
  UInt dim = 0;

private:
  using ResultKey = std::tuple<UInt, int, std::string>;
  //! Prototypes of FetchResult: descriptor and entity list, no values.
  std::map<ResultKey, std::shared_ptr<BaseResult>> resultCache;
};

} // namespace Tessaron

#endif
