// Temporaries beside an output: names within the folder's limit, removal
// on an interrupt, whole sets of renames (all or none, one run after the
// other), no output from a changed input, and names compared as the system
// resolves them.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "General/Exception.hh"
#include "Utils/FileIdentity.hh"
#include "Utils/InputWatch.hh"
#include "Utils/InterruptCleanup.hh"
#include "Utils/OutputFiles.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace fs = std::filesystem;
using Test::ReadFile;
using Test::TempDir;
using Test::WriteFile;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

//! Runs body in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      _exit(90);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(OutputFiles, TemporariesOfLongNamesFitTheFolder) {
  TempDir temp;
  for (const std::size_t length : {std::size_t(230), std::size_t(NAME_MAX)}) {
    const std::string target = temp.File(std::string(length - 4, 'n') + ".vrt");
    const std::string temporary = CreateTemporaryBeside(target);
    EXPECT_EQ(fs::path(temporary).parent_path(), temp.Path());
    EXPECT_LE(fs::path(temporary).filename().string().size(), std::size_t(NAME_MAX));
    WriteFile(temporary, "whole");
    MoveIntoPlace(temporary, target);
    EXPECT_EQ(ReadFile(target), "whole");
    EXPECT_EQ(Entries(temp.Path()), std::vector<std::string>{fs::path(target).filename()});
    fs::remove(target);
  }
}

TEST(OutputFiles, AFailedOpenTellsTheReason) {
  TempDir temp;
  std::ofstream out;
  errno = 0;
  EXPECT_EQ(OpenTemporaryBeside(temp.File("missing/out.vrt"), out), "");
  EXPECT_EQ(errno, ENOENT);
}

TEST(OutputFiles, AnInterruptRemovesTheTemporariesAndEndsWith128PlusSignal) {
  for (const auto& [signal, code] : {std::pair{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}}) {
    TempDir temp;
    const int status = InChild([&, signal = signal] {
      RemoveTemporariesOnInterrupt();
      // More than one block of the registry's slots.
      for (int i = 0; i < 40; ++i)
        WriteFile(CreateTemporaryBeside(temp.File("step" + std::to_string(i) + ".vrt")), "part");
      const std::string kept = CreateTemporaryBeside(temp.File("done.vrt"));
      MoveIntoPlace(kept, temp.File("done.vrt"));
      RemoveTemporary(CreateTemporaryBeside(temp.File("gone.vrt")));
      raise(signal);
    });
    ASSERT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), code);
    EXPECT_EQ(Entries(temp.Path()), std::vector<std::string>{"done.vrt"}) << signal;
  }
}

TEST(OutputFiles, AnInterruptWaitsUntilASetOfRenamesIsComplete) {
  TempDir temp;
  WriteFile(temp.File("a.vrt"), "earlier a");
  WriteFile(temp.File("b.vrt"), "earlier b");
  const int status = InChild([&] {
    RemoveTemporariesOnInterrupt();
    const std::string a = CreateTemporaryBeside(temp.File("a.vrt"));
    const std::string b = CreateTemporaryBeside(temp.File("b.vrt"));
    const std::string unfinished = CreateTemporaryBeside(temp.File("c.vrt"));
    WriteFile(a, "new a");
    WriteFile(b, "new b");
    const InterruptsDeferred whole;
    raise(SIGTERM);
    MoveIntoPlace(a, temp.File("a.vrt"));
    MoveIntoPlace(b, temp.File("b.vrt"));
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadFile(temp.File("a.vrt")), "new a");
  EXPECT_EQ(ReadFile(temp.File("b.vrt")), "new b");
  EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"a.vrt", "b.vrt"}));
}

TEST(OutputFiles, AnOutputOfAChangedInputIsNotPutInPlace) {
  TempDir temp;
  const std::string input = temp.File("in.vrt");
  const std::string output = temp.File("out.vrt");
  WriteFile(input, "input values");
  WriteFile(output, "earlier output");
  WatchInput(input);
  WriteFile(input, "");
  std::string temporary = CreateTemporaryBeside(output);
  WriteFile(temporary, "values read from the emptied input");
  try {
    MoveIntoPlace(temporary, output);
    ADD_FAILURE() << "moved into place";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "The input file '" + input +
                              "' changed while it was read: its size went from 12 to 0 bytes; "
                              "the values read from it cannot be trusted");
  }
  EXPECT_EQ(ReadFile(output), "earlier output");
  EXPECT_FALSE(fs::exists(temporary));
  // A report of the run (not made from the inputs) still takes its place.
  temporary = CreateTemporaryBeside(output);
  WriteFile(temporary, "report");
  MoveIntoPlace(temporary, output, false);
  EXPECT_EQ(ReadFile(output), "report");
  ForgetWatchedInputs();
}

TEST(InputWatch, EveryKindOfChangeIsSeen) {
  const std::vector<std::pair<std::function<void(const std::string&)>, std::string>> cases = {
      {[](const std::string&) {}, ""},
      {[](const std::string& f) { WriteFile(f, "0123"); }, "its size went from 10 to 4 bytes"},
      {[](const std::string& f) {
         WriteFile(f + ".new", "0123456789");
         fs::rename(f + ".new", f);
       },
       "it was replaced by another file"},
      {[](const std::string& f) { fs::remove(f); }, "it was removed"},
      {[](const std::string& f) {
         // The same size, written again: only the modification time tells.
         std::fstream(f, std::ios::in | std::ios::out | std::ios::binary) << "9876543210";
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
         utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       "it was modified"},
  };
  for (const auto& [change, expected] : cases) {
    TempDir temp;
    const std::string file = temp.File("in.vrt");
    WriteFile(file, "0123456789");
    WatchInput(file);
    WatchInput(temp.File("missing.vrt")); // nothing to watch: its reader reports it
    change(file);
    EXPECT_EQ(DescribeChangedInput(),
              expected.empty() ? ""
                               : "The input file '" + file + "' changed while it was read: " +
                                     expected + "; the values read from it cannot be trusted");
    ForgetWatchedInputs();
  }
}

using FileSet = std::vector<std::pair<std::string, std::string>>;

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
