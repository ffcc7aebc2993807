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

// The names are sorted because a directory iterator promises no order. Hidden names are included,
// so a temporary left behind makes a comparison with the expected list fail.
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
  // The child must not return into the test, whose checks and folders belong to the parent. It
  // therefore leaves through _exit, which also skips exit handlers and buffers inherited from the
  // parent. A check that fails in the child would go unnoticed, so a body reports by its exit code
  // or by the files it leaves; 90 stands for an escaped exception.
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
  // At NAME_MAX the output's name already fills a whole folder entry, so a temporary that merely
  // added something to it could not be created.
  for (const std::size_t length : {std::size_t(230), std::size_t(NAME_MAX)}) {
    const std::string target = temp.File(std::string(length - 4, 'n') + ".vrt");
    const std::string temporary = CreateTemporaryBeside(target);
    // The temporary has to lie in the output's own folder, because a rename cannot cross file
    // systems.
    EXPECT_EQ(fs::path(temporary).parent_path(), temp.Path());
    EXPECT_LE(fs::path(temporary).filename().string().size(), std::size_t(NAME_MAX));
    WriteFile(temporary, "whole");
    MoveIntoPlace(temporary, target);
    EXPECT_EQ(ReadFile(target), "whole");
    EXPECT_EQ(Entries(temp.Path()), std::vector<std::string>{fs::path(target).filename()});
    // Both lengths share one folder, and the next round again expects a single entry in it.
    fs::remove(target);
  }
}

TEST(OutputFiles, AFailedOpenTellsTheReason) {
  TempDir temp;
  std::ofstream out;
  // Cleared first, so that ENOENT can only come from the call below.
  errno = 0;
  EXPECT_EQ(OpenTemporaryBeside(temp.File("missing/out.vrt"), out), "");
  EXPECT_EQ(errno, ENOENT);
}

TEST(OutputFiles, AnInterruptRemovesTheTemporariesAndEndsWith128PlusSignal) {
  // The codes are 128 plus the signal number: 15 for SIGTERM, 2 for SIGINT, 1 for SIGHUP. The
  // process has to exit by itself with that code; a child killed by the signal would fail
  // WIFEXITED.
  for (const auto& [signal, code] : {std::pair{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}}) {
    TempDir temp;
    // signal is a structured binding, which a lambda could not capture by plain reference before
    // C++20; hence the copy under the same name.
    const int status = InChild([&, signal = signal] {
      RemoveTemporariesOnInterrupt();
      // More than one block of the registry's slots.
      for (int i = 0; i < 40; ++i)
        WriteFile(CreateTemporaryBeside(temp.File("step" + std::to_string(i) + ".vrt")), "part");
      // Two temporaries that are finished with before the signal comes: one has become done.vrt,
      // which the cleanup must leave alone, and one is already removed, which must not disturb it.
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
    // The signal is raised before the first rename and stays pending while this object lives. It
    // is destroyed at the end of the body, after both renames, and the process then ends with 143
    // before the child can reach _exit(0). The temporary of c.vrt was never moved and has to go.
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
  // The watch records the input as it is now, with the 12 bytes of "input values"; emptying it
  // afterwards gives the sizes 12 and 0 in the message.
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
  // A refused move also removes the temporary, so the caller has nothing to clean up.
  EXPECT_FALSE(fs::exists(temporary));
  // A report of the run (not made from the inputs) still takes its place.
  temporary = CreateTemporaryBeside(output);
  WriteFile(temporary, "report");
  // The last argument false leaves out the check of the inputs. The watch is still on and the
  // input is still changed, so with the check this move would be refused like the first.
  MoveIntoPlace(temporary, output, false);
  EXPECT_EQ(ReadFile(output), "report");
  // The list of watched inputs outlives the test; left filled, it would make later tests in the
  // same process fail on an input that is gone.
  ForgetWatchedInputs();
}

TEST(InputWatch, EveryKindOfChangeIsSeen) {
  // Each row pairs a change with the phrase that must describe it. The first row changes nothing
  // and must not be reported.
  const std::vector<std::pair<std::function<void(const std::string&)>, std::string>> cases = {
      {[](const std::string&) {}, ""},
      {[](const std::string& f) { WriteFile(f, "0123"); }, "its size went from 10 to 4 bytes"},
      {[](const std::string& f) {
         // The new file has the same size and the same bytes, so only its identity tells it from
         // the watched one.
         WriteFile(f + ".new", "0123456789");
         fs::rename(f + ".new", f);
       },
       "it was replaced by another file"},
      {[](const std::string& f) { fs::remove(f); }, "it was removed"},
      {[](const std::string& f) {
         // The same size, written again: only the modification time tells.
         std::fstream(f, std::ios::in | std::ios::out | std::ios::binary) << "9876543210";
         // The access time is left as it is and the modification time is set to a fixed moment. A
         // rewrite right after the watch could otherwise carry the same time stamp as the first
         // write, and the change would not show.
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
  // The order matters to the callers: files[2] is the new o_s3.vrt, and the main file comes last.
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
  // make brings the fault about after the set has been written, and message is a part of the text
  // that the refusal must contain.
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
    // The state to return to is taken after the fault, so the folder named o_s3.vrt or the file
    // in.vrt counts as expected. Names that begin with a dot are the temporaries; they are left
    // out because the refusal must remove them.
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
  // The outer temp is a new folder, separate from those of the loop, so no fault from above
  // reaches it.
  MoveAllIntoPlace(WrittenSet(temp));
  EXPECT_EQ(Entries(temp.Path()),
            (std::vector<std::string>{"o.vrt", "o_s1.vrt", "o_s2.vrt", "o_s3.vrt"}));
  for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o_s3.vrt", "o.vrt"})
    EXPECT_EQ(ReadFile(temp.File(name)), "new " + name);
}

//! Whether the process waits in flock(2).
bool WaitsInFlock(pid_t pid) {
  std::string call;
  // For a blocked process this file starts with the number of the system call it is in. The blank
  // after the number keeps a longer number with the same first digits from matching. A process
  // that has ended gives no such line, and the answer is false.
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/syscall"), call);
  return call.rfind(std::to_string(SYS_flock) + " ", 0) == 0;
}

//! Whether the process comes to wait in flock within about ten seconds.
bool ComesToWaitInFlock(pid_t pid) {
  // 100000 rounds of 100 microseconds make ten seconds; the wait ends as soon as the process is
  // seen in the call.
  for (int i = 0; i < 100000; ++i) {
    if (WaitsInFlock(pid))
      return true;
    usleep(100);
  }
  return false;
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
  // The result is only expected, not asserted: the test has to go on to release the lock and
  // collect the child even when the wait was not seen. The checks that follow look at the files
  // while the lock is still held.
  const bool waits = ComesToWaitInFlock(pid);
  EXPECT_TRUE(waits) << "the second run waits for the lock";
  EXPECT_EQ(ReadFile(temp.File("o_s1.vrt")), "earlier o_s1.vrt");
  EXPECT_EQ(ReadFile(temp.File("o.vrt")), "earlier o.vrt");
  EXPECT_FALSE(fs::exists(temp.File("o_s3.vrt")));
  // The child closed its copy, so this is the last descriptor of the locked folder and closing it
  // releases the lock. It has to come before waitpid, or the two processes would wait for each
  // other.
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
  // A name that is no temporary comes back unchanged. After the move below the same holds for the
  // former temporary, which no longer stands for an output.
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
  // A hard link is the same file under an unrelated name, which a comparison of the path texts
  // alone could not find out.
  fs::create_hard_link(root / "in.vrt", root / "dir" / "hard.vrt");
  const std::string in = (root / "in.vrt").string();
  struct Case {
    std::string a, b;
    bool same;
  };
  // The folder "new" does not exist, so the system cannot resolve names through it and the part
  // after the last existing folder has to be worked out from the text: new/../in.vrt is in.vrt,
  // while new/in.vrt is another name. link/.. leads to the parent of dir, which is the root folder
  // here.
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


//! Whether the temporary folder holds a temporary of this process for an
//! output of that name.
bool TemporaryLeftFor(const std::string& name) {
  // The process number keeps temporaries of other runs in the shared folder out of the answer, and
  // the dash after it keeps 12 from matching 123.
  const std::string prefix = "." + name + ".tmp-" + std::to_string(getpid()) + "-";
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      return true;
  return false;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a device that was replaced by a link or a regular file gives
  // false, as does a missing path.
  return lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

//! Puts a one-file output "bytes" in place at name; the message of the
//! refusal, or "" when it was put in place.
std::string PutBytes(const std::string& name, const std::string& bytes) {
  const std::string temporary = CreateTemporaryBeside(name);
  WriteFile(temporary, bytes);
  try {
    MoveIntoPlace(temporary, name);
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "";
}

TEST(OutputSets, DevicesPipesAndStreamsAreWrittenThroughNeverReplaced) {
  TempDir temp;
  // /dev/null takes the bytes, directly and through a link; the link stays.
  fs::create_symlink("/dev/null", temp.File("null.vrt"));
  for (const std::string& name : {std::string("/dev/null"), temp.File("null.vrt")}) {
    EXPECT_EQ(PutBytes(name, "bytes"), "") << name;
    // A rename onto the name would, given enough rights, leave a regular file where the device
    // was; this is checked after each of the two names.
    EXPECT_TRUE(IsCharacterDevice("/dev/null"));
  }
  EXPECT_TRUE(fs::is_symlink(temp.File("null.vrt")));
  EXPECT_FALSE(TemporaryLeftFor("null"));
  EXPECT_FALSE(TemporaryLeftFor("null.vrt"));

  // /dev/full fails the output, naming it and the reason.
  EXPECT_EQ(PutBytes("/dev/full", "bytes"),
            "Cannot write the output '/dev/full': No space left on device");
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
  EXPECT_FALSE(TemporaryLeftFor("full"));

  // A stream the run has open (/dev/fd/N, as /dev/stdout is): written into.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string stream = "/dev/fd/" + std::to_string(fds[1]);
  EXPECT_TRUE(WrittenThrough(stream));
  EXPECT_EQ(PutBytes(stream, "through the pipe"), "");
  // The 16 bytes fit into the pipe's buffer, so the write above could finish before anyone read.
  // The rest of the zeroed buffer ends the text for the comparison below.
  close(fds[1]);
  char buffer[64] = {};
  EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  close(fds[0]);

  // A regular file the run has open: written at that descriptor's offset,
  // after what was written there, and its name stays a link into /proc.
  const int file = open(temp.File("printed.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "printed ", 8), 8);
  // Opening the name anew would start at offset 0 and overwrite "printed ". Written through the
  // descriptor itself, the six bytes follow the first eight and move the shared offset to 14,
  // where " more" goes on.
  EXPECT_EQ(PutBytes("/dev/fd/" + std::to_string(file), "output"), "");
  ASSERT_EQ(write(file, " more", 5), 5);
  close(file);
  EXPECT_EQ(ReadFile(temp.File("printed.txt")), "printed output more");
  // Removed so that the listing of the folder further down holds just the pipe and the link.
  fs::remove(temp.File("printed.txt"));

  // A named pipe: refused while nobody reads it, written into when one does.
  const std::string fifo = temp.File("fifo.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Opening a pipe for writing normally waits for a reader. The refusal must come back at once
  // instead, or the run would hang here.
  EXPECT_EQ(PutBytes(fifo, "x"), "Cannot write the output '" + fifo +
                                     "': it is a named pipe that nobody reads");
  // O_NONBLOCK lets the reading end open although there is no writer yet.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(PutBytes(fifo, "into the pipe"), "");
  char piped[64] = {};
  EXPECT_EQ(read(reader, piped, sizeof piped), 13);
  EXPECT_EQ(std::string(piped), "into the pipe");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"fifo.csv", "null.vrt"}));
  EXPECT_FALSE(TemporaryLeftFor("fifo.csv"));

  // A device that fails in a set leaves the set's other names as they were.
  WriteFile(temp.File("a.vrt"), "earlier a");
  const std::string a = CreateTemporaryBeside(temp.File("a.vrt"));
  const std::string b = CreateTemporaryBeside(temp.File("b.vrt"));
  const std::string full = CreateTemporaryBeside("/dev/full");
  for (const std::string& t : {a, b, full})
    WriteFile(t, "new");
  // The device comes last in the set, after two regular outputs. Neither may have changed when it
  // fails: a.vrt keeps its earlier text and the new name b.vrt does not appear.
  EXPECT_THROW(MoveAllIntoPlace({{a, temp.File("a.vrt")}, {b, temp.File("b.vrt")},
                                 {full, "/dev/full"}}),
               Exception);
  EXPECT_EQ(ReadFile(temp.File("a.vrt")), "earlier a");
  EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"a.vrt", "fifo.csv", "null.vrt"}));
  EXPECT_FALSE(TemporaryLeftFor("full"));
}

TEST(OutputSets, AnOpenSetPutsEveryFileOfItsOutputsInPlaceTogether) {
  // folderAtLastName makes the set fail at its last file, and putInPlace false lets the set go out
  // of scope without ever being put in place.
  struct Case {
    const char* label;
    bool folderAtLastName;
    bool putInPlace;
  };
  for (const Case c : {Case{"whole", false, true}, Case{"a folder at the last name", true, true},
                       Case{"never put in place", false, false}}) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    for (const std::string name : {"grid.vrt", "points.vtk", "output.csv"})
      WriteFile(temp.File(name), "earlier " + name);
    std::string message;
    {
      // While this object lives, MoveAllIntoPlace and MoveIntoPlace only hand their files over to
      // it, and the names change in PutInPlace. Its inner block ends before the checks, so they
      // also see what its destruction leaves behind.
      OutputSet set;
      // Two outputs hand over their files: nothing takes a name yet.
      const FileSet first = {{CreateTemporaryBeside(temp.File("grid.vrt")), temp.File("grid.vrt")},
                             {CreateTemporaryBeside(temp.File("points.vtk")),
                              temp.File("points.vtk")}};
      for (const auto& file : first)
        WriteFile(file.first, "new");
      MoveAllIntoPlace(first);
      const std::string csv = CreateTemporaryBeside(temp.File("output.csv"));
      WriteFile(csv, "new");
      MoveIntoPlace(csv, temp.File("output.csv"));
      EXPECT_EQ(ReadFile(temp.File("grid.vrt")), "earlier grid.vrt");
      if (c.folderAtLastName) {
        // The obstacle is made after the files were handed over, so PutInPlace is the step that
        // has to find it.
        fs::remove(temp.File("output.csv"));
        fs::create_directory(temp.File("output.csv"));
      }
      if (c.putInPlace) {
        try {
          set.PutInPlace();
        } catch (const Exception& e) {
          message = e.GetMsg();
        }
      }
    }
    const bool whole = c.putInPlace && !c.folderAtLastName;
    // Only the folder at the last name gives a message; a set that was never put in place is
    // dropped without one.
    EXPECT_EQ(message.empty(), !c.folderAtLastName) << message;
    for (const std::string name : {"grid.vrt", "points.vtk"})
      EXPECT_EQ(ReadFile(temp.File(name)), whole ? "new" : "earlier " + name);
    // output.csv is listed in all three cases, as the new file, as the folder or as the earlier
    // file, so the listing mainly shows that no temporary is left.
    EXPECT_EQ(Entries(temp.Path()),
              (std::vector<std::string>{"grid.vrt", "output.csv", "points.vtk"}));
  }
}

TEST(OutputSets, AnInterruptWhileTheLockIsAwaitedEndsTheRunAtOnce) {
  TempDir temp;
  WriteFile(temp.File("o.vrt"), "earlier");
  const int folder = open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(folder);
    // Installed after the fork, so that the handlers belong to the child and the test process
    // keeps its own.
    RemoveTemporariesOnInterrupt();
    OutputSet set;
    const std::string temporary = CreateTemporaryBeside(temp.File("o.vrt"));
    WriteFile(temporary, "new");
    MoveIntoPlace(temporary, temp.File("o.vrt"));
    set.PutInPlace();
    // Reached only if the lock was granted; the exit code 0 would then fail the check for 143.
    _exit(0);
  }
  // The signal is sent once the child is seen waiting. Sent earlier, it might arrive before the
  // handlers are installed and would test something else.
  const bool waits = ComesToWaitInFlock(pid);
  EXPECT_TRUE(waits);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The lock is held until the child has ended, so the child cannot have finished by getting it. A
  // signal put off until the lock was granted would leave both processes waiting.
  close(folder);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadFile(temp.File("o.vrt")), "earlier");
  EXPECT_EQ(Entries(temp.Path()), std::vector<std::string>{"o.vrt"});
}

TEST(OutputFiles, ANameTooLongForAFolderEntryIsFoundBeforeAnythingIsWritten) {
  TempDir temp;
  // With ".vrt" the names have 255 and 256 characters, the longest entry a folder takes and one
  // more.
  const std::string fits = temp.File(std::string(251, 'n') + ".vrt");
  const std::string tooLong = temp.File(std::string(252, 'n') + ".vrt");
  int error = 0;
  // This form reports a failure by its result and the error number instead of raising an
  // exception.
  const std::string made = CreateTemporaryBeside(fits, error);
  EXPECT_NE(made, "");
  RemoveTemporary(made);
  EXPECT_EQ(CreateTemporaryBeside(tooLong, error), "");
  EXPECT_EQ(error, ENAMETOOLONG);
  // In a set: refused before the first rename.
  WriteFile(temp.File("a.vrt"), "earlier a");
  const std::string a = CreateTemporaryBeside(temp.File("a.vrt"));
  // The temporary is made for the name that fits, since none can be made for the longer one. The
  // bad name enters only as the target, and the whole set has to be refused for it.
  const std::string b = CreateTemporaryBeside(fits);
  try {
    MoveAllIntoPlace({{a, temp.File("a.vrt")}, {b, tooLong}});
    ADD_FAILURE() << "put in place";
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMsg().find("File name too long"), std::string::npos) << e.GetMsg();
  }
  EXPECT_EQ(ReadFile(temp.File("a.vrt")), "earlier a");
  EXPECT_EQ(Entries(temp.Path()), std::vector<std::string>{"a.vrt"});
}

TEST(OutputFiles, TemporariesGoAlsoWhenTheirFolderWasRenamedAway) {
  // On an error path and on an interrupt.
  for (const bool interrupt : {false, true}) {
    TempDir temp;
    fs::create_directory(temp.File("out"));
    const int status = InChild([&] {
      RemoveTemporariesOnInterrupt();
      const std::string temporary = CreateTemporaryBeside(temp.File("out/o.vrt"));
      WriteFile(temporary, "part");
      // The path that was recorded for the temporary now leads into a different folder. A removal
      // by path alone would look there, miss the file and leave it in "moved".
      fs::rename(temp.File("out"), temp.File("moved"));
      fs::create_directory(temp.File("out"));
      // A temporary of the new folder of that name is its own.
      const std::string later = CreateTemporaryBeside(temp.File("out/p.vrt"));
      // raise does not return when the handler ends the process, so the two removals below run in
      // the round without an interrupt, which ends with 0.
      if (interrupt)
        raise(SIGTERM);
      RemoveTemporary(temporary);
      RemoveTemporary(later);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), interrupt ? 143 : 0);
    EXPECT_EQ(Entries(temp.File("moved")), std::vector<std::string>{}) << interrupt;
    EXPECT_EQ(Entries(temp.File("out")), std::vector<std::string>{}) << interrupt;
  }
}

//! Runs body in a child process as the user nobody; its exit code, or -1
//! when the change of user failed.
int AsNobody(const std::function<void()>& body) {
  const int status = InChild([&] {
    // The group is changed first, because the process may no longer change it once it has given up
    // the root user.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(91);
    body();
  });
  // A child that was ended by a signal gives -1 as well.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 91)
    return -1;
  return WEXITSTATUS(status);
}

//! Whether protected_hardlinks keeps a user from linking another's file.
bool HardlinksProtected() {
  std::string value;
  // If the setting cannot be read, value stays empty and the answer is false, which makes the test
  // below skip itself.
  std::getline(std::ifstream("/proc/sys/fs/protected_hardlinks"), value);
  return value == "1";
}

TEST(OutputSets, EarlierFilesThatCannotBeLinkedAreKeptAsideOrStopTheSet) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of another user";
  if (!HardlinksProtected())
    GTEST_SKIP() << "fs.protected_hardlinks is off: every earlier file can be linked";
  // Earlier files of root (0644) in a folder that nobody may write: a link
  // to them is refused to nobody. In a plain folder nobody may rename them
  // aside; in a sticky one not even that.
  for (const bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "sticky folder" : "plain folder");
    TempDir temp;
    // Everybody may create files in the folder. The sticky bit adds that a file can be renamed or
    // removed only by its owner, the owner of the folder or root.
    fs::permissions(temp.Path(), fs::perms::all | (sticky ? fs::perms::sticky_bit : fs::perms::none));
    for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o.vrt"})
      WriteFile(temp.File(name), "earlier " + name);
    // The child reports by its exit code: 7 for the expected message, 8 for another one and 9 when
    // the set was put in place.
    const int code = AsNobody([&] {
      FileSet files;
      for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o.vrt"}) {
        const std::string temporary = CreateTemporaryBeside(temp.File(name));
        WriteFile(temporary, "new " + name);
        files.emplace_back(temporary, temp.File(name));
      }
      // The last rename fails once the others are done: its temporary is gone.
      fs::remove(files[2].first);
      try {
        MoveAllIntoPlace(files);
      } catch (const Exception& e) {
        // In the plain folder the set gets as far as the last rename and fails on the missing
        // temporary, after which the files moved aside must be back. In the sticky folder it
        // already stops at o_s1.vrt, which can be neither linked nor moved aside.
        const bool named = e.GetMsg().find(sticky ? "Cannot keep the earlier file '" +
                                                        temp.File("o_s1.vrt") + "' aside"
                                                  : "No such file or directory") !=
                           std::string::npos;
        _exit(named ? 7 : 8);
      }
      _exit(9);
    });
    ASSERT_NE(code, -1) << "no change of user";
    EXPECT_EQ(code, 7);
    for (const std::string name : {"o_s1.vrt", "o_s2.vrt", "o.vrt"})
      EXPECT_EQ(ReadFile(temp.File(name)), "earlier " + name);
    EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"o.vrt", "o_s1.vrt", "o_s2.vrt"}));
  }
}

TEST(OutputSets, AFolderThatCannotBeReadIsUsedUnlockedWithAWarning) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to hand a folder to another user";
  TempDir temp;
  fs::permissions(temp.Path(), fs::perms::all);
  fs::create_directory(temp.File("wx"));
  ASSERT_EQ(chown(temp.File("wx").c_str(), 65534, 65534), 0);
  // Mode 0333 allows entering the folder and changing its entries, but not opening it for reading,
  // which the lock needs. Root is not bound by these bits, so the output has to be made as nobody.
  fs::permissions(temp.File("wx"), fs::perms(0333));
  const int code = AsNobody([&] {
    std::string warning;
    // Set in the child, so the handler and the string it refers to end with it and the test
    // process keeps its own handler.
    Exception::SetWarningHandler([&](Exception& e) { warning = e.GetMsg(); });
    const std::string temporary = CreateTemporaryBeside(temp.File("wx/o.vrt"));
    WriteFile(temporary, "new");
    MoveIntoPlace(temporary, temp.File("wx/o.vrt"));
    const bool said = warning.find("The output folder '" + temp.File("wx") +
                                   "' cannot be opened for its lock (Permission denied)") == 0;
    _exit(said ? 7 : 8);
  });
  ASSERT_NE(code, -1) << "no change of user";
  EXPECT_EQ(code, 7);
  EXPECT_EQ(ReadFile(temp.File("wx/o.vrt")), "new");
}

} // namespace
} // namespace Tessaron
