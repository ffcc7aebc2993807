#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_SIMOUTPUTHDF5_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_SIMOUTPUTHDF5_HH

#include <hdf5.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DataInOut/SimOutput.hh"

namespace Tessaron {

class Timer;

//! Writer of the HDF5 simulation file: the mesh, file information, user
//! data, mesh results (optionally in one external step file per step) and
//! history results. The main file is `<directory>/<name>.<extension>`.
class SimOutputHDF5 : public SimOutput {
public:
  SimOutputHDF5(const std::string& fileName, std::shared_ptr<ParamNode> param,
                std::shared_ptr<ParamNode> info, bool isRestart);
  ~SimOutputHDF5() override;

  SimOutputHDF5(const SimOutputHDF5&) = delete;
  SimOutputHDF5& operator=(const SimOutputHDF5&) = delete;

  void Init(Grid* grid, bool printGridOnly) override;
  void BeginMultiSequenceStep(UInt sequenceStep, AnalysisType type, UInt numSteps) override;
  void RegisterResult(std::shared_ptr<BaseResult> result, UInt saveBegin, UInt saveInc,
                      UInt saveEnd, bool isHistory) override;
  void BeginStep(UInt stepNum, double stepVal) override;
  void AddResult(std::shared_ptr<BaseResult> result) override;
  void FinishStep() override;
  void FinishMultiSequenceStep() override;
  void Finalize() override;

  //! Stores the text as the single string dataset UserData/<name>.
  void WriteUserData(const std::string& name, const std::string& text);

  //! Full path of the main file.
  const std::string& GetFilePath() const { return filePath_; }

  //! Whether path names a file of the kind this writer may write as an
  //! external step file: in the main file's folder (however spelled) and
  //! named `<name>_ms<n>_step<s>.vrt`. False without external step files.
  bool MayWriteStepFile(const std::string& path) const;
  //! "<folder>/<name>_ms<n>_step<s>.vrt", the form of those names.
  std::string StepFileForm() const;

private:
  using ResultMap = std::map<std::string, StdVector<std::shared_ptr<BaseResult>>>;
  using StepNumMap = std::map<std::string, StdVector<UInt>>;
  using StepValMap = std::map<std::string, StdVector<double>>;

  void OpenOutput();
  //! Closes the groups and the file; false when the file could not be
  //! closed (its last writes failed), with the system's reason (": reason",
  //! or empty) in reason when given.
  bool CloseOutput(std::string* reason = nullptr) noexcept;
  //! Flushes and closes the completed file and renames the step files and
  //! then the main file onto their names, as one set.
  void CommitOutput();
  //! Flushes and closes the step file of the step; raises naming it and the
  //! system's reason when its last writes failed.
  void CloseStepFile();
  void WriteGrid();
  void WriteNodes(hid_t mesh);
  void WriteElements(hid_t mesh);
  void WriteRegions(hid_t mesh);
  void WriteGroups(hid_t mesh);
  void WriteFileInfo();
  void DumpFiles();

  hid_t BeginKind(const char* kind, const std::string& group, const std::string& analysis,
                  hid_t& kindGroup);
  void WriteDescriptions(hid_t desc, const ResultMap& results, StepNumMap& numbers,
                         StepValMap& values);
  void CreateHistoryEntities();
  void RecordStep(const std::string& name, hid_t multiStep, StepNumMap& numbers,
                  StepValMap& values);
  void WriteMeshResult(const BaseResult& result);
  void WriteHistoryResult(const BaseResult& result);
  void CreateStepFile();
  //! The main file's name without folder or extension, which its step files
  //! start with.
  std::string Stem() const;
  //! The name of the external step file of a step: bare, and in the folder
  //! of the main file.
  std::string StepFileName(UInt sequenceStep, UInt step) const;
  std::string StepFilePath(UInt sequenceStep, UInt step) const;
  void ThrottledFlush();
  void Flush();
  //! Warns about the objects still open in the file (never throws).
  void ReportOpenObjects(hid_t file) noexcept;
  hid_t MakeFileAccess() const;

  hid_t file_ = -1;
  hid_t stepFile_ = -1;
  hid_t root_ = -1;
  hid_t mesh_ = -1;
  hid_t results_ = -1;
  hid_t resultsMesh_ = -1;
  hid_t resultsHistory_ = -1;
  hid_t msMesh_ = -1;
  hid_t msHistory_ = -1;
  hid_t stepGroup_ = -1;

  std::set<int> content_;
  bool opened_ = false;
  bool gridWritten_ = false;
  bool externalFiles_ = false;
  bool printGridOnly_ = false;
  double flushSeconds_ = 2.0;
  int compressionLevel_ = 1;
  std::string extension_ = "vrt";

  int actMsStep_ = 0;
  UInt actStepNum_ = 0;
  double actStepValue_ = 0.0;

  ResultMap meshResults_;
  ResultMap historyResults_;
  StepNumMap meshStepNums_;
  StepNumMap historyStepNums_;
  StepValMap meshStepVals_;
  StepValMap historyStepVals_;

  std::string filePath_;
  //! The file written until it is complete (empty once it is renamed onto
  //! filePath_, and for a restart, which writes the file in place).
  std::string tempPath_;
  //! The external step files written so far: temporary and final name.
  //! They take their names in CommitOutput, before the main file; until
  //! then an earlier output keeps its own step files.
  std::vector<std::pair<std::string, std::string>> stepFiles_;
  //! The final name of the step file being written.
  std::string stepPath_;
  std::shared_ptr<Timer> ownTimer_;
  std::int64_t lastFlush_ = 0;
};

} // namespace Tessaron

#endif
