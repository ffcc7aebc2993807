// The program's convert mode from and to Gmsh files: an HDF5 simulation file
// with a real vector and a complex result to .msh, ASCII and binary, opened
// in gmsh; a gmsh mesh through convert and back into gmsh.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "GmshTestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;

#ifdef VRT_TOOL_EXE

class ConvertGmshTest : public ::testing::Test {
protected:
  //! Runs the program in the test folder with its own home folders.
  int Tool(const std::string& args, std::string& out) {
    const std::string home = dir_.File("home");
    const std::string command = "cd " + dir_.Path().string() + " && mkdir -p " + home +
                                " && HOME=" + home + " XDG_DATA_HOME=" + home +
                                "/data XDG_CONFIG_HOME=" + home + "/config " VRT_TOOL_EXE " " +
                                args + " 2>&1";
    return tt::RunCommand(command, &out);
  }
  int Python(const std::string& script, const std::string& args, std::string& out) {
    return tt::RunCommand(tt::Python() + " " + tt::GmshScript(script) + " " + args + " 2>&1", &out);
  }

  tt::TempDir dir_;
};

TEST_F(ConvertGmshTest, SimulationFileToMshInBothFormats) {
  std::string out;
  ASSERT_EQ(Python("check_convert.py", "make " + dir_.Path().string(), out), 0) << out;
  const int binary = Tool("-m convert conv.vrt conv_bin.msh", out);
  ASSERT_EQ(binary, 0) << out;
  ASSERT_EQ(Tool("-m convert --formatArgs '<output><gmsh binaryFormat=\"no\"/></output>' "
                 "conv.vrt conv_ascii.msh",
                 out),
            0)
      << out;
  EXPECT_EQ(Python("check_convert.py",
                   "check " + dir_.Path().string() + " " + dir_.File("results_gmsh/conv_ascii.msh") +
                       " " + dir_.File("results_gmsh/conv_bin.msh"),
                   out),
            0)
      << out;
}

TEST_F(ConvertGmshTest, GmshMeshThroughConvertKeepsOrientation) {
  const std::string mesh = tt::DataFile("gmsh/mixed2c_v22b.msh");
  std::string out;
  const int rc = Tool("-m convert " + mesh + " trip.msh", out);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("Output successfully written to results_gmsh/trip.msh\n"), std::string::npos)
      << out;
  EXPECT_EQ(Python("check_round_trip.py", mesh + " " + dir_.File("results_gmsh/trip.msh"), out), 0)
      << out;
}

TEST_F(ConvertGmshTest, OutputNameWithFoldersCreatesThem) {
  std::string out;
  ASSERT_EQ(Tool("-m convert " + tt::DataFile("gmsh/mixed2c_v22b.msh") + " deep/er/trip.msh", out), 0)
      << out;
  EXPECT_NE(out.find("Output successfully written to results_gmsh/deep/er/trip.msh\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::exists(dir_.File("results_gmsh/deep/er/trip.msh")));
}

TEST_F(ConvertGmshTest, MeshWithoutElementsEndsWithStatus255) {
  // Point elements never become elements: nothing to convert.
  tt::WriteFile(dir_.File("points.msh"), "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n"
                                         "$Nodes\n1\n1 0 0 0\n$EndNodes\n"
                                         "$Elements\n1\n1 15 2 1 1 1\n$EndElements\n");
  std::string out;
  EXPECT_EQ(Tool("-m convert points.msh out.h5", out), 255) << out;
  EXPECT_NE(out.find("Gmsh file 'points.msh': none of its 1 element records becomes an element of "
                     "the mesh"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.h5")));
}

// The shipped example as users pass it to the program: every region the
// settings list is read, and one stray number on an element line is refused.
TEST_F(ConvertGmshTest, ExampleBoxWithRegionSettingsAndAStrayNumber) {
  const std::string box = tt::DataFile("../../examples/box_ascii.msh");
  std::string out;
  ASSERT_EQ(Tool("-m convert " + box + " lr.msh --formatArgs '<fileFormats><input><gmsh>"
                 "<region name=\"left\"/><region name=\"right\"/></gmsh></input><output>"
                 "<gmsh binaryFormat=\"no\"/></output></fileFormats>'",
                 out),
            0)
      << out;
  const std::string written = tt::ReadFile(dir_.File("results_gmsh/lr.msh"));
  EXPECT_NE(written.find("$PhysicalNames\n2\n3 1 \"left\"\n3 2 \"right\"\n"), std::string::npos)
      << written.substr(0, 200);

  std::string text = tt::ReadFile(box);
  std::size_t at = 0;
  for (int line = 1; line < 64; ++line)
    at = text.find('\n', at) + 1;
  text.insert(at - 1, " 4"); // at the end of line 63, an element record
  tt::WriteFile(dir_.File("stray.msh"), text);
  EXPECT_EQ(Tool("-m convert stray.msh stray.vrt", out), 255) << out;
  EXPECT_NE(out.find("Gmsh file 'stray.msh', line 63: element 3 holds 10 numbers on its line, but "
                     "Gmsh type 3 with 2 tags asks for 9"),
            std::string::npos)
      << out;
}

#endif

} // namespace
} // namespace Tessaron
