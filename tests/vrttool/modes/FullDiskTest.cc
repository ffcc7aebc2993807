// Writing modes onto a disk that fills while they write: for every room
// from what the new output needs down to nothing, a run ends with 0 only
// when every dataset of every file it wrote reads back as it should, and
// otherwise with 255, naming the output and the system's reason, the
// earlier output kept byte for byte and no temporary left. The closes of
// the datasets are writes too: a compressed dataset smaller than the
// library's chunk cache reaches the file only when it is closed.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

namespace Tessaron {
namespace {

namespace fs = std::filesystem;
using Test::CanMountPrivateTmpfs;
using Test::Contains;
using Test::Lines;
using Test::Quote;
using Test::ReadFile;
using Test::RunCommand;
using Test::ToolSandbox;

struct FillCase {
  std::string mode;   // convert or meshdiff
  bool external;      // one step file per step
  std::string size;   // of the result dataset: small, cached or big
  int compression;    // the writer's compressionLevel
};

std::string Name(const FillCase& c) {
  return c.mode + "_" + (c.external ? "stepFiles" : "oneFile") + "_" + c.size + "_level" +
         std::to_string(c.compression);
}

// Names the case in test listings instead of its bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << Name(c); }

std::vector<FillCase> AllCases() {
  std::vector<FillCase> cases;
  for (const char* mode : {"convert", "meshdiff"})
    for (bool external : {true, false})
      for (const char* size : {"small", "cached", "big"})
        for (int level : {1, 0})
          cases.push_back({mode, external, size, level});
  return cases;
}

class FullDisk : public Test::ModeFixtureSuite<Test::FillFixtureScript>,
                 public ::testing::WithParamInterface<FillCase> {};

TEST_P(FullDisk, ExitCodeZeroOnlyForAWholeOutputElseTheEarlierSet) {
  const FillCase& c = GetParam();
  ToolSandbox box;
  const fs::path disk = box.Root() / "disk";
  const fs::path log = box.Root() / "log";
  fs::create_directories(disk);
  fs::create_directories(log);
  if (!CanMountPrivateTmpfs(disk))
    GTEST_SKIP() << "no private mount namespace with a small tmpfs here (unshare -m and mount "
                    "are not permitted)";
  const std::string format = std::string("<output><hdf5 externalFiles=\"") +
                             (c.external ? "yes" : "no") + "\" compressionLevel=\"" +
                             std::to_string(c.compression) + "\"/></output>";
  const std::string source = In("fill_" + c.size + ".vrt");
  const std::string pert = In("fill_" + c.size + "_pert.vrt");
  const std::string scripts = VRT_MODES_SCRIPTS;
  const std::string command =
      "env HOME=" + Quote(box.Home().string()) +
      " XDG_DATA_HOME=" + Quote((box.Home() / "data").string()) +
      " XDG_CONFIG_HOME=" + Quote((box.Home() / "config").string()) + " unshare -m sh " +
      Quote(scripts + "/fill_disk_scan.sh") + " " + Quote(Tessaron::Test::ToolExecutable()) + " " +
      Quote(scripts + "/check_fill.py") + " " + c.mode + " " + Quote(format) + " " +
      Quote(disk.string()) + " " + Quote(log.string()) + " " + Quote(source) + " " +
      Quote(pert) + " 2>&1";
  std::string output;
  ASSERT_EQ(RunCommand(command, &output), 0) << output;

  const auto read = [&](const std::string& name) { return ReadFile((log / name).string()); };
  const std::string earlier = read("sums_earlier");
  const std::vector<std::string> rooms = Lines(read("rooms"));
  ASSERT_GT(rooms.size(), 4u);
  int failures = 0;
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const std::string& room = rooms[i];
    const std::string status = read("status_" + room), err = read("err_" + room);
    SCOPED_TRACE(room + " KiB left\n" + err);
    EXPECT_EQ(read("temps_" + room), "") << "no temporary after the run";
    if (status == "0\n") {
      EXPECT_EQ(read("check_" + room),
                std::string("equal\nexit 0\n") +
                    (c.mode == "convert" ? "scalardiff exit 0\n" : ""))
          << "exit code 0 with an output that does not read back whole";
      EXPECT_NE(read("sums_" + room), earlier) << "exit code 0 but the earlier output in place";
      continue;
    }
    if (i == 0)
      ADD_FAILURE() << "the first room fits the new set and must succeed";
    ++failures;
    EXPECT_EQ(status, "255\n");
    EXPECT_TRUE(Contains(err, "No space left on device"));
    EXPECT_TRUE(Contains(err, "results_hdf5/o")) << "the message names the output";
    EXPECT_FALSE(Contains(err, ".tmp-")) << "the message names the output, not a temporary";
    EXPECT_FALSE(Contains(read("out_" + room), "Output successfully written"));
    // The earlier set as it was; or, where only the run-information file
    // found no room after the new set was in place, the new set whole.
    if (read("sums_" + room) != earlier) {
      EXPECT_TRUE(Contains(err, "Could not write the run-information file"))
          << "a failed run changed the earlier output";
    }
  }
  EXPECT_GE(failures, 3) << "the rooms reach below what the output needs";
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDisk, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return Name(info.param);
                         });

} // namespace
} // namespace Tessaron
