// Temporaries beside an output: names within the folder's limit, removal
// on an interrupt, whole sets of renames, and no output from a changed input.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "General/Exception.hh"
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

} // namespace
} // namespace Tessaron
