// The history writer driven through the writer interface: file names and
// headers of both dialects in the three collection modes, values read back
// by numpy and Python's csv, step numbering over sequence steps, complex
// value pairs, restarts, unsafe names and thousands of entities under a low
// open-file limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/TextOutput/TextSimOutput.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "Domain/Results/Result.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
namespace fs = std::filesystem;

// A missing file gives an empty list, not an error. The newline that ends the last line does not
// add an empty one, so the sizes compared below are header lines plus data rows.
std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// 17 significant digits give back the same double when the text is parsed, and the longest such
// text, 24 characters, fits the buffer.
std::string Num(double v) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", v);
  return text;
}

//! Entries of the expectation file of check_history.py.
struct Expected {
  std::string file, kind = "hist";
  // Three lines head a text file that is collected per entity; the per-step text files have four
  // and must set this.
  int header = 3;
  std::vector<std::string> titles;
  std::vector<std::vector<double>> rows;
};

// Strings go in without escaping, so paths and titles must not contain quotes or backslashes. The
// row values go through Num, so the script can parse the exact doubles.
std::string ToJson(const std::vector<Expected>& entries) {
  std::string json = "[";
  for (const Expected& e : entries) {
    // The opening bracket alone has size 1, so the first entry gets no comma before it.
    json += (json.size() > 1 ? ",\n" : "") + std::string("{\"file\": \"") + e.file +
            "\", \"kind\": \"" + e.kind + "\", \"header\": " + std::to_string(e.header) +
            ", \"titles\": [";
    for (std::size_t i = 0; i < e.titles.size(); ++i)
      json += (i ? ", \"" : "\"") + e.titles[i] + "\"";
    json += "], \"rows\": [";
    for (std::size_t r = 0; r < e.rows.size(); ++r) {
      json += r ? ", [" : "[";
      for (std::size_t c = 0; c < e.rows[r].size(); ++c)
        json += (c ? ", " : "") + Num(e.rows[r][c]);
      json += "]";
    }
    json += "]}";
  }
  return json + "]\n";
}

// The node is made with INSERT because Get is called here for keys that have not been added; it
// has to create the child whose value is then set.
std::shared_ptr<ParamNode> Settings(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& kv) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  node->SetName(name);
  for (const auto& [key, value] : kv)
    node->Get(key)->SetValue(value);
  return node;
}

// Gives each test a temporary working folder and a small plate mesh. The writer puts its files
// into "history" under the current directory, so the fixture changes that directory, which belongs
// to the whole process, and restores it afterwards. A test builds results with MakeResult, runs a
// writer through Drive and checks the files with Lines or, for whole tables of numbers, with
// CheckWithPython.
class TextSimOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.Path());
    // Two rows of ten nodes, nine quadrilaterals in "plate".
    std::vector<std::vector<double>> coords;
    // Nodes 1 to 10 lie on y = 0 and 11 to 20 on y = 1, 0.5 apart in x. Node 17 is thus at (3, 1)
    // and node 12 at (0.5, 1), the coordinates expected in the per-step files.
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 10; ++i)
        coords.push_back({0.5 * i, 1.0 * row});
    std::vector<tt::ElemSpec> elems;
    for (UInt i = 1; i < 10; ++i)
      elems.push_back({ET_QUAD4, 0, {i, i + 1, i + 11, i + 10}});
    grid_ = tt::MakeGrid(2, {"plate"}, coords, elems);
    // The list is not sorted. Rows and local numbers follow the order of the list, so node 17
    // comes first and node 12 is entity 2.
    grid_->AddNamedNodes("top", StdVector<UInt>{17, 12});
    // This name and the next hold dots, slashes and a newline, which must not reach a file name.
    grid_->AddNamedNodes("../up", StdVector<UInt>{3});
    grid_->AddNamedNodes("a/b\n", StdVector<UInt>{4});
    grid_->AddNamedElems("pair", StdVector<UInt>{2, 5});
    grid_->FinishInit();
  }
  // The process leaves the temporary folder before dir_ is destroyed.
  void TearDown() override { fs::current_path(old_); }

  // The values lie entity by entity with the components side by side: component d of entity p is
  // data[p * number of dofs + d]. The list is looked up in grid_, so a test that replaces the grid
  // must do so before it calls this. One empty dof name stands for a single unnamed component.
  template <class T>
  std::shared_ptr<Result<T>> MakeResult(const std::string& name, EntityList::ListType type,
                                        const std::string& list,
                                        std::vector<std::string> dofs = {"x", "y"},
                                        ResultInfo::EntityUnknownType on = ResultInfo::NODE) {
    auto info = std::make_shared<ResultInfo>();
    info->resultName = name;
    info->unit = "m";
    info->definedOn = on;
    for (const std::string& d : dofs)
      info->dofNames.Push_back(d);
    auto result = std::make_shared<Result<T>>();
    result->resultInfo = info;
    result->entityList = grid_->GetEntityList(type, list);
    result->data.Resize(result->entityList->GetSize() * info->dofNames.GetSize());
    return result;
  }

  //! Runs the writer over sequence steps of the given step values; fill
  //! sets the result's values for the (1-based, per sequence step) step.
  void Drive(SimOutput& writer, SimOutput::AnalysisType type,
             const std::vector<std::vector<double>>& sequence,
             const std::vector<std::shared_ptr<BaseResult>>& results,
             const std::function<void(UInt, double)>& fill) {
    // The calls are nested: steps inside sequence steps, and all of them between Init and
    // Finalize. An exception from the writer leaves this nesting open, so a test that provokes one
    // goes on with a new writer.
    writer.Init(grid_.get(), false);
    for (UInt s = 0; s < sequence.size(); ++s) {
      writer.BeginMultiSequenceStep(s + 1, type, static_cast<UInt>(sequence[s].size()));
      for (UInt k = 0; k < sequence[s].size(); ++k) {
        // fill has to run before AddResult, because the same result objects serve every step and
        // their values are overwritten. The step number starts at 1 again in each sequence step; a
        // writer that numbers its files on has to keep its own count.
        fill(k + 1, sequence[s][k]);
        writer.BeginStep(k + 1, sequence[s][k]);
        for (const auto& r : results)
          writer.AddResult(r);
        writer.FinishStep();
      }
      writer.FinishMultiSequenceStep();
    }
    writer.Finalize();
  }

  // stderr is joined to the output, so that a Python traceback shows up in the failure message.
  // The failure is recorded here, so callers may ignore the return value.
  int CheckWithPython(const std::vector<Expected>& entries) {
    tt::WriteFile(dir_.File("expect.json"), ToJson(entries));
    std::string out;
    const std::string script = tt::DataFile("../DataInOut/SimInOut/TextOutput/check_history.py");
    const int rc =
        tt::RunCommand(tt::Python() + " " + script + " " + dir_.File("expect.json") + " 2>&1", &out);
    EXPECT_EQ(rc, 0) << out;
    return rc;
  }

  tt::TempDir dir_;
  fs::path old_;
  std::unique_ptr<GridVRT> grid_;
};

TEST_F(TextSimOutputTest, PerEntityFilesOfTheDefaultWriter) {
  auto result = MakeResult<double>("R", EntityList::NODE_LIST, "top");
  const std::vector<double> times = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  // Node, component and time each shift the value by a different amount, so a swapped column or
  // row shows: node 17, component 1 at t = 1 gives 18.7 + 0.142857... + 1000.
  const auto value = [](UInt node, UInt dof, double t) { return node * 1.1 + dof / 7.0 + t * 1e3; };
  {
    SimOutputText writer("W", nullptr, nullptr, false);
    EXPECT_EQ(writer.GetFormatName(), "text");
    EXPECT_EQ(writer.GetCapabilities(), std::set<int>{SimInput::HISTORY});
    Drive(writer, BasePDEEnums::TRANSIENT, {times}, {result}, [&](UInt, double t) {
      const UInt nodes[2] = {17, 12};
      for (UInt p = 0; p < 2; ++p)
        for (UInt d = 0; d < 2; ++d)
          result->data[p * 2 + d] = value(nodes[p], d, t);
    });
  }
  const std::vector<std::string> lines = Lines("history/W-R-node-17-top.hist");
  // Three header lines and one line for each of the three times.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "# Result: 'R' on node(s) 'top' number #17");
  EXPECT_EQ(lines[1], "# t (s)  x (m)  y (m)  ");
  EXPECT_EQ(lines[2], "# " + std::string(75, '-'));
  // The first time is written with 6 significant digits and the second with 12. The expected rows
  // below therefore take 0.333333 for the first step and the full time for the others.
  EXPECT_EQ(lines[3].substr(0, 10), "0.333333  ");
  EXPECT_EQ(lines[4].substr(0, 16), "0.666666666667  ");
  std::vector<Expected> expect;
  for (UInt node : {17u, 12u}) {
    Expected e;
    e.file = dir_.File("history/W-R-node-" + std::to_string(node) + "-top.hist");
    for (UInt k = 0; k < 3; ++k)
      e.rows.push_back({k == 0 ? 0.333333 : times[k], value(node, 0, times[k]),
                        value(node, 1, times[k])});
    expect.push_back(e);
  }
  CheckWithPython(expect);
}

TEST_F(TextSimOutputTest, CsvTitlesAndValuesReadByPythonCsv) {
  auto result = MakeResult<double>("R", EntityList::NODE_LIST, "top");
  // Both files are checked as the same csv kind, although this writer is given a delimiter of two
  // characters.
  auto perEntity = Settings("csv", {{"delimiter", ",;"}, {"entityNumbering", "local"},
                                    {"coordSysId", "default"}});
  auto perStep = Settings("csv", {{"fileCollect", "timeFreq"}, {"entityNumbering", "global"},
                                  {"coordSysId", "default"}});
  // The settings name the coordinate system "default", which is registered here and not handed to
  // the writers. Tests whose writers get no settings do without a Domain.
  Domain domain(nullptr);
  domain.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid_.get()));
  for (const auto& param : {perEntity, perStep}) {
    SimOutputText writer("W", param, nullptr, false);
    Drive(writer, BasePDEEnums::STATIC, {{1.0, 2.0}}, {result}, [&](UInt k, double) {
      // Entity 2 (node 12) owns data[2] and data[3], so its values in step 2 are 20 + 2 + 0.125 =
      // 22.125 and 23.125.
      for (UInt i = 0; i < 4; ++i)
        result->data[i] = 10.0 * k + i + 0.125;
    });
  }
  // Local numbering: the second entity of "top" (node 12) is number 2; its
  // titles carry the global id.
  Expected entity;
  entity.kind = "csv";
  entity.file = dir_.File("history/W-R-node-2-top.csv");
  entity.titles = {"Time_(s)", "R_node_12_top_x_(m)", "R_node_12_top_y_(m)"};
  entity.rows = {{1.0, 12.125, 13.125}, {2.0, 22.125, 23.125}};
  // A per-step file has one row per entity, with the node number and its coordinates before the
  // values.
  Expected step;
  step.kind = "csv";
  step.file = dir_.File("history/W-R-top-2.csv");
  step.titles = {"node", "x", "y", "R_node_top_x_(m)", "R_node_top_y_(m)"};
  step.rows = {{17, 3.0, 1.0, 20.125, 21.125}, {12, 0.5, 1.0, 22.125, 23.125}};
  CheckWithPython({entity, step});
}

TEST_F(TextSimOutputTest, PerStepFilesNumberStepsOnOverSequenceSteps) {
  auto result = MakeResult<double>("T", EntityList::NODE_LIST, "top", {""});
  auto param = Settings("text", {{"fileCollect", "timeFreq"}, {"entityNumbering", "global"},
                                 {"coordSysId", "default"}});
  Domain domain(nullptr);
  domain.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid_.get()));
  {
    SimOutputText writer("W", param, nullptr, false);
    // The second sequence step starts k at 1 again, but its files are numbered 4 and 5. File 4
    // holds 1 + 0.4 = 1.4 for node 17, so the rows show the step within the sequence step and the
    // file name the running count.
    Drive(writer, BasePDEEnums::TRANSIENT, {{0.1, 0.2, 0.3}, {0.4, 0.5}}, {result},
          [&](UInt k, double t) { result->data[0] = k + t, result->data[1] = -t; });
  }
  std::vector<Expected> expect;
  const double times[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  const UInt local[5] = {1, 2, 3, 1, 2};
  for (UInt n = 1; n <= 5; ++n) {
    Expected e;
    e.file = dir_.File("history/W-T-top-" + std::to_string(n) + ".hist");
    e.header = 4;
    e.rows = {{17, 3.0, 1.0, local[n - 1] + times[n - 1]}, {12, 0.5, 1.0, -times[n - 1]}};
    expect.push_back(e);
  }
  CheckWithPython(expect);
  const std::vector<std::string> lines = Lines("history/W-T-top-2.hist");
  EXPECT_EQ(lines[0], "# Result: 'T' on node(s) 'top' at time 0.2 s");
  EXPECT_EQ(lines[1], "#");
  EXPECT_EQ(lines[2], "# node  x  y   (m)  ");
  EXPECT_EQ(lines[4], "17  3  1  2.2");

  // A harmonic analysis starts every sequence step again at 1.
  fs::remove_all("history");
  auto harmonic = MakeResult<std::complex<double>>("H", EntityList::NODE_LIST, "top", {"p"});
  {
    SimOutputText writer("W", param, nullptr, false);
    // Step 1 of the second sequence step writes file 1 again, which therefore ends up with 30 Hz.
    // File 2 is left from the first sequence step, and there is no file 3.
    Drive(writer, BasePDEEnums::HARMONIC, {{10.0, 20.0}, {30.0}}, {harmonic}, [](UInt, double) {});
  }
  EXPECT_TRUE(fs::exists("history/W-H-top-1.hist"));
  EXPECT_TRUE(fs::exists("history/W-H-top-2.hist"));
  EXPECT_FALSE(fs::exists("history/W-H-top-3.hist"));
  EXPECT_EQ(Lines("history/W-H-top-1.hist")[0],
            "# Result: 'H' on node(s) 'top' at frequency 30 Hz");
}

TEST_F(TextSimOutputTest, CollectedHistoryHoldsEveryEntityPerStep) {
  auto result = MakeResult<double>("E", EntityList::ELEM_LIST, "pair", {"v"}, ResultInfo::ELEMENT);
  auto param = Settings("text", {{"fileCollect", "altogether"}, {"commentChar", "%"},
                                 {"entityNumbering", "global"}, {"coordSysId", "default"}});
  Domain domain(nullptr);
  domain.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid_.get()));
  {
    SimOutputText writer("W", param, nullptr, false);
    Drive(writer, BasePDEEnums::STATIC, {{1.0, 2.0}}, {result}, [&](UInt k, double) {
      result->data[0] = k, result->data[1] = -1.0 * k;
    });
  }
  const std::vector<std::string> lines = Lines("history/W-E-pair.hist");
  // Eight header lines and two steps. The rows with element numbers and midpoints put a 0 where
  // the time goes, so they have the same three columns as the data: time, element 2, element 5.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "% Result: 'E' on element(s) 'pair' with");
  EXPECT_EQ(lines[1], "%   line 1: element number, line 2-3/2-4: element coordinates");
  // Midpoints of elements 2 (x 0.5..1) and 5 (x 2..2.5).
  EXPECT_EQ(lines[3], " 0   2  5");
  EXPECT_EQ(lines[4], " 0   0.75  2.25");
  EXPECT_EQ(lines[5], " 0   0.5  0.5");
  EXPECT_EQ(lines[6], "% t (s)  v (m)  ");
  EXPECT_EQ(lines[8], "1  1  -1");
  EXPECT_EQ(lines[9], "2  2  -2");
}

TEST_F(TextSimOutputTest, ComplexValuePairsAndTitles) {
  auto ap = MakeResult<std::complex<double>>("P", EntityList::NODE_LIST, "top", {""});
  auto ri = MakeResult<std::complex<double>>("Q", EntityList::NODE_LIST, "top", {"z"});
  // Amplitude and phase is what a complex result gets when nothing is set; only ri asks for real
  // and imaginary parts.
  ri->resultInfo->complexFormat = REAL_IMAG;
  ap->resultInfo->unit = ri->resultInfo->unit = "V";
  {
    SimOutputText writer("W", nullptr, nullptr, false);
    Drive(writer, BasePDEEnums::HARMONIC, {{50.0}}, {ap, ri}, [&](UInt, double) {
      // The phase of so small an amplitude is written as 0, although atan2 of these parts would
      // give -90 degrees. The next value, -2, has the amplitude 2 and the phase 180.
      ap->data[0] = {0.0, -1e-17};
      ap->data[1] = {-2.0, 0.0};
      ri->data[0] = {0.1, -0.2};
      ri->data[1] = {3.0, 4.0};
    });
  }
  std::vector<std::string> lines = Lines("history/W-P-node-17-top.hist");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "# f (Hz)  ampl (V)  phase (deg)  ");
  EXPECT_EQ(lines[3], "50  1.0000000000000001e-17  0");
  EXPECT_EQ(Lines("history/W-P-node-12-top.hist")[3], "50  2  180");
  lines = Lines("history/W-Q-node-17-top.hist");
  EXPECT_EQ(lines[1], "# f (Hz)  z-real (V)  z-imag (V)  ");
  // Values are written with 17 significant digits, so 0.1 shows up as the double nearest to it.
  EXPECT_EQ(lines[3], "50  0.10000000000000001  -0.20000000000000001");

  // CSV titles of both forms.
  fs::remove_all("history");
  auto param = Settings("csv", {{"entityNumbering", "global"}, {"coordSysId", "default"}});
  Domain domain(nullptr);
  domain.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid_.get()));
  {
    SimOutputText writer("W", param, nullptr, false);
    Drive(writer, BasePDEEnums::HARMONIC, {{50.0}}, {ap, ri}, [](UInt, double) {});
  }
  EXPECT_EQ(Lines("history/W-P-node-17-top.csv")[0],
            "Frequency_(Hz),P-ampl_node_17_top_(V),P-phase_node_17_top_(deg)");
  EXPECT_EQ(Lines("history/W-Q-node-17-top.csv")[0],
            "Frequency_(Hz),Q-real-z-node_17_top_(V),Q-imag-z_node_17_top_(V)");
}

// The last constructor argument is the restart flag. With it the second writer appends to the
// files of the first, and a header of its own would stand among the rows, which begin after the
// first three lines. The step number starts again, hence the value 1 at t = 3.
TEST_F(TextSimOutputTest, RestartAppendsWithoutHeader) {
  auto result = MakeResult<double>("R", EntityList::NODE_LIST, "top", {"v"});
  const auto fill = [&](UInt k, double) { result->data[0] = k, result->data[1] = k; };
  {
    SimOutputText writer("W", nullptr, nullptr, false);
    Drive(writer, BasePDEEnums::TRANSIENT, {{1.0, 2.0}}, {result}, fill);
  }
  {
    SimOutputText writer("W", nullptr, nullptr, true);
    Drive(writer, BasePDEEnums::TRANSIENT, {{3.0}}, {result}, fill);
  }
  Expected e;
  e.file = dir_.File("history/W-R-node-17-top.hist");
  e.rows = {{1, 1}, {2, 2}, {3, 1}};
  CheckWithPython({e});
}

// Each dot, slash and newline in the simulation, result and list names becomes an underscore, so
// "../W" turns into "___W" and "../../R" into "______R".
TEST_F(TextSimOutputTest, NamesFromInputStayInsideTheHistoryFolder) {
  auto up = MakeResult<double>("../../R", EntityList::NODE_LIST, "../up", {"v"});
  auto slash = MakeResult<double>("a/b", EntityList::NODE_LIST, "a/b\n", {"v"});
  {
    SimOutputText writer("../W", nullptr, nullptr, false);
    Drive(writer, BasePDEEnums::STATIC, {{1.0}}, {up, slash}, [](UInt, double) {});
  }
  std::vector<std::string> files;
  // The walk covers the whole temporary folder, and a file written above it would be missing from
  // the list, so both kinds of stray file break the comparison. The iterator has no fixed order,
  // hence the sort.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.Path()))
    if (entry.is_regular_file())
      files.push_back(fs::relative(entry.path(), dir_.Path()).string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"history/___W-______R-node-3-___up.hist",
                                             "history/___W-a_b-node-4-a_b_.hist"}));
}

TEST_F(TextSimOutputTest, SettingsAndEntityKindErrors) {
  Domain domain(nullptr);
  domain.AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid_.get()));
  // An empty delimiter is refused by the constructor, so no Drive is needed to get the error.
  EXPECT_EQ(tt::ErrorOf([] {
              SimOutputText("W", Settings("csv", {{"delimiter", ""}, {"entityNumbering", "global"}}),
                            nullptr, false);
            }),
            "The csv history writer's 'delimiter' is empty; it needs one character");
  EXPECT_EQ(tt::ErrorOf([] {
              SimOutputText("W", Settings("text", {{"commentChar", ""}, {"entityNumbering", "global"}}),
                            nullptr, false);
            }),
            "The text history writer's 'commentChar' is empty; it needs one character");
  // CSV with "altogether" warns and writes nothing.
  std::vector<std::string> warnings;
  // The handler refers to the local vector and stays installed until it is replaced, so it has to
  // be reset before the test ends.
  Exception::SetWarningHandler([&](Exception& w) { warnings.push_back(w.GetMsg()); });
  {
    auto result = MakeResult<double>("R", EntityList::NODE_LIST, "top", {"v"});
    SimOutputText writer("W", Settings("csv", {{"fileCollect", "altogether"},
                                               {"entityNumbering", "global"},
                                               {"coordSysId", "default"}}),
                         nullptr, false);
    Drive(writer, BasePDEEnums::STATIC, {{1.0}}, {result}, [](UInt, double) {});
  }
  Exception::SetWarningHandler(nullptr);
  EXPECT_EQ(warnings, std::vector<std::string>{"Collection type ALTOGETHER is not supported for CSV files."});
  // is_empty throws for a path that does not exist, so this also requires the folder itself to be
  // there.
  EXPECT_TRUE(fs::is_empty("history"));
  // Per step: an edge result is refused after its header; a region result
  // writes the region id.
  auto param = Settings("text", {{"fileCollect", "timeFreq"}, {"entityNumbering", "global"},
                                 {"coordSysId", "default"}});
  // The list holds nodes but the result is marked as defined on edges, for which there is no case.
  // The file has its four header lines by then and gets no row.
  auto edge = MakeResult<double>("G", EntityList::NODE_LIST, "top", {"v"}, ResultInfo::EDGE);
  SimOutputText writer("W", param, nullptr, false);
  EXPECT_EQ(tt::ErrorOf([&] { Drive(writer, BasePDEEnums::STATIC, {{1.0}}, {edge}, [](UInt, double) {}); }),
            "Case not implemented");
  EXPECT_EQ(Lines("history/W-G-top-1.hist").size(), 4u);
  // "plate" is the first region of the grid, so its id is 0 and the row reads "0  4.5".
  auto region = MakeResult<double>("S", EntityList::REGION_LIST, "plate", {"v"}, ResultInfo::REGION);
  region->data[0] = 4.5;
  SimOutputText regionWriter("W", param, nullptr, false);
  Drive(regionWriter, BasePDEEnums::STATIC, {{1.0}}, {region}, [](UInt, double) {});
  EXPECT_EQ(Lines("history/W-S-plate-1.hist").back(), "0  4.5");
  // A result with fewer values than its list needs is refused.
  auto shortResult = MakeResult<double>("U", EntityList::NODE_LIST, "top", {"v"});
  // Two entities with one component need two values. The message counts positions in the list, so
  // its entity 2 is node 12.
  shortResult->data.Resize(1);
  SimOutputText plain("W", nullptr, nullptr, false);
  EXPECT_EQ(tt::ErrorOf([&] { Drive(plain, BasePDEEnums::STATIC, {{1.0}}, {shortResult}, [](UInt, double) {}); }),
            "Result 'U' has no values for entity 2 of its list 'top'");
}

// A folder at the path makes the open fail whatever rights the user has, which a write-protected
// file would not do for root.
TEST_F(TextSimOutputTest, UnopenableFileIsReported) {
  fs::create_directories("history/W-R-node-17-top.hist"); // a folder where the file goes
  auto result = MakeResult<double>("R", EntityList::NODE_LIST, "top", {"v"});
  SimOutputText writer("W", nullptr, nullptr, false);
  EXPECT_EQ(tt::ErrorOf([&] { Drive(writer, BasePDEEnums::STATIC, {{1.0}}, {result}, [](UInt, double) {}); }),
            "Cannot open the history file 'history/W-R-node-17-top.hist'");
}

TEST_F(TextSimOutputTest, ThousandsOfEntitiesUnderALowOpenFileLimit) {
  // 3000 nodes in one list; the writer runs in a child process whose
  // descriptor limit is 256.
  std::vector<std::vector<double>> coords;
  for (int i = 0; i < 3000; ++i)
    coords.push_back({1.0 * i, 0.0});
  std::vector<tt::ElemSpec> elems;
  for (UInt i = 1; i < 3000; ++i)
    elems.push_back({ET_LINE2, 0, {i, i + 1}});
  // Replaces the plate grid from SetUp. This has to come before MakeResult, which looks up its
  // list in grid_.
  grid_ = tt::MakeGrid(2, {"wire"}, coords, elems);
  grid_->FinishInit();
  auto result = MakeResult<double>("R", EntityList::NODE_LIST, "wire", {"v"});
  // An ordinary process cannot raise a hard limit again once it is lowered, so the limit is set in
  // a child and ends with it. Only the files and the exit code come back to the parent; a
  // googletest failure recorded in the child would go unnoticed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{256, 256};
    // The exit code is 2 if the limit could not be set, 1 if the writer threw and 0 otherwise.
    int status = setrlimit(RLIMIT_NOFILE, &limit) == 0 ? 0 : 2;
    try {
      SimOutputText writer("W", nullptr, nullptr, false);
      Drive(writer, BasePDEEnums::TRANSIENT, {{1.0, 2.0, 3.0}}, {result}, [&](UInt k, double) {
        for (UInt i = 0; i < 3000; ++i)
          result->data[i] = i + 0.25 * k;
      });
    } catch (const Exception&) {
      status = 1;
    }
    // _exit skips exit handlers and the destructors of the fixture, so the child neither goes on
    // with the remaining tests nor cleans up the folder that the parent still reads. It flushes no
    // buffers either; the writer has already been destroyed at the end of the try block.
    _exit(status);
  }
  int status = 0;
  // Waiting also makes sure that the child has finished its files before they are read.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  for (UInt node : {1u, 1500u, 3000u}) {
    const std::vector<std::string> lines =
        Lines("history/W-R-node-" + std::to_string(node) + "-wire.hist");
    ASSERT_EQ(lines.size(), 6u) << node;
    // Step 3 of node n holds n - 1 + 0.75, so the last line of node 1500 is "3  1499.75".
    EXPECT_EQ(lines[5], "3  " + Num(node - 1 + 0.75)) << node;
  }
  // Each comparison adds 1 or 0. A file that lost or repeated a line lowers the count, so this
  // covers the nodes that the loop above does not look at.
  UInt count = 0;
  for (const auto& entry : fs::directory_iterator("history"))
    count += Lines(entry.path().string()).size() == 6;
  EXPECT_EQ(count, 3000u);
}

} // namespace
} // namespace Tessaron
