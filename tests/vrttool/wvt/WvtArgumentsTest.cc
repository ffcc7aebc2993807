// The wvt argument tree read into the evaluator, and the integration-point
// file written through it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "WvtTestSupport.hh"
#include "support/CapturedOutput.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"
#include "vrttool/wvt/WVT.hh"

namespace Tessaron::Test {
namespace {

namespace fs = std::filesystem;

// Builds a WVT evaluator from options parsed out of XML strings and checks the values it reads,
// the lines it prints and the point file it writes. Each test pairs an options tree with a fresh
// information tree, constructs the evaluator on both and captures its standard output. A point
// file goes through a fixed order: read the arguments, open, write the points, finish, put in
// place. The tests share no state beyond the helpers, since the framework makes a new fixture, and
// with it a new temporary folder, for each test.
class WvtArguments : public ::testing::Test {
protected:
  void SetUp() override {
    InitStartupTables();
    // Empty files are enough, because these tests only need the names to exist: reading the
    // arguments fails once a named mode file is gone, as the removal of s.h5 below shows.
    for (const char* name : {"p.h5", "s.h5", "m.h5", "e.h5"})
      std::ofstream(temp_.File(name)) << "";
  }

  //! The options tree with hdf5 entries p, s, m, e (input) and g (output)
  //! and the wvt element.
  std::shared_ptr<ParamNode> Options(const std::string& wvt) {
    std::string input;
    // Each id doubles as the base name of its file, so id p resolves to p.h5 in the temporary
    // folder. The full path keeps the inputs reachable whatever the current directory is.
    for (const char* id : {"p", "s", "m", "e"})
      input += std::string("<hdf5 id=\"") + id + "\" fileName=\"" + temp_.File(std::string(id) + ".h5") +
               "\"/>";
    return Xerces::ParseString("<vrttoolConfig><fileFormats><input>" + input +
                               "</input><output><hdf5 id=\"g\" fileName=\"grid.h5\"/></output>"
                               "</fileFormats>" + wvt + "</vrttoolConfig>");
  }

  static std::string Modes(const std::string& flow, const std::string& rest = "") {
    return "<wvt><primaryMode type=\"grid\"><grid id=\"p\"/></primaryMode>"
           "<secondaryMode type=\"grid\"><grid id=\"s\"/></secondaryMode>" + flow + rest + "</wvt>";
  }

  //! The standard output of an evaluator that writes the points file
  //! pts.vtk: it reads its arguments, opens the file and runs `body`.
  std::string WithPointFile(const std::function<void(WVT&)>& body) {
    // The name pts.vtk is relative, so a caller has to switch the current directory to the
    // temporary folder first; otherwise the file lands wherever the test program was started.
    std::shared_ptr<ParamNode> options = Options(
        Modes("<meanFlow type=\"analytical\"/>", "<intPointsFile>pts.vtk</intPointsFile>"));
    std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
    return CapturedStdout([&] {
      // The evaluator lives inside the captured block, so it is destroyed before this helper
      // returns. The test of the unfinished file relies on that when it lists the folder
      // afterwards.
      WVT wvt(options, info);
      wvt.ReadArguments();
      wvt.OpenIntPointFile();
      body(wvt);
    });
  }

  TempDir temp_;
};

TEST_F(WvtArguments, DefaultsAndEveryKeyGiven) {
  {
    std::shared_ptr<ParamNode> options = Options(Modes("<meanFlow type=\"analytical\"/>"));
    std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
    WVT wvt(options, info);
    const std::string out = CapturedStdout([&] { wvt.ReadArguments(); });
    // Comparing the whole text also proves what is absent: an analytical flow prints no mean flow
    // line, and without gridResults there is no output file line. The evaluation grid falls back
    // to the primary file p.h5.
    EXPECT_EQ(out, "Primary mode file: " + temp_.File("p.h5") + "\nSecondary mode file: " +
                       temp_.File("s.h5") + "\nEvaluation grid file: " + temp_.File("p.h5") + "\n");
    EXPECT_EQ(wvt.GetEvalGridFile(), temp_.File("p.h5"));
    EXPECT_EQ(wvt.GetMeanFlowFile(), "");
    EXPECT_EQ(wvt.GetMeanFlowType(), WVT::MEAN_FLOW_ANALYTIC);
    EXPECT_EQ(wvt.GetIntegOrder(), 1u);
    EXPECT_TRUE(wvt.HasNodalResults());
    EXPECT_FALSE(wvt.WritesIntPoints());
    EXPECT_FALSE(wvt.WritesGridResults());
    EXPECT_EQ(wvt.GetSensorNodeName(), "s_1");
  }
  {
    std::shared_ptr<ParamNode> options = Options(
        Modes("<meanFlow type=\"grid\"><grid id=\"m\"/></meanFlow>",
              "<evaluationGrid id=\"e\"/><output><gridResults id=\"g\"/></output>"
              "<integOrder>3</integOrder><intPointsFile></intPointsFile>"
              "<sensorNodeName>P2</sensorNodeName><nodalResults>no</nodalResults>"));
    std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
    WVT wvt(options, info);
    const std::string out = CapturedStdout([&] { wvt.ReadArguments(); });
    // The searched text spans four consecutive lines, so it fixes their order as well as their
    // content. The grid file is printed as the options spell it, without a folder.
    EXPECT_NE(out.find("Secondary mode file: " + temp_.File("s.h5") + "\nMean flow file: " +
                       temp_.File("m.h5") + "\nEvaluation grid file: " + temp_.File("e.h5") +
                       "\nOutput file for grid results: grid.h5\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(wvt.GetMeanFlowType(), WVT::MEAN_FLOW_ON_GRID);
    EXPECT_EQ(wvt.GetIntegOrder(), 3u);
    EXPECT_FALSE(wvt.HasNodalResults());
    // An empty name switches the file on under its default name.
    EXPECT_TRUE(wvt.WritesIntPoints());
    EXPECT_EQ(wvt.GetIntPointFileName(), "intpoints.vtk");
    EXPECT_EQ(wvt.GetSensorNodeName(), "P2");
  }
  {
    std::shared_ptr<ParamNode> options = Options(Modes("<meanFlow type=\"scatteredData\"/>"));
    std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
    WVT wvt(options, info);
    const std::string out = CapturedStdout([&] { wvt.ReadArguments(); });
    EXPECT_EQ(out.find("Mean flow file"), std::string::npos);
    EXPECT_EQ(wvt.GetMeanFlowType(), WVT::MEAN_FLOW_ON_POINT_CLOUD);
  }
}

TEST_F(WvtArguments, UnknownIdsAndMissingFilesAreRefused) {
  // Each case pairs a wvt element with a word its error has to contain: first a grid id that no
  // input entry carries, then an element without any meanFlow.
  const std::pair<std::string, std::string> cases[] = {
      {Modes("<meanFlow type=\"grid\"><grid id=\"nowhere\"/></meanFlow>"), "nowhere"},
      {"<wvt><primaryMode type=\"grid\"><grid id=\"p\"/></primaryMode><secondaryMode "
       "type=\"grid\"><grid id=\"s\"/></secondaryMode></wvt>",
       "meanFlow"},
  };
  for (const auto& [args, part] : cases) {
    std::shared_ptr<ParamNode> options = Options(args);
    std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
    WVT wvt(options, info);
    std::string message;
    // The error is caught inside the capture, so lines printed before the failure stay out of the
    // test log. The captured text itself is dropped.
    CapturedStdout([&] { message = ErrorOf([&] { wvt.ReadArguments(); }); });
    EXPECT_NE(message.find(part), std::string::npos) << message;
  }
  // Removed only after the loop, whose cases expect s.h5 to exist. From here on the arguments are
  // sound and the absent file is the one thing left to refuse.
  fs::remove(temp_.File("s.h5"));
  std::shared_ptr<ParamNode> options = Options(Modes("<meanFlow type=\"analytical\"/>"));
  std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
  WVT wvt(options, info);
  std::string message;
  CapturedStdout([&] { message = ErrorOf([&] { wvt.ReadArguments(); }); });
  EXPECT_EQ(message, "\nFile '" + temp_.File("s.h5") + "' does not exist!");
}

TEST_F(WvtArguments, PointFileGetsItsCountWhenFinished) {
  const ScopedCurrentDir here(temp_.Path());
  const std::string out = WithPointFile([](WVT& wvt) {
    for (int k = 0; k < 1234; ++k) {
      const double xyz[3] = {0.5, -0.025, k * 1e-3};
      wvt.WriteIntPoint(xyz);
    }
    // Finishing and putting in place are separate steps, and the file is read under its final name
    // only after both.
    wvt.FinishIntPointFile();
    wvt.PutIntPointFileInPlace();
  });
  EXPECT_NE(out.find("Opening integration point output file 'pts.vtk'..\n"), std::string::npos);
  EXPECT_NE(out.find("Number of integration points written: 1234\n"
                     "Closing integration point file 'pts.vtk'..\n"),
            std::string::npos);
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(temp_.File("pts.vtk")));
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  // Five header lines precede the points, so point k stands at index 5 + k.
  ASSERT_EQ(lines.size(), 5u + 1234u);
  EXPECT_EQ(lines[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(lines[1], "Integration points from Dorvane for STAR-CCM+ Arbitrary Probe");
  EXPECT_EQ(lines[2], "ASCII");
  EXPECT_EQ(lines[3], "DATASET POLYDATA");
  // The text up to float has 17 characters, and 63 blanks bring the line to 80. The comparison is
  // exact, so a change of the padding fails here.
  EXPECT_EQ(lines[4], "POINTS 1234 float" + std::string(63, ' '));
  EXPECT_EQ(lines[5], "0.500000000000 -0.025000000000 0.000000000000");
  // The last point has k = 1233, hence z = 1233 * 1e-3 = 1.233, printed with twelve decimals.
  EXPECT_EQ(lines[5 + 1233], "0.500000000000 -0.025000000000 1.233000000000");
}

// An evaluator that goes without finishing (a run that failed) removes its
// temporary and leaves the earlier file as it was.
TEST_F(WvtArguments, UnfinishedPointFileKeepsTheEarlierOne) {
  const ScopedCurrentDir here(temp_.Path());
  WriteFile(temp_.File("pts.vtk"), "earlier points\n");
  // The body neither finishes the file nor puts it in place, so the evaluator is destroyed with
  // one point written and the file still open.
  const std::string out = WithPointFile([](WVT& wvt) {
    const double xyz[3] = {1.0, 2.0, 3.0};
    wvt.WriteIntPoint(xyz);
  });
  EXPECT_EQ(out.find("Closing integration point file"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(temp_.File("pts.vtk")), "earlier points\n");
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(temp_.Path()))
    entries.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted before the comparison.
  std::sort(entries.begin(), entries.end());
  // These are the four files from SetUp and the earlier pts.vtk; a leftover temporary would show
  // up as a sixth entry.
  EXPECT_EQ(entries, (std::vector<std::string>{"e.h5", "m.h5", "p.h5", "pts.vtk", "s.h5"}));
}

TEST_F(WvtArguments, WithoutPointFileNothingIsWrittenOrPrinted) {
  // A stray file under the relative default name would land in this folder, which is where the
  // last check looks.
  const ScopedCurrentDir here(temp_.Path());
  std::shared_ptr<ParamNode> options = Options(Modes("<meanFlow type=\"analytical\"/>"));
  std::shared_ptr<ParamNode> info = std::make_shared<ParamNode>(ParamNode::INSERT);
  const std::string out = CapturedStdout([&] {
    WVT wvt(options, info);
    // The arguments are not read here, so no point file has been switched on, and opening and
    // finishing must both do nothing.
    wvt.OpenIntPointFile();
    wvt.FinishIntPointFile();
  });
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists(temp_.File("intpoints.vtk")));
}

} // namespace
} // namespace Tessaron::Test
