// The scattered-data registry and its CSV and CSVT readers. The registry
// lives for the whole process, so every scenario runs in a child process of
// its own.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSVT.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataTestSupport.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using Table = ScatteredDataReader::Table;
using namespace ::Tessaron::Test::ScatteredParams;

// Splits the text into lines and each line at blanks. Reading a line stops at the first word that
// is no number, and the rest of that line is dropped. A line without numbers still gives an empty
// row: "1 2\n\n3" becomes {1, 2}, {}, {3}, so stray output of the command would change the row
// count checked by the caller.
std::vector<std::vector<double>> ParseRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;)
      row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Shared setup of the registry tests. Files and startup tables are prepared in the parent, and a
// child forked by InChild inherits them together with an unconfigured registry. In a child the
// order is CreateReaders, RequestQuantity, ReadData, GetData. The child ends through _exit, so the
// destructor of the fixture, and with it that of dir_, runs in the parent alone.
class ScatteredDataTest : public ::testing::Test {
protected:
  void SetUp() override { tt::InitStartupTables(); }
  // Returns the full path, so a call can stand directly where a reader or an organisation file
  // needs a file name.
  std::string Write(const std::string& name, const std::string& text) {
    tt::WriteFile(dir_.File(name), text);
    return dir_.File(name);
  }
  // GoogleTest builds a new fixture object for each test, so dir_ is new for each test too.
  tt::TempDir dir_;
};

TEST_F(ScatteredDataTest, CsvDataEqualPythonCsvWithLeadingNumbers) {
  // Works on a copy of the data file, because the end of the test deletes the file it has read.
  const std::string file = Write("points.csv", tt::ReadFile(tt::DataFile("ScatteredData/points.csv")));
  std::string out;
  // The script gets the same column choice as the reader below: 0, 1 and a dash for x, y and the
  // unmapped z, then 3 4 5 for the components x, y, z of "flow". Its output is shown if the
  // command fails.
  ASSERT_EQ(tt::RunCommand(tt::Python() + " " + tt::DataFile("ScatteredData/reference_csv.py") +
                               " " + file + " 1 0 1 - 3 4 5",
                           &out),
            0)
      << out;
  const auto reference = ParseRows(out);
  // Fixes the row count, so that an empty reference cannot make the comparison loop below pass
  // without comparing anything. It also covers the index 1 used for "first".
  ASSERT_EQ(reference.size(), 4u);
  InChild([&] {
    // The comps of "flow" come in the order z, x, y; a dof other than x, y
    // and z among the coordinates is accepted and ignored.
    ScatteredDataReader::CreateReaders(Scattered({CsvReader(
        "points", file,
        {Quantity("flow", {Comp("z", "5"), Comp("x", "3"), Comp("y", "4")}),
         Quantity("first", {Comp("x", "3")})},
        {Comp("x", "0"), Comp("y", "1"), Comp("t", "2")})}));
    Table coords, values;
    ScatteredDataReader::GetData("flow", coords, values);
    // Before the first ReadData a configured quantity gives two empty tables, not an error.
    EXPECT_TRUE(coords.empty() && values.empty());
    // The requests must come before ReadData, since a CSV reader without a requested quantity does
    // not read its file.
    for (const char* q : {"flow", "first"})
      ScatteredDataReader::RequestQuantity(q);
    for (int reading = 0; reading < 2; ++reading) {
      // A second full reading gives the same tables, not twice the points.
      ScatteredDataReader::ReadData(false);
      ScatteredDataReader::GetData("flow", coords, values);
      // A failing ASSERT leaves just the lambda. InChild then finds the recorded failure and ends
      // the child with status 1. Both size checks must come before the loop, which indexes the two
      // tables by the reference rows.
      ASSERT_EQ(coords.size(), reference.size());
      ASSERT_EQ(values.size(), reference.size());
      for (std::size_t i = 0; i < reference.size(); ++i) {
        // The first three numbers of a reference row are the point. The z coordinate has no column
        // and is expected as 0.
        EXPECT_EQ(coords[i], std::vector<double>(reference[i].begin(), reference[i].begin() + 3));
        // The values are expected in the order x, y, z, that is columns 3, 4, 5, although the
        // comps were given as z, x, y.
        EXPECT_EQ(values[i], std::vector<double>(reference[i].begin() + 3, reference[i].end()));
      }
    }
    ScatteredDataReader::GetData("first", coords, values);
    // "first" maps column 3 alone, so its rows have one entry, while "flow" from the same reader
    // has three.
    EXPECT_EQ(values[1], std::vector<double>{1.0});
    // Updates never read a CSV reader again: its file may be gone.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    // An attempt to open the deleted file would throw here, and InChild turns an exception into a
    // failure of the test.
    ScatteredDataReader::ReadData(true);
  });
}

TEST_F(ScatteredDataTest, CsvReaderWithoutRequestsNeverOpensItsFile) {
  // Reader "a" points to a file that does not exist and gets no request. If it were read all the
  // same, ReadData would throw and the child would fail.
  InChild([&] {
    ScatteredDataReader::CreateReaders(Scattered(
        {CsvReader("a", dir_.File("missing.csv"), {Quantity("q", {Comp("x", "2")})}),
         CsvReader("b", dir_.File("header_only.csv"), {Quantity("p", {Comp("x", "2")})})}));
    // The file is written after CreateReaders, so creating a reader must not depend on its file.
    // Its one line counts as the header, although it holds numbers, and leaves no data line.
    Write("header_only.csv", "1,2,3\n");
    ScatteredDataReader::RequestQuantity("p");
    ScatteredDataReader::ReadData(false);
    Table coords, values;
    ScatteredDataReader::GetData("p", coords, values);
    EXPECT_TRUE(coords.empty() && values.empty());
  });
}

TEST_F(ScatteredDataTest, RegistryErrors) {
  // No scenario of this test calls ReadData, so the columns named in the quantities are never
  // looked up in this file.
  const std::string file = tt::DataFile("ScatteredData/points.csv");
  const Node q1 = Quantity("u", {Comp("x", "3")});
  // Reader ids must be unique, and quantity ids must be unique over all readers as well as within
  // one. A quantity without comps still occupies its id: "u" with an empty list collides with q1.
  // The type is the element name and is case-sensitive, so "CSV" is not "csv".
  const struct {
    std::vector<Node> readers;
    const char* message;
  } cases[] = {
      {{CsvReader("a", file, {}), CsvReader("a", file, {})},
       "Id 'a' for scattered data readers is not unique!"},
      {{CsvReader("a", file, {q1}), CsvReader("b", file, {Quantity("u", {})})},
       "Quantity id 'u' for scattered data is not unique!"},
      {{CsvReader("a", file, {q1, Quantity("u", {})})},
       "Quantity id 'u' for scattered data is not unique!"},
      {{El("CSV", {{"id", "a"}, {"fileName", file}})}, "Unknown type 'CSV' for scattered data file!"},
  };
  for (const auto& c : cases) {
    InChild([&] {
      EXPECT_EQ(tt::ErrorOf([&] { ScatteredDataReader::CreateReaders(Scattered(c.readers)); }),
                c.message);
      // A refusal in the validation pass leaves the registry empty.
      EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::RequestQuantity("u"); }),
                "Readers for scattered data have not been created yet.");
    });
  }
  InChild([&] {
    // Without children nothing is created, and a later call configures.
    ScatteredDataReader::CreateReaders(Scattered({}));
    Table coords, values;
    // An empty configuration counts as none: the error is the same as if CreateReaders had not
    // been called.
    EXPECT_EQ(tt::ErrorOf([&] { ScatteredDataReader::GetData("u", coords, values); }),
              "Readers for scattered data have not been created yet.");
    ScatteredDataReader::CreateReaders(Scattered({CsvReader("a", file, {q1})}));
    // The first configuration holds; an unknown reader kind after a good one
    // keeps the good one registered.
    ScatteredDataReader::CreateReaders(Scattered({CsvReader("b", file, {Quantity("w", {})})}));
    // "w" is unknown because the second CreateReaders call was ignored as a whole; it neither
    // replaced reader "a" nor added "b" to it.
    EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::RequestQuantity("w"); }),
              "Desired quantity 'w' is not available through any of the readers for scattered "
              "data.");
    // Requesting the same quantity twice is allowed, so several users can ask for "u"
    // independently.
    ScatteredDataReader::RequestQuantity("u");
    ScatteredDataReader::RequestQuantity("u");
  });
  InChild([&] {
    // Both ids are unique here, so the call gets past the id checks and reader "a" is registered
    // before "xml" is refused. Unlike after a duplicate id, "u" can be requested although
    // CreateReaders has thrown.
    EXPECT_EQ(tt::ErrorOf([&] {
                ScatteredDataReader::CreateReaders(Scattered(
                    {CsvReader("a", file, {q1}), El("xml", {{"id", "b"}, {"fileName", file}})}));
              }),
              "Unknown type 'xml' for scattered data file!");
    ScatteredDataReader::RequestQuantity("u");
  });
}

TEST_F(ScatteredDataTest, CsvFileAndSettingErrors) {
  const struct {
    const char* text;
    std::vector<Node> quantities;
    std::vector<Node> coords;
    std::string message; // after "Scattered data file '<file>'"
  } cases[] = {
      {"h\n1,2,3\n4,5\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 3: the line has 2 fields, but column 2 is referenced"},
      {"h\n1,2,3\n4,5,6,7\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 3: the line has 4 fields, more than the 3 of the first data line"},
      {"h\n1,2,3\n4,5,m\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 3: column 2 holds no number: 'm'"},
      // A number glued to more text: a Fortran exponent would read 0.1037.
      {"h\n1,2,3\n4,5,0.1037D+01\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 3: column 2 holds '0.1037D+01': a number must end at the end of its field or at "
       "a blank before its unit"},
      {"h\n1x,2,3\n", {Quantity("q", {Comp("x", "2")})}, {Comp("x", "0")},
       ", line 2: column 0 holds '1x': a number must end at the end of its field or at a blank "
       "before its unit"},
      // A decimal comma inside quotes stays one field, and is no number.
      {"h\n1,2,\"2,5\"\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 2: column 2 holds '2,5': a number must end at the end of its field or at a blank "
       "before its unit"},
      {"h\n1,2,3\n\n", {Quantity("q", {Comp("x", "2")})}, {},
       ", line 3: the line has 0 fields, but column 2 is referenced"},
      {"h\n1,2,3\\q\n", {Quantity("q", {Comp("x", "2")})}, {}, ", line 2: unknown escape sequence"},
      {"h\n1,2,3\\\n", {Quantity("q", {Comp("x", "2")})}, {}, ", line 2: cannot end with escape"},
      {"h\n1,2,3\n", {Quantity("q", {Comp("y", "2")})}, {},
       "Scattered data quantity id 'q' maps the components y; only x; x and y; or x, y and z can "
       "be mapped"},
      {"h\n1,2,3\n", {Quantity("q", {Comp("x", "2"), Comp("x", "1")})}, {},
       "Dof 'x' specified multiple times for scattered data quantity id 'q'."},
      {"h\n1,2,3\n", {Quantity("q", {Comp("x", "2")})}, {Comp("w", "0"), Comp("w", "1")},
       "Dof 'w' specified multiple times for coordinates of scattered data reader id 'r'."},
      {nullptr, {Quantity("q", {Comp("x", "2")})}, {}, " could not be opened!"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives each case its own file name, so the case with a null text really finds no
    // file rather than the one of an earlier case.
    const std::string file = dir_.File("case" + std::to_string(n++) + ".csv");
    if (c.text != nullptr)
      tt::WriteFile(file, c.text);
    InChild([&] {
      ScatteredDataReader::CreateReaders(Scattered(
          {c.coords.empty() ? CsvReader("r", file, c.quantities)
                            : CsvReader("r", file, c.quantities, c.coords)}));
      ScatteredDataReader::RequestQuantity("q");
      const std::string want = c.message[0] == ',' || c.message[0] == ' '
                                   ? "Scattered data file '" + file + "'" + c.message
                                   : c.message;
      // CreateReaders and RequestQuantity run outside ErrorOf, so a throw from them would fail the
      // child. Wrong mappings, such as a dof given twice, must therefore be reported by ReadData
      // and not earlier.
      EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(false); }), want);
      // What was read before the refused line stays, points and values alike.
      Table coords, values;
      ScatteredDataReader::GetData("q", coords, values);
      EXPECT_EQ(coords.size(), values.size());
    });
  }
}


// A quantity or coordinates that map none of x, y and z would give a flow of
// 0 or put every point at the origin: refused when the file is read, naming
// the reader and the quantity or the coordinates.
TEST_F(ScatteredDataTest, MappingsThatMapNothingAreRefused) {
  // The text begins with the quote that closes the reader id: the cases end in "reader id 'r" and
  // append it.
  const std::string none = "' maps none of the components x, y and z (comps with dof \"x\", "
                           "\"y\" or \"z\"); only x; x and y; or x, y and z can be mapped";
  const std::string noCoordinates =
      "The coordinates of scattered data reader id 'r' map none of x, y and z (comps with dof "
      "\"x\", \"y\" or \"z\"): they must map at least one of them (a coordinate without a "
      "column is 0)";
  const std::vector<Node> xy = {Comp("x", "0"), Comp("y", "1")};
  // Each case breaks one side only. The quantity cases use the valid coordinates xy, and the
  // coordinate cases use a valid comp x, so the expected message can come from one cause alone.
  // Dofs are case-sensitive: X, Y and Z map nothing.
  const struct {
    const char* label;
    std::vector<Node> comps, coords;
    std::string message;
  } cases[] = {
      {"quantity of dofs u, v, w", {Comp("u", "0"), Comp("v", "1"), Comp("w", "2")}, xy,
       "Scattered data quantity id 'q' of reader id 'r" + none},
      {"quantity of dofs X, Y, Z", {Comp("X", "0"), Comp("Y", "1"), Comp("Z", "2")}, xy,
       "Scattered data quantity id 'q' of reader id 'r" + none},
      {"quantity without comps", {}, xy, "Scattered data quantity id 'q' of reader id 'r" + none},
      {"coordinates without comps", {Comp("x", "2")}, {}, noCoordinates},
      {"coordinates of dof X", {Comp("x", "2")}, {Comp("X", "0")}, noCoordinates},
  };
  const std::string file = dir_.File("cloud.csv");
  // The file itself is well formed and has all the mapped columns, so a refusal can come from the
  // mapping alone.
  tt::WriteFile(file, "h\n1,2,3\n4,5,6\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InChild([&] {
      // The coordinates are passed even when empty, because an empty list is itself a case here.
      // Leaving the argument out would bring in the default x and y.
      ScatteredDataReader::CreateReaders(
          Scattered({CsvReader("r", file, {Quantity("q", c.comps)}, c.coords)}));
      ScatteredDataReader::RequestQuantity("q");
      EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(false); }), c.message);
    });
  }
}

// Adds the files of a csvt reader. The organisation file names the geometry file in its first line
// and then, line by line, a value file and its step value. A test builds an Analysis, calls
// Configure, moves to a step and reads. The reader compares the time or frequency with the step
// values and loads the matching value file, whose lines belong to the geometry points in order.
class CsvtTest : public ScatteredDataTest {
protected:
  void SetUp() override {
    ScatteredDataTest::SetUp();
    // Three points without a header line. There is no z column, so z is expected as 0.
    Write("geometry.csv", "0,0\n1,0\n0,2\n");
    // Step files in column 0, step values in column 1.
    organisation_ = Write("steps.csv", dir_.File("geometry.csv") + "\n" + dir_.File("s0.csv") +
                                           ",0\n" + dir_.File("s1.csv") + ",0.1\n" +
                                           dir_.File("s2.csv") + ",0.2\n");
    // Column 0 feeds "single", columns 1 and 2 feed "vec". At step value 0 the first point
    // therefore has vec {10, 20} and single {0}.
    Write("s0.csv", "0,10,20\n0,11,21\n0,12,22\n");
    // Complex values, of which the tests expect the real part: "1.5+i2.3" gives 1.5 and "0-i4e-3"
    // gives 0. In "-1e-3+i2" the sign of the exponent must not be taken for the start of the
    // imaginary part, and the result is -0.001.
    Write("s1.csv", "1.5+i2.3,-1e-3+i2,2.5\n0-i4e-3,1,2\n7,8,9\n");
    Write("s2.csv", "2,3,4\n");
  }
  // Needs a living Analysis: the constructor of the csvt reader throws without a domain or a
  // driver. Both quantities are requested here, so the calling test can read at once.
  void Configure(const std::string& organisation) {
    ScatteredDataReader::CreateReaders(Scattered(
        {CsvtReader("steps", organisation,
                    {Quantity("vec", {Comp("x", "1"), Comp("y", "2")}),
                     Quantity("single", {Comp("y", "0")})})}));
    ScatteredDataReader::RequestQuantity("vec");
    ScatteredDataReader::RequestQuantity("single");
  }
  // Also checks that there is one value row for each point. It does not suit the state after a
  // first reading without a matching step, where points exist but values do not.
  Table Values(const std::string& q) {
    Table coords, values;
    ScatteredDataReader::GetData(q, coords, values);
    EXPECT_EQ(coords.size(), values.size());
    return values;
  }
  std::string organisation_;
};

TEST_F(CsvtTest, StepsMatchTheTimeWithinTheTolerance) {
  InChild([&] {
    Analysis analysis(BasePDEEnums::TRANSIENT);
    Configure(organisation_);
    // 5e-11 beside the step value 0.1 still selects s1.csv.
    analysis.MoveTo(1, 0.1 + 5e-11);
    ScatteredDataReader::ReadData(false);
    Table coords, values;
    ScatteredDataReader::GetData("vec", coords, values);
    EXPECT_EQ(coords, (Table{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}));
    // From the first line of s1.csv, column 1 gives -1e-3 and column 2 gives 2.5; column 0 is left
    // to "single".
    EXPECT_EQ(values, (Table{{-1e-3, 2.5}, {1, 2}, {8, 9}}));
    // A single comp is component 0, whatever its dof.
    EXPECT_EQ(Values("single"), (Table{{1.5}, {0}, {7}}));
    // A second reading in one step does nothing, even at another time.
    analysis.MoveTo(1, 0.2);
    ScatteredDataReader::ReadData(true);
    EXPECT_EQ(Values("single"), (Table{{1.5}, {0}, {7}}));
    // A shorter value file leaves the other points at their values.
    analysis.MoveTo(2, 0.2);
    ScatteredDataReader::ReadData(true);
    // The single line "2,3,4" of s2.csv replaces the first point by {3, 4}. The points {1, 2} and
    // {8, 9} are still those of s1.csv.
    EXPECT_EQ(Values("vec"), (Table{{3, 4}, {1, 2}, {8, 9}}));
    EXPECT_EQ(Values("single"), (Table{{2}, {0}, {7}}));
    // Twice the tolerance away from 0.1 matches nothing: the values stay.
    analysis.MoveTo(3, 0.1 + 2e-10);
    ScatteredDataReader::ReadData(true);
    EXPECT_EQ(Values("single"), (Table{{2}, {0}, {7}}));
  });
}

TEST_F(CsvtTest, HarmonicAnalysesMatchTheFrequency) {
  InChild([&] {
    Analysis analysis(BasePDEEnums::HARMONIC);
    Configure(organisation_);
    // Only f selects: t is far off.
    analysis.domain.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "t", 55.0);
    // Step and frequency are set one by one, because MoveTo would write the same value to t and f
    // and could not show which of the two selects the file.
    analysis.pde.SetActStep(1);
    analysis.domain.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "f", 0.0);
    ScatteredDataReader::ReadData(false);
    EXPECT_EQ(Values("vec"), (Table{{10, 20}, {11, 21}, {12, 22}}));
  });
}

TEST_F(CsvtTest, FirstReadingWithoutAMatchingStepKeepsLengthsEqual) {
  InChild([&] {
    Analysis analysis(BasePDEEnums::TRANSIENT);
    Configure(organisation_);
    // 0.05 lies halfway between the step values 0 and 0.1. The reader neither interpolates nor
    // takes the nearest step, so no value file is loaded.
    analysis.MoveTo(1, 0.05);
    ScatteredDataReader::ReadData(false);
    ScatteredDataReader::ReadData(false);
    Table coords, values;
    // Calls GetData directly, since the length check in Values would fail: the geometry gives
    // three points while no values are there yet.
    ScatteredDataReader::GetData("vec", coords, values);
    EXPECT_EQ(coords.size(), 3u);
    EXPECT_TRUE(values.empty());
    analysis.MoveTo(2, 0.0);
    ScatteredDataReader::ReadData(false);
    ScatteredDataReader::GetData("vec", coords, values);
    // Still three points after another full reading: the geometry is not appended a second time.
    EXPECT_EQ(coords.size(), 3u);
    EXPECT_EQ(values.size(), 3u);
  });
}

TEST_F(CsvtTest, DataVersionMovesOnlyWhenAReadingLoadsData) {
  InChild([&] {
    Analysis analysis(BasePDEEnums::TRANSIENT);
    Configure(organisation_);
    // The version can be asked for before any reading. The test compares versions with each other
    // and relies on no particular start value or step width.
    const unsigned long start = ScatteredDataReader::GetDataVersion("vec");
    analysis.MoveTo(1, 0.1);
    ScatteredDataReader::ReadData(false);
    const unsigned long first = ScatteredDataReader::GetDataVersion("vec");
    EXPECT_GT(first, start);
    // The same step, then a step without a value file: nothing new.
    ScatteredDataReader::ReadData(true);
    // 0.15 matches no step value, so this reading, though in a new step, must not move the
    // version. A user who compares versions can then skip work on unchanged data.
    analysis.MoveTo(2, 0.15);
    ScatteredDataReader::ReadData(true);
    EXPECT_EQ(ScatteredDataReader::GetDataVersion("vec"), first);
    analysis.MoveTo(3, 0.2);
    ScatteredDataReader::ReadData(true);
    EXPECT_GT(ScatteredDataReader::GetDataVersion("vec"), first);
    EXPECT_EQ(ScatteredDataReader::GetDataVersion("single"), ScatteredDataReader::GetDataVersion("vec"))
        << "one reader, one version";
  });
}

TEST_F(CsvtTest, BrokenFilesAreRefusedWithFileAndLine) {
  const std::string geo = dir_.File("geometry.csv");
  const struct {
    std::string organisation, value;
    std::string message;
  } cases[] = {
      {"", "", "Scattered data organization file '" + dir_.File("o.csv") +
                   "', line 1: the file ends before the line that names the geometry file"},
      {geo + "\n" + dir_.File("v.csv") + ",0\n\n", "",
       "Columns in file '" + dir_.File("o.csv") +
           "' are defect, or are not associated correctly in the XML!"},
      {geo + "\n" + dir_.File("v.csv") + ",1e\n", "",
       "Scattered data organization file '" + dir_.File("o.csv") +
           "', line 2: the step value '1e' is not a number"},
      {geo + "\n" + dir_.File("v.csv") + ",0\n", "1,2,3\n1,2,3\n1,2,3\n1,2,3\n",
       "Scattered data value file '" + dir_.File("v.csv") +
           "', line 4: the file has more lines than the 3 points of the geometry"},
      {geo + "\n" + dir_.File("v.csv") + ",0\n", "1,2,3\n1,x,3\n",
       "Scattered data value file '" + dir_.File("v.csv") + "', line 2: the value 'x' is not a number"},
      {geo + "\n" + dir_.File("v.csv") + ",0\n", "1,2,inf\n",
       "Scattered data value file '" + dir_.File("v.csv") +
           "', line 1: the complex value 'inf' has nothing before its i"},
      {geo + "\n" + dir_.File("v.csv") + ",0\n", "1,2,3\n1,2\n",
       "Scattered data value file '" + dir_.File("v.csv") +
           "', line 2: the line has 2 fields, but column 2 is referenced"},
      {dir_.File("g.csv") + "\n" + dir_.File("v.csv") + ",0\n", "",
       "Scattered data geometry file '" + dir_.File("g.csv") +
           "', line 2: the field 'name' is not a number"},
      {geo + "\n" + dir_.File("none.csv") + ",0\n", "",
       "Scattered data value file '" + dir_.File("none.csv") + "' could not be opened!"},
  };
  Write("g.csv", "0,0,1\n1,0,name\n");
  for (const auto& c : cases) {
    // Both files are rewritten in the parent before the fork. InChild waits for its child, so no
    // child can see the files of the next case.
    Write("o.csv", c.organisation);
    Write("v.csv", c.value);
    InChild([&] {
      Analysis analysis(BasePDEEnums::TRANSIENT);
      Configure(dir_.File("o.csv"));
      // Time 0 matches the step value 0 of the cases, so those with a valid organisation and
      // geometry get as far as the value file.
      analysis.MoveTo(1, 0.0);
      EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(false); }), c.message);
      Table coords, values;
      ScatteredDataReader::GetData("vec", coords, values);
      // After a refusal there are either no values or as many as points. In the case
      // "1,2,3\n1,x,3\n" the good first line must not show up as a table of one row.
      EXPECT_TRUE(values.empty() || values.size() == coords.size());
    });
  }
}

// Paths that are no regular file are refused, naming the file, before they
// are opened: a pipe would block the open, a device never end, a folder read
// as an empty file. So are the csvt reader's organisation, geometry and
// value files. A child that hangs is ended by the alarm.
TEST_F(CsvtTest, OnlyRegularFilesAreRead) {
  std::filesystem::create_directory(dir_.File("folder.csv"));
  ASSERT_EQ(mkfifo(dir_.File("pipe.csv").c_str(), 0600), 0);
  // A link to a device: the message expects the kind of the target, "a device", so the check has
  // to follow links.
  ASSERT_EQ(symlink("/dev/zero", dir_.File("zero.csv").c_str()), 0);
  const struct {
    const char* name;
    const char* kind;
  } paths[] = {{"folder.csv", "a folder"}, {"pipe.csv", "a named pipe"}, {"zero.csv", "a device"}};
  const std::string geo = dir_.File("geometry.csv");
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    const std::string bad = dir_.File(p.name);
    const std::string refused =
        " '" + bad + "' is " + p.kind + ", not a regular file; only regular files are read";
    InChild([&] {
      // Set inside the child, because fork does not pass a pending alarm on. SIGALRM ends a
      // blocked child by a signal, WIFEXITED is then false, and InChild reports a failure instead
      // of waiting forever.
      alarm(60);
      ScatteredDataReader::CreateReaders(
          Scattered({CsvReader("r", bad, {Quantity("q", {Comp("x", "2")})})}));
      ScatteredDataReader::RequestQuantity("q");
      EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(false); }),
                "Scattered data file" + refused);
    });
    // The bad path moves one place along the chain each time: as the organisation file, as the
    // geometry in its first line, and as a value file after a good geometry. The files before it
    // are valid, so the reader reaches the bad one.
    const struct {
      std::string organisation, kind;
    } csvt[] = {
        {bad, "organization"},
        {Write("o.csv", bad + "\n" + dir_.File("s0.csv") + ",0\n"), "geometry"},
        {Write("o2.csv", geo + "\n" + bad + ",0\n"), "value"},
    };
    for (const auto& c : csvt)
      InChild([&] {
        alarm(60);
        Analysis analysis(BasePDEEnums::TRANSIENT);
        Configure(c.organisation);
        // Matches the step value 0 in o2.csv; without a match the value file would not be selected
        // and nothing would be refused.
        analysis.MoveTo(1, 0.0);
        EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(false); }),
                  "Scattered data " + c.kind + " file" + refused);
      });
  }
}

TEST_F(CsvtTest, ReaderNeedsDomainParserDriverAndPDE) {
  const Node element = CsvtReader("steps", organisation_, {Quantity("vec", {Comp("x", "1")})});
  // Constructs the reader directly, without CreateReaders, so the registry of the parent process
  // stays untouched and no child is needed.
  EXPECT_EQ(tt::ErrorOf([&] { ScatteredDataReaderCSVT reader(element); }),
            "The csvt scattered data reader 'steps' needs a domain, and there is none");
  {
    // With a domain in place the check moves on to the driver. The block ends the domain before
    // the next scenario creates its own.
    Domain domain(nullptr);
    EXPECT_EQ(tt::ErrorOf([&] { ScatteredDataReaderCSVT reader(element); }),
              "The csvt scattered data reader 'steps' needs the domain's analysis driver, and "
              "there is none");
  }
  InChild([&] {
    Domain domain(nullptr);
    // A domain and a driver are enough to create the reader and to request its quantity. The PDE,
    // which supplies the current step, is first needed by ReadData, so the error appears there.
    BaseDriver driver(BasePDEEnums::STATIC);
    domain.SetDriver(&driver);
    ScatteredDataReader::CreateReaders(Scattered({element}));
    ScatteredDataReader::RequestQuantity("vec");
    EXPECT_EQ(tt::ErrorOf([] { ScatteredDataReader::ReadData(true); }),
              "The csvt scattered data reader 'steps' needs the domain's PDE for the current "
              "analysis step, and there is none");
  });
}

} // namespace
} // namespace Tessaron
