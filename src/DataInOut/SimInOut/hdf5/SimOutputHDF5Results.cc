// Sequence steps, steps, mesh and history results and external step files
// of the HDF5 simulation-file writer.

#include <cctype>
#include <filesystem>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "Utils/FileIdentity.hh"
#include "Utils/OutputFiles.hh"

namespace Tessaron {

namespace {

// Writes the results of a run, one sequence step at a time. Results are registered first;
// beginning the sequence step turns them into groups, descriptions and step lists; each added
// result then writes its values, and finishing the sequence step closes the groups and forgets the
// registrations. Mesh results are grouped by step, in the main file or in a step file of their
// own, while history results append one row per step to datasets that belong to an entity. All of
// it needs the file that Init opened.
const std::string& NameOf(const BaseResult& result) { return result.resultInfo->resultName; }

// Runs at registration and again for each added result, before anything is dereferenced or
// written. At least one degree of freedom is required because WriteMeshResult divides the number
// of values by it.
void CheckResult(const std::shared_ptr<BaseResult>& result, const std::string& file) {
  if (!result || !result->resultInfo || !result->entityList)
    RaisePlainError("A result without descriptor or entity list cannot be written to '" << file
                                                                                      << "'");
  const std::string& name = result->resultInfo->resultName;
  if (name.empty() || name == "." || name.find('/') != std::string::npos)
    RaisePlainError("The result name '" << name << "' cannot be written as an HDF5 group name "
                                        << "(file '" << file << "')");
  if (result->resultInfo->dofNames.GetSize() == 0)
    RaisePlainError("Result '" << name << "' has no degrees of freedom and cannot be written to '"
                               << file << "'");
}

//! Real and imaginary parts of the result's values (the imaginary ones only
//! for complex results); the count must be entities x degrees of freedom.
void SplitValues(const BaseResult& result, std::vector<double>& re, std::vector<double>& im,
                 const std::string& file) {
  const UInt d = result.resultInfo->dofNames.GetSize();
  const UInt expected = result.entityList->GetSize() * d;
  UInt count = 0;
  // An entry type other than DOUBLE is read as complex, and a class that does not fit its entry
  // type raises std::bad_cast. An empty im tells WriteHistoryResult that the result is real.
  if (result.GetEntryType() == DOUBLE) {
    const auto& data = dynamic_cast<const Result<double>&>(result).data;
    count = data.GetSize();
    re.assign(data.GetPointer(), data.GetPointer() + count);
    im.clear();
  } else {
    const auto& data = dynamic_cast<const Result<std::complex<double>>&>(result).data;
    count = data.GetSize();
    re.resize(count);
    im.resize(count);
    for (UInt i = 0; i < count; ++i) {
      re[i] = data[i].real();
      im[i] = data[i].imag();
    }
  }
  if (count != expected)
    RaisePlainError("Result '" << NameOf(result) << "' on '" << result.entityList->GetName()
                               << "' holds " << count << " values, but its "
                               << result.entityList->GetSize() << " entities with " << d
                               << " degrees of freedom need " << expected << " (file '" << file
                               << "')");
}

//! An entity list name or history entity id becomes one HDF5 link.
void CheckEntityName(const std::string& id, const std::string& result, const std::string& file) {
  if (id.empty() || id == "." || id.find('/') != std::string::npos)
    RaisePlainError("The entity name '" << id << "' of result '" << result
                                        << "' cannot be written as an HDF5 group name (file '"
                                        << file << "')");
}

// Compares the objects, not their names, so one result name can be registered for the mesh and for
// the history at once and AddResult can still tell the two apart.
bool IsRegistered(const StdVector<std::shared_ptr<BaseResult>>& list, const BaseResult* result) {
  for (const auto& r : list)
    if (r.get() == result)
      return true;
  return false;
}

} // namespace

// Has to happen before BeginMultiSequenceStep, which writes descriptions and history groups from
// these maps. Results of one name, for example on several regions, share one list and one
// description. The three save numbers are ignored here.
void SimOutputHDF5::RegisterResult(std::shared_ptr<BaseResult> result, UInt, UInt, UInt,
                                   bool isHistory) {
  CheckResult(result, filePath_);
  (isHistory ? historyResults_ : meshResults_)[NameOf(*result)].Push_back(result);
  content_.insert(isHistory ? 3 : 2);
}

// Both groups, the returned one and kindGroup, are bare handles that the caller keeps in members;
// FinishMultiSequenceStep closes them, or CloseOutput after an error. The last step starts as 0
// until AddResult overwrites it.
hid_t SimOutputHDF5::BeginKind(const char* kind, const std::string& group,
                               const std::string& analysis, hid_t& kindGroup) {
  kindGroup = CreateGroup(results_, kind, true);
  const hid_t ms = CreateGroup(kindGroup, group, true);
  WriteAttribute(ms, ".", "AnalysisType", analysis);
  WriteAttribute(ms, ".", "LastStepNum", 0u);
  WriteAttribute(ms, ".", "LastStepValue", 0.0);
  return ms;
}

// A kind without registered results gets no groups, so its handle msMesh_ or msHistory_ stays
// negative, which AddResult tests for.
void SimOutputHDF5::BeginMultiSequenceStep(UInt sequenceStep, AnalysisType type,
                                           UInt numSteps) {
  if (!opened_)
    RaiseError("The HDF5 writer of '" << filePath_ << "' begins a sequence step before Init");
  // The longest step-file name of the sequence step is refused before any
  // step is written, not at the step that would need it.
  if (externalFiles_ && !isRestart)
    CheckOutputNameFits(StepFilePath(sequenceStep, std::max<UInt>(numSteps, 1)));
  actMsStep_ = static_cast<int>(sequenceStep);
  // A sequence step begun without finishing the one before closes its groups.
  for (hid_t* group : {&msMesh_, &resultsMesh_, &msHistory_, &resultsHistory_, &results_})
    CloseWritten(*group, "group");
  results_ = OpenGroup(root_, "Results");
  const std::string analysis = AnalysisTypeEnum.ToString(type);
  const std::string group = "MultiStep_" + std::to_string(sequenceStep);
  if (!meshResults_.empty()) {
    msMesh_ = BeginKind("Mesh", group, analysis, resultsMesh_);
    WriteAttribute(resultsMesh_, ".", "ExternalFiles", externalFiles_);
    HDF5Handle desc(CreateGroup(msMesh_, "ResultDescription", true));
    WriteDescriptions(desc, meshResults_, meshStepNums_, meshStepVals_);
    CloseWritten(desc, "group");
  }
  if (!historyResults_.empty()) {
    msHistory_ = BeginKind("History", group, analysis, resultsHistory_);
    HDF5Handle desc(CreateGroup(msHistory_, "ResultDescription", true));
    WriteDescriptions(desc, historyResults_, historyStepNums_, historyStepVals_);
    CloseWritten(desc, "group");
    CreateHistoryEntities();
  }
}

// A new description ends with two empty step lists that RecordStep extends. On a restart an
// existing description is kept and its step lists are read back, so that RecordStep knows the last
// step in the file and continues behind it.
void SimOutputHDF5::WriteDescriptions(hid_t desc, const ResultMap& results, StepNumMap& numbers,
                                      StepValMap& values) {
  for (const auto& [name, list] : results) {
    const ResultInfo& info = *list[0]->resultInfo;
    StdVector<std::string> entityNames;
    for (const auto& r : list)
      entityNames.Push_back(r->entityList->GetName());
    if (isRestart && LinkExists(desc, name)) {
      HDF5Handle group(OpenGroup(desc, name));
      if (LinkExists(group, "StepNumbers") && LinkExists(group, "StepValues")) {
        ReadDataSet(group, "StepNumbers", numbers[name]);
        ReadDataSet(group, "StepValues", values[name]);
      }
      continue;
    }
    HDF5Handle group(CreateGroup(desc, name));
    const hsize_t one[1] = {1};
    const unsigned definedOn = DefinedOnToFileCode(static_cast<unsigned>(info.definedOn));
    const unsigned numDofs = info.dofNames.GetSize();
    const unsigned entryType = EntryTypeToFileCode(static_cast<unsigned>(info.entryType));
    WriteDataSet(group, "DefinedOn", 1, one, 1, &definedOn, compressionLevel_);
    WriteStringArray(group, "EntityNames", entityNames);
    WriteDataSet(group, "NumDOFs", 1, one, 1, &numDofs, compressionLevel_);
    WriteStringArray(group, "DOFNames", info.dofNames);
    WriteDataSet(group, "EntryType", 1, one, 1, &entryType, compressionLevel_);
    WriteStringDataSet(group, "Unit", info.unit);
    AppendTo1DDataSet(group, "StepNumbers", static_cast<const unsigned*>(nullptr), 0);
    AppendTo1DDataSet(group, "StepValues", static_cast<const double*>(nullptr), 0);
    CloseWritten(group, "group '" + name + "'", desc);
  }
}

// Makes the groups of all history entities before the first step, since WriteHistoryResult only
// opens them. On a restart they may exist already and are reused; in a new file a second
// occurrence of an id raises.
void SimOutputHDF5::CreateHistoryEntities() {
  const std::string group = "MultiStep_" + std::to_string(actMsStep_);
  for (const auto& [name, list] : historyResults_) {
    HDF5Handle result(CreateGroup(msHistory_, name, true));
    const std::string entityGroup = HDF5EntityGroupEnum.ToString(list[0]->resultInfo->definedOn);
    HDF5Handle entities(CreateGroup(result, entityGroup, true));
    for (const auto& r : list) {
      for (EntityIterator it = r->entityList->GetIterator(); !it.IsEnd(); ++it) {
        const std::string id = it.GetIdString();
        CheckEntityName(id, name, filePath_);
        if (!LinkExists(entities, id)) {
          HDF5Handle entity(CreateGroup(entities, id));
          CloseWritten(entity, "group '" + id + "'", entities);
        } else if (!isRestart) {
          // Two items appending to one entity's rows would make them stop
          // matching StepNumbers.
          RaisePlainError("You are trying to add history entity '"
                          << id << "' under group 'History/" << group << "/" << name << "/"
                          << entityGroup
                          << "'\nwhich already exists under a different name! Please check your "
                             "mesh and XML files. (file '"
                          << filePath_ << "')");
        }
      }
    }
    CloseWritten(entities, "group");
    CloseWritten(result, "group");
  }
}

// Only stores the step. The groups and step lists follow when a result is added, so a step without
// results leaves no entry in the file.
void SimOutputHDF5::BeginStep(UInt stepNum, double stepVal) {
  actStepNum_ = stepNum;
  actStepValue_ = stepVal;
  actStep = stepNum;
  actStepVal = stepVal;
}

// Called for each result, but a step is recorded once per result name. With a result on two
// regions, the first call in step 3 appends 3, and the second finds 3 as the last number and
// returns.
void SimOutputHDF5::RecordStep(const std::string& name, hid_t multiStep, StepNumMap& numbers,
                               StepValMap& values) {
  StdVector<UInt>& nums = numbers[name];
  if (nums.GetSize() > 0 && nums[nums.GetSize() - 1] == actStepNum_)
    return;
  nums.Push_back(actStepNum_);
  values[name].Push_back(actStepValue_);
  // Both lists grow together, so that entry k of StepValues and of StepNumbers belongs to the same
  // step.
  HDF5Handle desc(OpenGroup(multiStep, "ResultDescription/" + name));
  AppendTo1DDataSet(desc, "StepValues", &actStepValue_, 1);
  const unsigned number = actStepNum_;
  AppendTo1DDataSet(desc, "StepNumbers", &number, 1);
  CloseWritten(desc, "group '" + name + "'", multiStep);
}

// A result goes to the history only if this very object was registered there; otherwise its name
// must be known among the mesh results. The last step is then noted for both kinds that are open,
// whichever received the result.
void SimOutputHDF5::AddResult(std::shared_ptr<BaseResult> result) {
  CheckResult(result, filePath_);
  const std::string& name = NameOf(*result);
  const auto hist = historyResults_.find(name);
  if (hist != historyResults_.end() && IsRegistered(hist->second, result.get())) {
    WriteHistoryResult(*result);
  } else {
    if (msMesh_ < 0 || !meshResults_.count(name))
      RaisePlainError("Result '" << name << "' was not registered as a mesh result of sequence "
                                 << "step " << actMsStep_ << " (file '" << filePath_ << "')");
    WriteMeshResult(*result);
  }
  for (hid_t ms : {msMesh_, msHistory_})
    if (ms >= 0) {
      WriteAttribute(ms, ".", "LastStepNum", static_cast<unsigned>(actStepNum_));
      WriteAttribute(ms, ".", "LastStepValue", actStepValue_);
    }
}

void SimOutputHDF5::WriteMeshResult(const BaseResult& result) {
  const std::string& name = NameOf(result);
  const std::string list = result.entityList->GetName();
  CheckEntityName(list, name, filePath_);
  std::vector<double> re, im;
  const UInt d = result.resultInfo->dofNames.GetSize();
  const double* real = nullptr;
  std::size_t count = 0;
  if (result.GetEntryType() == DOUBLE) {
    // Real values are written from the container itself.
    const auto& data = dynamic_cast<const Result<double>&>(result).data;
    count = data.GetSize();
    real = data.GetPointer();
    if (count != std::size_t(result.entityList->GetSize()) * d)
      SplitValues(result, re, im, filePath_); // refuses the mismatch
  } else {
    SplitValues(result, re, im, filePath_);
    count = re.size();
    real = re.data();
  }
  // The first mesh result of a step makes its group, and later ones find stepGroup_ open.
  // FinishStep must close it, or the next step would write into the old group.
  if (stepGroup_ < 0) {
    const std::string step = "Step_" + std::to_string(actStepNum_);
    if (LinkExists(msMesh_, step)) {
      stepGroup_ = OpenGroup(msMesh_, step);
    } else {
      stepGroup_ = CreateGroup(msMesh_, step);
      WriteAttribute(stepGroup_, ".", "StepValue", actStepValue_);
      if (externalFiles_)
        CreateStepFile();
    }
  }
  RecordStep(name, msMesh_, meshStepNums_, meshStepVals_);
  // The flag lets several entity lists share the group of one result, so a result on two regions
  // gets two list groups side by side.
  HDF5Handle resultGroup(CreateGroup(stepGroup_, name, true));
  HDF5Handle listGroup(CreateGroup(resultGroup, list, true));
  const bool onNodes = result.resultInfo->definedOn == ResultInfo::NODE;
  HDF5Handle values(CreateGroup(listGroup, onNodes ? "Nodes" : "Elements"));
  // One row per entity: 12 values with 3 degrees of freedom give 4 rows of 3 columns.
  const hsize_t dims[2] = {count / d, d};
  WriteDataSet(values, "Real", 2, dims, count, real, compressionLevel_);
  if (result.GetEntryType() != DOUBLE)
    WriteDataSet(values, "Imag", 2, dims, im.size(), im.data(), compressionLevel_);
  CloseWritten(values, "group", listGroup);
  CloseWritten(listGroup, "group", resultGroup);
  CloseWritten(resultGroup, "group", stepGroup_);
}

// Appends one row to the datasets of each entity, so that rows stay in step with StepNumbers. The
// opened groups must already exist from CreateHistoryEntities.
void SimOutputHDF5::WriteHistoryResult(const BaseResult& result) {
  const std::string& name = NameOf(result);
  std::vector<double> re, im;
  SplitValues(result, re, im, filePath_);
  RecordStep(name, msHistory_, historyStepNums_, historyStepVals_);
  HDF5Handle group(OpenGroup(msHistory_, name));
  HDF5Handle entities(OpenGroup(group, HDF5EntityGroupEnum.ToString(result.resultInfo->definedOn)));
  const UInt d = result.resultInfo->dofNames.GetSize();
  for (EntityIterator it = result.entityList->GetIterator(); !it.IsEnd(); ++it) {
    HDF5Handle entity(OpenGroup(entities, it.GetIdString()));
    // The values lie entity by entity: with 3 degrees of freedom, the entity at position 2 takes
    // re[6] to re[8].
    const std::size_t k = it.GetPos();
    AppendRowsTo2DDataSet(entity, "Real", 1, d, re.data() + k * d);
    if (!im.empty())
      AppendRowsTo2DDataSet(entity, "Imag", 1, d, im.data() + k * d);
    CloseWritten(entity, "group '" + it.GetIdString() + "'", entities);
  }
  CloseWritten(entities, "group", group);
  CloseWritten(group, "group '" + name + "'", msHistory_);
}

std::string SimOutputHDF5::Stem() const {
  return std::filesystem::path(fileName).filename().string();
}

std::string SimOutputHDF5::StepFileName(UInt sequenceStep, UInt step) const {
  // Names without folder: the reader looks for the step file next to the
  // main file and refuses any other name.
  return Stem() + "_ms" + std::to_string(sequenceStep) + "_step" + std::to_string(step) + ".vrt";
}

// For the main file results_hdf5/beam.vrt, step 15 of sequence step 2 gives
// results_hdf5/beam_ms2_step15.vrt.
std::string SimOutputHDF5::StepFilePath(UInt sequenceStep, UInt step) const {
  return (std::filesystem::path(filePath_).parent_path() / StepFileName(sequenceStep, step))
      .string();
}

// Links the two files both ways and then redirects the writer: stepGroup_ ends up as the root
// group of the step file, so WriteMeshResult goes on writing there with the same calls as for the
// main file.
void SimOutputHDF5::CreateStepFile() {
  const std::string name = StepFileName(actMsStep_, actStepNum_);
  const std::string path = StepFilePath(actMsStep_, actStepNum_);
  HDF5Handle fapl(MakeFileAccess());
  // Written under a temporary like the main file (a restart writes in
  // place, as it does its main file).
  std::string written = path;
  if (!isRestart) {
    written = CreateTemporaryBeside(path);
    // Noted before the file is created, so that the destructor removes the temporary even if
    // H5Fcreate fails.
    stepFiles_.emplace_back(written, path);
  }
  stepFile_ = H5Fcreate(written.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl);
  if (stepFile_ < 0) {
    const std::string reason = HDF5SystemReason();
    RaisePlainError("Could not create the external step file '" << path << "'" << reason);
  }
  stepPath_ = path;
  // This attribute belongs in the main file, so it has to be written while stepGroup_ still refers
  // to it.
  WriteAttribute(stepGroup_, ".", "ExtHDF5FileName", name);
  CloseWritten(stepGroup_, "group");
  stepGroup_ = OpenGroup(stepFile_, "/");
  WriteAttribute(stepGroup_, ".", "MasterHDF5FileName", Stem() + ".vrt");
  WriteAttribute(stepGroup_, ".", "MasterGroup",
                 "/Results/Mesh/MultiStep_" + std::to_string(actMsStep_) + "/Step_" +
                     std::to_string(actStepNum_));
}

std::string SimOutputHDF5::StepFileForm() const {
  const std::string base = Stem();
  return (std::filesystem::path(filePath_).parent_path() / (base + "_ms<n>_step<s>.vrt")).string();
}

// For the base beam, beam_ms1_step12.vrt has the middle part _ms1_step12; digits moves pos to 4
// and then to 11, its full length, so the name fits. beam_ms1_step.vrt fails for want of a digit,
// and beam_ms1_step12a.vrt because a character is left over.
bool SimOutputHDF5::MayWriteStepFile(const std::string& path) const {
  if (!externalFiles_)
    return false;
  const std::string base = Stem();
  const std::filesystem::path candidate(path);
  const std::string name = candidate.filename().string();
  // base "_ms" digits "_step" digits ".vrt"
  const std::string suffix = ".vrt";
  // The length test comes first: a name shorter than base and suffix together would make the
  // length given to substr below wrap around.
  if (name.size() <= base.size() + suffix.size() || name.compare(0, base.size(), base) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string middle =
      name.substr(base.size(), name.size() - base.size() - suffix.size());
  std::size_t pos = 0;
  const auto digits = [&](const std::string& lead) {
    if (middle.compare(pos, lead.size(), lead) != 0)
      return false;
    pos += lead.size();
    const std::size_t start = pos;
    while (pos < middle.size() && std::isdigit(static_cast<unsigned char>(middle[pos])))
      ++pos;
    return pos > start;
  };
  if (!digits("_ms") || !digits("_step") || pos != middle.size())
    return false;
  std::filesystem::path folder = candidate.parent_path();
  std::filesystem::path ownFolder = std::filesystem::path(filePath_).parent_path();
  // An empty folder means the current one; written as a point on both sides, a bare name and one
  // starting with ./ count as the same place.
  if (folder.empty())
    folder = ".";
  if (ownFolder.empty())
    ownFolder = ".";
  // Also a folder still to be made, as its name will resolve.
  return SameFileOrPath(folder.string(), ownFolder.string());
}

// The group goes first because with external files it lies in the step file and would keep that
// open. The main file is flushed at the end of every step, whatever flushSeconds says.
void SimOutputHDF5::FinishStep() {
  CloseWritten(stepGroup_, "group");
  CloseStepFile();
  Flush();
}

void SimOutputHDF5::CloseStepFile() {
  if (stepFile_ < 0)
    return;
  // The name the step file takes, not the temporary it is written under.
  const std::string& name = stepPath_;
  // The chunks that the library still holds reach the file here; a full
  // disk shows in this flush or in the close.
  if (H5Fflush(stepFile_, H5F_SCOPE_LOCAL) < 0) {
    const std::string reason = HDF5SystemReason();
    RaisePlainError("Could not write the external step file '" << name << "'" << reason);
  }
  if (externalFiles_ && myInfo) {
    std::shared_ptr<ParamNode> ext = myInfo->Get("analysis/output/externalFile", ParamNode::INSERT);
    // The size is asked after the flush, so that it includes the buffered data, and before the
    // close, which ends the use of the handle.
    hsize_t size = 0;
    if (H5Fget_filesize(stepFile_, &size) < 0)
      RaisePlainError("Could not get the size of the external step file '" << name << "'");
    ext->Get("name", ParamNode::INSERT)->SetValue(name);
    // The decimal text keeps all 64 bits of sizes beyond 2 GiB.
    ext->Get("size", ParamNode::INSERT)->SetValue(std::to_string(static_cast<unsigned long long>(size)));
  }
  // stepFile_ is reset before the close, so that CloseOutput does not close the same handle again
  // after a failure here.
  const hid_t file = stepFile_;
  stepFile_ = -1;
  if (H5Fclose(file) < 0) {
    const std::string reason = HDF5SystemReason();
    RaisePlainError("Could not write the external step file '" << name << "'" << reason);
  }
}

void SimOutputHDF5::FinishMultiSequenceStep() {
  for (hid_t* group : {&msMesh_, &resultsMesh_, &msHistory_, &resultsHistory_, &results_})
    CloseWritten(*group, "group");
  // The next sequence step needs its own registrations. If the step numbers were kept and this
  // sequence step ended with step 1, RecordStep would take step 1 of the next one as already
  // recorded and leave it out.
  meshResults_.clear();
  historyResults_.clear();
  meshStepNums_.clear();
  meshStepVals_.clear();
  historyStepNums_.clear();
  historyStepVals_.clear();
  ThrottledFlush();
}

} // namespace Tessaron
