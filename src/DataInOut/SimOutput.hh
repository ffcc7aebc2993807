#ifndef TESSARON_DATAINOUT_SIMOUTPUT_HH
#define TESSARON_DATAINOUT_SIMOUTPUT_HH

#include <complex>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "DataInOut/SimInput.hh"
#include "Domain/Results/BaseResult.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class Grid;
class ParamNode;
class Timer;

//! Abstract writer of meshes and results, driven in a fixed order: Init;
//! per multi-sequence step RegisterResult for each result,
//! BeginMultiSequenceStep, per step BeginStep, AddResult..., FinishStep, then
//! FinishMultiSequenceStep; Finalize last. The base does nothing but Init is
//! left to the format.
class SimOutput {
public:
  using AnalysisType = BasePDEEnums::AnalysisType;

  SimOutput(const std::string& fileName, std::shared_ptr<ParamNode> param,
            std::shared_ptr<ParamNode> info, bool isRestart);
  virtual ~SimOutput();

  //! Keeps the grid and writes the mesh; with printGridOnly only Finalize
  //! follows.
  virtual void Init(Grid* grid, bool printGridOnly) = 0;
  virtual void BeginMultiSequenceStep(UInt sequenceStep, AnalysisType type, UInt numSteps);
  virtual void RegisterResult(std::shared_ptr<BaseResult> result, UInt saveBegin, UInt saveInc,
                              UInt saveEnd, bool isHistory);
  virtual void BeginStep(UInt stepNum, double stepVal);
  virtual void AddResult(std::shared_ptr<BaseResult> result);
  virtual void FinishStep();
  virtual void FinishMultiSequenceStep();
  virtual void Finalize();
  virtual bool SupportsRestart() const { return false; }

  //! Spreads the values of several containers of one result into one array
  //! indexed by node or element number (entries no container covers are 0;
  //! a later container wins).
  void MapResultsToGrid(Vector<double>& out, const StdVector<std::shared_ptr<BaseResult>>& results,
                        EntityUnknownType type);
  void MapResultsToGrid(Vector<std::complex<double>>& out,
                        const StdVector<std::shared_ptr<BaseResult>>& results,
                        EntityUnknownType type);
  //! True for results on nodes, elements or surface elements; otherwise a
  //! warning and false.
  bool CanWriteResult(const std::shared_ptr<ResultInfo>& info);

  const std::string& GetFormatName() const { return formatName; }
  const std::set<int>& GetCapabilities() const { return capabilities; }
  bool HasCapability(int code) const { return capabilities.count(code) > 0; }
  std::shared_ptr<Timer> GetTimer() const { return timer; }

protected:
  std::shared_ptr<Timer> timer;
  std::string formatName;
  std::string fileName;
  std::filesystem::path dirName;
  bool isRestart;
  //! SimInput::DataKind codes; a format may declare further codes.
  std::set<int> capabilities;
  Grid* ptGrid = nullptr;
  std::shared_ptr<ParamNode> myParam;
  std::shared_ptr<ParamNode> myInfo;
  UInt actStep = 0;
  double actStepVal = 0.0;

private:
  template <class T>
  void MapToGrid(Vector<T>& out, const StdVector<std::shared_ptr<BaseResult>>& results,
                 EntityUnknownType type);
};

} // namespace Tessaron

#endif
