// The grid of a comparison of result values answers as the full grid of
// the same file: the same counts, entity lists and values, and for a file it
// cannot take (or a broken one) the full grid's read with its messages.

#include <complex>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/SimInOut/hdf5/Hdf5TestSupport.hh"
#include "Domain/Mesh/ElemList.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ValueGrid.hh"
#include "Domain/Results/Result.hh"
#include "vrttool/modes/ModeSupport.hh"

namespace Tessaron {
namespace {

using json = nlohmann::json;
using Complex = std::complex<double>;

const std::string SCRIPTS = VRT_MODES_SCRIPTS;

std::string DescribeList(const EntityList& list) {
  std::ostringstream out;
  out << list.GetName() << " of " << list.GetSize();
  if (const auto* nodes = dynamic_cast<const NodeList*>(&list))
    out << ", nodes " << nodes->GetNodes().Serialize(',');
  if (const auto* elems = dynamic_cast<const ElemList*>(&list))
    out << ", elements " << elems->GetElemNums().Serialize(',');
  return out.str();
}

//! Everything the result queries of one sequence step give, in order.
void LogResults(SimInput& reader, UInt ms, bool history, bool complex, std::ostream& log) {
  std::string current;
  Tessaron::Test::ReadEveryResult(
      reader, ms, history, complex,
      [&](const ResultInfo& info, const EntityList& list, UInt step, BaseResult& result) {
        const std::string heading = info.resultName + " on " + DescribeList(list);
        if (heading != current)
          log << heading << "\n";
        current = heading;
        log << " step " << step << ":";
        if (complex) {
          const Vector<Complex>& data = dynamic_cast<Result<Complex>&>(result).data;
          for (UInt i = 0; i < data.GetSize(); ++i)
            log << " " << data[i].real() << "+" << data[i].imag() << "i";
        } else {
          const Vector<double>& data = dynamic_cast<Result<double>&>(result).data;
          for (UInt i = 0; i < data.GetSize(); ++i)
            log << " " << data[i];
        }
        log << "\n";
      });
}

struct Outcome {
  std::string log;
  bool valueGrid = false;
};

//! The grid of the use and every result of the file on it, or the first
//! error of each part.
Outcome ReadWith(const std::string& file, GridUse use) {
  Outcome outcome;
  std::ostringstream log;
  log << std::setprecision(17);
  SimInputHDF5 reader(file, Tessaron::Test::ReaderSettings(), nullptr);
  ModeIO io;
  std::unique_ptr<Grid> grid;
  try {
    grid = ReadComparisonGrid(reader, 0, io, use);
  } catch (const Exception& e) {
    outcome.log = "mesh: " + e.GetMsg();
    return outcome;
  }
  outcome.valueGrid = dynamic_cast<ValueGrid*>(grid.get()) != nullptr;
  log << "grid of dimension " << grid->GetDim() << ": " << grid->GetNumNodes() << " nodes, "
      << grid->GetNumElems() << " elements\n";
  StdVector<std::string> regions;
  grid->GetRegionNames(regions);
  for (const std::string& name : regions) {
    const RegionIdType id = grid->GetRegionId(name, false);
    log << name << ": " << grid->GetNumNodes(id) << " nodes, " << grid->GetNumElems(id)
        << " elements\n";
  }
  const struct {
    const char* part;
    UInt ms;
    bool history, complex;
  } parts[] = {{"static", 1, false, false}, {"harmonic", 2, false, true}, {"history", 1, true, false}};
  for (const auto& part : parts) {
    log << part.part << ":\n";
    try {
      LogResults(reader, part.ms, part.history, part.complex, log);
    } catch (const Exception& e) {
      log << "error: " << e.GetMsg() << "\n";
    }
  }
  outcome.log = log.str();
  return outcome;
}

//! Files of a corpus listing (corpus.json beside them).
std::vector<std::string> CorpusFiles(const std::string& dir) {
  const json corpus = json::parse(Tessaron::Test::ReadFile(dir + "/corpus.json"));
  std::vector<std::string> files;
  for (const json& entry : corpus)
    files.push_back(dir + "/" + entry["file"].get<std::string>());
  return files;
}

class ComparisonGridTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Tessaron::Test::InitStartupTables();
    dir_ = new Tessaron::Test::TempDir();
    std::string out;
    const int rc = Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + SCRIPTS +
                                                  "/make_value_corpus.py '" +
                                                  dir_->Path().string() + "' 2>&1",
                                              &out);
    ASSERT_EQ(rc, 0) << out;
    Tessaron::Test::RunScript("make_fixtures.py '" + dir_->File("fixtures") + "'");
  }
  static void TearDownTestSuite() { delete dir_; }

  static Tessaron::Test::TempDir* dir_;
};

Tessaron::Test::TempDir* ComparisonGridTest::dir_ = nullptr;

// A good file of volume elements in regions takes the value grid; whatever
// a file holds, the counts, lists, values and messages are the full grid's.
TEST_F(ComparisonGridTest, FilesReadAsWithTheFullGrid) {
  const std::string cases = dir_->File("cases");
  const std::string fixtures = dir_->File("fixtures");
  const struct {
    std::string file;
    bool valueGrid;
  } files[] = {
      {cases + "/box.vrt", true},             // a 3-D mesh, one element in no region
      {cases + "/box_unsorted.vrt", false},   // region Nodes descending: refused by both
      {fixtures + "/quad4_plain.vrt", true},  // a plane mesh of two regions
      {cases + "/box_large.vrt", true},       // 9216 elements: several blocks of rows
      {cases + "/quad_lifted.vrt", false},    // a node off the plane: refused by both
      {fixtures + "/quad4_mesh.vrt", false},  // a named element group
      {fixtures + "/quad4_results.vrt", false},
      {fixtures + "/mixed.vrt", false},       // lines beside the plane elements
      {fixtures + "/hexa.vrt", false},        // a surface region of a QUAD8
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const Outcome full = ReadWith(f.file, GridUse::LISTS);
    const Outcome values = ReadWith(f.file, GridUse::VALUES);
    EXPECT_FALSE(full.valueGrid);
    EXPECT_EQ(values.valueGrid, f.valueGrid);
    EXPECT_EQ(values.log, full.log);
  }
}

// Every fault of the reader's broken-file corpus, in a mesh the value grid
// would take and in the corpus's own (with its element group), gives the
// outcome of the full grid: the same refusal at the same place.
TEST_F(ComparisonGridTest, BrokenFilesFailAsWithTheFullGrid) {
  for (const std::string& dir :
       {dir_->Path().string(), Tessaron::Test::DataFile("hdf5/bad")}) {
    const bool ownCorpus = dir == dir_->Path().string();
    for (const std::string& file : CorpusFiles(dir)) {
      SCOPED_TRACE(file);
      const Outcome full = ReadWith(file, GridUse::LISTS);
      const Outcome values = ReadWith(file, GridUse::VALUES);
      EXPECT_EQ(values.log, full.log);
      // The value grid is taken wherever the full grid reads the mesh
      // (most faults lie in the results), never beside an element group.
      const bool meshRead = full.log.rfind("mesh: ", 0) != 0;
      EXPECT_EQ(values.valueGrid, ownCorpus && meshRead);
    }
  }
}

// A later pass that needs elements gets a full grid, with a reader of its
// own; the value grid of the earlier pass stays valid.
TEST_F(ComparisonGridTest, CacheReadsAValueGridAgainForElements) {
  ModeIO io;
  std::vector<std::shared_ptr<SimInputHDF5>> made;
  io.makeReader = [&made](const std::string& file) -> std::shared_ptr<SimInput> {
    made.push_back(std::make_shared<SimInputHDF5>(file, Tessaron::Test::ReaderSettings(), nullptr));
    return made.back();
  };
  FileCache cache;
  const std::string file = dir_->File("cases") + "/box.vrt";
  Grid& values = cache.GetGrid(io, "ref", file, 0, GridUse::VALUES);
  ASSERT_NE(dynamic_cast<ValueGrid*>(&values), nullptr);
  EXPECT_EQ(&cache.GetGrid(io, "ref", file, 0, GridUse::VALUES), &values);
  ASSERT_EQ(made.size(), 1u);

  Grid& elements = cache.GetGrid(io, "ref", file, 0, GridUse::ELEMENTS);
  ASSERT_NE(dynamic_cast<GridVRT*>(&elements), nullptr);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(cache.GetReader(io, "ref", file), made[1]);
  EXPECT_EQ(elements.GetElem(4)->type, ET_HEXA8);
  EXPECT_EQ(values.GetNumElems(), elements.GetNumElems());
  StdVector<UInt> before, after;
  values.GetNodesByRegion(before, values.GetRegionId("solid", false));
  elements.GetNodesByRegion(after, elements.GetRegionId("solid", false));
  EXPECT_EQ(before.Serialize(','), after.Serialize(','));
  EXPECT_EQ(&cache.GetGrid(io, "ref", file, 0, GridUse::VALUES), &elements);
}

// The value grid keeps no geometry: asking for it is an error, not a crash.
TEST_F(ComparisonGridTest, ValueGridRefusesGeometryAndRecords) {
  SimInputHDF5 reader(dir_->File("cases") + "/box.vrt", Tessaron::Test::ReaderSettings(), nullptr);
  ModeIO io;
  std::unique_ptr<Grid> grid = ReadComparisonGrid(reader, 0, io, GridUse::VALUES);
  ASSERT_NE(dynamic_cast<ValueGrid*>(grid.get()), nullptr);
  Vector<double> point;
  StdVector<Elem*> elems;
  const std::string expected = "The grid of a comparison of result values keeps no coordinates, "
                               "connectivity or element records: ";
  for (const auto& query : std::vector<std::function<void()>>{
           [&] { grid->GetNodeCoordinate(point, 1, false); }, [&] { grid->GetElem(1); },
           [&] { grid->GetElems(elems, Grid::ALL_REGIONS); }, [&] { grid->MapNodesToElems(); }}) {
    const std::string message = Tessaron::Test::ErrorOf(query);
    EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
  }
}

} // namespace
} // namespace Tessaron
