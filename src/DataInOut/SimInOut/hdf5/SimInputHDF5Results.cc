// Multi-sequence steps, result descriptions and result values of the HDF5
// simulation-file reader.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/StringStorageCheck.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace {

// Marks a list node that has no row in the entity's Nodes dataset. As the largest UInt it can
// never pass for a row below the stored count, and GetMeshResult refuses it.
constexpr UInt NOT_STORED = std::numeric_limits<UInt>::max();

//! The number in a sequence step group's name ("MultiStep_12" gives 12).
UInt SequenceStepNumber(const std::string& link, hid_t group) {
  // Every occurrence of the prefix is removed, and each erase shortens the text, so the loop ends.
  // A name that is only digits is accepted too: "12" and "MultiStep_12" both give 12.
  std::string rest = link;
  const std::string prefix = "MultiStep_";
  for (std::size_t pos; (pos = rest.find(prefix)) != std::string::npos;)
    rest.erase(pos, prefix.size());
  // The digit test must precede std::stoull, which would accept a sign or leading blanks and
  // silently stop at trailing text such as in "3abc". The characters are taken as unsigned char
  // because std::isdigit is undefined for negative values.
  const bool digits =
      !rest.empty() && std::all_of(rest.begin(), rest.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; });
  unsigned long long value = 0;
  // At most ten digits cannot overflow unsigned long long, so std::stoull does not throw; the
  // comparison below then refuses what UInt cannot hold. Leading zeros count towards the ten.
  bool fits = digits && rest.size() <= 10;
  if (fits) {
    value = std::stoull(rest);
    fits = value <= std::numeric_limits<UInt>::max();
  }
  if (!fits)
    RaisePlainError("The sequence step group '" << link
                                                << "' holds no sequence step number of at most "
                                                << std::numeric_limits<UInt>::max()
                                                << " in its name" << DescribeLocation(group));
  return static_cast<UInt>(value);
}

//! First value of a one-entry numeric dataset.
UInt ReadSingleUInt(hid_t group, const std::string& name) {
  // Further values in the dataset are ignored; only an empty one is refused.
  StdVector<UInt> values;
  ReadDataSet(group, name, values);
  if (values.GetSize() == 0)
    RaisePlainError(name << " holds no value" << DescribeLocation(group));
  return values[0];
}

//! Reads a value dataset of `rows` entities with d values each; refuses any
//! other shape.
void CheckValueShape(hid_t group, const std::string& name, UInt rows, UInt d) {
  // The shape is compared and not just the total: 100 entities with 3 values need 100 x 3, while 3
  // x 100 or a flat array of 300 is refused because its rows would be misread. A single degree of
  // freedom still needs the second dimension, 100 x 1.
  const StdVector<UInt> dims = GetDims(group, name);
  if (dims.GetSize() != 2 || dims[0] != rows || dims[1] != d)
    RaisePlainError(name << " must hold " << rows << " rows of " << d
                         << " values (one row per entity, one value per degree of freedom), "
                            "its shape is "
                         << dims.ToString() << DescribeLocation(group));
}

// Checks the shape before reading and the count afterwards, so that callers may index values[d *
// row + j] for every row below rows and j below d without further tests.
void ReadValues(hid_t group, const std::string& name, UInt rows, UInt d,
                StdVector<double>& values) {
  CheckValueShape(group, name, rows, d);
  ReadDataSet(group, name, values);
  if (values.GetSize() != rows * d)
    RaisePlainError(name << " holds " << values.GetSize() << " values instead of "
                         << rows * d << DescribeLocation(group));
}

//! Parses an analysis-type name; a name the table lacks is refused with the
//! table's message and the place it was read from.
BasePDEEnums::AnalysisType ParseAnalysisType(const std::string& text, hid_t group) {
  try {
    return AnalysisTypeEnum.Parse(text);
  } catch (const Exception& e) {
    RaisePlainError(e.GetMsg() << DescribeLocation(group));
  }
}

} // namespace

// Both maps are emptied first, so a file without results of the requested kind gives empty maps
// and no error. For every sequence step found, both maps get an entry under the same number.
void SimInputHDF5::GetNumMultiSequenceSteps(std::map<UInt, AnalysisType>& analysis,
                                            std::map<UInt, UInt>& numSteps, bool isHistory) {
  CheckOpen("Listing the sequence steps");
  analysis.clear();
  numSteps.clear();
  const std::string kind = isHistory ? "Results/History" : "Results/Mesh";
  if (!LinkExists(rootGroup_, kind))
    return;
  HDF5Handle group(OpenGroup(rootGroup_, kind));
  // The set sorts the numbers and merges names that give the same one, such as "MultiStep_1" and
  // "MultiStep_01". A single link whose name holds no valid number makes the whole listing fail.
  std::set<UInt> numbers;
  const hsize_t count = GetGroupInfo(group).nlinks;
  for (hsize_t i = 0; i < count; ++i)
    numbers.insert(SequenceStepNumber(GetObjNameByIdx(group, i), group));
  for (UInt n : numbers) {
    HDF5Handle ms(GetMultiStepGroup(fileId_, n, isHistory));
    std::string type;
    ReadAttribute(ms, ".", "AnalysisType", type);
    analysis[n] = ParseAnalysisType(type, ms);
    UInt last = 0;
    ReadAttribute(ms, ".", "LastStepNum", last);
    numSteps[n] = last;
  }
}

// Builds one descriptor per link in ResultDescription. The link's name becomes resultName, from
// which GetStepValues, GetMeshResult and GetHistoryResult later form their paths, so it must be
// kept exactly as stored.
void SimInputHDF5::GetResultTypes(UInt sequenceStep, StdVector<std::shared_ptr<ResultInfo>>& infos,
                                  bool isHistory) {
  CheckOpen("Reading the result descriptions");
  HDF5Handle ms(GetMultiStepGroup(fileId_, sequenceStep, isHistory));
  HDF5Handle desc(OpenGroup(ms, "ResultDescription"));
  infos.Clear();
  const hsize_t count = GetGroupInfo(desc).nlinks;
  for (hsize_t i = 0; i < count; ++i) {
    const std::string name = GetObjNameByIdx(desc, i);
    HDF5Handle res(OpenGroup(desc, name));
    const UInt definedOn = ReadSingleUInt(res, "DefinedOn");
    // The value is dropped: the call only insists that NumDOFs can be read and is not empty. The
    // number of degrees of freedom used everywhere else is the size of dofNames.
    ReadSingleUInt(res, "NumDOFs");
    const UInt entryType = ReadSingleUInt(res, "EntryType");
    auto info = std::make_shared<ResultInfo>();
    ReadStringArray(res, "DOFNames", info->dofNames);
    ReadStringDataSet(res, "Unit", info->unit);
    // A type of 0 is tolerated as long as the result has a name; the check further down refuses
    // only a result that lacks both.
    info->resultType = SolutionTypeEnum.Parse(name, static_cast<SolutionType>(0));
    info->resultName = name;
    // Matches the way values are stored, as separate Real and Imag datasets.
    info->complexFormat = REAL_IMAG;
    // EntryType and DefinedOn are stored as file codes, which are translated to the enums used in
    // memory before being cast.
    info->entryType = static_cast<ResultInfo::EntryType>(FileCodeToEntryType(entryType));
    info->definedOn = static_cast<EntityUnknownType>(FileCodeToDefinedOn(definedOn));
    if (info->entryType == ResultInfo::NO_DIM)
      RaisePlainError("Result '" << name << "' has no proper EntryType!" << DescribeLocation(res));
    // An empty list must be refused here, since its size is the row width in every value read.
    if (info->dofNames.GetSize() == 0)
      RaisePlainError("Result '" << name << "' has no degrees of freedoms! (DOFNames is empty)"
                                 << DescribeLocation(res));
    if (name.empty() && info->resultType == 0)
      RaisePlainError("Result has neither a name nor a proper result type!"
                      << DescribeLocation(res));
    infos.Push_back(info);
  }
}

// Gives step number to step value for one result. GetHistoryResult also uses it to find the row of
// a step, so loosening the order check below would make that lookup return values of the wrong
// step.
void SimInputHDF5::GetStepValues(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                                 std::map<UInt, double>& steps, bool isHistory) {
  CheckOpen("Reading the step values");
  if (!info)
    RaiseError("Reading the step values of '" << fileName << "' needs a result descriptor");
  HDF5Handle ms(GetMultiStepGroup(fileId_, sequenceStep, isHistory));
  HDF5Handle res(OpenGroup(ms, "ResultDescription/" + info->resultName));
  StdVector<double> values;
  StdVector<UInt> numbers;
  ReadDataSet(res, "StepValues", values);
  ReadDataSet(res, "StepNumbers", numbers);
  // The two datasets are paired by index, so the loops below need them equally long.
  if (values.GetSize() != numbers.GetSize())
    RaisePlainError("There are not as many step numbers as step values (StepNumbers holds "
                    << numbers.GetSize() << ", StepValues " << values.GetSize() << ")"
                    << DescribeLocation(res));
  // A time or frequency that is no finite number is damage: every use of
  // it (a comparison of steps, a frequency) would be meaningless.
  for (UInt i = 0; i < values.GetSize(); ++i)
    if (!std::isfinite(values[i]))
      RaisePlainError("Step " << numbers[i] << " of result '" << info->resultName
                              << "' has the step value " << values[i]
                              << ", which is not a finite number (StepValues)"
                              << DescribeLocation(res));
  // Row k of a history dataset belongs to entry k of StepNumbers, and the
  // values are looked up by the step's rank among the numbers: both agree
  // only when every step comes once, in ascending order.
  for (UInt i = 1; i < numbers.GetSize(); ++i)
    if (numbers[i] <= numbers[i - 1])
      RaisePlainError("The StepNumbers of result '"
                      << info->resultName << "' must be ascending, each step once: entry " << i
                      << " holds " << numbers[i] << " after " << numbers[i - 1] << " in entry "
                      << i - 1 << DescribeLocation(res));
  // The caller's map is touched only after all checks have passed; a refused dataset leaves it as
  // it was.
  steps.clear();
  for (UInt i = 0; i < numbers.GetSize(); ++i)
    steps[numbers[i]] = values[i];
}

// Turns the stored entity names into lists of the grid, which is why the mesh must have been read
// first. The lists come in the order of EntityNames.
void SimInputHDF5::GetResultEntities(UInt sequenceStep, std::shared_ptr<ResultInfo> info,
                                     StdVector<std::shared_ptr<EntityList>>& lists,
                                     bool isHistory) {
  CheckMesh("Reading the entity lists of a result");
  if (!info)
    RaiseError("Reading the entity lists of '" << fileName << "' needs a result descriptor");
  HDF5Handle ms(GetMultiStepGroup(fileId_, sequenceStep, isHistory));
  HDF5Handle res(OpenGroup(ms, "ResultDescription/" + info->resultName));
  StdVector<std::string> names;
  ReadStringArray(res, "EntityNames", names);
  EntityList::ListType kind;
  // The kind of list follows from what the result is defined on. Region results get a list here,
  // but GetMeshResult accepts only nodes, elements and surface elements, so their values can be
  // read only as history.
  switch (info->definedOn) {
  case ResultInfo::NODE: kind = EntityList::NODE_LIST; break;
  case ResultInfo::ELEMENT: kind = EntityList::ELEM_LIST; break;
  case ResultInfo::SURF_ELEM: kind = EntityList::SURF_ELEM_LIST; break;
  case ResultInfo::REGION: kind = EntityList::REGION_LIST; break;
  case ResultInfo::SURF_REGION: kind = EntityList::NAME_LIST; break;
  default:
    RaisePlainError("Only results defined on nodes and elements can be read in from HDF5 file "
                    "up to now");
  }
  if (names.GetSize() == 0)
    RaisePlainError("Result '" << info->resultName << "' names no entity list in EntityNames"
                               << DescribeLocation(res));
  lists.Clear();
  for (const std::string& name : names) {
    // The grid's exception is caught to add the result and the place in the file; the first name
    // the mesh lacks ends the reading.
    try {
      lists.Push_back(mi->GetEntityList(kind, name));
    } catch (const Exception& e) {
      RaisePlainError("Entity list '" << name << "' of result '" << info->resultName
                                      << "' (EntityNames) is not in the mesh read: "
                                      << e.GetMsg() << DescribeLocation(res));
    }
  }
}

// Checks everything the two readers dereference without testing: the container, its descriptor and
// its entity list. An empty dofNames is refused because it would make every row zero values wide.
void SimInputHDF5::GetResult(UInt sequenceStep, UInt stepNum, std::shared_ptr<BaseResult> result,
                             bool isHistory) {
  CheckMesh("Reading result values");
  if (!result || !result->resultInfo || !result->entityList)
    RaiseError("Reading result values of '" << fileName
                                            << "' needs a container with descriptor and entity "
                                               "list");
  if (result->resultInfo->dofNames.GetSize() == 0)
    RaiseError("Result '" << result->resultInfo->resultName << "' has no degrees of freedom");
  if (isHistory)
    GetHistoryResult(sequenceStep, stepNum, *result);
  else
    GetMeshResult(sequenceStep, stepNum, *result);
}

hid_t SimInputHDF5::OpenExternalFile(hid_t stepGroup, const std::string& resultName,
                                     UInt sequenceStep, UInt stepNum) {
  std::string name;
  ReadAttribute(stepGroup, ".", "ExtHDF5FileName", name);
  // The file's content must not choose a file outside the file's folder.
  if (name.empty() || name == "." || name.find('/') != std::string::npos ||
      name.find("..") != std::string::npos)
    RaisePlainError("The external step file name '"
                    << name << "' (attribute ExtHDF5FileName) is no bare file name in the "
                               "folder of the main file"
                    << DescribeLocation(stepGroup));
  // The name is resolved against the main file's folder, not the current working directory.
  const std::string path = fileDir_ + "/" + name;
  try {
    RefuseNonRegularFile(path, "External step file"); // a missing file gets the message below
  } catch (const Exception& e) {
    RaisePlainError(e.GetMsg() << " (attribute ExtHDF5FileName of result '" << resultName
                               << "' in multisequence step " << sequenceStep
                               << ", analysis step " << stepNum << ")"
                               << DescribeLocation(stepGroup));
  }
  HDF5Handle fapl(H5Pcreate(H5P_FILE_ACCESS));
  hid_t file = -1;
  // Opens the file without file locking; the last argument tells HDF5 to ignore it when locking is
  // disabled on the file system. If the access list cannot be set up, file stays -1 and the
  // message below is raised.
  if (fapl >= 0 && H5Pset_file_locking(fapl, false, true) >= 0) {
    CheckHDF5LibraryVersion();
    file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, fapl);
  }
  if (file < 0)
    RaiseError("Could not open external file '" << name << "' for result '" << resultName
                                                << "' in multisequence step " << sequenceStep
                                                << ", analysis step " << stepNum
                                                << DescribeLocation(stepGroup));
  // The handle owns the file while the two checks may throw. Release then passes the id on, and
  // the caller has to close it; GetMeshResult puts it into a handle at once.
  HDF5Handle opened(file);
  CheckNoExternalLinks(file, path);
  CheckStringStorage(file, path);
  return opened.Release();
}

// Values are stored in the order of the entity's Nodes dataset, while the container follows the
// order of the grid's list. nodePositions_ links the two: positions[i] is the stored row of list
// entry i. Element values are taken to be in list order already.
void SimInputHDF5::GetMeshResult(UInt sequenceStep, UInt stepNum, BaseResult& result) {
  const ResultInfo& info = *result.resultInfo;
  HDF5Handle step(GetStepGroup(fileId_, sequenceStep, stepNum));
  HDF5Handle extFile;
  // With external files the step group of the main file only names the file. The handle is then
  // switched to that file's root group, so the path below is the same in both cases.
  if (externalFiles_) {
    extFile.Reset(OpenExternalFile(step, info.resultName, sequenceStep, stepNum));
    step.Reset(OpenGroup(extFile, "/"));
  }
  const std::string listName = result.entityList->GetName();
  std::string valueGroup;
  if (info.definedOn == ResultInfo::NODE)
    valueGroup = "Nodes";
  else if (info.definedOn == ResultInfo::ELEMENT || info.definedOn == ResultInfo::SURF_ELEM)
    valueGroup = "Elements";
  else
    RaisePlainError("Currently only results on nodes and elements can be read in from a hdf5 "
                    "file ");
  HDF5Handle values(OpenGroup(step, info.resultName + "/" + listName + "/" + valueGroup));

  const UInt d = info.dofNames.GetSize();
  const UInt m = result.entityList->GetSize();
  // Stays empty until a complex element result needs it; positionsOf can point to it now because
  // it refers to the vector and not to its contents.
  StdVector<UInt> identity;
  const StdVector<UInt>* positionsOf = &identity;
  UInt stored = m;
  // Positions 0, 1, 2, ... of as many stored values: all valid, in list order.
  bool inListOrder = false;
  if (valueGroup == "Nodes") {
    const auto it = nodePositions_.find(listName);
    if (it == nodePositions_.end())
      RaisePlainError("Node values of result '" << info.resultName << "' on '" << listName
                                                << "' cannot be placed: that entity was not "
                                                   "read from the mesh"
                                                << DescribeLocation(values));
    positionsOf = &it->second;
    // The dataset must have one row per stored node, which may differ from the list size m. The
    // shape checks therefore use stored, not m.
    stored = storedNodeCounts_[listName];
    const StdVector<UInt>& positions = *positionsOf;
    // Positions were recorded per list entry when the mesh was read, so a list of another length
    // no longer fits them and would be indexed out of range.
    if (positions.GetSize() != m)
      RaisePlainError("The node list '" << listName << "' has " << m << " nodes, the mesh read "
                                        << positions.GetSize() << DescribeLocation(values));
    // A list flagged as being in order, with as many stored rows as entries, has only valid
    // positions, so the check of each one is skipped.
    inListOrder = positionsInListOrder_.count(listName) > 0 && stored == m;
    // Must run before any value is copied, as positions[i] is used below as a row index without a
    // test. The message counts the list entries from 1.
    for (UInt i = 0; i < m && !inListOrder; ++i)
      if (positions[i] == NOT_STORED || positions[i] >= stored)
        RaisePlainError("Node " << i + 1 << " of the list '" << listName
                                << "' is not among the Nodes of that entity in the mesh, so it "
                                   "has no stored value"
                                << DescribeLocation(values));
  } else {
    inListOrder = true;
  }
  const StdVector<UInt>& positions = *positionsOf;

  // Also catches lists that carry no flag but turn out to be in order. The walk stops at the first
  // position that differs from its index.
  bool identical = stored == m;
  for (UInt i = 0; i < m && identical && !inListOrder; ++i)
    identical = positions[i] == i;
  if (identical && result.GetEntryType() == DOUBLE) {
    // Stored in list order: read straight into the container.
    auto* real = dynamic_cast<Result<double>*>(&result);
    if (!real)
      RaiseError("Result container of '" << info.resultName << "' is not real");
    // Here stored equals m, so a dataset that passes has exactly the d * m values the container is
    // sized for. The check has to come first because the read below writes through a bare pointer.
    CheckValueShape(values, "Real", stored, d);
    real->data.Resize(d * m);
    // An empty list has no values to read, so the dataset read is left out.
    if (d * m > 0)
      ReadDataSet(values, "Real", real->data.GetPointer(), std::size_t(d) * m);
    return;
  }
  // Element values are in list order: their positions are 0, 1, 2, ...
  if (positionsOf == &identity) {
    identity.Resize(m);
    for (UInt i = 0; i < m; ++i)
      identity[i] = i;
  }
  StdVector<double> re, im;
  ReadValues(values, "Real", stored, d, re);
  if (result.GetEntryType() == DOUBLE) {
    auto* real = dynamic_cast<Result<double>*>(&result);
    if (!real)
      RaiseError("Result container of '" << info.resultName << "' is not real");
    real->data.Resize(d * m);
    for (UInt i = 0; i < m; ++i)
      for (UInt j = 0; j < d; ++j)
        real->data[d * i + j] = re[d * positions[i] + j];
  } else {
    auto* cplx = dynamic_cast<Result<std::complex<double>>*>(&result);
    if (!cplx)
      RaiseError("Result container of '" << info.resultName << "' is not complex");
    // Imag must have the same shape as Real, so one index serves both.
    ReadValues(values, "Imag", stored, d, im);
    cplx->data.Resize(d * m);
    for (UInt i = 0; i < m; ++i)
      for (UInt j = 0; j < d; ++j)
        cplx->data[d * i + j] = {re[d * positions[i] + j], im[d * positions[i] + j]};
  }
}

// Gives the name of the group that holds an entity's history. Nodes and elements are named by
// their number in the file, all other entities by their identifier.
std::string SimInputHDF5::HistoryEntityName(const EntityIterator& it,
                                            const std::string& entityGroup) {
  if (entityGroup == "Nodes" || entityGroup == "Elements") {
    const bool nodes = entityGroup == "Nodes";
    UInt num = nodes ? it.GetNode() : it.GetElemNum();
    // When the grid numbers differ from those in the file, the number is translated back first. If
    // grid node 105 was node 5 in the file, the group is "5"; looking up "105" would miss it or
    // find another node.
    if (!sameNumbering_) {
      const NumberMap& map = nodes ? gridToFileNode_ : gridToFileElem_;
      const auto found = map.find(num);
      if (found == map.end())
        RaiseError("The " << (nodes ? "node " : "element ") << num
                          << " of the grid was not read from '" << fileName
                          << "', so it has no history values there");
      num = found->second;
    }
    return std::to_string(num);
  }
  return it.GetIdString();
}

// Each entity has its own group with one row per step, unlike mesh results, where a step has one
// row per entity. One step is thus gathered by taking the same row k from every entity.
void SimInputHDF5::GetHistoryResult(UInt sequenceStep, UInt stepNum, BaseResult& result) {
  const std::shared_ptr<ResultInfo>& info = result.resultInfo;
  HDF5Handle ms(GetMultiStepGroup(fileId_, sequenceStep, true));
  HDF5Handle res(OpenGroup(ms, info->resultName));
  const std::string entityGroup = HDF5EntityGroupEnum.ToString(info->definedOn);
  HDF5Handle entities(OpenGroup(res, entityGroup));

  // Row k of every entity's datasets belongs to entry k of StepNumbers,
  // which GetStepValues takes only when they ascend, each step once: the
  // row of a step is its rank among them.
  HDF5Handle desc(OpenGroup(ms, "ResultDescription/" + info->resultName));
  std::map<UInt, double> steps;
  GetStepValues(sequenceStep, info, steps, true);
  const auto found = steps.find(stepNum);
  if (found == steps.end())
    RaisePlainError("Step " << stepNum << " is not among the StepNumbers of history result '"
                            << info->resultName << "'" << DescribeLocation(desc));
  // The map is sorted by step number, so the distance from its start is the rank. With StepNumbers
  // 1, 5 and 10, step 10 gives k = 2 and rows = 3.
  const UInt k = static_cast<UInt>(std::distance(steps.begin(), found));
  const UInt rows = static_cast<UInt>(steps.size());

  const UInt d = info->dofNames.GetSize();
  const UInt m = result.entityList->GetSize();
  auto* real = dynamic_cast<Result<double>*>(&result);
  auto* cplx = dynamic_cast<Result<std::complex<double>>*>(&result);
  // The cast that must succeed depends on the entry type. After this check real alone decides
  // between the two kinds, and cplx is valid whenever real is null.
  if (result.GetEntryType() == DOUBLE ? !real : !cplx)
    RaiseError("Result container of '" << info->resultName << "' does not match its value type");
  if (real)
    real->data.Resize(d * m);
  else
    cplx->data.Resize(d * m);
  StdVector<double> re, im;
  for (EntityIterator it = result.entityList->GetIterator(); !it.IsEnd(); ++it) {
    HDF5Handle entity(OpenGroup(entities, HistoryEntityName(it, entityGroup)));
    // Reads all steps of the entity although only row k is used; the shape check against rows
    // guarantees that row k exists.
    ReadValues(entity, "Real", rows, d, re);
    // The target row is the entity's position in the list, not its number.
    const UInt p = it.GetPos();
    if (real) {
      for (UInt j = 0; j < d; ++j)
        real->data[d * p + j] = re[k * d + j];
    } else {
      ReadValues(entity, "Imag", rows, d, im);
      for (UInt j = 0; j < d; ++j)
        cplx->data[d * p + j] = {re[k * d + j], im[k * d + j]};
    }
  }
}

} // namespace Tessaron
