// Files whose global heap makes the HDF5 library crash or loop are refused
// with an Exception that names the file, and the program goes on.

#include <hdf5.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <vector>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DataInOut/SimInOut/hdf5/StringStorageCheck.hh"
#include "Hdf5TestSupport.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

std::string DamagedFile(const std::string& name) {
  return (std::filesystem::path(Tessaron::Test::Hdf5ScriptDir()) / "../../../data/hdf5/damaged-heap" / name)
      .lexically_normal()
      .string();
}

// Opens the file read-only with the library's own calls, runs the check with
// the given time limit and returns the message (empty when it passed).
std::string CheckMessage(const std::string& file, double seconds) {
  hid_t id = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  EXPECT_GE(id, 0) << file;
  std::string message;
  try {
    CheckStringStorage(id, file, seconds);
  } catch (const Exception& e) {
    message = e.GetMsg();
  }
  H5Fclose(id);
  return message;
}

TEST(StringStorageCheck, LibraryCrashOnDamagedHeapBecomesAnError) {
  // Out-of-memory reads in H5HG_read: of an attribute, of a dataset.
  for (const char* name : {"heap-segv.vrt", "heap-overlap-1.vrt", "heap-overlap-2.vrt"}) {
    const std::string file = DamagedFile(name);
    const std::string message = CheckMessage(file, kStringCheckSeconds);
    EXPECT_NE(message.find("The HDF5 file '" + file + "' holds damaged variable-length strings"),
              std::string::npos)
        << name << ": " << message;
  }
}

TEST(StringStorageCheck, LibraryHangOnDamagedHeapEndsInAnError) {
  const std::string file = DamagedFile("heap-hang.vrt");
  const std::string message = CheckMessage(file, 1.0);
  EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << message;
  EXPECT_NE(message.find("did not finish reading them within 1 s"), std::string::npos)
      << message;
}

// A file with one variable-length string attribute, which reads cleanly.
std::string CleanFile(const std::filesystem::path& folder, int index) {
  const std::string name = (folder / ("clean-" + std::to_string(index) + ".vrt")).string();
  hid_t file = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, H5T_VARIABLE);
  hid_t space = H5Screate(H5S_SCALAR);
  hid_t attr = H5Acreate2(file, "Creator", type, space, H5P_DEFAULT, H5P_DEFAULT);
  const char* text = "clean";
  EXPECT_GE(H5Awrite(attr, type, &text), 0);
  H5Aclose(attr);
  H5Sclose(space);
  H5Tclose(type);
  H5Fclose(file);
  return name;
}

// The processes this process has started and not yet reaped (running or ended).
int ChildCount() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "children");
    std::string pid;
    while (in >> pid)
      ++count;
  }
  return count;
}

// A clean file passes. The child reports its verdict before it exits, so the
// check goes on without waiting for its end; later checks reap it: checked
// files leave at most the last two children behind, however many there were.
TEST(StringStorageCheck, CleanFilesPassAndLeaveAtMostTwoChildren) {
  if (!std::filesystem::exists("/proc/self/task/" + std::to_string(gettid()) + "/children"))
    GTEST_SKIP() << "the kernel does not list child processes";
  const Tessaron::Test::TempDir temp;
  const int before = ChildCount();
  for (int i = 0; i < 5; ++i) {
    const std::string file = CleanFile(temp.Path(), i);
    EXPECT_EQ(CheckMessage(file, kStringCheckSeconds), "") << file;
    EXPECT_LE(ChildCount(), before + 2) << "after file " << i;
  }
}

// A check started ahead of the opening gives the same verdicts; a file that
// changed since (another size or time) is checked anew; anything but a
// regular file starts nothing.
TEST(StringStorageCheck, ChecksStartedAheadGiveTheSameVerdicts) {
  const Tessaron::Test::TempDir temp;
  const std::string damaged = DamagedFile("heap-segv.vrt");
  StartStringStorageCheck(damaged);
  const std::string message = CheckMessage(damaged, kStringCheckSeconds);
  EXPECT_NE(message.find("The HDF5 file '" + damaged + "' holds damaged variable-length strings"),
            std::string::npos)
      << message;

  const std::string hang = DamagedFile("heap-hang.vrt");
  StartStringStorageCheck(hang);
  EXPECT_NE(CheckMessage(hang, 1.0).find("did not finish reading them within 1 s"),
            std::string::npos);

  // Started on a clean file that is then replaced by a damaged one.
  const std::string replaced = CleanFile(temp.Path(), 100);
  StartStringStorageCheck(replaced);
  std::filesystem::copy_file(damaged, replaced, std::filesystem::copy_options::overwrite_existing);
  EXPECT_NE(CheckMessage(replaced, kStringCheckSeconds).find("holds damaged variable-length strings"),
            std::string::npos);

  const std::string clean = CleanFile(temp.Path(), 101);
  StartStringStorageCheck(clean);
  EXPECT_EQ(CheckMessage(clean, kStringCheckSeconds), "");

  if (std::filesystem::exists("/proc/self/task/" + std::to_string(gettid()) + "/children")) {
    const std::string fifo = (temp.Path() / "pipe.vrt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int before = ChildCount();
    StartStringStorageCheck(fifo);
    StartStringStorageCheck((temp.Path() / "missing.vrt").string());
    EXPECT_EQ(ChildCount(), before);
  }
}

// A check started ahead whose verdict is never taken (the file was not read
// after all) ends on its own once it has used its processor time, instead of
// looping for ever after the program.
TEST(StringStorageCheck, ACheckNoOneWaitsForEndsByItself) {
  if (!std::filesystem::exists("/proc/self/task/" + std::to_string(gettid()) + "/children"))
    GTEST_SKIP() << "the kernel does not list child processes";
  const Tessaron::Test::TempDir temp;
  const std::string file = (temp.Path() / "abandoned.vrt").string();
  std::filesystem::copy_file(DamagedFile("heap-hang.vrt"), file);
  const auto children = [] {
    std::set<std::string> pids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream in(task.path() / "children");
      for (std::string pid; in >> pid;)
        pids.insert(pid);
    }
    return pids;
  };
  const std::set<std::string> before = children();
  StartStringStorageCheck(file, 1.0);
  std::vector<std::string> started;
  for (const std::string& pid : children())
    if (!before.count(pid))
      started.push_back(pid);
  ASSERT_EQ(started.size(), 1u);
  int status = 0;
  ASSERT_EQ(waitpid(std::stoi(started[0]), &status, 0), std::stoi(started[0]));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) << status;
}

// The reader itself refuses the file when it opens it, before any read.
TEST(StringStorageCheck, ReaderRefusesTheFileAtOpen) {
  Tessaron::Test::InitStartupTables();
  const std::string file = DamagedFile("heap-segv.vrt");
  SimInputHDF5 reader(file, Tessaron::Test::ReaderSettings(), nullptr);
  try {
    reader.InitModule();
    FAIL() << "no error for " << file;
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMsg().find("damaged variable-length strings"), std::string::npos)
        << e.GetMsg();
  }
}

} // namespace
} // namespace Tessaron
