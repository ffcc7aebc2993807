/*
 * Reads the files of a mode into grids and checks that the results and steps of two files can be
 * compared. A PassFile takes its reader and grid from the FileCache of its ModeIO, or holds its
 * own when there is none; either way the first read goes through ReadComparisonGrid, which chooses
 * between a value grid and a full one. Mismatches between the files are raised as errors, while a
 * reader without results ends the run.
 */
#include "vrttool/modes/ModeSupport.hh"

#include <cmath>
#include <ostream>

#include "DataInOut/SimInOut/GridRefusals.hh"
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "DataInOut/SimInOut/gmsh/SimOutputGmsh.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/Mesh/ValueGrid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/ToolExit.hh"

namespace Tessaron {

void RequireResults(const SimInput& ref, const SimInput& test, const ModeIO& io) {
  std::string refMessage, testMessage;
  // Both readers are asked before either answer is judged, so the output covers both files even
  // when only one is unfit.
  const bool refOk = PrintReaderInfo("reference results", ref, refMessage);
  const bool testOk = PrintReaderInfo("file under test", test, testMessage);
  if (refOk && testOk)
    return;
  *io.err << "Some input files are only capable of handling meshes, not results!\n\n";
  *io.err << refMessage << std::endl;
  *io.err << testMessage << std::endl;
  ExitTool(1);
}

namespace {

//! The full grid of an opened reader.
std::unique_ptr<GridVRT> ReadFullGrid(SimInput& reader, UInt dim, const ModeIO& io,
                                      GridUse use) {
  auto grid = std::make_unique<GridVRT>(dim, io.options, io.info, "default");
  // Set before the mesh is read and finished, so that the choice is in force during both steps.
  grid->SetRepairsOrientation(use == GridUse::ELEMENTS);
  reader.ReadMesh(grid.get());
  // The grid refuses what the file holds (a region without elements, say):
  // the message names the file.
  NameFileInGridRefusals(reader.GetFormatName(), reader.GetFileName(),
                         [&] { grid->FinishInit(); });
  return grid;
}

} // namespace

std::unique_ptr<GridVRT> ReadGrid(SimInput& reader, UInt dim, const ModeIO& io, GridUse use) {
  reader.InitModule();
  return ReadFullGrid(reader, dim == 0 ? reader.GetDim() : dim, io, use);
}

std::unique_ptr<Grid> ReadComparisonGrid(SimInput& reader, UInt dim, const ModeIO& io,
                                         GridUse use) {
  reader.InitModule();
  // The dimension is asked for only after InitModule has opened the reader.
  if (dim == 0)
    dim = reader.GetDim();
  if (use == GridUse::VALUES && ValueGrid::ParamsAllow(io.options)) {
    auto grid = std::make_unique<ValueGrid>(dim, io.options, io.info);
    // When the reader declines or FinishInit throws, the value grid is dropped and the same reader
    // reads the mesh again through ReadFullGrid, so a reader must allow ReadMesh after
    // ReadMeshValues. An exception from ReadMeshValues itself is not caught here.
    if (reader.ReadMeshValues(*grid)) {
      try {
        grid->FinishInit();
        return grid;
      } catch (const Exception&) {
        // The full grid refuses the mesh with its own message.
      }
    }
  }
  return ReadFullGrid(reader, dim, io, use);
}

std::shared_ptr<SimInput> FileCache::GetReader(const ModeIO& io, const std::string& role,
                                            const std::string& fileName) {
  // The role is part of the key: one file used as both "ref" and "test" gets two entries, each
  // with its own reader and grid. A makeReader that throws leaves the reader null, and the next
  // call tries again.
  Entry& entry = entries_[{role, fileName}];
  if (!entry.reader)
    entry.reader = io.makeReader(fileName);
  return entry.reader;
}

Grid& FileCache::GetGrid(const ModeIO& io, const std::string& role, const std::string& fileName,
                         UInt dim, GridUse use) {
  Entry& entry = entries_[{role, fileName}];
  if (!entry.reader)
    entry.reader = io.makeReader(fileName);
  // The dimension counts only when a mesh is read; a call served by a grid already held ignores
  // it.
  if (!entry.grid) {
    entry.grid = ReadComparisonGrid(*entry.reader, dim, io, use);
    entry.use = use;
    return *entry.grid;
  }
  // Relies on the order VALUES < LISTS < ELEMENTS in GridUse, where a later use covers the earlier
  // ones: a grid read for LISTS serves VALUES at once, while ELEMENTS goes on below.
  if (use <= entry.use)
    return *entry.grid;
  // The recorded use does not tell the kind of grid, since a request for VALUES may have fallen
  // back to a full one; only the cast does.
  auto* full = dynamic_cast<GridVRT*>(entry.grid.get());
  if (!full) {
    // A value grid has no elements to give: the file is read again.
    entry.oldReaders.push_back(entry.reader);
    // Moving the pointer leaves the grid object where it is, so references returned by earlier
    // calls stay valid.
    entry.oldGrids.push_back(std::move(entry.grid));
    entry.reader = io.makeReader(fileName);
    entry.grid = ReadGrid(*entry.reader, dim, io, use);
  } else if (use == GridUse::ELEMENTS) {
    // A full grid is upgraded in place, without a second read, so its earlier users see the
    // reoriented elements too.
    full->ReorientElems(Grid::NO_REGION);
    full->SetRepairsOrientation(true);
  }
  // A full grid that was read for VALUES already serves LISTS; then this line is the only change.
  entry.use = use;
  return *entry.grid;
}

// Only a reference to io is kept, so io must outlive this object.
PassFile::PassFile(const ModeIO& io, const std::string& role, const std::string& fileName)
    : io_(io), role_(role), fileName_(fileName) {
  reader_ = io.files ? io.files->GetReader(io, role, fileName) : io.makeReader(fileName);
}

Grid& PassFile::GetGrid(UInt dim, GridUse use) {
  if (io_.files) {
    Grid& grid = io_.files->GetGrid(io_, role_, fileName_, dim, use);
    // A grid read again for this use comes with a reader of its own.
    reader_ = io_.files->GetReader(io_, role_, fileName_);
    return grid;
  }
  // Without a cache the first call settles both dimension and use; later calls get the same grid
  // whatever they ask for, so the most demanding use has to come first.
  if (!ownGrid_)
    ownGrid_ = ReadComparisonGrid(*reader_, dim, io_, use);
  return *ownGrid_;
}

Grid& GetTestGrid(PassFile& test, const PassFile& ref, GridUse use) {
  const UInt refDim = ref.Reader().GetDim();
  try {
    return test.GetGrid(refDim, use);
  } catch (const Exception& e) {
    const UInt testDim = test.Reader().GetDim();
    // With an unknown (0) or equal dimension the cause lies elsewhere, and the original exception
    // goes on unchanged. A 3-D reference against a 2-D test file gets the message below, with the
    // first error as its cause.
    if (refDim == 0 || testDim == 0 || testDim == refDim)
      throw;
    RaiseErrorWithCause(e, "The reference file '" << ref.FileName() << "' holds a " << refDim
                                                  << "-D mesh, the file under test '"
                                                  << test.FileName() << "' a " << testDim
                                                  << "-D mesh: they cannot be compared");
  }
}

std::string AnalysisName(BasePDEEnums::AnalysisType type) {
  switch (type) {
  case BasePDEEnums::UNDEFINED: return "undefined";
  case BasePDEEnums::STATIC: return "static";
  case BasePDEEnums::TRANSIENT: return "transient";
  case BasePDEEnums::HARMONIC: return "harmonic";
  case BasePDEEnums::MULTIHARMONIC: return "multiharmonic";
  case BasePDEEnums::EIGEN_FREQUENCY: return "eigenFrequency";
  case BasePDEEnums::INVERSE_SOURCE: return "inverseSource";
  case BasePDEEnums::MULTI_SEQUENCE: return "multiSequence";
  case BasePDEEnums::BUCKLING: return "buckling";
  case BasePDEEnums::EIGEN_VALUE: return "eigenValue";
  case BasePDEEnums::HARMONIC25D: return "harmonic25d";
  }
  // Reached only by a value without a case above, which is then shown by its number.
  return "analysis type " + std::to_string(static_cast<int>(type));
}

bool IsRealAnalysis(BasePDEEnums::AnalysisType type) {
  return type == BasePDEEnums::STATIC || type == BasePDEEnums::TRANSIENT;
}

std::shared_ptr<BaseResult> MakeResult(bool real, std::shared_ptr<ResultInfo> info,
                                       std::shared_ptr<EntityList> list) {
  std::shared_ptr<BaseResult> result;
  if (real)
    result = std::make_shared<Result<double>>();
  else
    result = std::make_shared<Result<std::complex<double>>>();
  result->resultInfo = std::move(info);
  result->entityList = std::move(list);
  return result;
}

std::shared_ptr<ResultInfo> FindPartner(const ResultInfo& ref,
                                        const StdVector<std::shared_ptr<ResultInfo>>& tests,
                                        const std::string& testFile) {
  for (UInt i = 0; i < tests.GetSize(); ++i) {
    const ResultInfo& candidate = *tests[i];
    // A reference with a nonzero type is matched by type alone: a candidate of the same name but
    // another type does not count.
    const bool match = static_cast<int>(ref.resultType) != 0
                           ? candidate.resultType == ref.resultType
                           : candidate.resultName == ref.resultName;
    if (match)
      return tests[i];
  }
  RaiseError("Result '" << ref.resultName << "' is missing in file '" << testFile << "'.");
}

bool StepValuesDiffer(double t, double r) {
  // Lets two zeros or two equal infinities pass, which would give NaN in the division below.
  if (t == r)
    return false;
  // The negated <= makes NaN count as different. For t = 100, r = 100.005 gives 5e-5 and agrees, r
  // = 100.02 gives 2e-4 and differs; for t = 0 any other r differs, as the quotient is infinite.
  return !(std::abs(t - r) / std::abs(t) <= 1e-4);
}

std::string DescribeMissingStep(const StepValueMap& test, const StepValueMap& ref) {
  // Reference steps come first: with reference steps 1, 2, 3 and test steps 1, 3, 4 the text names
  // step 2, not step 4.
  for (const auto& step : ref)
    if (!test.count(step.first))
      return " (step " + std::to_string(step.first) +
             " of the reference is missing in the file under test)";
  for (const auto& step : test)
    if (!ref.count(step.first))
      return " (step " + std::to_string(step.first) +
             " of the file under test is missing in the reference)";
  return "";
}

namespace {

bool IsNaN(double x) { return std::isnan(x); }
bool IsNaN(const std::complex<double>& x) { return std::isnan(x.real()) || std::isnan(x.imag()); }

template <class T>
bool AnyNaN(const Vector<T>& v) {
  for (UInt i = 0; i < v.GetSize(); ++i)
    if (IsNaN(v[i]))
      return true;
  return false;
}

} // namespace

bool ContainsNaN(BaseResult& result) {
  if (auto* real = dynamic_cast<Result<double>*>(&result))
    return AnyNaN(real->data);
  if (auto* complex = dynamic_cast<Result<std::complex<double>>*>(&result))
    return AnyNaN(complex->data);
  // A result that is neither Result<double> nor its complex counterpart is reported as holding no
  // NaN.
  return false;
}

UInt NumValues(BaseResult& result) { return result.GetSingleVector()->GetSize(); }

void CheckSameSteps(const ResultInfo& partner, const StepValueMap& test, const StepValueMap& ref,
                    const std::function<void(UInt step, double t, double r)>& valuesDiffer) {
  // Equal sizes are needed by the loop below, which tests only t against its end.
  if (test.size() != ref.size())
    RaiseError("Result '" << partner.resultName << "' has " << test.size()
                          << " step(s) but the reference has " << ref.size()
                          << DescribeMissingStep(test, ref));
  // Both maps run in ascending step order, so the first unequal pair of keys proves that the lists
  // differ: 1, 2, 3 against 1, 2, 4 stops at the third pair.
  for (auto t = test.begin(), r = ref.begin(); t != test.end(); ++t, ++r) {
    if (t->first != r->first)
      RaiseError("Encountered different result steps for result "
                 << partner.resultName << DescribeMissingStep(test, ref));
    // Should valuesDiffer return instead of raising, the loop goes on and calls it for later
    // differing steps as well.
    if (StepValuesDiffer(t->second, r->second))
      valuesDiffer(r->first, t->second, r->second);
  }
}

std::string WrittenFile(const SimOutput& writer, const std::string& fileName) {
  // The output guard compares this path with the run's inputs, so a writer that changes the name
  // it was given needs a branch here.
  if (const auto* hdf5 = dynamic_cast<const SimOutputHDF5*>(&writer))
    return hdf5->GetFilePath();
  if (const auto* gmsh = dynamic_cast<const SimOutputGmsh*>(&writer))
    return gmsh->GetFilePath();
  if (const auto* unv = dynamic_cast<const SimOutputUnv*>(&writer))
    return unv->GetFilePath();
  return fileName;
}

} // namespace Tessaron
