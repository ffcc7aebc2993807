// The built program in mode wvt on h5py-made mode files: the argument lines,
// the refusals of bad input (exit 255 with the error in the run information)
// and the three step checks (exit 1, no run information).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "WvtTestSupport.hh"
#include "vrttool/ToolRunner.hh"

namespace Tessaron::Test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

//! The arguments of one run: the files by id and the wvt argument text.
struct WvtRunSpec {
  std::string primary = "p.vrt";
  std::string secondary = "s.vrt";
  std::string primaryType = "grid";
  std::string flow = "<meanFlow type=\"analytical\"><analytical meanVel=\"2\" profile=\"2\"/>"
                     "</meanFlow>";
  std::string extra = "<integOrder>2</integOrder>";
};

class WvtProgram : public ::testing::Test {
protected:
  static std::string In(const std::string& name) { return WvtFixture(name); }

  ToolRun Run(const WvtRunSpec& spec) {
    ToolSandbox::Put(sandbox_.LocalConfigDir() / "vrttool.xml",
                     "<vrttoolConfig><fileFormats><input>"
                     "<hdf5 id=\"p\" fileName=\"" + In(spec.primary) + "\"/>"
                     "<hdf5 id=\"s\" fileName=\"" + In(spec.secondary) + "\"/>"
                     "</input><output><hdf5 id=\"g\" fileName=\"grid_out.h5\"/></output>"
                     "</fileFormats></vrttoolConfig>");
    const std::string args = "<wvt><primaryMode type=\"" + spec.primaryType +
                             "\"><grid id=\"p\"/></primaryMode>"
                             "<secondaryMode type=\"grid\"><grid id=\"s\"/></secondaryMode>" +
                             spec.flow + spec.extra + "</wvt>";
    return sandbox_.Run({"-m", "wvt", "--wvtArgs", args});
  }

  fs::path InfoFile() const { return sandbox_.Work() / "wvt_.info.xml"; }

  ToolSandbox sandbox_;
};

TEST_F(WvtProgram, ArgumentLinesComeInOrderBeforeTheInputs) {
  WvtRunSpec spec;
  spec.extra += "<output><gridResults id=\"g\"/></output><intPointsFile></intPointsFile>";
  const ToolRun run = Run(spec);
  const std::vector<std::string> lines = Lines(run.out);
  const std::vector<std::string> expected = {
      "Primary mode file: " + In("p.vrt"),
      "Secondary mode file: " + In("s.vrt"),
      // Without evaluationGrid the primary file; an analytical flow has no file.
      "Evaluation grid file: " + In("p.vrt"),
      "Output file for grid results: grid_out.h5",
      "Opening integration point output file 'intpoints.vtk'..",
      "Integration order: 2",
      "Sensor node name (cf. P in Fig. 3 [wvt]): s_1",
  };
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    EXPECT_NE(at, lines.end()) << "missing or out of order: " << line << "\n" << run.out;
  }
  EXPECT_FALSE(Contains(run.out, "Mean flow file: "));
  // 1e-6 m^2/s at 1000 kg/m^3.
  EXPECT_TRUE(Contains(run.out, "Density for region fluid: 1000\n"
                                "Dynamic Viscosity for region fluid: 0.001\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "Defining results for region fluid..."));
}

struct Refusal {
  const char* label;
  WvtRunSpec spec;
  std::string message;
};

TEST_F(WvtProgram, BadInputIsRefusedWithTheErrorInTheRunInformation) {
  const auto spec = [](auto change) {
    WvtRunSpec s;
    change(s);
    return s;
  };
  const std::vector<Refusal> refusals = {
      {"mode type compared exactly", spec([](WvtRunSpec& s) { s.primaryType = "Grid"; }),
       "Primary mode type 'Grid' cannot be handled yet!"},
      {"unknown mean-flow type",
       spec([](WvtRunSpec& s) { s.flow = "<meanFlow type=\"cloud\"/>"; }),
       "Mean flow type 'cloud' cannot be handled yet!"},
      {"mechanic and fluidMech without coupling node",
       spec([](WvtRunSpec& s) { s.primary = "p_mechfluid.vrt"; }),
       "There exist mechanic and fluidMech PDEs in the first multi-sequence step,\nbut no "
       "coupling node.This case is not yet handled by WVT."},
      {"mechanic and acoustic without coupling node",
       spec([](WvtRunSpec& s) { s.primary = "p_mechacou.vrt"; }),
       "There exist mechanic and acoustic PDEs in the first multi-sequence step,\nbut no "
       "coupling node.This case is not yet handled by WVT."},
      {"mechanic without couplingList", spec([](WvtRunSpec& s) { s.primary = "p_mech.vrt"; }),
       "There exists a mechanic PDE in the first multi-sequencestep.\nThis case is not yet "
       "handled by WVT."},
      {"fluid region without material",
       spec([](WvtRunSpec& s) { s.primary = "p_nomaterial.vrt"; }),
       "The fluid region 'fluid' has no material in domain/regionList of the parameters of '" +
           In("p_nomaterial.vrt") + "'"},
      {"frequency 2e-4 off", spec([](WvtRunSpec& s) { s.secondary = "s_offstep.vrt"; }),
       "Time / Frequency values of step 2 differ by 0.02 %:\n\treference value: 200 Hz\n"
       "\tcompared value:  200.04 Hz\n"},
      {"secondary step between two primary steps",
       spec([](WvtRunSpec& s) { s.primary = "p_gap.vrt"; }),
       "Encountered different result steps for result fluidMechVelocity"},
      {"smaller secondary mesh", spec([](WvtRunSpec& s) { s.secondary = "s_small.vrt"; }),
       "Element 9 of region 'fluid' of '" + In("p.vrt") +
           "' has no element of the same number and type in '" + In("s_small.vrt") + "'"},
      {"sensor velocity 0", spec([](WvtRunSpec& s) { s.extra += "<v_p real=\"0\"/>"; }),
       "The sensor velocity v_P is 0 at step 1 (100 Hz): the phase difference would not be a "
       "number"},
      {"point file in a folder that does not exist",
       spec([](WvtRunSpec& s) { s.extra += "<intPointsFile>missing/points.vtk</intPointsFile>"; }),
       "Cannot create the integration point file 'missing/points.vtk'"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    fs::remove(InfoFile());
    const ToolRun run = Run(r.spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The following error occurred during program execution:"));
    EXPECT_TRUE(Contains(run.err, r.message)) << run.err;
    ASSERT_TRUE(fs::exists(InfoFile()));
    EXPECT_TRUE(Contains(XmlChildText(InfoFile().string(), "error"), r.message));
  }
}

TEST_F(WvtProgram, StepChecksEndWithExitCodeOneAndCompleteThePointFile) {
  struct StepCheck {
    const char* primary;
    const char* secondary;
    std::string text;
  };
  const StepCheck checks[] = {
      {"p2.vrt", "s2.vrt", "WVT input files should have only one sequence step!\n"},
      {"p2.vrt", "s.vrt",
       "'" + In("p2.vrt") + "' and '" + In("s.vrt") + "' have different number of sequence "
                                                       "steps!\n"},
      {"p_static.vrt", "s_static.vrt", "WVT is only available for harmonic analyses!\n"},
  };
  for (const StepCheck& c : checks) {
    SCOPED_TRACE(c.text);
    fs::remove(InfoFile());
    WvtRunSpec spec;
    spec.primary = c.primary;
    spec.secondary = c.secondary;
    spec.extra += "<intPointsFile>pts.vtk</intPointsFile>";
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, c.text)) << run.out;
    EXPECT_FALSE(fs::exists(InfoFile()));
    const std::vector<std::string> lines = Lines(ReadFile((sandbox_.Work() / "pts.vtk").string()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "POINTS 0 float" + std::string(66, ' '));
    EXPECT_TRUE(Contains(run.out, "Number of integration points written: 0\n"
                                  "Closing integration point file 'pts.vtk'..\n"));
  }
}

} // namespace
} // namespace Tessaron::Test
