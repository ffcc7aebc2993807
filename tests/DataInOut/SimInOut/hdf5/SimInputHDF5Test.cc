// The reader against files built by h5py (make_fixtures.py), which also
// writes the values numpy holds for them (expected.json).

#include <complex>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ValueGrid.hh"
#include "Domain/Results/Result.hh"
#include "Hdf5TestSupport.hh"
#include "support/CapturedOutput.hh"

namespace Tessaron {
namespace {

using json = nlohmann::json;
using Complex = std::complex<double>;
using Tessaron::Test::ErrorOf;
using Tessaron::Test::OpenFile;
using Tessaron::Test::OpenedFile;

// Builds the fixture files once for the whole suite and shares them, with numpy's values, through
// static members. Tests may add files to the folder but must not change the shared ones, because
// the order of the tests would then matter.
class SimInputHDF5Test : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new Tessaron::Test::TempDir();
    // The folder has to exist before the script writes into it, and expected.json exists only once
    // the script has run. The quotes keep a folder name with blanks together as one argument.
    Tessaron::Test::RunScript("make_fixtures.py '" + dir_->Path().string() + "'");
    expected_ = new json(json::parse(Tessaron::Test::ReadFile(dir_->File("expected.json"))));
  }
  static void TearDownTestSuite() {
    delete expected_;
    delete dir_;
  }
  static std::string File(const std::string& name) { return dir_->File(name); }
  // The pointer is to a non-const json, so asking for a name that is not there adds a null entry
  // instead of throwing. The name must be a key of expected.json, which is the file name with its
  // extension.
  static const json& Expected(const std::string& name) { return (*expected_)[name]; }

  static Tessaron::Test::TempDir* dir_;
  static json* expected_;
};

Tessaron::Test::TempDir* SimInputHDF5Test::dir_ = nullptr;
json* SimInputHDF5Test::expected_ = nullptr;

std::string Captured(const std::function<void()>& fn) { return Tessaron::Test::CapturedStdout(fn); }

// Turns the list into a std::vector, so that gtest compares length, order and numbers in one step
// and prints both sides on failure.
std::vector<UInt> Std(const StdVector<UInt>& v) { return {v.begin(), v.end()}; }

// Throws a json type error when j is null or not an array, so a missing list ends the test instead
// of counting as empty.
std::vector<UInt> Numbers(const json& j) { return j.get<std::vector<UInt>>(); }

// Compares a grid with the expected mesh entry by entry. Grid numbers start at 1 and json rows at
// 0, so row n describes node n + 1. This holds only for a file read whole into an empty grid,
// where the file's numbers are kept. A failed ASSERT leaves this function but not the test that
// called it.
void CheckMesh(const Grid& grid, const json& mesh) {
  EXPECT_EQ(grid.GetDim(), mesh["dim"].get<UInt>());
  const auto& coords = mesh["coordinates"];
  // The counts are asserted first, because the loops below run over the json rows and ask the grid
  // for each of those numbers.
  ASSERT_EQ(grid.GetNumNodes(), coords.size());
  for (UInt n = 0; n < coords.size(); ++n) {
    Vector<double> c;
    grid.GetNodeCoordinate3D(c, n + 1, false);
    for (UInt k = 0; k < 3; ++k)
      EXPECT_EQ(c[k], coords[n][k].get<double>()) << "node " << n + 1;
  }
  const auto& types = mesh["types"];
  ASSERT_EQ(grid.GetNumElems(), types.size());
  for (UInt e = 0; e < types.size(); ++e) {
    const Elem* elem = grid.GetElem(e + 1);
    EXPECT_EQ(static_cast<int>(elem->type), types[e].get<int>()) << "element " << e + 1;
    const std::vector<UInt> row = Numbers(mesh["connectivity"][e]);
    // The whole vectors are compared, so an element with too many nodes, or with its nodes in
    // another order, fails too.
    EXPECT_EQ(Std(elem->connect), row) << "element " << e + 1;
  }
  for (const auto& [name, region] : mesh["regions"].items()) {
    SCOPED_TRACE(name);
    const RegionIdType id = grid.GetRegionId(name, false);
    StdVector<UInt> elems, nodes;
    grid.GetElemNumsByRegion(elems, id);
    grid.GetNodesByRegion(nodes, id);
    // The lists are compared unsorted: the order in which the grid returns a region's elements and
    // nodes is part of what is checked.
    EXPECT_EQ(Std(elems), Numbers(region["elements"]));
    EXPECT_EQ(Std(nodes), Numbers(region["nodes"]));
  }
  for (const auto& [name, nodes] : mesh["nodeGroups"].items()) {
    StdVector<UInt> got;
    grid.GetNodesByName(got, name);
    EXPECT_EQ(Std(got), Numbers(nodes)) << name;
  }
  for (const auto& [name, group] : mesh["elemGroups"].items()) {
    StdVector<UInt> got;
    grid.GetElemNumsByName(got, name);
    EXPECT_EQ(Std(got), Numbers(group["elements"])) << name;
  }
}

TEST_F(SimInputHDF5Test, MeshesAreReadAsNumpyHoldsThem) {
  for (const char* name : {"quad4_mesh.vrt", "quad4_results.vrt", "mixed.vrt", "hexa.vrt"}) {
    SCOPED_TRACE(name);
    OpenedFile f = OpenFile(File(name));
    EXPECT_EQ(f.reader->GetDim(), Expected(name)["mesh"]["dim"].get<UInt>());
    EXPECT_TRUE(f.reader->Supports(SimInput::MESH));
    // Support for results is a property of the reader and not of the file: quad4_mesh.vrt holds no
    // results, and the answer is still expected to be true.
    EXPECT_TRUE(f.reader->Supports(SimInput::RESULTS));
    CheckMesh(*f.grid, Expected(name)["mesh"]);
  }
}

// A comparison reads counts, region lists and element data, and a
// conversion writes the grid again: none of that needs element records,
// and the records made afterwards hold what the file holds.
TEST_F(SimInputHDF5Test, ComparisonAndWriterReadsMakeNoElementRecords) {
  for (const char* name : {"quad4_mesh.vrt", "quad4_plain.vrt"}) {
    SCOPED_TRACE(name);
    OpenedFile f = OpenFile(File(name));
    GridVRT& grid = *f.grid;
    const json& mesh = Expected(name)["mesh"];
    const auto& types = mesh["types"];
    ASSERT_EQ(grid.GetNumElems(), types.size());
    // Starts as "no region" for all elements and is filled from the region lists below, so an
    // element that no region lists is expected to report NO_REGION.
    std::vector<RegionIdType> regionOf(types.size(), Grid::NO_REGION);
    for (const auto& [region, lists] : mesh["regions"].items()) {
      const RegionIdType id = grid.GetRegionId(region, false);
      StdVector<UInt> elems, nodes;
      grid.GetElemNumsByRegion(elems, id);
      grid.GetNodesByRegion(nodes, id);
      EXPECT_EQ(Std(elems), Numbers(lists["elements"])) << region;
      EXPECT_EQ(Std(nodes), Numbers(lists["nodes"])) << region;
      EXPECT_EQ(grid.GetNumElems(id), lists["elements"].size()) << region;
      EXPECT_EQ(grid.GetNumNodes(id), lists["nodes"].size()) << region;
      // Element numbers count from 1 and regionOf from 0, so element 5 is kept at index 4.
      for (UInt e : Numbers(lists["elements"]))
        regionOf[e - 1] = id;
    }
    // GetElemData gets a bare pointer without a length, so the buffer must have room for the
    // largest element of the grid.
    std::vector<UInt> connect(grid.GetMaxNumNodesPerElem());
    for (UInt e = 0; e < types.size(); ++e) {
      FEType type = ET_UNDEF;
      RegionIdType region = Grid::NO_REGION;
      grid.GetElemData(e + 1, type, region, connect.data());
      const std::vector<UInt> row = Numbers(mesh["connectivity"][e]);
      EXPECT_EQ(static_cast<int>(type), types[e].get<int>()) << "element " << e + 1;
      EXPECT_EQ(region, regionOf[e]) << "element " << e + 1;
      EXPECT_EQ(grid.GetElemRegion(e + 1), regionOf[e]) << "element " << e + 1;
      // Only the first row.size() entries belong to this element. The ones behind them may be left
      // over from an earlier element with more nodes.
      EXPECT_EQ(std::vector<UInt>(connect.begin(), connect.begin() + row.size()), row)
          << "element " << e + 1;
    }
    if (mesh["elemGroups"].empty()) {
      // Named element groups are written from their records.
      Tessaron::Test::TempDir out;
      auto settings = Tessaron::Test::ReaderSettings();
      Tessaron::Test::SetChild(settings, "directory", out.Path().string());
      SimOutputHDF5 writer("again", settings, nullptr, false);
      writer.Init(&grid, true);
      writer.Finalize();
    }
    // This check has to come before CheckMesh, whose element queries make the records. Calling
    // CheckMesh or GetElem earlier in the test would make it fail.
    EXPECT_FALSE(grid.HasElemRecords());
    CheckMesh(grid, mesh);
    EXPECT_TRUE(grid.HasElemRecords());
  }
}

//! Compares every result value of every step of every sequence step of one
//! kind with expected.json.
void CheckResults(SimInputHDF5& reader, const json& multiSteps, bool history) {
  std::map<UInt, SimInput::AnalysisType> analysis;
  std::map<UInt, UInt> last;
  reader.GetNumMultiSequenceSteps(analysis, last, history);
  // Counts the sequence steps that have results of the wanted kind. The final size checks compare
  // it with the reader's maps, which shows steps reported by the reader that the file does not
  // have.
  UInt expectedSteps = 0;
  for (const auto& [ms, exp] : multiSteps.items()) {
    const json& results = exp[history ? "history" : "mesh"];
    if (results.empty())
      continue;
    ++expectedSteps;
    // The json keys are strings, so "2" becomes sequence step 2 here.
    const UInt n = std::stoul(ms);
    SCOPED_TRACE("sequence step " + ms);
    // Asserted before analysis[n] is used, because operator[] on a std::map would insert a default
    // entry for a missing step and so also spoil the size check at the end.
    ASSERT_EQ(analysis.count(n), 1u);
    EXPECT_EQ(AnalysisTypeEnum.ToString(analysis[n]), exp["analysis"].get<std::string>());
    EXPECT_EQ(last[n], exp["lastStepNum"].get<UInt>());

    StdVector<std::shared_ptr<ResultInfo>> infos;
    reader.GetResultTypes(n, infos, history);
    ASSERT_EQ(infos.GetSize(), results.size());
    for (const auto& info : infos) {
      const json& res = results[info->resultName];
      SCOPED_TRACE(info->resultName);
      ASSERT_FALSE(res.is_null());
      EXPECT_EQ(std::vector<std::string>(info->dofNames.begin(), info->dofNames.end()),
                res["dofNames"].get<std::vector<std::string>>());
      EXPECT_EQ(info->unit, res["unit"].get<std::string>());
      EXPECT_EQ(EntityUnknownTypeEnum.ToString(info->definedOn),
                res["definedOnName"].get<std::string>());
      // Expected for real results as well, not just for complex ones.
      EXPECT_EQ(info->complexFormat, REAL_IMAG);
      EXPECT_EQ(info->resultType, SolutionTypeEnum.Parse(info->resultName,
                                                         static_cast<SolutionType>(0)));

      std::map<UInt, double> steps;
      reader.GetStepValues(n, info, steps, history);
      // The two arrays run in parallel: values[i] is the time or frequency of step number
      // numbers[i]. The reader returns the same pairs as a map keyed by the step number.
      const auto numbers = res["stepNumbers"].get<std::vector<UInt>>();
      const auto values = res["stepValues"].get<std::vector<double>>();
      ASSERT_EQ(steps.size(), numbers.size());
      for (UInt i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(steps[numbers[i]], values[i]);

      StdVector<std::shared_ptr<EntityList>> lists;
      reader.GetResultEntities(n, info, lists, history);
      ASSERT_EQ(lists.GetSize(), res["entityNames"].size());
      // Values per entity. A result on m entities has m * d numbers, entity by entity: with d = 2
      // the second entity starts at index 2.
      const UInt d = info->dofNames.GetSize();
      for (UInt l = 0; l < lists.GetSize(); ++l) {
        const std::string list = lists[l]->GetName();
        // The lists must come in the order of entityNames, since l indexes both.
        EXPECT_EQ(list, res["entityNames"][l].get<std::string>());
        for (UInt k = 0; k < numbers.size(); ++k) {
          const UInt step = numbers[k];
          // The tool reads static and transient steps as real values.
          const bool real = analysis[n] == BasePDEEnums::STATIC ||
                            analysis[n] == BasePDEEnums::TRANSIENT;
          // A new container for each step and list, so that no value of an earlier read can make a
          // later comparison pass.
          std::shared_ptr<BaseResult> result;
          if (real)
            result = std::make_shared<Result<double>>();
          else
            result = std::make_shared<Result<Complex>>();
          result->resultInfo = info;
          result->entityList = lists[l];
          reader.GetResult(n, step, result, history);
          std::vector<double> re, im;
          // The two kinds are laid out differently in expected.json. History values are held per
          // entity, then by step index k and component j, and have to be gathered in the order of
          // the list's iterator. Mesh values are one flat block per step number and list.
          if (history) {
            UInt p = 0;
            for (EntityIterator it = lists[l]->GetIterator(); !it.IsEnd(); ++it, ++p) {
              const json& entity = res["values"][it.GetIdString()];
              for (UInt j = 0; j < d; ++j) {
                re.push_back(entity["real"][k][j].get<double>());
                // A result without imaginary parts has null here, and zeros stand in for them so
                // that re and im keep the same length.
                im.push_back(entity["imag"].is_null() ? 0.0 : entity["imag"][k][j].get<double>());
              }
            }
          } else {
            const json& block = res["values"][std::to_string(step)][list];
            re = block["real"].get<std::vector<double>>();
            im = block["imag"].is_null() ? std::vector<double>(re.size(), 0.0)
                                         : block["imag"].get<std::vector<double>>();
          }
          const UInt m = lists[l]->GetSize();
          // Guards the loops below, which index re, im and the result's data up to m * d.
          ASSERT_EQ(re.size(), m * d);
          if (real) {
            // The cast to a reference throws std::bad_cast if the container is of another type
            // after the read, so a wrong type cannot be mistaken for empty data.
            const auto& data = dynamic_cast<Result<double>&>(*result).data;
            ASSERT_EQ(data.GetSize(), m * d);
            // ASSERT stops at the first wrong value, which keeps a shifted block from printing one
            // failure for each of its entries.
            for (UInt i = 0; i < m * d; ++i)
              ASSERT_EQ(data[i], re[i]) << list << " step " << step << " entry " << i;
          } else {
            const auto& data = dynamic_cast<Result<Complex>&>(*result).data;
            ASSERT_EQ(data.GetSize(), m * d);
            for (UInt i = 0; i < m * d; ++i)
              ASSERT_EQ(data[i], Complex(re[i], im[i])) << list << " step " << step << " entry " << i;
          }
        }
      }
    }
  }
  // Relies on analysis having been indexed only with steps that were found in it, as the check
  // inside the loop ensures.
  EXPECT_EQ(analysis.size(), expectedSteps);
  EXPECT_EQ(last.size(), expectedSteps);
}

TEST_F(SimInputHDF5Test, MeshResultsAreReadAsNumpyHoldsThem) {
  for (const char* name : {"quad4_results.vrt", "quad4_ext.vrt"}) {
    SCOPED_TRACE(name);
    OpenedFile f = OpenFile(File(name));
    CheckResults(*f.reader, Expected(name)["multiSteps"], false);
  }
}

TEST_F(SimInputHDF5Test, HistoryResultsAreReadAsNumpyHoldsThem) {
  // Only this file is used here, because quad4_ext.vrt, the other file with results, has no
  // history.
  OpenedFile f = OpenFile(File("quad4_results.vrt"));
  CheckResults(*f.reader, Expected("quad4_results.vrt")["multiSteps"], true);
}

TEST_F(SimInputHDF5Test, ComplexValuesIntoARealContainerGiveTheRealParts) {
  OpenedFile f = OpenFile(File("quad4_results.vrt"));
  StdVector<std::shared_ptr<ResultInfo>> infos;
  // Sequence step 2 is the one with complex values. It has a single mesh result, mechDisplacement,
  // which is why infos[0] can be taken without a search.
  f.reader->GetResultTypes(2, infos, false);
  ASSERT_EQ(infos.GetSize(), 1u);
  auto result = std::make_shared<Result<double>>();
  result->resultInfo = infos[0];
  // The list is taken from the grid by its name and not from GetResultEntities, so GetResult must
  // also accept lists that the reader did not hand out.
  result->entityList = f.grid->GetEntityList(EntityList::NODE_LIST, "solid");
  f.reader->GetResult(2, 1, result, false);
  // The keys are, from left to right, sequence step 2, mesh results, the result name, step number
  // 1 and the node list "solid".
  const json& exp =
      Expected("quad4_results.vrt")["multiSteps"]["2"]["mesh"]["mechDisplacement"]["values"]["1"]["solid"];
  ASSERT_EQ(result->data.GetSize(), exp["real"].size());
  for (UInt i = 0; i < result->data.GetSize(); ++i)
    EXPECT_EQ(result->data[i], exp["real"][i].get<double>());
}

TEST_F(SimInputHDF5Test, FilesWithoutResultsReportNoSequenceSteps) {
  OpenedFile f = OpenFile(File("quad4_mesh.vrt"));
  // Both maps start with an entry for step 7, which is in no fixture. They must come back empty,
  // so the query has to clear what the caller passes in and not just add to it.
  std::map<UInt, SimInput::AnalysisType> analysis = {{7, BasePDEEnums::STATIC}};
  std::map<UInt, UInt> last = {{7, 7}};
  for (bool history : {false, true}) {
    f.reader->GetNumMultiSequenceSteps(analysis, last, history);
    EXPECT_TRUE(analysis.empty());
    EXPECT_TRUE(last.empty());
  }
  // The external-file variant has mesh results only.
  OpenedFile ext = OpenFile(File("quad4_ext.vrt"));
  ext.reader->GetNumMultiSequenceSteps(analysis, last, true);
  EXPECT_TRUE(analysis.empty());
}

TEST_F(SimInputHDF5Test, OpeningNormalisesTheNameAndAddsTheExtension) {
  Tessaron::Test::InitStartupTables();
  const std::string base = File("quad4_mesh");
  // The constructor gets a path through a folder "sub" that is made only on the next line, so it
  // must not need the file yet. Null settings are accepted as well.
  SimInputHDF5 reader(dir_->Path().string() + "/./sub/../quad4_mesh", nullptr, nullptr);
  std::filesystem::create_directories(dir_->Path() / "sub");
  reader.InitModule();
  // Both "/." and "sub/.." are gone from the name, and ".vrt" was added because the given name had
  // no extension.
  EXPECT_EQ(reader.GetFileName(), base + ".vrt");
  EXPECT_EQ(reader.GetDim(), 2u);
  reader.InitModule(); // a second call does nothing

  // This name has an extension, so it must stay as it is: the message is expected to end in
  // "nothing_here.h5" and not in "nothing_here.h5.vrt".
  SimInputHDF5 missing(File("nothing_here.h5"), nullptr, nullptr);
  EXPECT_EQ(ErrorOf([&] { missing.InitModule(); }),
            "Input file does not exist: " + File("nothing_here.h5"));
}

TEST_F(SimInputHDF5Test, EntitySelectionByName) {
  struct Case {
    std::string value;
    std::vector<std::string> regions; // regions that reach the grid
  };
  // Blanks, semicolons and bars separate the names, and empty pieces between them are skipped.
  // "air;;solid | topRow" gives three names, of which topRow is an element group and so adds no
  // region. " ;|" gives no name at all and selects the same as the empty text, which is
  // everything.
  const Case cases[] = {{"air;;solid | topRow", {"air", "solid"}},
                        {"air", {"air"}},
                        {" ;|", {"solid", "air"}},
                        {"", {"solid", "air"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.value + "'");
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "readEntities", c.value);
    OpenedFile f = OpenFile(File("quad4_mesh.vrt"), settings);
    StdVector<std::string> names;
    f.grid->GetRegionNames(names);
    std::vector<std::string> got;
    for (const std::string& n : names)
      if (n != "all" && n != "_NO_REGION_")
        got.push_back(n);
    // Both sides are sorted because the order in which regions reach the grid is not what this
    // test is about.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.regions;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Into an empty grid every element of the file arrives.
    EXPECT_EQ(f.grid->GetNumElems(), 6u);
  }
  auto settings = Tessaron::Test::ReaderSettings();
  // Names are case sensitive: the file has "air" but not "Air". A name that is not found is an
  // error and is not skipped, even with another word behind it.
  Tessaron::Test::SetChild(settings, "readEntities", "Air __all__");
  EXPECT_EQ(ErrorOf([&] { OpenFile(File("quad4_mesh.vrt"), settings); }),
            "Entity Air specified for reading not found in file.");
}

TEST_F(SimInputHDF5Test, ElementsOfNoSelectedRegionHaveNoRegion) {
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "readEntities", "air");
  OpenedFile f = OpenFile(File("quad4_mesh.vrt"), settings);
  const json& mesh = Expected("quad4_mesh.vrt")["mesh"];
  const std::vector<UInt> air = Numbers(mesh["regions"]["air"]["elements"]);
  // The selection leaves out region solid but not its elements: all six can still be asked for by
  // their file numbers, and those outside air must carry NO_REGION.
  for (UInt e = 1; e <= 6; ++e) {
    const bool inAir = std::find(air.begin(), air.end(), e) != air.end();
    EXPECT_EQ(f.grid->GetElem(e)->regionId == Grid::NO_REGION, !inAir) << e;
  }
}

TEST_F(SimInputHDF5Test, ReadingIntoAFilledGridRenumbersAndKeepsOnlySelectedEntities) {
  Tessaron::Test::InitStartupTables();
  const json& mesh = Expected("quad4_results.vrt")["mesh"];
  auto grid = std::make_unique<GridVRT>(2, nullptr, nullptr, "default");
  // A grid that already has nodes makes the reader behave differently from an empty one: it takes
  // just the selected entities and numbers them behind what is there, so the file's numbers no
  // longer hold in the grid.
  grid->AddNodes(2); // two nodes before the file's
  Vector<double> c(3, 0.0);
  c[0] = -5;
  grid->SetNodeCoordinate(1, c);
  grid->SetNodeCoordinate(2, c);
  auto settings = Tessaron::Test::ReaderSettings();
  // Selects the region air and the node group corners. Elements and nodes are expected from air
  // alone, as the counts below show.
  Tessaron::Test::SetChild(settings, "readEntities", "air corners");
  SimInputHDF5 reader(File("quad4_results.vrt"), settings, nullptr);
  reader.InitModule();
  reader.ReadMesh(grid.get());
  grid->FinishInit();

  const std::vector<UInt> airElems = Numbers(mesh["regions"]["air"]["elements"]);
  const std::vector<UInt> airNodes = Numbers(mesh["regions"]["air"]["nodes"]);
  ASSERT_EQ(grid->GetNumElems(), airElems.size());
  // The 2 stands for the nodes added above. The named group corners brings no nodes of its own.
  ASSERT_EQ(grid->GetNumNodes(), 2 + airNodes.size());
  // File node airNodes[i] is grid node 3 + i, with the file's coordinates.
  for (UInt i = 0; i < airNodes.size(); ++i) {
    Vector<double> got;
    grid->GetNodeCoordinate3D(got, 3 + i, false);
    for (UInt k = 0; k < 3; ++k)
      EXPECT_EQ(got[k], mesh["coordinates"][airNodes[i] - 1][k].get<double>());
  }
  for (UInt i = 0; i < airElems.size(); ++i) {
    // The grid had no elements before, so the first element of air becomes element 1, whatever its
    // number in the file.
    const Elem* elem = grid->GetElem(1 + i);
    const std::vector<UInt> row = Numbers(mesh["connectivity"][airElems[i] - 1]);
    for (UInt k = 0; k < row.size(); ++k) {
      const UInt fileNode = row[k];
      // The file's node is looked up in the node list of air, and its position there gives the
      // grid number: the node at position 0 is grid node 3, the one at position 4 is node 7. A
      // node not in the list would give a number one past the last grid node and fail the
      // comparison.
      const UInt pos = std::find(airNodes.begin(), airNodes.end(), fileNode) - airNodes.begin();
      EXPECT_EQ(elem->connect[k], 3 + pos);
    }
  }
  // Named nodes outside the read entities are dropped.
  StdVector<UInt> corners;
  grid->GetNodesByName(corners, "corners");
  std::vector<UInt> expectedCorners;
  // Builds the expected group in the file's order, keeping only nodes of air and translating each
  // to its grid number.
  for (UInt n : Numbers(mesh["nodeGroups"]["corners"])) {
    const auto it = std::find(airNodes.begin(), airNodes.end(), n);
    if (it != airNodes.end())
      expectedCorners.push_back(3 + (it - airNodes.begin()));
  }
  EXPECT_EQ(Std(corners), expectedCorners);

  // Results and history values still come from the file's numbers.
  StdVector<std::shared_ptr<ResultInfo>> infos;
  reader.GetResultTypes(1, infos, false);
  for (const auto& info : infos) {
    if (info->resultName != "mechDisplacement")
      continue;
    auto result = std::make_shared<Result<double>>();
    result->resultInfo = info;
    result->entityList = grid->GetEntityList(EntityList::NODE_LIST, "air");
    // Reads step 2 of sequence step 1 for the renumbered list. The values must equal the file's
    // block for air entry by entry, which fails if grid numbers are used to pick rows in the file.
    reader.GetResult(1, 2, result, false);
    const auto exp = Expected("quad4_results.vrt")["multiSteps"]["1"]["mesh"]["mechDisplacement"]
                                                  ["values"]["2"]["air"]["real"]
                                                      .get<std::vector<double>>();
    ASSERT_EQ(result->data.GetSize(), exp.size());
    for (UInt i = 0; i < exp.size(); ++i)
      EXPECT_EQ(result->data[i], exp[i]);
  }
}

TEST_F(SimInputHDF5Test, LinearisedRegionReadsCornerNodesAndTheirValues) {
  // hexa.vrt: region "hexes" holds HEXA20 and HEXA8 elements.
  auto settings = Tessaron::Test::ReaderSettings();
  // Two names are given, so that both the volume region and the face elements are reduced.
  Tessaron::Test::SetChild(settings, "linearizeEntities", "hexes face");
  OpenedFile f = OpenFile(File("hexa.vrt"), settings);
  const json& mesh = Expected("hexa.vrt")["mesh"];
  for (UInt e = 1; e <= mesh["types"].size(); ++e) {
    const Elem* elem = f.grid->GetElem(e);
    const int type = mesh["types"][e - 1].get<int>();
    // HEXA20 becomes HEXA8 and QUAD8 becomes QUAD4. A type that is already linear must stay as it
    // is.
    const int linear = type == ET_HEXA20 ? ET_HEXA8 : type == ET_QUAD8 ? ET_QUAD4 : type;
    EXPECT_EQ(static_cast<int>(elem->type), linear) << e;
    const std::vector<UInt> row = Numbers(mesh["connectivity"][e - 1]);
    // The corner nodes come first in a connectivity row, so a linearised element has the front
    // part of its row: the first 8 of the 20 nodes for a HEXA20.
    EXPECT_EQ(Std(elem->connect), std::vector<UInt>(row.begin(), row.begin() + elem->connect.GetSize()));
  }
  // One quadratic element left over would be enough to make the whole grid count as quadratic.
  EXPECT_FALSE(f.grid->IsQuadratic());
}

TEST_F(SimInputHDF5Test, ScaleFactorScalesThePlaneCoordinates) {
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "scaleFac", "2");
  OpenedFile f = OpenFile(File("quad4_mesh.vrt"), settings);
  const json& coords = Expected("quad4_mesh.vrt")["mesh"]["coordinates"];
  for (UInt n = 0; n < coords.size(); ++n) {
    Vector<double> c;
    f.grid->GetNodeCoordinate3D(c, n + 1, false);
    EXPECT_EQ(c[0], 2 * coords[n][0].get<double>());
    EXPECT_EQ(c[1], 2 * coords[n][1].get<double>());
    // The mesh is two-dimensional, so the factor applies to x and y, and z must come through
    // unscaled.
    EXPECT_EQ(c[2], coords[n][2].get<double>());
  }
  // The options were entered with their defaults and values.
  EXPECT_EQ(settings->Get("coordSysId")->As<std::string>(), "default");

  auto other = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(other, "coordSysId", "cyl");
  // Only part of the message is compared, as the text around it is not this test's concern.
  EXPECT_NE(ErrorOf([&] { OpenFile(File("quad4_mesh.vrt"), other); })
                .find("A coordinate system with name 'cyl' is not registered!"),
            std::string::npos);
}

TEST_F(SimInputHDF5Test, GenerateRegionNodesFailsAfterTheGridIsFilled) {
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "generateRegionNodes", "yes");
  Tessaron::Test::InitStartupTables();
  SimInputHDF5 reader(File("quad4_mesh.vrt"), settings, nullptr);
  reader.InitModule();
  GridVRT grid(2, nullptr, nullptr, "default");
  // The error is raised by ReadMesh and not by the constructor or InitModule, so the setting is
  // accepted until a mesh is read.
  EXPECT_EQ(ErrorOf([&] { reader.ReadMesh(&grid); }),
            "Generation of nodes per region temporarily not supported!");
  // All 12 nodes and 6 elements are in the grid although ReadMesh threw: a caller who catches the
  // error holds a filled grid, not an empty one.
  EXPECT_EQ(grid.GetNumNodes(), 12u);
  EXPECT_EQ(grid.GetNumElems(), 6u);
}

TEST_F(SimInputHDF5Test, UserDataAndNodeHistory) {
  OpenedFile f = OpenFile(File("quad4_results.vrt"));
  std::string text;
  f.reader->GetUserData("ParameterFile", text);
  EXPECT_EQ(text, Expected("quad4_results.vrt")["userData"]["ParameterFile"].get<std::string>());
  // Files of this format from the writer have no database.
  EXPECT_THROW(f.reader->OpenDataBase(), Exception);
  // Must not throw although the opening just before it failed.
  f.reader->CloseDataBase();

  // The history here is real: it has no imaginary parts to read.
  StdVector<Complex> value(3, Complex(9, 9));
  // Captured sits inside ErrorOf to keep the report lines off the test's output, and the exception
  // has to travel through it to reach ErrorOf.
  const std::string msg = ErrorOf([&] {
    Captured([&] { f.reader->GetNodeHistory("corners", "mechDisplacement", value); });
  });
  EXPECT_NE(msg.find("'Imag'"), std::string::npos) << msg;
  EXPECT_EQ(ErrorOf([&] { f.reader->GetNodeHistory("nowhere", "mechDisplacement", value); }),
            "Named node 'nowhere' not found in HDF5 file!");
}

TEST_F(SimInputHDF5Test, NodeHistoryFromTheHistoryOrFromTheMeshResults) {
  // The script writes nh_history.vrt and nh_mesh.vrt into the fixture folder and prints the
  // expected values as json. RunScript joins the error stream to the output, so a warning printed
  // by the script would make the parse fail.
  const json values = json::parse(Tessaron::Test::RunScript(
      "make_node_history.py '" + File("quad4_results.vrt") + "' '" + dir_->Path().string() + "'"));
  const std::vector<UInt> corners =
      Numbers(Expected("quad4_results.vrt")["mesh"]["nodeGroups"]["corners"]);
  std::ostringstream nodeLines;
  // A line is expected for each node of the group, although a single value is returned.
  for (UInt n : corners)
    nodeLines << "Node numbers for corners: " << n << "\n";
  struct Case {
    const char* file;
    const char* key;
    std::string searched; // lines of the search through the mesh results
  };
  // The search through the mesh results is made for the first node of the group.
  const std::string first = std::to_string(corners[0]);
  const Case cases[] = {
      {"nh_history.vrt", "history", ""},
      {"nh_mesh.vrt", "mesh", "Searching for node " + first + " in list solid\nFound node!\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenedFile f = OpenFile(File(c.file));
    // Three entries of (9,9) go in and exactly one value must come out, so the old content has to
    // be replaced and the length changed.
    StdVector<Complex> value(3, Complex(9, 9));
    const std::string out =
        Captured([&] { f.reader->GetNodeHistory("corners", "mechDisplacement", value); });
    // Each key of the script's output holds a pair: the real part, then the imaginary part.
    const Complex expected(values[c.key][0].get<double>(), values[c.key][1].get<double>());
    ASSERT_EQ(value.GetSize(), 1u);
    EXPECT_EQ(value[0], expected);
    std::ostringstream text;
    text << "Complex result " << expected << "\n";
    // The order of the lines counts too: the node numbers, then the search if there was one, then
    // the result. The file with a history must print no search line.
    EXPECT_EQ(out, nodeLines.str() + c.searched + text.str());
  }
}

TEST_F(SimInputHDF5Test, RegionNamedLikeTheWholeGridIsRefusedNamingTheFile) {
  // large.vrt calls its one region "all", the grid's name for all regions.
  const std::string msg = ErrorOf([&] { OpenFile(File("large.vrt")); });
  EXPECT_NE(msg.find("The region 'all' cannot be entered into the grid"), std::string::npos) << msg;
  EXPECT_NE(msg.find(File("large.vrt")), std::string::npos) << msg;
}

TEST_F(SimInputHDF5Test, EdgeCasesOfStepsAndDescriptions) {
  // Makes a changed copy of quad4_results.vrt. The case name both selects the change in the script
  // and names the new file, so the shared fixture stays as it was.
  auto mutated = [](const std::string& name) {
    const std::string target = File(name + ".vrt");
    Tessaron::Test::RunScript("mutate_fixture.py '" + File("quad4_results.vrt") + "' '" + target +
                              "' " + name);
    return target;
  };
  {
    OpenedFile f = OpenFile(mutated("multistep12"));
    std::map<UInt, SimInput::AnalysisType> analysis;
    std::map<UInt, UInt> last;
    f.reader->GetNumMultiSequenceSteps(analysis, last, false);
    // The second sequence step is numbered 12 here, so the number has to be read with both its
    // digits and the gap after 1 must be kept.
    EXPECT_EQ(analysis, (std::map<UInt, SimInput::AnalysisType>{{1, BasePDEEnums::STATIC},
                                                                 {12, BasePDEEnums::HARMONIC}}));
  }
  {
    OpenedFile f = OpenFile(mutated("three_dofs"));
    StdVector<std::shared_ptr<ResultInfo>> infos;
    f.reader->GetResultTypes(1, infos, false);
    for (const auto& info : infos) {
      if (info->resultName != "mechDisplacement")
        continue;
      EXPECT_EQ(info->dofNames.GetSize(), 3u); // taken from DOFNames, not NumDOFs
      EXPECT_EQ(info->resultType, MECH_DISPLACEMENT);
      auto r = std::make_shared<Result<double>>();
      r->resultInfo = info;
      r->entityList = f.grid->GetEntityList(EntityList::NODE_LIST, "air");
      f.reader->GetResult(1, 1, r, false);
      const auto exp = Expected("quad4_results.vrt")["multiSteps"]["1"]["mesh"]["mechDisplacement"]
                                                    ["values"]["1"]["air"]["real"]
                                                        .get<std::vector<double>>();
      // The original has 2 values per node and the changed file 3. For 4 nodes, 8 expected values
      // stand against 12 read ones.
      ASSERT_EQ(r->data.GetSize(), exp.size() / 2 * 3);
      for (UInt i = 0; i < exp.size() / 2; ++i) {
        EXPECT_EQ(r->data[3 * i], exp[2 * i]);
        EXPECT_EQ(r->data[3 * i + 1], exp[2 * i + 1]);
        // The added third component is ten times the first one, so a reader that still stepped by
        // 2 would put wrong numbers here.
        EXPECT_EQ(r->data[3 * i + 2], exp[2 * i] * 10);
      }
    }
  }
}

TEST_F(SimInputHDF5Test, ParameterFileFromTheDatabase) {
  Tessaron::Test::RunScript("mutate_fixture.py '" + File("quad4_results.vrt") + "' '" +
                            File("with_db.vrt") + "' database");
  Tessaron::Test::InitStartupTables();
  // OpenFile is not used because the database needs no grid: opening the file is enough.
  SimInputHDF5 reader(File("with_db.vrt"), nullptr, nullptr);
  reader.InitModule();
  std::string text = "unchanged";
  EXPECT_THROW(reader.GetParameterFile(text), Exception); // the database is not open
  reader.CloseDataBase();                                 // nothing to close
  reader.OpenDataBase();
  reader.OpenDataBase(); // replaces the open group
  reader.GetParameterFile(text);
  EXPECT_EQ(text, "<db/>");
  // Closed twice on purpose: the first call closes the group and the second finds none, which must
  // be harmless.
  reader.CloseDataBase();
  reader.CloseDataBase();
  // After closing, the reader must refuse again and not answer from the group it had open.
  EXPECT_THROW(reader.GetParameterFile(text), Exception);
}

TEST_F(SimInputHDF5Test, GridRefusalsNameTheFile) {
  const std::string file = File("z_in_plane.vrt");
  Tessaron::Test::RunScript("mutate_fixture.py '" + File("quad4_mesh.vrt") + "' '" + file +
                            "' z_in_plane");
  const std::string msg = ErrorOf([&] { OpenFile(file); });
  // rfind with start 0 can match only at position 0, so this checks that the message begins with
  // the text and thus names the file before the grid's own reason.
  EXPECT_EQ(msg.rfind("The mesh of '" + file + "' cannot be entered into the grid: ", 0), 0u) << msg;
  EXPECT_NE(msg.find("Dimension of grid is 2D"), std::string::npos) << msg;
}

// A time or frequency that is no finite number is damage, refused with the
// file, the result and the step; mesh and history results alike.
TEST_F(SimInputHDF5Test, NonFiniteStepValuesAreRefused) {
  const std::string file = File("nonfinite_steps.vrt");
  Tessaron::Test::RunScript("mutate_fixture.py '" + File("quad4_results.vrt") + "' '" + file +
                            "' nonfinite_steps");
  // Opening must succeed, and so must GetResultTypes below: the bad values are noticed when the
  // step values of the result concerned are asked for.
  OpenedFile f = OpenFile(file);
  const struct {
    bool history;
    const char* result;
    std::string message;
  } cases[] = {
      {false, "mechStress",
       "Step 3 of result 'mechStress' has the step value -inf, which is not a finite number "
       "(StepValues) (file '" + file +
           "', group '/Results/Mesh/MultiStep_1/ResultDescription/mechStress')"},
      {true, "mechEnergy",
       "Step 2 of result 'mechEnergy' has the step value nan, which is not a finite number "
       "(StepValues) (file '" + file +
           "', group '/Results/History/MultiStep_1/ResultDescription/mechEnergy')"},
      {false, "mechDisplacement", ""},
  };
  for (const auto& c : cases) {
    StdVector<std::shared_ptr<ResultInfo>> infos;
    f.reader->GetResultTypes(1, infos, c.history);
    for (const auto& info : infos) {
      if (info->resultName != c.result)
        continue;
      std::map<UInt, double> steps;
      // An empty message marks a result whose steps are in order. It must still be readable, with
      // its 3 steps, from the same file in which mechStress is refused.
      if (c.message.empty()) {
        f.reader->GetStepValues(1, info, steps, c.history);
        EXPECT_EQ(steps.size(), 3u);
        continue;
      }
      EXPECT_EQ(ErrorOf([&] { f.reader->GetStepValues(1, info, steps, c.history); }), c.message);
    }
  }
}

TEST_F(SimInputHDF5Test, HistoryOfAStepThatWasNotStoredIsRefused) {
  OpenedFile f = OpenFile(File("quad4_results.vrt"));
  StdVector<std::shared_ptr<ResultInfo>> infos;
  f.reader->GetResultTypes(1, infos, true);
  StdVector<std::shared_ptr<EntityList>> lists;
  // The list comes from the reader itself, so the step number is the one thing wrong in the
  // request below.
  f.reader->GetResultEntities(1, infos[0], lists, true);
  auto result = std::make_shared<Result<double>>();
  result->resultInfo = infos[0];
  result->entityList = lists[0];
  const std::string msg = ErrorOf([&] { f.reader->GetResult(1, 17, result, true); });
  EXPECT_NE(msg.find("Step 17 is not among the StepNumbers"), std::string::npos) << msg;
}

//! A copy of quad4_results.vrt changed by mutate_fixture.py's case.
std::string Mutated(const std::string& dir, const std::string& source, const std::string& name) {
  const std::string target = dir + "/" + name + ".vrt";
  Tessaron::Test::RunScript("mutate_fixture.py '" + dir + "/" + source + "' '" + target + "' " +
                            name);
  return target;
}

// Row k of a history dataset belongs to entry k of StepNumbers: a number
// that repeats or falls would put rows against the wrong steps, or drop one.
TEST_F(SimInputHDF5Test, StepNumbersThatRepeatOrFallAreRefused) {
  // The file "x" is never made or opened: the name just serves to get the path of the fixture
  // folder.
  const std::string dir = std::filesystem::path(File("x")).parent_path().string();
  // Entries are counted from 0 and the first one not greater than its predecessor is reported. In
  // the second case entry 1 is 3 and entry 2 is 2. The last case uses the same file but the
  // history results, whose numbers already fall at entry 1.
  const struct {
    const char* fixture;
    bool history;
    const char* result;
    const char* entries;
  } cases[] = {
      {"duplicate_step", false, "mechStress", "entry 2 holds 2 after 2 in entry 1"},
      {"unsorted_steps", false, "mechStress", "entry 2 holds 2 after 3 in entry 1"},
      {"unsorted_steps", true, "mechEnergy", "entry 1 holds 1 after 2 in entry 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.result);
    const std::string file = Mutated(dir, "quad4_results.vrt", c.fixture);
    OpenedFile f = OpenFile(file);
    StdVector<std::shared_ptr<ResultInfo>> infos;
    f.reader->GetResultTypes(1, infos, c.history);
    // Without this flag a fixture that lacks the named result would pass, because the loop would
    // then check nothing.
    bool found = false;
    for (const auto& info : infos) {
      if (info->resultName != c.result)
        continue;
      found = true;
      std::map<UInt, double> steps;
      // File and result types are read before without an error: the order of the numbers is
      // checked when the step values are asked for.
      EXPECT_EQ(ErrorOf([&] { f.reader->GetStepValues(1, info, steps, c.history); }),
                std::string("The StepNumbers of result '") + c.result +
                    "' must be ascending, each step once: " + c.entries + " (file '" + file +
                    "', group '/Results/" + (c.history ? "History" : "Mesh") +
                    "/MultiStep_1/ResultDescription/" + c.result + "')");
    }
    EXPECT_TRUE(found);
  }
}

// The grid lists a region's elements and nodes, and an element group's
// nodes, ascending, and places the stored value rows so: a list in another
// order, an element listed twice or by two regions would put values on the
// wrong entities. Both the full grid and the comparison's value grid refuse.
TEST_F(SimInputHDF5Test, MeshListsOutOfOrderAreRefused) {
  const std::string dir = std::filesystem::path(File("x")).parent_path().string();
  // Positions count from 0, node and element numbers from 1. The reversed nodes of air start with
  // 12, 11, so the first fall is at position 1. The group is the place in the file that the
  // message must name, which for an element in two regions is the second of them.
  const struct {
    const char* fixture;
    const char* group;
    std::string message;
  } cases[] = {
      {"air_nodes_reversed", "/Mesh/Regions/air",
       "The Nodes of region 'air' are not ascending: position 1 holds 11 after 12"},
      {"air_elements_reversed", "/Mesh/Regions/air",
       "The Elements of region 'air' are not ascending: position 1 holds 3 after 6"},
      {"solid_element_twice", "/Mesh/Regions/solid",
       "Element 2 is listed twice in the Elements of region 'solid' (positions 1 and 2)"},
      {"element_in_two_regions", "/Mesh/Regions/air",
       "Element 5 is listed by the regions 'solid' and 'air'; an element lies in one region "
       "only (Elements)"},
      {"group_nodes_reversed", "/Mesh/Groups/topRow",
       "The Nodes of element group 'topRow' are not ascending: position 1 holds 11 after 12"},
      {"nan_coordinate", "/Mesh/Nodes",
       "Node 5 has the coordinate nan (y), which is not a finite number (Coordinates)"},
      {"inf_coordinate", "/Mesh/Nodes",
       "Node 12 has the coordinate -inf (x), which is not a finite number (Coordinates)"},
      {"negative_node", "/Mesh/Elements",
       "Element 2 has node number -3 at position 2 of Connectivity, not within 1 to the number "
       "of nodes 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string file = Mutated(dir, "quad4_results.vrt", c.fixture);
    {
      // OpenFile does this itself, but here the reader is built by hand. The inner block ends the
      // reader's life before the same file is opened again below.
      Tessaron::Test::InitStartupTables();
      SimInputHDF5 reader(file, Tessaron::Test::ReaderSettings(), nullptr);
      reader.InitModule();
      ValueGrid grid(reader.GetDim(), nullptr, nullptr);
      // The value grid refuses by returning false and not by throwing, so no message can be
      // compared here. The full grid below gives the reason.
      EXPECT_FALSE(reader.ReadMeshValues(grid)) << "the value grid took the file";
    }
    // The message must match in full, with the file and the group behind it.
    EXPECT_EQ(ErrorOf([&] { OpenFile(file); }),
              c.message + " (file '" + file + "', group '" + c.group + "')");
  }
}

// A mesh without its dimension would be read with none, its coordinates
// dropped: convert would write every node at the origin.
TEST_F(SimInputHDF5Test, MeshWithoutDimensionIsRefused) {
  // As above, "x" only leads to the fixture folder.
  const std::string dir = std::filesystem::path(File("x")).parent_path().string();
  const std::string file = Mutated(dir, "quad4_results.vrt", "no_dimension");
  EXPECT_EQ(ErrorOf([&] { OpenFile(file); }),
            "The mesh has no attribute Dimension, which gives its dimension 1, 2 or 3 (file '" +
                file + "', group '/Mesh')");
}

// The scale of the coordinates must be a finite number other than 0.
TEST_F(SimInputHDF5Test, ScaleFactorsThatAreNoFiniteNumberOtherThanZeroAreRefused) {
  // "-0" compares equal to zero and is refused like "0". "1,5" starts with a number but does not
  // end with it, so it must not be taken as 1.
  for (const char* text : {"nan", "inf", "-inf", "0", "-0", "1,5", "two"}) {
    SCOPED_TRACE(text);
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "scaleFac", text);
    const std::string file = File("quad4_mesh.vrt");
    // The constructor alone has to throw: the setting is judged before the file is opened.
    EXPECT_EQ(ErrorOf([&] { SimInputHDF5 reader(file, settings, nullptr); }),
              std::string("The setting scaleFac '") + text + "' of the HDF5 reader of '" + file +
                  "' is not a finite number other than 0");
  }
  // A finite factor whose product with a coordinate overflows: the first
  // such is node 4 at x = 1.5 (x = 0, 0.5, 1, 1.5 along each row).
  for (const char* text : {"1.5e308", "-1.5e308"}) {
    // A double reaches up to about 1.798e308. Node 3 at x = 1 gives 1.5e308, which still fits,
    // while node 4 at x = 1.5 would give 2.25e308. The sign makes no difference to this.
    SCOPED_TRACE(text);
    auto settings = Tessaron::Test::ReaderSettings();
    Tessaron::Test::SetChild(settings, "scaleFac", text);
    const std::string file = File("quad4_mesh.vrt");
    std::ostringstream scale;
    // The message shows the parsed number as a stream prints it, "1.5e+308", and not the text of
    // the setting, so the expected text is made the same way.
    scale << std::stod(text);
    // The factor itself is finite and passes the constructor. The overflow shows only when
    // coordinates are multiplied, so here the whole opening with its mesh is needed.
    EXPECT_EQ(ErrorOf([&] { OpenFile(file, settings); }),
              "The setting scaleFac " + scale.str() + " of the HDF5 reader of '" + file +
                  "' overflows: node 4 has the coordinate 1.5 (x), which scaled is not a finite "
                  "number");
  }
  // A negative factor mirrors the mesh: it is taken.
  auto settings = Tessaron::Test::ReaderSettings();
  Tessaron::Test::SetChild(settings, "scaleFac", "-0.5");
  OpenedFile f = OpenFile(File("quad4_mesh.vrt"), settings);
  Vector<double> c;
  f.grid->GetNodeCoordinate3D(c, 2, false);
  // Node 2 lies at x = 0.5, and 0.5 * -0.5 is -0.25. Both numbers are exact in binary, so a plain
  // comparison is enough.
  EXPECT_EQ(c[0], -0.25);
}

} // namespace
} // namespace Tessaron
