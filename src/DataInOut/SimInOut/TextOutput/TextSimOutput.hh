#ifndef TESSARON_DATAINOUT_SIMINOUT_TEXTOUTPUT_TEXTSIMOUTPUT_HH
#define TESSARON_DATAINOUT_SIMINOUT_TEXTOUTPUT_TEXTSIMOUTPUT_HH

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataInOut/SimInOut/TextOutput/HistoryFile.hh"
#include "DataInOut/SimOutput.hh"

namespace Tessaron {

class CoordSystem;
class EntityIterator;

//! Writer of history results as plain text files below the folder
//! "history": one file per entity with a line per step (the default), one
//! file per step with a line per entity ("timeFreq"), or one file per result
//! with a line per step holding every entity ("altogether", text only).
//! Two dialects: text (comment header, two blanks between columns) and CSV
//! (one title line, a one-character delimiter), chosen by the name of the
//! settings node ("csv"). Declares only the history capability.
class SimOutputText : public SimOutput {
public:
  enum CollectMode : int { PER_ENTITY = 0, PER_STEP = 1, PER_RESULT = 2 };

  //! Without a settings node every default holds: text dialect, a file per
  //! entity, global entity numbers, no coordinate system.
  SimOutputText(const std::string& name, std::shared_ptr<ParamNode> param,
                std::shared_ptr<ParamNode> info, bool isRestart);
  ~SimOutputText() override;

  //! Keeps the grid and, with a settings node, the coordinate system named
  //! by `coordSysId`; writes nothing.
  void Init(Grid* grid, bool printGridOnly) override;
  void BeginMultiSequenceStep(UInt sequenceStep, AnalysisType type, UInt numSteps) override;
  void BeginStep(UInt stepNum, double stepVal) override;
  void AddResult(std::shared_ptr<BaseResult> result) override;
  void FinishStep() override;
  void FinishMultiSequenceStep() override;

private:
  using ResultPtr = std::shared_ptr<BaseResult>;

  void ReadOptions();
  //! Opens (or, beyond the open-file budget, prepares) the files of one
  //! result and writes their headers.
  void OpenHistoryFiles(const ResultPtr& result);
  void WriteEntityHistories(const ResultPtr& result);
  void WriteStepFiles(const ResultPtr& result);
  void WriteCollectedHistories(const ResultPtr& result);

  //! Lower-case name of the result's entity kind ("node", "element", ...).
  static std::string DefinedOnName(const ResultInfo& info);
  //! Element, surface-element and node lists: their file names and headers
  //! carry the entity number.
  static bool IsNumberedList(EntityList::ListType type);
  //! "history/<writer>-<result>" with the name parts made safe.
  std::string FilePrefix(const ResultInfo& info) const;
  std::string EntityFileName(const ResultInfo& info, const EntityList& list,
                             const EntityIterator& it) const;
  std::string HeaderOfEntity(const BaseResult& result, const EntityIterator& it) const;
  std::string HeaderOfStep(const BaseResult& result) const;
  std::string HeaderOfResult(const BaseResult& result) const;
  //! The coordinate names, each followed by the delimiter (results on nodes,
  //! elements and surface elements only).
  std::string CoordinateTitles(const ResultInfo& info) const;

  //! Text column titles of all degrees of freedom, each ending in two blanks.
  std::string GetColumnTitles(const ResultInfo& info, bool isComplex) const;
  //! CSV titles joined by the delimiter; id is left out when empty.
  std::string GetCsvColumnTitles(const ResultInfo& info, bool isComplex, const std::string& id,
                                 const std::string& listName) const;
  std::string FormatAmplPhase(double re, double im) const;
  std::string FormatRealImag(double re, double im) const;
  //! The values of one entity: for each dof the delimiter and the value (or
  //! value pair); real values with the given significant digits.
  std::string EntityValues(const BaseResult& result, UInt pos, int digits) const;

  //! Row cells of one entity: its number, then its coordinates.
  std::vector<std::string> GetNodeRowCells(UInt node) const;
  std::vector<std::string> GetElemRowCells(const Elem* elem) const;
  std::vector<std::string> GetRegionRowCells(const EntityIterator& it) const;
  std::vector<std::string> CoordinateCells(const Vector<double>& global) const;

  CollectMode collectMode_ = PER_ENTITY;
  std::map<std::string, StdVector<ResultPtr>> stepResults_;
  //! The files of each result: one per entity position in mode 0, one otherwise.
  std::map<ResultPtr, std::vector<HistoryFile>> openFiles_;
  std::set<std::string> usedFileNames_;
  char commentChar_ = '#';
  std::string delimiter_ = "  ";
  bool isCsv_ = false;
  CoordSystem* coordSys_ = nullptr;
  int analysisType_ = 0;
  int stepOffset_ = 0;
  bool globalNumbering_ = true;
};

} // namespace Tessaron

#endif
