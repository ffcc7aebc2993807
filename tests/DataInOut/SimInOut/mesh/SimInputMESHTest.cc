// The text mesh reader: a small mesh that shows the layout rules (preamble,
// longer header, ignored node numbers, block order, two-word regions, named
// entries), read with LF and CR LF line ends; the dimension check; and a
// script-made corpus of broken files, each refused with file and line by
// the reader and with exit status 255 by the program's convert.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/SimInOut/mesh/SimInputMESH.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;

// Elements and named entries refer to nodes by their position in the [Nodes] block, not by the
// number written there: the line "20 1.5 0.0 0.0" is node 2, and "5 6" in the edge element means
// the lines numbered 50 and 60. The 1D block stands ahead of the 3D and 2D blocks on purpose, and
// some names carry trailing blanks that the expectations below do not have.
const char* const sample = "written by a mesh generator\n"
                           "Info: the header follows\n"
                           "[Info]\n"
                           "Dimension 3\n"
                           "NumNodes 6\n"
                           "Num3DElements 1\n"
                           "Num2DElements 1\n"
                           "Num1DElements 1\n"
                           "NumNodeBC 3\n"
                           "NumSaveNodes 1\n"
                           "NumSaveElements 1\n"
                           "Version 2  trailing words\n"
                           "Unparsed tenth line\n"
                           "\n"
                           "[Nodes]\n"
                           "#  nr  x  y  z\n"
                           "10 0.0 0.0 0.0\n"
                           "20   1.5 0.0 0.0\n"
                           "30 0.0 1.0 0.0\n"
                           "40 0.0 0.0 -1e-3\n"
                           "50 1.0 1.0 0.0\n"
                           "60 1.0 0.0 1.0\n"
                           "\n"
                           "[1D Elements]\n#\n#\n"
                           "3 100 2 edge line  \n"
                           "5 6\n"
                           "\n"
                           "[3D Elements]  \n#\n#\n"
                           "1 8 4 solid\n"
                           "1 2 3 4\n"
                           "\n"
                           "[2D Elements]\n#\n#\n"
                           "2 4 3 base\n"
                           "1 2 3\n"
                           "\n"
                           "[Node BC]\n#\n"
                           "5 top\n"
                           "  1   bottom  \n"
                           "6 top\n"
                           "\n"
                           "[Save Nodes]\n#\n"
                           "2 bottom\n"
                           "\n"
                           "[Save Elements]\n#\n"
                           "1 first elem\n";

// Puts a CR ahead of each LF, so "a\n" becomes "a\r\n". The input must have plain LF ends, since
// an existing CR would be doubled.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

class SimInputMESHTest : public ::testing::Test {
protected:
  void SetUp() override { tt::InitStartupTables(); }

  // Takes a file through the full order of calls: InitModule, then a grid of fitting dimension,
  // then ReadMesh. Exceptions from any of these steps reach the caller, which is how the broken
  // files are tested.
  std::unique_ptr<GridVRT> Read(const std::string& file, UInt gridDim = 0) {
    SimInputMESH reader(file, nullptr, nullptr);
    reader.InitModule();
    // A gridDim of 0 stands for the dimension of the file. GetDim may be asked only after
    // InitModule, because it still returns 0 before that.
    auto grid = std::make_unique<GridVRT>(gridDim ? gridDim : reader.GetDim(), nullptr, nullptr,
                                          "default");
    reader.ReadMesh(grid.get());
    return grid;
  }

  // GoogleTest builds a new fixture object for each test, so file names such as a.mesh can be used
  // again from test to test.
  tt::TempDir dir_;
};

TEST_F(SimInputMESHTest, SampleReadsTheSameWithLfAndCrLf) {
  // Both rounds write the same path, so the second replaces the LF text with the CR LF text and
  // every expectation must hold again unchanged.
  for (const std::string& text : {std::string(sample), WithCrLf(sample)}) {
    tt::WriteFile(dir_.File("a.mesh"), text);
    SimInputMESH probe(dir_.File("a.mesh"), nullptr, nullptr);
    // The probe never runs InitModule, which pins down that the constructor alone leaves the
    // dimension at 0.
    EXPECT_EQ(probe.GetDim(), 0u);
    EXPECT_FALSE(probe.Supports(SimInput::RESULTS));
    const std::unique_ptr<GridVRT> grid = Read(dir_.File("a.mesh"));
    ASSERT_EQ(grid->GetNumNodes(), 6u);
    Vector<double> c;
    grid->GetNodeCoordinate(c, 2, false);
    EXPECT_EQ(c[0], 1.5);
    // The comparison is exact: the text -1e-3 must be parsed to the same double as the C++
    // literal.
    grid->GetNodeCoordinate(c, 4, false);
    EXPECT_EQ(c[2], -1e-3);
    StdVector<std::string> regions;
    grid->GetRegionNames(regions);
    // Regions are listed in the order in which their blocks stand in the file, not by element
    // number. The region ids in the table below follow from this: "edge line" is 0, "solid" 1 and
    // "base" 2.
    EXPECT_EQ(std::vector<std::string>(regions.begin(), regions.end()),
              (std::vector<std::string>{"edge line", "solid", "base"}));
    // Element 3 comes first in the file yet keeps its number 3, while its region gets id 0.
    // Numbers come from the element lines, ids from the order of appearance.
    const struct {
      UInt num;
      FEType type;
      RegionIdType region;
      std::vector<UInt> nodes;
    } elems[] = {{1, ET_TET4, 1, {1, 2, 3, 4}}, {2, ET_TRIA3, 2, {1, 2, 3}}, {3, ET_LINE2, 0, {5, 6}}};
    for (const auto& e : elems) {
      const Elem* elem = grid->GetElem(e.num);
      EXPECT_EQ(elem->type, e.type) << e.num;
      EXPECT_EQ(grid->GetElemRegion(e.num), e.region) << e.num;
      EXPECT_EQ(std::vector<UInt>(elem->connect.begin(), elem->connect.end()), e.nodes) << e.num;
    }
    StdVector<std::string> names;
    grid->GetListNodeNames(names);
    // A name takes its place at its first appearance, so "top" from the first [Node BC] line
    // leads.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"top", "bottom"}));
    StdVector<UInt> nodes;
    grid->GetNodesByName(nodes, "top");
    EXPECT_EQ(tt::ToStd(nodes), (std::vector<UInt>{5, 6}));
    // The vector still holds 5 and 6 here, so the call has to replace its content. Node 1 comes
    // from [Node BC] and node 2 from [Save Nodes]: equal names in the two blocks share one list.
    grid->GetNodesByName(nodes, "bottom");
    EXPECT_EQ(tt::ToStd(nodes), (std::vector<UInt>{1, 2}));
    StdVector<UInt> elemNums;
    grid->GetElemNumsByName(elemNums, "first elem");
    EXPECT_EQ(tt::ToStd(elemNums), (std::vector<UInt>{1}));
  }
}

TEST_F(SimInputMESHTest, DimensionOfTheGridMustMatch) {
  tt::WriteFile(dir_.File("a.mesh"), sample);
  std::unique_ptr<GridVRT> grid;
  SimInputMESH reader(dir_.File("a.mesh"), nullptr, nullptr);
  reader.InitModule();
  GridVRT plane(2, nullptr, nullptr, "default");
  // InitModule has already accepted the file; the mismatch shows up only in ReadMesh, where the
  // grid is first known. The grid must still be without nodes afterwards.
  EXPECT_EQ(tt::ErrorOf([&] { reader.ReadMesh(&plane); }),
            "Mesh '" + dir_.File("a.mesh") + "' has dimension 3 but grid has 2");
  EXPECT_EQ(plane.GetNumNodes(), 0u);
  EXPECT_EQ(tt::ErrorOf([&] { SimInputMESH(dir_.File("none.mesh"), nullptr, nullptr).InitModule(); }),
            "Cannot open mesh file '" + dir_.File("none.mesh") + "'");
}

//! Runs the corpus generator; returns (file, message part, line) per case.
std::vector<std::vector<std::string>> BadCorpus(const tt::TempDir& dir) {
  std::string out;
  const std::string script = tt::DataFile("../DataInOut/SimInOut/mesh/make_bad_meshes.py");
  // EXPECT is used because ASSERT works only in functions that return void. After a failure the
  // function therefore goes on and may return few cases or none.
  EXPECT_EQ(tt::RunCommand(tt::Python() + " " + script + " " + dir.File("bad") + " 2>&1", &out), 0)
      << out;
  // corpus.json as lines of file, message and line, through Python's json.
  EXPECT_EQ(tt::RunCommand(tt::Python() + " -c \"import json,sys; [print(e['file'], e['line'], "
                               "e['message'], sep='\\t') for e in json.load(open(sys.argv[1]))]\" " +
                               dir.File("bad/corpus.json"),
                           &out),
            0);
  std::vector<std::vector<std::string>> cases;
  std::size_t at = 0;
  while (at < out.size()) {
    // Without a final newline, end is npos; substr then takes the rest of the text and the step
    // below ends the loop.
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    // Each case holds the file in c[0], the line in c[1] and the message in c[2]. For
    // "a.mesh\t12\tbad node" the tabs are at 6 and 9, which gives "a.mesh", "12" and "bad node".
    // The message runs to the end of the line, so it may itself contain tabs.
    cases.push_back({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  return cases;
}

TEST_F(SimInputMESHTest, BrokenFilesAreRefusedWithFileAndLine) {
  const auto cases = BadCorpus(dir_);
  // An empty corpus would let the loop pass without checking anything.
  ASSERT_GE(cases.size(), 15u);
  for (const auto& c : cases) {
    const std::string& file = c[0];
    const std::string message = tt::ErrorOf([&] { Read(file); });
    EXPECT_NE(message.find(c[2]), std::string::npos) << file << ": " << message;
    EXPECT_NE(message.find(file), std::string::npos) << file << ": " << message;
    // Line "0" marks a case without a line number; only the message and the file name are checked
    // for it.
    if (c[1] != "0") {
      EXPECT_NE(message.find("line " + c[1]), std::string::npos) << file << ": " << message;
    }
  }
  // The same base file without its fault reads.
  EXPECT_EQ(Read(dir_.File("bad/good.mesh"))->GetNumElems(), 1u);
}

#ifdef VRT_TOOL_EXE
TEST_F(SimInputMESHTest, ConvertEndsWithStatus255OnBrokenFiles) {
  const auto cases = BadCorpus(dir_);
  for (const auto& c : cases) {
    std::string out;
    const std::string home = dir_.File("home");
    // The cd makes the relative out.h5 land in the test folder, where the check below looks for
    // it. HOME and the XDG folders point there too, so that the run does not depend on the user's
    // own settings. VRT_TOOL_EXE must be a string literal, as it is joined to its neighbours at
    // compile time.
    const int rc = tt::RunCommand("cd " + dir_.Path().string() + " && mkdir -p " + home +
                                      " && HOME=" + home + " XDG_DATA_HOME=" + home +
                                      " XDG_CONFIG_HOME=" + home + " " VRT_TOOL_EXE
                                      " -m convert " + c[0] + " out.h5 2>&1",
                                  &out);
    EXPECT_EQ(rc, 255) << c[0] << "\n" << out;
    EXPECT_NE(out.find(c[2]), std::string::npos) << c[0] << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out.h5"))) << c[0];
  }
}
#endif

// A folder, a named pipe and a device are refused before they are opened:
// a pipe would block, /dev/zero would never end.
TEST_F(SimInputMESHTest, NoRegularFileIsRefusedWithoutOpeningIt) {
  for (const auto& [path, kind] : tt::MakeNonRegularPaths(dir_, ".mesh")) {
    SimInputMESH reader(path, nullptr, nullptr);
    // The reader is built outside the lambda, so the refusal has to come from InitModule and not
    // from the constructor.
    EXPECT_EQ(tt::ErrorOf([&] { reader.InitModule(); }),
              "Mesh file '" + path + "' " + kind +
                  ", not a regular file; only regular files are read");
  }
#ifdef VRT_TOOL_EXE
  // Through the program the pipe ends with status 255 instead of blocking.
  std::string out;
  const std::string home = dir_.File("home");
  // MakeNonRegularPaths has put pipe.mesh into the test folder above. After the cd it is given by
  // its bare name, and the message repeats it that way.
  const int rc = tt::RunCommand("cd " + dir_.Path().string() + " && mkdir -p " + home +
                                    " && HOME=" + home + " XDG_DATA_HOME=" + home +
                                    " XDG_CONFIG_HOME=" + home + " " VRT_TOOL_EXE
                                    " -m convert pipe.mesh out.h5 2>&1",
                                &out);
  EXPECT_EQ(rc, 255) << out;
  EXPECT_NE(out.find("Mesh file 'pipe.mesh' is a named pipe"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.h5")));
#endif
}

} // namespace
} // namespace Tessaron
