#ifndef TESSARON_VRTTOOL_MODES_MODESUPPORT_HH
#define TESSARON_VRTTOOL_MODES_MODESUPPORT_HH

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataInOut/SimInput.hh"
#include "DataInOut/SimOutput.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/AnalysisTypes.hh"
#include "vrttool/modes/ModeIO.hh"

namespace Tessaron {

using AnalysisMap = std::map<UInt, BasePDEEnums::AnalysisType>;
using LastStepMap = std::map<UInt, UInt>;
using StepValueMap = std::map<UInt, double>;

//! The two readers of a comparison; ends the run with exit code 1 when
//! either cannot deliver results.
void RequireResults(const SimInput& ref, const SimInput& test, const ModeIO& io);

//! What a mode does with a grid: compares result values on its entity
//! lists only; also hands those lists to a writer, which takes their
//! elements; or writes or evaluates the grid's elements. The first takes a
//! value grid (counts, regions and their nodes) where the file allows one;
//! only the last needs the repair of inverted elements (and the screening
//! of every element behind it).
enum class GridUse { VALUES, LISTS, ELEMENTS };

//! Opens the reader and fills a new grid of the given dimension with its
//! mesh (dim 0: the reader's own dimension).
std::unique_ptr<GridVRT> ReadGrid(SimInput& reader, UInt dim, const ModeIO& io,
                                  GridUse use = GridUse::ELEMENTS);

//! ReadGrid for a comparison: for VALUES a value grid when the parameters
//! and the file allow one, else the full grid.
std::unique_ptr<Grid> ReadComparisonGrid(SimInput& reader, UInt dim, const ModeIO& io,
                                         GridUse use);

//! The readers of the files of a run and the grids read from them, per role
//! ("ref", "test") and file name, so that a later pass takes them instead
//! of reading the mesh again.
class FileCache {
public:
  //! The reader of the file in that role: io.makeReader's on first use.
  std::shared_ptr<SimInput> GetReader(const ModeIO& io, const std::string& role,
                                   const std::string& fileName);
  //! The grid of that reader: ReadComparisonGrid's on first use. A later
  //! use that needs more gets it: a value grid is read again as a full
  //! grid (with a reader of its own), a full grid read without the repair
  //! of inverted elements gets it.
  Grid& GetGrid(const ModeIO& io, const std::string& role, const std::string& fileName, UInt dim,
                GridUse use);

private:
  struct Entry {
    std::shared_ptr<SimInput> reader;
    std::unique_ptr<Grid> grid;
    GridUse use = GridUse::VALUES;
    //! Readers and grids that a later use replaced; kept, since results of
    //! earlier passes may still name their entity lists.
    std::vector<std::shared_ptr<SimInput>> oldReaders;
    std::vector<std::unique_ptr<Grid>> oldGrids;
  };
  std::map<std::pair<std::string, std::string>, Entry> entries_;
};

//! A file's reader and grid of one pass: from io.files when set, else read
//! for this pass alone (held here).
class PassFile {
public:
  PassFile(const ModeIO& io, const std::string& role, const std::string& fileName);
  SimInput& Reader() const { return *reader_; }
  const std::shared_ptr<SimInput>& ReaderPtr() const { return reader_; }
  //! The grid, read on first use with the dimension (0: the reader's own);
  //! the reader is the grid's from then on (Reader() after this call).
  Grid& GetGrid(UInt dim, GridUse use);
  const std::string& FileName() const { return fileName_; }

private:
  const ModeIO& io_;
  std::string role_;
  std::string fileName_;
  std::shared_ptr<SimInput> reader_;
  std::unique_ptr<Grid> ownGrid_;
};

//! The grid of the file under test, read with the dimension of the
//! reference's (read before). When the reading fails and the two files'
//! meshes have different dimensions, the refusal names both files and
//! their dimensions.
Grid& GetTestGrid(PassFile& test, const PassFile& ref, GridUse use);

//! The name of an analysis type ("static", "buckling", ...).
std::string AnalysisName(BasePDEEnums::AnalysisType type);

//! Whether results of this analysis type hold real values.
bool IsRealAnalysis(BasePDEEnums::AnalysisType type);

//! A new Result<double> (real) or Result<complex> with descriptor and list.
std::shared_ptr<BaseResult> MakeResult(bool real, std::shared_ptr<ResultInfo> info,
                                       std::shared_ptr<EntityList> list);

//! The result of the file under test that corresponds to ref: the first of
//! the same result type, or of the same name when ref's type is 0; a
//! missing one is an error naming testFile.
std::shared_ptr<ResultInfo> FindPartner(const ResultInfo& ref,
                                        const StdVector<std::shared_ptr<ResultInfo>>& tests,
                                        const std::string& testFile);

//! Whether the step values t (file under test) and r (reference) differ by
//! more than 1e-4 relative to t; values that are not numbers differ.
bool StepValuesDiffer(double t, double r);

//! " (step s of the reference is missing in the file under test)" for the
//! first such step, else the same for the first step only the file under
//! test has; empty when both list the same steps.
std::string DescribeMissingStep(const StepValueMap& test, const StepValueMap& ref);

//! The step maps of a result (named by partner) and of its reference must
//! list the same steps; valuesDiffer is called (and is expected to raise)
//! for the first step whose values differ (StepValuesDiffer).
void CheckSameSteps(const ResultInfo& partner, const StepValueMap& test, const StepValueMap& ref,
                    const std::function<void(UInt step, double t, double r)>& valuesDiffer);

//! Whether a real or complex result holds a value that is not a number.
bool ContainsNaN(BaseResult& result);

//! The number of values a result holds.
UInt NumValues(BaseResult& result);

//! The path of the file a writer actually writes (the HDF5 writer adds its
//! extension), else the name it was given.
std::string WrittenFile(const SimOutput& writer, const std::string& fileName);

} // namespace Tessaron

#endif
