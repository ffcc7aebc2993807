/*
 * Collects the results of a step and writes them as text or CSV history files below one folder.
 * The constructor fixes the dialect and the collection mode, Init finds the coordinate system,
 * BeginStep empties the collection, AddResult fills it and FinishStep hands it to the writer of
 * the chosen mode. Two modes keep their files in openFiles_, keyed by the result pointer, from the
 * first write on; the per-step mode creates new files at each step. Step numbers run on across
 * static and transient sequence steps through stepOffset_.
 */
#include "DataInOut/SimInOut/TextOutput/TextSimOutput.hh"

#include <filesystem>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/EntityLists.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! A part of a history file name from outside input (writer, result,
//! region or list name) that stays one file name inside "history": path
//! separators and control characters become '_', and ".." becomes "__".
std::string SafeNamePart(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
      c = '_';
  }
  // Separators are replaced by now, so "../a" arrives here as ".._a" and leaves as "___a".
  for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at))
    safe.replace(at, 2, "__");
  return safe;
}

std::string FirstCharacterOf(ParamNode& node, const char* key, const std::string& fallback) {
  std::string value = fallback;
  node.GetValue(key, value);
  if (value.empty())
    RaiseError("The " << node.GetName() << " history writer's '" << key
                      << "' is empty; it needs one character");
  return value.substr(0, 1);
}

} // namespace

SimOutputText::SimOutputText(const std::string& name, std::shared_ptr<ParamNode> param,
                             std::shared_ptr<ParamNode> info, bool isRestart)
    : SimOutput(name, std::move(param), std::move(info), isRestart) {
  formatName = "text";
  if (myParam) {
    formatName = myParam->GetName();
    isCsv_ = formatName == "csv";
  }
  dirName = "history";
  capabilities.insert(SimInput::HISTORY);
  try {
    std::filesystem::create_directory(dirName);
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
  // Comes last, since which options are read depends on isCsv_.
  if (myParam)
    ReadOptions();
}

SimOutputText::~SimOutputText() = default;

void SimOutputText::ReadOptions() {
  if (isCsv_)
    delimiter_ = FirstCharacterOf(*myParam, "delimiter", ",");
  else
    commentChar_ = FirstCharacterOf(*myParam, "commentChar", "#")[0];
  std::string collect;
  myParam->GetValue("fileCollect", collect);
  // A value other than these two leaves the default of one file per entity.
  if (collect == "timeFreq") {
    collectMode_ = PER_STEP;
  } else if (collect == "altogether") {
    // With CSV the mode stays set after the warning, and WriteCollectedHistories then writes
    // nothing.
    collectMode_ = PER_RESULT;
    if (isCsv_)
      RaiseWarning("Collection type ALTOGETHER is not supported for CSV files.");
  }
  std::string numbering;
  myParam->GetValue("entityNumbering", numbering, ParamNode::MUST_EXIST);
  // Every value but "global" selects numbering by position in the list.
  globalNumbering_ = numbering == "global";
}

void SimOutputText::Init(Grid* grid, bool /*printGridOnly*/) {
  ptGrid = grid;
  // Without settings coordSys_ stays null, and the files then carry no coordinates.
  if (!myParam)
    return;
  std::string coordSysId;
  myParam->GetValue("coordSysId", coordSysId, ParamNode::MUST_EXIST);
  if (domain == nullptr)
    RaiseError("The " << formatName << " history writer '" << fileName
                      << "' needs a domain to find the coordinate system '" << coordSysId << "'");
  coordSys_ = domain->GetCoordSystem(coordSysId);
}

void SimOutputText::BeginMultiSequenceStep(UInt, AnalysisType type, UInt) {
  analysisType_ = static_cast<int>(type);
}

void SimOutputText::BeginStep(UInt stepNum, double stepVal) {
  actStepVal = stepVal;
  actStep = stepNum;
  // If the previous sequence step ended at 10, step 1 becomes 11 here, so its per-step file does
  // not overwrite that of the earlier step 1.
  if (analysisType_ == BasePDEEnums::STATIC || analysisType_ == BasePDEEnums::TRANSIENT)
    actStep = stepNum + static_cast<UInt>(stepOffset_);
  stepResults_.clear();
}

void SimOutputText::AddResult(std::shared_ptr<BaseResult> result) {
  if (!result || !result->resultInfo || !result->entityList)
    RaiseError("The " << formatName << " history writer '" << fileName
                      << "' was given a result without descriptor or entity list");
  stepResults_[result->resultInfo->resultName].Push_back(result);
}

void SimOutputText::FinishStep() {
  for (const auto& [name, results] : stepResults_) {
    for (const ResultPtr& result : results) {
      switch (collectMode_) {
      case PER_ENTITY: WriteEntityHistories(result); break;
      case PER_STEP: WriteStepFiles(result); break;
      case PER_RESULT: WriteCollectedHistories(result); break;
      }
    }
  }
}

void SimOutputText::FinishMultiSequenceStep() {
  // actStep already contains the earlier offset, so it replaces stepOffset_ instead of being added
  // to it. Other analysis types leave the offset as it was.
  if (analysisType_ == BasePDEEnums::STATIC || analysisType_ == BasePDEEnums::TRANSIENT)
    stepOffset_ = static_cast<int>(actStep);
}

std::string SimOutputText::FilePrefix(const ResultInfo& info) const {
  // The parts are made safe before the join: a name starting with '/' would replace dirName
  // instead of going below it.
  return (dirName / (SafeNamePart(fileName) + "-" + SafeNamePart(info.resultName))).string();
}

std::string SimOutputText::EntityFileName(const ResultInfo& info, const EntityList& list,
                                          const EntityIterator& it) const {
  const std::string listName = SafeNamePart(list.GetName());
  std::string entity;
  // For the third entity of the list "top" with the id 57, global numbering gives "57-top" and
  // numbering by position "3-top".
  if (IsNumberedList(list.GetType()))
    entity = (globalNumbering_ ? it.GetIdString() : std::to_string(it.GetPos() + 1)) + "-" +
             listName;
  else
    entity = SafeNamePart(it.GetIdString());
  return FilePrefix(info) + "-" + DefinedOnName(info) + "-" + entity + (isCsv_ ? ".csv" : ".hist");
}

void SimOutputText::OpenHistoryFiles(const ResultPtr& result) {
  const ResultInfo& info = *result->resultInfo;
  const EntityList& list = *result->entityList;
  // The result object itself is the key, so the same object must be handed in at every step to go
  // on in the same files. Another object counts as new and comes through here again, even if its
  // names are equal.
  std::vector<HistoryFile>& files = openFiles_[result];
  files.clear();
  if (collectMode_ == PER_ENTITY) {
    // Asked for the whole list at once, so that the files of one result are either all held open
    // or all reopened per write.
    const bool keepOpen = HistoryFile::MayKeepOpen(list.GetSize());
    files.reserve(list.GetSize());
    for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
      const std::string name = EntityFileName(info, list, it);
      // A name already used in this run is opened for appending, which keeps the lines written
      // there before.
      const bool used = usedFileNames_.count(name) > 0;
      usedFileNames_.insert(name);
      files.emplace_back(name, isRestart || used, keepOpen);
      if (!isRestart)
        files.back().Write(HeaderOfEntity(*result, it));
    }
    return;
  }
  // One file per result (mode 2, text dialect only).
  const std::string name = FilePrefix(info) + "-" + SafeNamePart(list.GetName()) + ".hist";
  usedFileNames_.insert(name);
  files.emplace_back(name, isRestart, true);
  if (!isRestart)
    files.back().Write(HeaderOfResult(*result));
}

void SimOutputText::WriteEntityHistories(const ResultPtr& result) {
  if (openFiles_.count(result) == 0)
    OpenHistoryFiles(result);
  std::vector<HistoryFile>& files = openFiles_[result];
  for (EntityIterator it = result->entityList->GetIterator(); !it.IsEnd(); ++it) {
    // OpenHistoryFiles filled the vector in list order, so the entity's position finds its file;
    // at() throws if the list has grown since.
    HistoryFile& file = files.at(it.GetPos());
    std::ostringstream line;
    // The step value of the first line through a new file has the default
    // precision; the values' precision of 12 then stays for later lines.
    line.precision(file.IsFresh() ? 6 : 12);
    line << actStepVal << EntityValues(*result, it.GetPos(), 12) << '\n';
    file.Write(line.str());
    file.MarkWritten();
  }
}

void SimOutputText::WriteStepFiles(const ResultPtr& result) {
  const ResultInfo& info = *result->resultInfo;
  const EntityList& list = *result->entityList;
  const std::string name = FilePrefix(info) + "-" + SafeNamePart(list.GetName()) + "-" +
                           std::to_string(actStep) + (isCsv_ ? ".csv" : ".hist");
  usedFileNames_.insert(name);
  // Created empty even on a restart, and not held open, since this object writes just the header
  // and the rows of one step.
  HistoryFile file(name, false, false);
  file.Write(HeaderOfStep(*result));
  // Gathered into one string, because each Write to a file that is not held opens and closes it.
  std::string rows;
  for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
    std::vector<std::string> cells;
    switch (info.definedOn) {
    case ResultInfo::NODE: cells = GetNodeRowCells(it.GetNode()); break;
    case ResultInfo::ELEMENT:
    case ResultInfo::SURF_ELEM: cells = GetElemRowCells(it.GetElem()); break;
    case ResultInfo::REGION:
    case ResultInfo::SURF_REGION: cells = GetRegionRowCells(it); break;
    default: RaiseError("Case not implemented");
    }
    // EntityValues starts with a delimiter itself, so the cells "7" and "0.5" with the value 2
    // give "7,0.5,2" in CSV.
    for (std::size_t c = 0; c < cells.size(); ++c)
      rows += (c == 0 ? "" : delimiter_) + cells[c];
    rows += EntityValues(*result, it.GetPos(), 6) + "\n";
  }
  file.Write(rows);
}

void SimOutputText::WriteCollectedHistories(const ResultPtr& result) {
  if (isCsv_)
    return;
  if (openFiles_.count(result) == 0)
    OpenHistoryFiles(result);
  std::ostringstream line;
  line << actStepVal;
  for (EntityIterator it = result->entityList->GetIterator(); !it.IsEnd(); ++it)
    line << EntityValues(*result, it.GetPos(), 6);
  line << '\n';
  openFiles_[result].front().Write(line.str());
}

} // namespace Tessaron
