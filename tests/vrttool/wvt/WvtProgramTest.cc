// The built program in mode wvt on h5py-made mode files: the argument lines,
// the refusals of bad input (exit 255 with the error in the run information)
// and the three step checks (exit 1, no run information).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <fcntl.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "WvtTestSupport.hh"
#include "vrttool/ToolRunner.hh"

namespace Tessaron::Test {
namespace {

using Test::Contains;
namespace fs = std::filesystem;

//! The arguments of one run: the files by id and the wvt argument text.
struct WvtRunSpec {
  std::string primary = "p.vrt";
  std::string secondary = "s.vrt";
  std::string primaryType = "grid";
  std::string flow = "<meanFlow type=\"analytical\"><analytical meanVel=\"2\" profile=\"2\"/>"
                     "</meanFlow>";
  std::string extra = "<integOrder>2</integOrder>";
  //! The fileName of the grid-results output "g".
  std::string gridOut = "grid_out.h5";
  //! Further attributes of the grid-results output "g".
  std::string gridOutAttributes;
  //! The mean-flow file "m".
  std::string meanFlow = "ma.vrt";
};

//! A scattered-data mean flow read from a CSV file "x,y,z,u,v,w" (header
//! line first), with the attributes and children quantity adds to the
//! quantity.
std::string CloudFlow(const std::string& file, const std::string& quantity = "knnLib=\"nanoflann\">") {
  return "<meanFlow type=\"scatteredData\"><scatteredData quantityId=\"flow\"/>"
         "<fileFormats><scatteredData><csv id=\"cloud\" fileName=\"" + file +
         "\"><coordinates><comp dof=\"x\" col=\"0\"/><comp dof=\"y\" col=\"1\"/>"
         "<comp dof=\"z\" col=\"2\"/></coordinates><quantity id=\"flow\" " + quantity +
         "<comp dof=\"x\" col=\"3\"/><comp dof=\"y\" col=\"4\"/>"
         "<comp dof=\"z\" col=\"5\"/></quantity></csv></scatteredData></fileFormats>"
         "</meanFlow>";
}

//! A cloud of the flow (0, 0, 1) at the corners of a box around the mode
//! files' grid.
std::string CloudText() {
  std::string points = "x,y,z,u,v,w\n";
  for (const char* corner : {"-9,-9,-9", "9,-9,-9", "-9,9,-9", "9,9,-9", "-9,-9,9", "9,-9,9",
                             "-9,9,9", "9,9,9"})
    points += std::string(corner) + ",0,0,1\n";
  return points;
}

class WvtProgram : public ::testing::Test {
protected:
  static std::string In(const std::string& name) { return WvtFixture(name); }

  ToolRun Run(const WvtRunSpec& spec, const std::string& executable = "") {
    ToolSandbox::Put(sandbox_.LocalConfigDir() / "vrttool.xml",
                     "<vrttoolConfig><fileFormats><input>"
                     "<hdf5 id=\"p\" fileName=\"" + In(spec.primary) + "\"/>"
                     "<hdf5 id=\"s\" fileName=\"" + In(spec.secondary) + "\"/>"
                     "<hdf5 id=\"m\" fileName=\"" + In(spec.meanFlow) + "\"/>"
                     "</input><output><hdf5 id=\"g\" fileName=\"" + spec.gridOut + "\"" +
                     spec.gridOutAttributes + "/></output>"
                     "</fileFormats></vrttoolConfig>");
    const std::string args = "<wvt><primaryMode type=\"" + spec.primaryType +
                             "\"><grid id=\"p\"/></primaryMode>"
                             "<secondaryMode type=\"grid\"><grid id=\"s\"/></secondaryMode>" +
                             spec.flow + spec.extra + "</wvt>";
    return sandbox_.Run({"-m", "wvt", "--wvtArgs", args}, executable);
  }

  fs::path InfoFile() const { return sandbox_.Work() / "wvt_.info.xml"; }

  //! The acoustic modes with the grid mean flow and grid results.
  ToolRun RunAcoustic(const std::string& extra, const std::string& primary = "pa.vrt") {
    WvtRunSpec spec;
    spec.primary = primary;
    spec.secondary = "sa.vrt";
    spec.flow = "<meanFlow type=\"grid\"><grid id=\"m\"/></meanFlow>";
    spec.extra += "<output><gridResults id=\"g\"/></output>" + extra;
    return Run(spec);
  }

  //! The numpy reference of the acoustic run, comparing the fields of the
  //! written grid-results file on "nodes" or "elements".
  std::string AcousticReference(const std::string& on,
                                const std::string& primary = "pa.vrt") const {
    return Python() + " " + WVT_SCRIPTS + "/wvt_reference.py acoustic " + In(primary) + " " +
           In("sa.vrt") + " " + In("ma.vrt") + " 1000 " +
           (sandbox_.Work() / "results_hdf5" / "grid_out.vrt").string() + " " + on + " 2>&1";
  }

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
  ToolSandbox::Put(sandbox_.Work() / "cloud.csv", CloudText());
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
       "Cannot create the integration point file 'missing/points.vtk': No such file or "
       "directory"},
      {"primary file without its parameter file",
       spec([](WvtRunSpec& s) { s.primary = "p_noparams.vrt"; }),
       "XML file ParameterFile not found in HDF5 database group. The wvt mode reads "
       "UserData/ParameterFile (the simulation's PDEs, their regions and the regions' "
       "materials) and UserData/MaterialFile (the materials' densities) from the primary mode "
       "file '" + In("p_noparams.vrt") + "'"},
      // The secondary file lists fluidMechPressure first, as written.
      {"secondary result paired by position", spec([](WvtRunSpec& s) { s.secondary = "s_extra.vrt"; }),
       "The secondary mode file '" + In("s_extra.vrt") + "' has no result fluidMechVelocity at "
       "position 1 of sequence step 1, as the primary mode file '" + In("p.vrt") + "' has: the "
       "results of the two mode files are paired by their position in sequence step 1, not by "
       "name, and position 1 of '" + In("s_extra.vrt") + "' holds fluidMechPressure"},
      {"scattered-data quantity without knnLib",
       spec([](WvtRunSpec& s) { s.flow = CloudFlow("cloud.csv", ">"); }),
       "CGAL not supported! Compile with USE_CGAL=ON. The scattered data quantity 'flow' of the "
       "csv reader 'cloud' (file 'cloud.csv') has no knnLib setting, whose default needs CGAL: "
       "set knnLib to 'nanoflann' on the quantity to interpolate it with nanoflann"},
      // An undefined name in the profile is no velocity of 0. The refusal
      // names the setting, and positions count in the user's text.
      {"profile naming an undefined variable",
       spec([](WvtRunSpec& s) {
         s.flow = "<meanFlow type=\"analytical\"><analytical meanVel=\"2\" "
                  "profile=\"1+0.1*q\"/></meanFlow>";
         s.extra += "<output><gridResults id=\"g\"/></output>";
       }),
       // (the run information shows the token's quotes as ')
       "found at position 6.' in formula '1+0.1*q "},
      {"profile that does not parse",
       spec([](WvtRunSpec& s) {
         s.flow = "<meanFlow type=\"analytical\"><analytical profile=\"2*(x+y\"/></meanFlow>";
       }),
       "The wvt setting meanFlow/analytical/profile = '2*(x+y' is no expression of x, y and z: "
       "MathParser reports 'Missing parenthesis' in formula '2*(x+y"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    fs::remove(InfoFile());
    const ToolRun run = Run(r.spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The following error occurred during program execution:"));
    EXPECT_TRUE(Contains(run.err, r.message)) << run.err;
    // The error path closes what it opened, also a grid-results file.
    EXPECT_FALSE(Contains(run.err, "were open on closing")) << run.err;
    ASSERT_TRUE(fs::exists(InfoFile()));
    EXPECT_TRUE(Contains(XmlChildText(InfoFile().string(), "error"), r.message));
  }
}

// A grid-results or point file that is one of the mode files, however it is
// spelled, is refused before anything is written: the mode files stay byte
// for byte.
TEST_F(WvtProgram, OutputsThatAreModeFilesAreRefused) {
  const fs::path work = sandbox_.Work();
  fs::copy_file(In("p.vrt"), work / "p.vrt");
  fs::copy_file(In("s.vrt"), work / "s.vrt");
  fs::create_symlink(work / "s.vrt", work / "s_link.vrt");
  const std::string primary = ReadFile((work / "p.vrt").string());
  const std::string secondary = ReadFile((work / "s.vrt").string());
  const struct {
    const char* label;
    std::string gridOut;
    std::string pointFile;
    std::string message;
  } cases[] = {
      {"grid results onto the primary mode file", (work / "p.h5").string(), "",
       "The grid results file '" + (work / "p.vrt").string() + "' is the primary mode file '" +
           (work / "p.vrt").string() + "'"},
      {"grid results onto the secondary one through a link", (work / "." / "s_link.h5").string(),
       "", "The grid results file '" + (work / "." / "s_link.vrt").string() +
               "' is the secondary mode file '" + (work / "s.vrt").string() + "'"},
      {"point file onto the primary mode file", "grid_out.h5", "p.vrt",
       "The integration point file 'p.vrt' is the primary mode file '" + (work / "p.vrt").string() +
           "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WvtRunSpec spec;
    spec.primary = (work / "p.vrt").string();
    spec.secondary = (work / "s.vrt").string();
    spec.gridOut = c.gridOut;
    spec.extra += "<output><gridResults id=\"g\"/></output>";
    if (!c.pointFile.empty())
      spec.extra += "<intPointsFile>" + c.pointFile + "</intPointsFile>";
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, c.message + ": the run would replace one of its own inputs"))
        << c.message << "\n" << run.err;
    EXPECT_EQ(ReadFile((work / "p.vrt").string()), primary);
    EXPECT_EQ(ReadFile((work / "s.vrt").string()), secondary);
  }
  // A grid-results file of the same name goes into the output folder.
  WvtRunSpec spec;
  spec.primary = (work / "p.vrt").string();
  spec.secondary = (work / "s.vrt").string();
  spec.gridOut = "p.h5";
  spec.extra += "<output><gridResults id=\"g\"/></output>";
  const ToolRun run = Run(spec);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(work / "results_hdf5" / "p.vrt"));
  EXPECT_EQ(ReadFile((work / "p.vrt").string()), primary);
}

//! The entries of a folder and their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& dir) {
  std::map<std::string, std::string> bytes;
  for (const auto& entry : fs::directory_iterator(dir))
    bytes[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadFile(entry.path().string()) : std::string("<not a file>");
  return bytes;
}

// Every output of a scattered-data run (table, MATLAB file, point file,
// dump) that is one of its inputs or another of its outputs, however it is
// spelled and also when both are new, is refused before anything is
// written: the folder holds afterwards what it held, plus the run
// information.
TEST_F(WvtProgram, OutputsOverInputsOrOverEachOtherAreRefusedBeforeAnythingIsWritten) {
  const fs::path work = sandbox_.Work();
  fs::copy_file(In("p.vrt"), work / "p.vrt");
  fs::copy_file(In("s.vrt"), work / "s.vrt");
  ToolSandbox::Put(work / "flow.csv", CloudText());
  ToolSandbox::Put(work / "output.csv", "the table of an earlier run\n");
  ToolSandbox::Put(work / "wvtout.mat", "the MATLAB file of an earlier run\n");
  const std::string s = (work / "s.vrt").string();
  const std::string flow = (work / "flow.csv").string();
  const std::string replaces = ": the run would replace one of its own inputs";
  const std::string twice = ": the run would write two of its outputs into one file";
  const struct {
    const char* label;
    std::string pointFile; // empty: none
    std::string dump;      // empty: none
    std::string message;
  } cases[] = {
      {"point file onto the cloud", "flow.csv", "",
       "The integration point file 'flow.csv' is the scattered data file 'flow.csv'" + replaces},
      {"point file onto the cloud as ./", "./flow.csv", "",
       "The integration point file './flow.csv' is the scattered data file 'flow.csv'" + replaces},
      {"point file onto the cloud by its absolute name", flow, "",
       "The integration point file '" + flow + "' is the scattered data file 'flow.csv'" +
           replaces},
      {"dump onto the secondary mode file", "", s,
       "The scattered data dump file '" + s + "' is the secondary mode file '" + s + "'" +
           replaces},
      {"dump onto the cloud", "", "sub/../flow.csv",
       "The scattered data dump file 'sub/../flow.csv' is the scattered data file 'flow.csv'" +
           replaces},
      {"point file onto the result table", "output.csv", "",
       "The integration point file 'output.csv' is the wvt result table 'output.csv'" + twice},
      {"dump onto the MATLAB file", "", "./wvtout.mat",
       "The scattered data dump file './wvtout.mat' is the MATLAB file 'wvtout.mat'" + twice},
      {"point file and dump both new and one file", "pts.vtk", (work / "pts.vtk").string(),
       "The integration point file 'pts.vtk' is the scattered data dump file '" +
           (work / "pts.vtk").string() + "'" + twice},
  };
  fs::create_directory(work / "sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WvtRunSpec spec;
    spec.primary = (work / "p.vrt").string();
    spec.secondary = s;
    spec.flow = CloudFlow("flow.csv", "knnLib=\"nanoflann\">" +
                                          (c.dump.empty() ? std::string()
                                                          : "<dump fileName=\"" + c.dump + "\"/>"));
    if (!c.pointFile.empty())
      spec.extra += "<intPointsFile>" + c.pointFile + "</intPointsFile>";
    fs::remove(InfoFile());
    const std::map<std::string, std::string> before = FolderBytes(work);
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << "\n" << run.err;
    std::map<std::string, std::string> after = FolderBytes(work);
    EXPECT_EQ(after.erase("wvt_.info.xml"), 1u);
    EXPECT_EQ(after, before);
  }
  // Distinct outputs are written, the cloud read as before.
  WvtRunSpec spec;
  spec.primary = (work / "p.vrt").string();
  spec.secondary = s;
  spec.flow = CloudFlow("flow.csv", "knnLib=\"nanoflann\"><dump fileName=\"dump.csv\"/>");
  spec.extra += "<intPointsFile>pts.vtk</intPointsFile>";
  const ToolRun run = Run(spec);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(work / "pts.vtk"));
  EXPECT_TRUE(fs::exists(work / "dump.csv"));
  EXPECT_EQ(ReadFile(flow), CloudText());
}

//! The entries of the working folder and of its output folder results_hdf5
//! with their bytes, but the run information.
std::map<std::string, std::string> OutputBytes(const fs::path& work) {
  std::map<std::string, std::string> bytes = FolderBytes(work);
  bytes.erase("wvt_.info.xml");
  for (const auto& [name, content] : FolderBytes(work / "results_hdf5"))
    bytes["results_hdf5/" + name] = content;
  return bytes;
}

// A run stopped by SIGTERM after its first step was summarised ends with
// 143 and leaves the earlier table, MATLAB, points and grid-results files
// byte for byte, and no temporary. The wrapper sends the signal once the
// run has begun step 2 (integOrder 30 makes a step last long enough).
TEST_F(WvtProgram, AStoppedRunLeavesEveryEarlierOutput) {
  const fs::path work = sandbox_.Work();
  WvtRunSpec spec;
  spec.extra += "<output><gridResults id=\"g\"/></output><intPointsFile>points.vtk</intPointsFile>";
  ASSERT_EQ(Run(spec).status, 0);
  const std::map<std::string, std::string> before = OutputBytes(work);
  const std::string script = (sandbox_.Root() / "stop.sh").string();
  ToolSandbox::Put(script, "#!/bin/sh\nout=\"$(dirname \"$0\")/stopped.out\"\n"
                           "timeout 120 '" + ToolExecutable() + "' \"$@\" >\"$out\" 2>&1 &\n"
                           "pid=$!\nuntil grep -q 'Treating step 2' \"$out\"; do\n"
                           "  kill -0 $pid 2>/dev/null || break\n  sleep 0.02\ndone\n"
                           "kill -TERM $pid\nwait $pid\necho \"status $?\"\n");
  fs::permissions(script, fs::perms::owner_all);
  spec.extra = "<integOrder>30</integOrder><output><gridResults id=\"g\"/></output>"
               "<intPointsFile>points.vtk</intPointsFile><v_p real=\"0.5\"/>";
  const ToolRun run = Run(spec, script);
  const std::string out = ReadFile((sandbox_.Root() / "stopped.out").string());
  EXPECT_TRUE(Contains(run.out, "status 143")) << run.out << out;
  EXPECT_TRUE(Contains(out, "Treating step 2")) << out;
  EXPECT_EQ(OutputBytes(work), before);
}

// A run that fails at a step, or is refused for an output it could not put
// in place or for having nothing to integrate, leaves every output of an
// earlier run byte for byte: the table, the MATLAB file, the points file and
// the grid-results file take their names together, at the end of a run that
// ends well.
TEST_F(WvtProgram, FailedAndRefusedRunsLeaveEveryEarlierOutput) {
  const fs::path work = sandbox_.Work();
  fs::create_directory(work / "ptsdir");
  ToolSandbox::Put(work / "cloud.csv", CloudText());
  WvtRunSpec sound;
  sound.extra += "<output><gridResults id=\"g\"/></output><intPointsFile>points.vtk</intPointsFile>";
  ASSERT_EQ(Run(sound).status, 0);
  const auto outputs = [&] { return OutputBytes(work); };
  const std::map<std::string, std::string> before = outputs();
  // ptsdir, cloud.csv, results_hdf5, the table, the MATLAB, points and grid files.
  ASSERT_EQ(before.size(), 7u);
  const std::string twice = ": the run would write two of its outputs into one file";
  std::string uvw = CloudFlow("cloud.csv");
  for (const char* dof : {"x\" col=\"3", "y\" col=\"4", "z\" col=\"5"})
    uvw.replace(uvw.find(dof), 1, std::string(1, static_cast<char>(dof[0] - 'x' + 'u')));
  std::string noCoordinates = CloudFlow("cloud.csv");
  noCoordinates.replace(noCoordinates.find("<coordinates>"),
                        noCoordinates.find("</coordinates>") + 14 - noCoordinates.find("<coordinates>"),
                        "<coordinates/>");
  const struct {
    const char* label;
    std::string primary, secondary, pointFile, message;
    std::string flow = WvtRunSpec().flow;
  } cases[] = {
      // Step 1 is summarised before step 2 fails.
      {"v_P = 0 at step 2", "p_0hz.vrt", "s_0hz.vrt", "points.vtk",
       "The sensor velocity v_P is 0 at step 2 (0 Hz): the phase difference would not be a "
       "number"},
      {"points file naming a folder", "p.vrt", "s.vrt", "ptsdir",
       "The integration point file 'ptsdir' is a folder: the run could not put its output "
       "there"},
      {"points file onto the run information", "p.vrt", "s.vrt", "wvt_.info.xml",
       "The integration point file 'wvt_.info.xml' is the run-information file "
       "'wvt_.info.xml'" + twice},
      {"points file onto the run information through ./", "p.vrt", "s.vrt", "./wvt_.info.xml",
       "The integration point file './wvt_.info.xml' is the run-information file "
       "'wvt_.info.xml'" + twice},
      {"fluid region spelt otherwise", "p_Fluid.vrt", "s.vrt", "points.vtk",
       "No fluid region to integrate: the fluid regions of the parameters of '" +
           In("p_Fluid.vrt") + "' (Fluid) are none of the regions that result "
           "fluidMechVelocity of '" + In("p_Fluid.vrt") + "' is stored on (fluid)"},
      {"empty region list", "p_noregion.vrt", "s.vrt", "points.vtk",
       "No fluid region to integrate: the fluid regions of the parameters of '" +
           In("p_noregion.vrt") + "' (none) are none of the regions that result "
           "fluidMechVelocity of '" + In("p_noregion.vrt") + "' is stored on (fluid)"},
      // Scattered-data mappings that map nothing: a flow of 0, points at 0.
      {"flow quantity of dofs u, v, w", "p.vrt", "s.vrt", "points.vtk",
       "Scattered data quantity id 'flow' of reader id 'cloud' maps none of the components x, y "
       "and z", uvw},
      {"no coordinates", "p.vrt", "s.vrt", "points.vtk",
       "The coordinates of scattered data reader id 'cloud' map none of x, y and z",
       noCoordinates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(InfoFile());
    WvtRunSpec spec;
    spec.primary = c.primary;
    spec.secondary = c.secondary;
    spec.flow = c.flow;
    spec.extra += "<u_p real=\"1e-6\"/><output><gridResults id=\"g\"/></output>"
                  "<intPointsFile>" + c.pointFile + "</intPointsFile>";
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << "\n" << run.err;
    // A refusal over the run-information file writes no run-information
    // file either: it would land where the clash is.
    if (Contains(c.message, "run-information file"))
      EXPECT_FALSE(fs::exists(InfoFile()));
    else
      EXPECT_TRUE(Contains(XmlChildText(InfoFile().string(), "error"), c.message));
    EXPECT_FALSE(Contains(run.out, "Output successfully written")) << run.out;
    EXPECT_EQ(outputs(), before);
  }
}

// A scattered-data file that carries the run-information file's name is an
// input: the run is refused, and the error report does not write over it.
TEST_F(WvtProgram, AnInputOfTheRunInformationFilesNameIsKept) {
  ToolSandbox::Put(InfoFile(), CloudText());
  WvtRunSpec spec;
  spec.flow = CloudFlow("wvt_.info.xml");
  const ToolRun run = Run(spec);
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "The run-information file 'wvt_.info.xml' is the ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "the run would replace one of its own inputs")) << run.err;
  EXPECT_EQ(ReadFile(InfoFile().string()), CloudText());
}

// The grid-results file's external step files are outputs too: one that
// would take the name of an input is refused before anything is written.
TEST_F(WvtProgram, GridResultStepFilesOverAnInputAreRefused) {
  const fs::path input = sandbox_.Work() / "results_hdf5" / "grid_out_ms1_step1.vrt";
  fs::create_directories(input.parent_path());
  fs::copy_file(In("p.vrt"), input);
  const std::string bytes = ReadFile(input.string());
  WvtRunSpec spec;
  spec.primary = input.string();
  spec.gridOutAttributes = " externalFiles=\"yes\"";
  spec.extra += "<output><gridResults id=\"g\"/></output>";
  const ToolRun run = Run(spec);
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "The external step files of the grid results file 'grid_out.h5'"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "the run would replace one of its own inputs")) << run.err;
  EXPECT_EQ(ReadFile(input.string()), bytes);
  EXPECT_FALSE(fs::exists(sandbox_.Work() / "results_hdf5" / "grid_out.vrt"));

  // The same input given through a link of another name, as the primary
  // mode and as the mean flow.
  const fs::path link = sandbox_.Work() / "linked.vrt";
  fs::create_symlink(input, link);
  for (const bool asMeanFlow : {false, true}) {
    SCOPED_TRACE(asMeanFlow ? "mean flow" : "primary mode");
    WvtRunSpec linked = spec;
    if (asMeanFlow) {
      linked.primary = "pa.vrt";
      linked.secondary = "sa.vrt";
      linked.meanFlow = link.string();
      linked.flow = "<meanFlow type=\"grid\"><grid id=\"m\"/></meanFlow>";
    } else {
      linked.primary = link.string();
    }
    const ToolRun refused = Run(linked);
    EXPECT_EQ(refused.status, 255) << refused.out << refused.err;
    EXPECT_TRUE(Contains(refused.err, "would replace the " +
                                          std::string(asMeanFlow ? "mean flow" : "primary mode") +
                                          " file '" + link.string() + "'"))
        << refused.err;
    EXPECT_EQ(ReadFile(input.string()), bytes);
  }
}

// A number that is not finite, in a setting, the material file, a mode
// file, the mean flow or the profile, is refused naming it before the
// step loop writes anything; v_P = 0 is refused at the first step. The
// table, the MATLAB file and the point file of an earlier run stay as they
// were, and no temporary is left.
TEST_F(WvtProgram, NonFiniteInputsAreRefusedAndEarlierOutputsKept) {
  const fs::path work = sandbox_.Work();
  ToolSandbox::Put(work / "cloud.csv", CloudText());
  std::string cloud4 = CloudText();
  for (std::size_t at = cloud4.find(",0,0,1\n"); at != std::string::npos;
       at = cloud4.find(",0,0,1\n", at))
    cloud4.replace(at, 7, ",0,0,4\n");
  ToolSandbox::Put(work / "cloud4.csv", cloud4);
  const std::string analytical = "<meanFlow type=\"analytical\"><analytical meanVel=\"2\" ";
  const struct {
    const char* label;
    std::string primary, secondary, meanFlow, flow, extra, message;
  } cases[] = {
      {"v_p real nan", "p.vrt", "s.vrt", "ma.vrt", analytical + "profile=\"2\"/></meanFlow>",
       "<v_p real=\"nan\" imag=\"1\"/>", "The wvt setting v_p/real = 'nan' is not a finite number"},
      {"u_p imag infinite", "p.vrt", "s.vrt", "ma.vrt",
       analytical + "profile=\"2\"/></meanFlow>", "<u_p imag=\"-inf\"/>",
       "The wvt setting u_p/imag = '-inf' is not a finite number"},
      {"meanVel nan", "p.vrt", "s.vrt", "ma.vrt",
       "<meanFlow type=\"analytical\"><analytical meanVel=\"nan\" profile=\"2\"/></meanFlow>",
       "", "The wvt setting meanFlow/analytical/meanVel = 'nan' is not a finite number"},
      // The midpoints of elements 1 and 2 of the box, where the flow is taken.
      {"profile 0/0", "p.vrt", "s.vrt", "ma.vrt", analytical + "profile=\"0/0\"/></meanFlow>",
       "", "The wvt setting meanFlow/analytical/profile = '0/0' is not a finite number at "
           "(0.25, 0.125, 0.5), the midpoint of element 1 of region 'fluid': nan"},
      {"profile infinite at one midpoint", "p.vrt", "s.vrt", "ma.vrt",
       analytical + "profile=\"1/(x-0.75)\"/></meanFlow>", "",
       "The wvt setting meanFlow/analytical/profile = '1/(x-0.75)' is not a finite number at "
       "(0.75, 0.125, 0.5), the midpoint of element 2 of region 'fluid': inf"},
      {"density nan", "p_nandensity.vrt", "s.vrt", "ma.vrt",
       analytical + "profile=\"2\"/></meanFlow>", "",
       "The density of material 'water' (region 'fluid') in UserData/MaterialFile of the "
       "primary mode file '" + In("p_nandensity.vrt") + "' is not a finite number: nan"},
      // Step 1 is sound: before the check its results were written.
      {"NaN in the secondary mode at step 2", "p.vrt", "s_nan.vrt", "ma.vrt",
       analytical + "profile=\"2\"/></meanFlow>", "",
       "The secondary mode file '" + In("s_nan.vrt") + "' holds a value that is not a finite "
       "number in result fluidMechVelocity at step 2 (200 Hz): (nan,"},
      {"infinity in the mean flow", "p.vrt", "s.vrt", "ma_inf.vrt",
       "<meanFlow type=\"grid\"><grid id=\"m\"/></meanFlow>", "",
       "The mean flow file '" + In("ma_inf.vrt") + "' holds a value that is not a finite number "
       "in result meanFluidMechVelocity at step 1 (100 Hz): inf at node "},
      {"scattered-data factor infinite", "p.vrt", "s.vrt", "ma.vrt",
       CloudFlow("cloud.csv", "knnLib=\"nanoflann\" factor=\"inf\">"), "",
       "The setting factor = 'inf' of the scattered data quantity 'flow' is not a finite number"},
      // Finite settings whose arithmetic overflows.
      {"profile whose integrals overflow", "p.vrt", "s.vrt", "ma.vrt",
       analytical + "profile=\"1e308\"/></meanFlow>", "",
       "The wvt result u'_P of region 'fluid' at step 1 (100 Hz) is (nan,nan): the computation "
       "overflowed from finite inputs"},
      {"scattered-data factor whose integrals overflow", "p.vrt", "s.vrt", "ma.vrt",
       CloudFlow("cloud.csv", "knnLib=\"nanoflann\" factor=\"1e308\">"), "",
       "The wvt result u'_P of region 'fluid' at step 1 (100 Hz) is (nan,nan): the computation "
       "overflowed from finite inputs"},
      {"scattered-data factor overflowing a sample", "p.vrt", "s.vrt", "ma.vrt",
       CloudFlow("cloud4.csv", "knnLib=\"nanoflann\" factor=\"1e308\">"), "",
       "The scattered data quantity 'flow' of the csv reader 'cloud' (file 'cloud4.csv') "
       "overflows at the data point (-9, -9, -9): its value 4 times its factor 1e+308 is not a "
       "finite number"},
      {"sensor velocity 0", "p.vrt", "s.vrt", "ma.vrt", analytical + "profile=\"2\"/></meanFlow>",
       "<v_p real=\"0\"/>",
       "The sensor velocity v_P is 0 at step 1 (100 Hz): the phase difference would not be a "
       "number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ToolSandbox::Put(work / "output.csv", "the table of an earlier run\n");
    ToolSandbox::Put(work / "wvtout.mat", "the MATLAB file of an earlier run\n");
    ToolSandbox::Put(work / "points.vtk", "the points of an earlier run\n");
    fs::remove(InfoFile());
    WvtRunSpec spec;
    spec.primary = c.primary;
    spec.secondary = c.secondary;
    spec.meanFlow = c.meanFlow;
    spec.flow = c.flow;
    spec.extra += c.extra + "<intPointsFile>points.vtk</intPointsFile>";
    const std::map<std::string, std::string> before = FolderBytes(work);
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << "\n" << run.err;
    EXPECT_TRUE(Contains(XmlChildText(InfoFile().string(), "error"), c.message));
    std::map<std::string, std::string> after = FolderBytes(work);
    after.erase("wvt_.info.xml");
    EXPECT_EQ(after, before);
  }
}

// A cloud of the constant flow (0, 0, 1) gives the flow 1 at every
// integration point, as the analytical profile 1 (checked against numpy
// below) does: the two runs write the same table. The cloud's first line is
// its header; a unit after a blank is read past.
TEST_F(WvtProgram, ConstantFlowCloudGivesTheAnalyticResults) {
  const fs::path work = sandbox_.Work();
  std::string cloud = CloudText();
  cloud.replace(cloud.find(",0,0,1\n"), 7, ",0 m/s,0 m/s,1 m/s\n");
  ToolSandbox::Put(work / "cloud.csv", cloud);
  WvtRunSpec spec;
  spec.flow = "<meanFlow type=\"analytical\"><analytical profile=\"1\"/></meanFlow>";
  ASSERT_EQ(Run(spec).status, 0);
  const std::string analytic = ReadFile((work / "output.csv").string());
  spec.flow = CloudFlow("cloud.csv");
  const ToolRun run = Run(spec);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile((work / "output.csv").string()), analytic);
}

// A mean-flow cloud whose file is no regular file is refused, naming the
// file, before it is opened: a pipe would block the run, a link to a device
// never end, a folder read as a cloud without points. A run that hangs is
// ended by the wrapper's time limit.
TEST_F(WvtProgram, FlowCloudsThatAreNoRegularFilesAreRefused) {
  const fs::path work = sandbox_.Work();
  fs::create_directory(work / "folder.csv");
  ASSERT_EQ(mkfifo((work / "pipe.csv").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", work / "zero.csv");
  // Flow (1, 0, 0) at the corners of a box around the grid.
  std::string points = "x,y,z,u,v,w\n";
  for (const char* corner : {"-9,-9,-9", "9,-9,-9", "-9,9,-9", "9,9,-9", "-9,-9,9", "9,-9,9",
                             "-9,9,9", "9,9,9"})
    points += std::string(corner) + ",1,0,0\n";
  ToolSandbox::Put(work / "cloud.csv", points);
  const std::string script = (work / "tool.sh").string();
  ToolSandbox::Put(script, "#!/bin/sh\nexec timeout 60 '" + ToolExecutable() + "' \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  const struct {
    const char* file;
    const char* kind; // empty: read
  } cases[] = {{"cloud.csv", ""},
               {"folder.csv", "a folder"},
               {"pipe.csv", "a named pipe"},
               {"zero.csv", "a device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WvtRunSpec spec;
    spec.flow = "<meanFlow type=\"scatteredData\"><scatteredData quantityId=\"flow\"/>"
                "<fileFormats><scatteredData><csv id=\"cloud\" fileName=\"" +
                std::string(c.file) +
                "\"><coordinates><comp dof=\"x\" col=\"0\"/><comp dof=\"y\" col=\"1\"/>"
                "<comp dof=\"z\" col=\"2\"/></coordinates><quantity id=\"flow\" knnLib=\"nanoflann\">"
                "<comp dof=\"x\" col=\"3\"/><comp dof=\"y\" col=\"4\"/>"
                "<comp dof=\"z\" col=\"5\"/></quantity></csv></scatteredData></fileFormats>"
                "</meanFlow>";
    const ToolRun run = Run(spec, script);
    if (*c.kind == '\0') {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "Scattered data file '" + std::string(c.file) + "' is " +
                                      c.kind + ", not a regular file"))
        << run.err;
  }
}

// The integration order is the user's: a rule beyond the bound of points per
// element is refused, naming the setting and the order, before anything of
// it is built; orders within it integrate as before.
TEST_F(WvtProgram, IntegrationOrdersBeyondTheBoundAreRefused) {
  const struct {
    const char* order;
    const char* refusal; // empty: the run ends with 0
  } cases[] = {
      {"2", ""},
      {"12", ""},
      {"20", ""},
      {"1000", "Integration order 1000 (isotropic) with method Gauss needs 125751501 points per "
               "HEX element, more than the 1000000 allowed"},
      {"65535", "Integration order 65535 (isotropic) with method Gauss needs 32768 points along "
                "one direction of a HEX element, more than the 1024 allowed"},
      {"2147483648", "Integration order 2147483648 (isotropic) with method Gauss needs "
                     "1073741825 points along one direction of a HEX element, more than the "
                     "1024 allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    WvtRunSpec spec;
    spec.extra = std::string("<integOrder>") + c.order + "</integOrder>" +
                 "<output><gridResults id=\"g\"/></output>";
    const ToolRun run = Run(spec);
    if (*c.refusal == '\0') {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, std::string("The wvt setting integOrder = ") + c.order +
                                      " cannot be integrated: " + c.refusal))
        << run.err;
    EXPECT_FALSE(Contains(run.err, "were open on closing")) << run.err;
  }
}

// The step loop visits the steps the primary file lists, up to its last step
// number: a last step number near the end of the unsigned range neither
// wraps around (a run without end, or step 1 treated twice) nor costs
// anything. A run that hangs is ended by the wrapper's time limit.
TEST_F(WvtProgram, TheStepLoopVisitsOnlyTheListedSteps) {
  const fs::path work = sandbox_.Work();
  const std::string script = (work / "tool.sh").string();
  ToolSandbox::Put(script, "#!/bin/sh\nexec timeout 120 '" + ToolExecutable() + "' \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  WvtRunSpec spec;
  spec.extra += "<output><gridResults id=\"g\"/></output>";
  const ToolRun sound = Run(spec, script);
  ASSERT_EQ(sound.status, 0) << sound.out << sound.err;
  const std::string soundCsv = ReadFile((work / "output.csv").string());

  const struct {
    const char* last;
    std::vector<int> treated;
  } cases[] = {{"4294967295", {1, 2}}, {"4294967294", {1, 2}}, {"7", {1, 2}}, {"1", {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    const fs::path primary = work / (std::string("p_last") + c.last + ".vrt");
    fs::copy_file(In("p.vrt"), primary, fs::copy_options::overwrite_existing);
    const std::string command =
        Python() + " -c \"import h5py, numpy; f = h5py.File('" + primary.string() +
        "', 'r+'); f['Results/Mesh/MultiStep_1'].attrs.modify('LastStepNum', numpy.uint32(" +
        c.last + "))\"";
    ASSERT_EQ(RunCommand(command), 0) << command;
    spec.primary = primary.string();
    fs::remove(work / "output.csv");
    const ToolRun run = Run(spec, script);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<int> treated;
    const std::string label = "Treating step ";
    for (std::size_t at = run.out.find(label); at != std::string::npos;
         at = run.out.find(label, at + 1))
      treated.push_back(std::stoi(run.out.substr(at + label.size())));
    EXPECT_EQ(treated, c.treated) << run.out;
    if (c.treated.size() == 2) {
      EXPECT_EQ(ReadFile((work / "output.csv").string()), soundCsv);
    }
  }
}

TEST_F(WvtProgram, StepChecksEndWithExitCodeOneAndKeepTheEarlierPointFile) {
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
    ToolSandbox::Put(sandbox_.Work() / "pts.vtk", "the points of an earlier run\n");
    const std::map<std::string, std::string> before = FolderBytes(sandbox_.Work());
    WvtRunSpec spec;
    spec.primary = c.primary;
    spec.secondary = c.secondary;
    spec.extra += "<intPointsFile>pts.vtk</intPointsFile>";
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, c.text)) << run.out;
    EXPECT_FALSE(fs::exists(InfoFile()));
    // A run that does not end well puts no point file in place.
    EXPECT_EQ(FolderBytes(sandbox_.Work()), before);
    EXPECT_FALSE(Contains(run.out, "Closing integration point file")) << run.out;
  }
}

//! The numbers of a console line "<label><value> <unit>" of every summary.
std::vector<double> Values(const std::string& out, const std::string& label) {
  std::vector<double> values;
  for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
    values.push_back(std::stod(out.substr(at + label.size())));
  return values;
}

//! Whether a value printed with six significant digits shows x.
bool Shows(double printed, double x) { return std::abs(printed - x) <= 5e-6 * std::abs(x) + 1e-300; }

TEST_F(WvtProgram, AnalyticFlowThroughTheBoxEqualsNumpy) {
  const std::string profile = "1+0.5*x-0.25*y+0.1*z";
  WvtRunSpec spec;
  spec.flow = "<meanFlow type=\"analytical\"><analytical meanVel=\"2\" profile=\"" + profile +
              "\"/></meanFlow>";
  spec.extra += "<v_p real=\"0.3\" imag=\"-1.2\"/><intPointsFile>pts.vtk</intPointsFile>";
  const ToolRun run = Run(spec);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  std::string reference;
  const std::string command = Python() + " " + WVT_SCRIPTS + "/wvt_reference.py " + In("p.vrt") +
                              " " + In("s.vrt") + " 1000 0.3 -1.2 2 '" + profile + "'";
  ASSERT_EQ(RunCommand(command, &reference), 0) << command;
  const nlohmann::json steps = nlohmann::json::parse(reference);
  ASSERT_EQ(steps.size(), 2u);

  const std::vector<double> vol = Values(run.out, "Volume of fluid domain (vol):               ");
  const std::vector<double> rate =
      Values(run.out, "  Flow rate (R = \\int_{\\Omega} V d\\Omega):  ");
  const std::vector<double> factor = Values(run.out, "  Profile correction factor (meanVel/V_):   ");
  ASSERT_EQ(vol.size(), 2u) << run.out;
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(Shows(vol[k], steps[k]["vol"].get<double>())) << vol[k];
    EXPECT_TRUE(Shows(rate[k], steps[k]["R"].get<double>())) << rate[k];
    EXPECT_TRUE(Shows(factor[k], steps[k]["factor"].get<double>())) << factor[k];
  }

  // The files hold the last summary: step 2.
  const nlohmann::json& last = steps[1];
  const double re = last["up"][0].get<double>(), im = last["up"][1].get<double>();
  const double dphi = last["deltaPhi"].get<double>();
  const std::vector<std::string> csv = Lines(ReadFile((sandbox_.Work() / "output.csv").string()));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0], "freq,u_p_prime_real,u_p_prime_imag,u_p_prime_ampl,u_p_prime_phase,"
                    "deltaPhi[rad],deltaPhi[deg],fluid_volume,mean_velocity,"
                    "mean_velocity_correction_factor");
  const double expected[10] = {200.0, re, im, std::hypot(re, im), std::atan2(im, re), dphi,
                               dphi / 3.141592653589793 * 180.0, last["vol"].get<double>(), 2.0,
                               last["factor"].get<double>()};
  std::istringstream line(csv[1]);
  std::string cell;
  for (int i = 0; i < 10 && std::getline(line, cell, ','); ++i)
    EXPECT_TRUE(Shows(std::stod(cell), expected[i])) << "column " << i << ": " << cell;

  std::ostringstream values;
  values.precision(17);
  const char* names[10] = {"freq",          "u_p_prime_real", "u_p_prime_imag", "u_p_prime_ampl",
                           "u_p_prime_phase", "deltaPhi_rad", "deltaPhi_deg",   "fluid_volume",
                           "mean_velocity", "mean_velocity_correction_factor"};
  for (int i = 0; i < 10; ++i)
    values << names[i] << "=" << expected[i] << " ";
  EXPECT_EQ(CheckMat((sandbox_.Work() / "wvtout.mat").string(), values.str()), "");

  std::string output;
  const std::string points = Python() + " " + WVT_SCRIPTS + "/check_points.py " +
                             (sandbox_.Work() / "pts.vtk").string() + " " + In("p.vrt") +
                             " 2 2 2>&1";
  EXPECT_EQ(RunCommand(points, &output), 0) << output;
}

TEST_F(WvtProgram, ElementGridResultsAreElementMeans) {
  const ToolRun run = RunAcoustic("<nodalResults>no</nodalResults>");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string reference;
  const std::string command = AcousticReference("elements");
  EXPECT_EQ(RunCommand(command, &reference), 0) << reference;
}

// A sensor history of one step gives the displacement of every step, as
// numpy computes it.
TEST_F(WvtProgram, OneStepSensorHistoryServesEveryStep) {
  const ToolRun run = RunAcoustic("", "pa_onestep.vrt");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string reference;
  const std::string command = AcousticReference("nodes", "pa_onestep.vrt");
  ASSERT_EQ(RunCommand(command, &reference), 0) << reference;
  const nlohmann::json steps = nlohmann::json::parse(reference);
  const std::vector<double> deg = Values(run.out, "DeltaPhi (cf. eq. (18) [wvt]):              ");
  ASSERT_EQ(deg.size(), 2u) << run.out;
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_TRUE(Shows(deg[k], steps[k]["deltaPhi"].get<double>() / 3.141592653589793 * 180.0))
        << deg[k];
}

TEST_F(WvtProgram, AcousticPotentialsWithGridFlowAndNodalGridResultsEqualNumpy) {
  const ToolRun run = RunAcoustic("");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Coupling type: acouMechDirect\nCoupling surfRegion: iface\n"));
  EXPECT_TRUE(Contains(run.out, "Direct coupled: 1\n"));
  EXPECT_TRUE(Contains(run.out, "Defining results for region iface..."));
  EXPECT_TRUE(Contains(run.out, "\nOutput successfully written to results_hdf5/grid_out.vrt\n"));
  const std::string written = (sandbox_.Work() / "results_hdf5" / "grid_out.vrt").string();

  // The reference compares the nodal fields of the grid-results file itself.
  std::string reference;
  const std::string command = AcousticReference("nodes");
  ASSERT_EQ(RunCommand(command, &reference), 0) << reference;
  const nlohmann::json steps = nlohmann::json::parse(reference);
  const std::vector<double> rate =
      Values(run.out, "  Flow rate (R = \\int_{\\Omega} V d\\Omega):  ");
  const std::vector<double> deg = Values(run.out, "DeltaPhi (cf. eq. (18) [wvt]):              ");
  ASSERT_EQ(rate.size(), 2u) << run.out;
  ASSERT_EQ(deg.size(), 2u) << run.out;
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(Shows(rate[k], steps[k]["R"].get<double>())) << rate[k];
    EXPECT_TRUE(Shows(deg[k], steps[k]["deltaPhi"].get<double>() / 3.141592653589793 * 180.0))
        << deg[k];
  }
  const nlohmann::json& last = steps[1];
  std::ostringstream values;
  values.precision(17);
  values << "freq=200 u_p_prime_real=" << last["up"][0].get<double>()
         << " u_p_prime_imag=" << last["up"][1].get<double>() << " u_p_prime_ampl="
         << std::hypot(last["up"][0].get<double>(), last["up"][1].get<double>())
         << " u_p_prime_phase="
         << std::atan2(last["up"][1].get<double>(), last["up"][0].get<double>())
         << " deltaPhi_rad=" << last["deltaPhi"].get<double>() << " deltaPhi_deg="
         << last["deltaPhi"].get<double>() / 3.141592653589793 * 180.0
         << " fluid_volume=1.5 mean_velocity=1 mean_velocity_correction_factor="
         << 1.5 / last["R"].get<double>();
  EXPECT_EQ(CheckMat((sandbox_.Work() / "wvtout.mat").string(), values.str()), "");

  // The file holds every list its results name, the coupling surface too
  // (its fields 0): the tool's own modes read it back.
  const ToolRun same = sandbox_.Run({"-m", "scalardiff", written, written});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  const ToolRun converted = sandbox_.Run({"-m", "convert", written, "back.vrt"});
  EXPECT_EQ(converted.status, 0) << converted.out << converted.err;
  std::string surface;
  const std::string zeros =
      Python() + " -c \"import h5py, numpy; f = h5py.File('" + written +
      "', 'r'); s = f['Results/Mesh/MultiStep_1/Step_2/fluidMechWVT/iface/Nodes']; "
      "print(s['Real'].shape[0] > 0 and not numpy.any(s['Real'][()]) and "
      "not numpy.any(s['Imag'][()]))\"";
  ASSERT_EQ(RunCommand(zeros, &surface), 0) << surface;
  EXPECT_EQ(surface, "True\n");

  // The options are stored with the grid results, the wvt arguments among them.
  std::string stored;
  const std::string xml =
      Python() + " -c \"import h5py, xml.etree.ElementTree as E; t = h5py.File('" + written +
      "', 'r')['UserData/vrttoolConfig'][0]; t = t.decode() if isinstance(t, bytes) else t; "
      "print(E.fromstring(t).find('wvt/primaryMode/grid').get('id'))\"";
  ASSERT_EQ(RunCommand(xml, &stored), 0) << stored;
  EXPECT_EQ(stored, "p\n");
}


//! A wrapper script of the program: starts it in the background, waits
//! (at most 60 s) until `ready` (a shell condition on $pid and $out) holds,
//! runs `then`, waits for the program's end and prints "status N".
std::string WrapperScript(const fs::path& root, const std::string& ready, const std::string& then) {
  const std::string script = (root / "wrapper.sh").string();
  ToolSandbox::Put(script, "#!/bin/sh\nout=\"$(dirname \"$0\")/wrapped.out\"\n"
                           "timeout 120 '" + ToolExecutable() + "' \"$@\" >\"$out\" 2>&1 &\n"
                           "pid=$!\ni=0\nuntil " + ready + "; do\n"
                           "  kill -0 $pid 2>/dev/null || break\n  i=$((i+1))\n"
                           "  [ $i -gt 3000 ] && break\n  sleep 0.02\ndone\n" + then +
                           "\nwait $pid\necho \"status $?\"\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// The four outputs take their names as one set: a folder made at any of
// their names while the run works fails it with 255 naming that name, and
// the other three keep their earlier bytes (none of them is replaced). The
// run is held where it waits for the lock of its output folder, which the
// wrapper takes first: the folder is made there, after every earlier check,
// whatever the load of the machine.
TEST_F(WvtProgram, AFolderMadeMidRunAtAnyOutputKeepsTheOtherEarlierOutputs) {
  const fs::path work = sandbox_.Work();
  WvtRunSpec spec;
  spec.extra += "<output><gridResults id=\"g\"/></output><intPointsFile>points.vtk</intPointsFile>";
  for (const std::string name :
       {"output.csv", "wvtout.mat", "points.vtk", "results_hdf5/grid_out.vrt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run(spec).status, 0);
    std::map<std::string, std::string> before = OutputBytes(work);
    ASSERT_EQ(before.size(), 5u);
    // $pid is the timeout command's; the program is its child, which does
    // not inherit the wrapper's lock.
    const std::string script = (sandbox_.Root() / "held.sh").string();
    ToolSandbox::Put(
        script, "#!/bin/sh\nout=\"$(dirname \"$0\")/wrapped.out\"\nexec 9<.\nflock -x 9\n"
                "timeout 120 '" + ToolExecutable() + "' \"$@\" >\"$out\" 2>&1 9<&- &\n"
                "pid=$!\ni=0\nuntil grep -q '^" + std::to_string(SYS_flock) +
                " ' /proc/$(tr -d ' ' </proc/$pid/task/$pid/children 2>/dev/null)/syscall "
                "2>/dev/null; do\n  kill -0 $pid 2>/dev/null || break\n  i=$((i+1))\n"
                "  [ $i -gt 12000 ] && break\n  sleep 0.01\ndone\n"
                "rm -f '" + name + "' && mkdir '" + name + "'\nflock -u 9\n"
                "wait $pid\necho \"status $?\"\n");
    fs::permissions(script, fs::perms::owner_all);
    spec.extra += "<v_p real=\"0.5\"/>";
    const ToolRun run = Run(spec, script);
    spec.extra.resize(spec.extra.size() - std::string("<v_p real=\"0.5\"/>").size());
    const std::string out = ReadFile((sandbox_.Root() / "wrapped.out").string());
    EXPECT_TRUE(Contains(run.out, "status 255")) << run.out << out;
    EXPECT_TRUE(Contains(out, "onto '" + name + "': Is a directory")) << out;
    EXPECT_FALSE(Contains(out, "Output successfully written")) << out;
    before[name] = "<not a file>";
    EXPECT_EQ(OutputBytes(work), before);
    fs::remove_all(work / name);
  }
}

// An interrupt while the run waits for the lock of its output folder (held
// here by the test, as another run in the middle of its renames would) ends
// it at once with 143: nothing put in place, no temporary left.
TEST_F(WvtProgram, AnInterruptWhileTheFolderLockIsAwaitedEndsTheRun) {
  const fs::path work = sandbox_.Work();
  WvtRunSpec spec;
  spec.extra += "<output><gridResults id=\"g\"/></output><intPointsFile>points.vtk</intPointsFile>";
  ASSERT_EQ(Run(spec).status, 0);
  const std::map<std::string, std::string> before = OutputBytes(work);
  const int folder = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  // $pid is the timeout command's; the program is its child.
  const std::string script = WrapperScript(
      sandbox_.Root(),
      "grep -q '^" + std::to_string(SYS_flock) +
          " ' /proc/$(tr -d ' ' </proc/$pid/task/$pid/children 2>/dev/null)/syscall 2>/dev/null",
      "kill -TERM $pid");
  spec.extra += "<v_p real=\"0.5\"/>";
  const ToolRun run = Run(spec, script);
  close(folder);
  const std::string out = ReadFile((sandbox_.Root() / "wrapped.out").string());
  EXPECT_TRUE(Contains(run.out, "status 143")) << run.out << out;
  EXPECT_EQ(OutputBytes(work), before);
}

// Devices and pipes at the names of outputs are written into, never
// replaced: /dev/null takes the points file and the scattered-data dump, a
// full device or a pipe that nobody reads fails the run naming it, with the
// earlier table and MATLAB file kept.
TEST_F(WvtProgram, OutputsOntoDevicesAndPipesAreWrittenThroughNeverReplaced) {
  const fs::path work = sandbox_.Work();
  ToolSandbox::Put(work / "cloud.csv", CloudText());
  fs::create_directory(work / "results_hdf5");
  ASSERT_EQ(Run(WvtRunSpec()).status, 0);
  std::map<std::string, std::string> before = OutputBytes(work);
  struct Case {
    const char* label;
    std::string pointFile, dump;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"points into /dev/null", "/dev/null", "", 0, ""},
      {"dump into /dev/null", "", "/dev/null", 0, ""},
      {"points into /dev/full", "/dev/full", "", 255,
       "Cannot write the output '/dev/full': No space left on device"},
      {"points into a pipe nobody reads", "points.fifo", "", 255,
       "Cannot write the output 'points.fifo': it is a named pipe that nobody reads"},
  };
  ASSERT_EQ(mkfifo((work / "points.fifo").c_str(), 0644), 0);
  before["points.fifo"] = "<not a file>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WvtRunSpec spec;
    if (!c.dump.empty())
      spec.flow = CloudFlow("cloud.csv", "knnLib=\"nanoflann\"><dump fileName=\"" + c.dump + "\"/>");
    if (!c.pointFile.empty())
      spec.extra += "<intPointsFile>" + c.pointFile + "</intPointsFile>";
    spec.extra += "<u_p real=\"0.5\"/>";
    const ToolRun run = Run(spec);
    EXPECT_EQ(run.status, c.code) << run.out << run.err;
    if (!c.message.empty()) {
      EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
      EXPECT_EQ(OutputBytes(work), before);
    } else {
      // The new table and MATLAB file are in place; nothing else changed.
      std::map<std::string, std::string> after = OutputBytes(work);
      EXPECT_NE(after["output.csv"], before["output.csv"]);
      before = after;
    }
    for (const char* device : {"/dev/null", "/dev/full"})
      EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device))) << device;
    EXPECT_TRUE(fs::is_fifo(work / "points.fifo"));
  }
}

} // namespace
} // namespace Tessaron::Test
