/*
 * Checks the version report of ProgramOptions::PrintVersion and the feature rows and licence rules
 * behind it. Report prints into a string, SplitReport cuts that into label and value pairs while
 * checking the columns, and Find picks one row by its label. Other tests build BuildFeature rows
 * by hand to check single rules. The report depends on process-wide state, namely the
 * programOptions pointer and the environment, so a test that changes such state has to undo it
 * before the next one runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/program_options/variables_map.hpp>

#include "DataInOut/ParamHandling/BuildFeature.hh"
#include "DataInOut/ParamHandling/BuildFeatureList.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/ConsoleColor.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::ScopedEnv;

namespace {

struct Line {
  std::string label; // empty for an empty line
  std::string value; // everything after the label column
};

//! Splits the report into lines and checks each one's layout on the way:
//! the label, ": ", blanks up to column 26 (none when the label is longer),
//! then the value.
std::vector<Line> SplitReport(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      // Empty lines stay in the result as empty rows, because the order test uses them as section
      // breaks.
      lines.push_back({});
      continue;
    }
    // Only the first ": " splits the line, so a value may contain the same characters.
    const std::string::size_type colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << line;
    // For USE_CUDA the colon is at 8, so the value starts at max(26, 10) = 26.
    // USE_EXPRESSION_TEMPLATES has its colon at 24 and fills the column exactly, and a longer
    // label pushes its value to the right.
    const std::string::size_type column = std::max<std::string::size_type>(26, colon + 2);
    EXPECT_GE(line.size(), column) << line;
    EXPECT_EQ(line.substr(colon + 2, column - colon - 2), std::string(column - colon - 2, ' '))
        << line;
    lines.push_back({line.substr(0, colon), line.substr(column)});
  }
  // getline does not tell whether the last line ended with a break, so this is checked on the raw
  // text.
  EXPECT_EQ(text.back(), '\n');
  return lines;
}

std::string Report(bool colors = false) {
  std::ostringstream out;
  ProgramOptions::PrintVersion(out, colors);
  return out.str();
}

// Returns null for an absent label, and otherwise a pointer into lines, which is valid only as
// long as that vector. Callers that pass a temporary must copy the value within the same
// statement.
const Line* Find(const std::vector<Line>& lines, const std::string& label) {
  for (const Line& line : lines)
    if (line.label == label)
      return &line;
  return nullptr;
}

//! "1.2" or "1.2.3", optionally followed by ", " and extras.
bool IsVersion(const std::string& value) {
  // Without a comma find returns npos, and substr then keeps the whole value.
  const std::string number = value.substr(0, value.find(", "));
  int dots = 0;
  // Tells whether the current number has a digit yet, so that ".5" and "1..2" fail at the dot.
  bool digit = false;
  for (const char c : number) {
    if (c == '.') {
      if (!digit)
        return false;
      ++dots;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  // The last number needs a digit as well, so "1." fails here, and so does "7", which has no dot.
  return digit && dots >= 1 && dots <= 2;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test must come first: with a longer suffix the unsigned subtraction would wrap
  // around.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The order matters, since LinesAndSectionsInOrder compares it with the order of the rows in the
// report.
const std::vector<std::string> optionFlags = {
    "USE_OPENMP",    "USE_CUDA",       "USE_MPI",         "USE_PETSC",
    "USE_ARPACK",    "USE_EIGEN",      "USE_FEAST",       "USE_MKL",
    "USE_OPENBLAS",  "USE_ACCELERATE", "USE_NETLIB",      "USE_PARDISO",
    "USE_SUITESPARSE", "USE_LIS",      "USE_GINKGO",      "USE_SUPERLU",
    "USE_PHIST_CG",  "USE_PHIST_EV",   "USE_METIS",       "USE_CGAL",
    "USE_NANOFLANN", "USE_EXPRESSION_TEMPLATES", "USE_GIDPOST", "USE_ENSIGHT",
    "USE_CGNS",      "USE_XERCES",     "USE_LIBXML2",     "USE_SIMINOUT_HDF5",
    "USE_SCPIP",     "USE_SNOPT",      "USE_IPOPT",       "USE_EMBEDDED_PYTHON",
    "USE_SGP",       "USE_SGPP"};

} // namespace

TEST(VersionReport, LinesAndSectionsInOrder) {
  ScopedEnv omp("OMP_NUM_THREADS", nullptr);
  const std::vector<Line> lines = SplitReport(Report());
  // An empty string stands for the blank line between two sections.
  std::vector<std::string> expected = {
      "VRT_VERSION",      "VRT_NAME",           "XMLSCHEMA",  "VRT_BUILD_HOST",
      "VRT_BUILD_DISTRO", "VRT_GIT_BRANCH",     "VRT_GIT_COMMIT", "",
      "CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER",   "CMAKE_CXX_COMPILER", "VRT_DISTRO",
      "VRT_ARCH",         "COMPILE_FLAGS",      "LINK_FLAGS", "",
      "external licenses", ""};
  expected.insert(expected.end(), optionFlags.begin(), optionFlags.end());
  for (const char* label : {"", "nlohmann_json", "boost", "zlib", "muparser", "hdf5", "",
                            "sizeof(int)", "sizeof(long)", "sizeof(size_t)", "sizeof(void*)"})
    expected.push_back(label);
  std::vector<std::string> labels;
  for (const Line& line : lines)
    labels.push_back(line.label);
  // Comparing the whole lists makes an added, missing or moved row fail, so a new feature row must
  // be entered here too.
  EXPECT_EQ(labels, expected);

  EXPECT_EQ(Find(lines, "VRT_VERSION")->value, "26.09");
  EXPECT_EQ(Find(lines, "sizeof(int)")->value, std::to_string(sizeof(int)));
  EXPECT_EQ(Find(lines, "sizeof(void*)")->value, std::to_string(sizeof(void*)));
  const std::string commit = Find(lines, "VRT_GIT_COMMIT")->value;
  // Either the full lower-case hash of 40 digits or the word unknown; a shortened hash fails.
  EXPECT_TRUE(commit == "unknown" || (commit.size() == 40 &&
                                      commit.find_first_not_of("0123456789abcdef") == std::string::npos))
      << commit;
}

TEST(VersionReport, ExactLines) {
  const std::string text = Report();
  // These literals include the padding: "USE_CUDA:" takes 9 characters and 17 blanks fill up to
  // 26. They also fix which features the tested build must lack, and that an enabled one may have
  // no known version.
  for (const char* line : {"USE_CUDA:                 NO\n",
                           "USE_EXPRESSION_TEMPLATES: unknown version\n",
                           "USE_MKL:                  NO\n", "USE_PARDISO:              NO\n",
                           "USE_ENSIGHT:              NO\n", "USE_GINKGO:               NO\n",
                           "USE_FEAST:                NO\n", "USE_LIS:                  NO\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(VersionReport, LinkedLibrariesShowVersions) {
  const std::vector<Line> lines = SplitReport(Report());
  // These features must be enabled in the tested build, because a plain NO is not a version and
  // fails.
  for (const char* label : {"USE_OPENMP", "USE_ARPACK", "USE_OPENBLAS", "USE_SUITESPARSE",
                            "USE_METIS", "USE_NANOFLANN", "USE_XERCES", "nlohmann_json", "boost",
                            "zlib", "muparser", "hdf5"})
    EXPECT_TRUE(IsVersion(Find(lines, label)->value))
        << label << ": " << Find(lines, label)->value;
}

TEST(VersionReport, ThreadCountsComeFromTheEnvironmentAndTheProgram) {
  {
    // A null value stands for an unset variable, which the report shows as a dash. The inner scope
    // ends before the variable is set to 4 below.
    ScopedEnv omp("OMP_NUM_THREADS", nullptr);
    const std::string value = Find(SplitReport(Report()), "USE_OPENMP")->value;
    EXPECT_TRUE(IsVersion(value) && EndsWith(value, ", OMP_NUM_THREADS=-, VRT_NUM_THREADS=1"))
        << value;
  }
  ScopedEnv omp("OMP_NUM_THREADS", "4");
  ScopedEnv own("VRT_NUM_THREADS", "7"); // never read
  const std::string value = Find(SplitReport(Report()), "USE_OPENMP")->value;
  // The program's own count stays at 1 although the environment says 7, while the OpenMP value
  // follows its variable.
  EXPECT_TRUE(IsVersion(value) && EndsWith(value, ", OMP_NUM_THREADS=4, VRT_NUM_THREADS=1"))
      << value;
}

TEST(VersionReport, LicenceLineFollowsTheEnabledRows) {
  const BuildFeatureList features;
  const auto yesNo = [](bool b) { return std::string(b ? "YES" : "NO"); };
  // The expected line is computed from the same feature list, so it holds for different sets of
  // enabled libraries. It also ties the licence codes 4, 5 and 8 to the words commercial, closed
  // and gpl.
  EXPECT_EQ(Find(SplitReport(Report()), "external licenses")->value,
            "distributable=" + yesNo(features.IsDistributable()) +
                ", commercial=" + yesNo(features.HasEnabledLicence(4)) +
                ", closed=" + yesNo(features.HasEnabledLicence(5)) +
                ", gpl=" + yesNo(features.HasEnabledLicence(8)));
  // Rows of features the build lacks do not count.
  for (const BuildFeature& row : features) {
    if (row.name == "MKL" || row.name == "SNOPT" || row.name == "PARDISO") {
      EXPECT_FALSE(row.enabled) << row.name;
    }
  }
  EXPECT_FALSE(features.HasEnabledLicence(4));
}

TEST(VersionReport, LicenceQueries) {
  BuildFeatureList list;
  // A new list already holds the rows of the build; they would disturb the answers below.
  list.Clear();
  list.Push_back(BuildFeature("free", "USE_FREE", 6));
  list.Push_back(BuildFeature("closed", "USE_CLOSED", 5)); // not enabled
  EXPECT_TRUE(list.IsDistributable());
  EXPECT_FALSE(list.HasEnabledLicence(5));
  // Setting a version also enables the row, so its licence starts to count and the list stops
  // being distributable.
  list[1].SetVersion("1.0");
  EXPECT_TRUE(list.HasEnabledLicence(5));
  EXPECT_FALSE(list.IsDistributable());
  // Switches the closed licence off again, so that the next answer depends on the gpl row alone.
  list[1].enabled = false;
  // The constructor that takes a version gives an enabled row at once, unlike the short one used
  // above.
  list.Push_back(BuildFeature("gpl", "", "2", 8, "", ""));
  EXPECT_FALSE(list.IsDistributable());
  EXPECT_TRUE(list.HasEnabledLicence(8));
}

TEST(VersionReport, BuildFeatureRows) {
  BuildFeature row("boost", "", 10);
  EXPECT_FALSE(row.enabled);
  row.SetVersion(1, 91, 0);
  EXPECT_EQ(row.version, "1.91.0");
  EXPECT_TRUE(row.enabled);
  // A negative part ends the version text: 5, -1, -1 gives "5" and 5, 2, -1 gives "5.2".
  row.SetVersion(5, -1, -1);
  EXPECT_EQ(row.version, "5");
  row.SetVersion(5, 2, -1);
  EXPECT_EQ(row.version, "5.2");
  const BuildFeature full("zlib", "", "1.3", 2, "a note", "details");
  EXPECT_TRUE(full.enabled);
  EXPECT_EQ(full.note, "a note");
  EXPECT_EQ(full.details, "details");
  struct Case {
    const char* flag;
    bool option;
    bool target;
  };
  // The expected pairs show that USE_ counts anywhere in the flag, as in XUSE_Y, that case
  // matters, and that BUILD_TESTING is an option and a target at once.
  for (const Case& c : {Case{"USE_MKL", true, false}, Case{"BUILD_TESTING", true, true},
                        Case{"", false, false}, Case{"XUSE_Y", true, false},
                        Case{"use_mkl", false, false}}) {
    EXPECT_EQ(BuildFeature("n", c.flag, 1).IsBuildOption(), c.option) << c.flag;
    EXPECT_EQ(BuildFeature("n", c.flag, 1).IsBuildTarget(), c.target) << c.flag;
  }
}

TEST(VersionReport, PrintVersionLineForms) {
  std::ostringstream out;
  ProgramOptions::PrintVersionLine(out, 26, "label", "v", "a", "", "c");
  ProgramOptions::PrintVersionLine(out, 26, "a label that is much too long", "v");
  ProgramOptions::PrintVersionLine(out, 10, "n", -12);
  // The empty extra is dropped together with its comma. A label beyond the column still gets one
  // blank before its value, and with a width of 10 "n:" is followed by eight blanks.
  EXPECT_EQ(out.str(), "label:                    v, a, c\n"
                       "a label that is much too long: v\n"
                       "n:        -12\n");
}

TEST(VersionReport, ProgramOptionsAddTheirLines) {
  ProgramOptions options(boost::program_options::variables_map(), "./bin/../vrt", "/schemas");
  programOptions = &options;
  const std::vector<Line> lines = SplitReport(Report());
  // Cleared before the first ASSERT, which may leave the function early and would otherwise leave
  // the global pointing at a dead local.
  programOptions = nullptr;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2].label, "executable");
  // The report shows the path made absolute and with its dots resolved: ./bin/../vrt becomes vrt
  // in the current folder.
  EXPECT_EQ(lines[2].value, (std::filesystem::current_path() / "vrt").string());
  EXPECT_EQ(lines[3].label, "xml schema");
  EXPECT_EQ(lines[3].value, "/schemas");
  EXPECT_EQ(lines[4].label, "compiled XMLSCHEMA");
  // With options present the plain label is replaced by the compiled one, so it must not appear a
  // second time.
  EXPECT_EQ(Find(lines, "XMLSCHEMA"), nullptr);
}

TEST(VersionReport, RedirectedStandardOutputHoldsNoEscapeBytes) {
  Tessaron::Test::TempDir dir;
  const std::string file = dir.File("version.txt");
  // Colours are switched on so that only the redirection can keep them out of the file.
  consoleColors = true;
  // Text still in the buffer would otherwise end up in the file.
  std::cout.flush();
  // Keeps a second descriptor for the real standard output, which is needed to bring it back.
  const int saved = dup(1);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, 1);
  // Descriptor 1 now keeps the file open, so this one is no longer needed.
  close(fd);
  ProgramOptions::PrintVersion(std::cout, true);
  // The report must reach the file before descriptor 1 is switched back, or its buffered rest
  // would go to the real output.
  std::cout.flush();
  dup2(saved, 1);
  close(saved);
  EXPECT_TRUE(consoleColors); // restored after the report

  const std::string text = Tessaron::Test::ReadFile(file);
  EXPECT_EQ(text.find('\033'), std::string::npos);
  EXPECT_EQ(text, Report(false));
  // Called only for the layout checks it makes on the way.
  SplitReport(text);

  // A string stream never gets colours, whatever the switch says.
  EXPECT_EQ(Report(true).find('\033'), std::string::npos);
  // Repeats the check with the switch off, so that a report which simply left it on would be
  // noticed.
  consoleColors = false;
  Report(true);
  EXPECT_FALSE(consoleColors);
  consoleColors = true;
}
