// Sets of outputs put in place whole or not at all, one run after the
// other, and names compared as the system resolves them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "General/Exception.hh"
#include "Utils/FileIdentity.hh"
#include "Utils/InputWatch.hh"
#include "Utils/OutputFiles.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace fs = std::filesystem;
using Test::ReadFile;
using Test::TempDir;
using Test::WriteFile;

using FileSet = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

//! Three step files and a main file: s1 and s2 and the main file exist
//! with earlier contents, s3 is new; each gets a completed temporary.
FileSet WrittenSet(const TempDir& temp) {
  FileSet files;
  for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o_s3.vrt", "o.vrt"}) {
    const std::string path = temp.File(name);
    if (name != "o_s3.vrt")
      WriteFile(path, "earlier " + name);
    const std::string temporary = CreateTemporaryBeside(path);
    WriteFile(temporary, "new " + name);
    files.emplace_back(temporary, path);
  }
  return files;
}

TEST(OutputSets, ASetIsPutInPlaceWholeOrNotAtAll) {
  struct Case {
    const char* fault;
    std::function<void(const TempDir&, const FileSet&)> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      // A rename that fails after two others took their names.
      {"the third temporary is gone",
       [](const TempDir&, const FileSet& files) { fs::remove(files[2].first); },
       "No such file or directory"},
      // Found before the first rename.
      {"a folder holds the third name",
       [](const TempDir& temp, const FileSet&) { fs::create_directory(temp.File("o_s3.vrt")); },
       "Is a directory"},
      {"an input changed",
       [](const TempDir& temp, const FileSet&) {
         WriteFile(temp.File("in.vrt"), "input");
         WatchInput(temp.File("in.vrt"));
         WriteFile(temp.File("in.vrt"), "");
       },
       "changed while it was read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir temp;
    const FileSet files = WrittenSet(temp);
    c.make(temp, files);
    std::vector<std::string> before = Entries(temp.Path());
    before.erase(std::remove_if(before.begin(), before.end(),
                                [](const std::string& name) { return name[0] == '.'; }),
                 before.end());
    try {
      MoveAllIntoPlace(files);
      ADD_FAILURE() << "put in place";
    } catch (const Exception& e) {
      EXPECT_NE(e.GetMsg().find(c.message), std::string::npos) << e.GetMsg();
    }
    ForgetWatchedInputs();
    // The earlier files, the new name still free, no temporary.
    EXPECT_EQ(Entries(temp.Path()), before);
    EXPECT_EQ(ReadFile(temp.File("o_s1.vrt")), "earlier o_s1.vrt");
    EXPECT_EQ(ReadFile(temp.File("o_s2.vrt")), "earlier o_s2.vrt");
    EXPECT_EQ(ReadFile(temp.File("o.vrt")), "earlier o.vrt");
  }

  // Without a fault the whole set takes its names.
  TempDir temp;
  MoveAllIntoPlace(WrittenSet(temp));
  EXPECT_EQ(Entries(temp.Path()),
            (std::vector<std::string>{"o.vrt", "o_s1.vrt", "o_s2.vrt", "o_s3.vrt"}));
  for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o_s3.vrt", "o.vrt"})
    EXPECT_EQ(ReadFile(temp.File(name)), "new " + name);
}

//! Whether the process waits in flock(2).
bool WaitsInFlock(pid_t pid) {
  std::string call;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/syscall"), call);
  return call.rfind(std::to_string(SYS_flock) + " ", 0) == 0;
}

TEST(OutputSets, RunsWritingOneOutputSetTakeTurns) {
  TempDir temp;
  const FileSet files = WrittenSet(temp);
  // Another run in the middle of its renames holds the folder's lock.
  const int folder = open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The lock belongs to the parent's open folder, which the child shares.
    close(folder);
    try {
      MoveAllIntoPlace(files);
    } catch (...) {
      _exit(90);
    }
    _exit(0);
  }
  bool waits = false;
  for (int i = 0; i < 100000 && !waits; ++i) {
    waits = WaitsInFlock(pid);
    if (!waits)
      usleep(100);
  }
  EXPECT_TRUE(waits) << "the second run waits for the lock";
  EXPECT_EQ(ReadFile(temp.File("o_s1.vrt")), "earlier o_s1.vrt");
  EXPECT_EQ(ReadFile(temp.File("o.vrt")), "earlier o.vrt");
  EXPECT_FALSE(fs::exists(temp.File("o_s3.vrt")));
  close(folder);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o_s3.vrt", "o.vrt"})
    EXPECT_EQ(ReadFile(temp.File(name)), "new " + name);
  // No lock file or other litter.
  EXPECT_EQ(Entries(temp.Path()),
            (std::vector<std::string>{"o.vrt", "o_s1.vrt", "o_s2.vrt", "o_s3.vrt"}));
}

TEST(OutputSets, MessagesNameTheOutputOfATemporary) {
  TempDir temp;
  const std::string temporary = CreateTemporaryBeside(temp.File("out.vrt"));
  EXPECT_EQ(OutputNameOf(temporary), temp.File("out.vrt"));
  EXPECT_EQ(OutputNameOf(temp.File("other.vrt")), temp.File("other.vrt"));
  MoveIntoPlace(temporary, temp.File("out.vrt"), false);
  EXPECT_EQ(OutputNameOf(temporary), temporary);
}

TEST(FileIdentity, NamesAreComparedAsTheSystemResolvesThem) {
  TempDir temp;
  const fs::path root = temp.Path();
  WriteFile(temp.File("in.vrt"), "input");
  fs::create_directory(root / "dir");
  fs::create_directory_symlink(root / "dir", root / "link");
  fs::create_hard_link(root / "in.vrt", root / "dir" / "hard.vrt");
  const std::string in = (root / "in.vrt").string();
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {in, (root / "new" / ".." / "in.vrt").string(), true},
      {in, (root / "new" / "deeper" / ".." / ".." / "in.vrt").string(), true},
      {in, (root / "dir" / "new" / ".." / ".." / "in.vrt").string(), true},
      {in, (root / "link" / ".." / "in.vrt").string(), true},
      {in, (root / "dir" / "hard.vrt").string(), true},
      {in, (root / "new" / "in.vrt").string(), false},
      {in, (root / "dir" / "in.vrt").string(), false},
      // Both still to be made: the same name below one folder.
      {(root / "link" / "x.vrt").string(), (root / "dir" / "a" / ".." / "x.vrt").string(), true},
      {(root / "new" / "x.vrt").string(), (root / "new" / "." / "x.vrt").string(), true},
      {(root / "new" / "x.vrt").string(), (root / "new" / "y.vrt").string(), false},
      {in, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameFileOrPath(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_FALSE(fs::exists(root / "new")) << "nothing is made";
}

} // namespace
} // namespace Tessaron
