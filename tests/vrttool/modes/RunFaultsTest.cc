// The built program under faults around it: external step files that would
// replace an input, interrupted runs, inputs rewritten while they are read,
// a standard output that takes nothing. Interruptions are driven by where
// the run stands: its standard output is a pipe that takes only the bytes
// before a chosen line, so the run stops in the write of that line, with
// everything before it done, until the test lets it go on.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/modes/ModeFixtures.hh"

extern char** environ;

namespace Tessaron {
namespace {

using Test::Answers;
using Test::CanMountPrivateTmpfs;
using Test::Contains;
using Test::ModeFixtureScript;
using Test::ModeFixtureSuite;
using Test::Quote;
namespace fs = std::filesystem;
using Test::ReadFile;
using Test::RunCommand;
using Test::ToolRun;
using Test::ToolSandbox;

const std::string EXTERNAL = "<output><hdf5 externalFiles=\"yes\"/></output>";

//! The names in a folder (recursively, relative to it) with their bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
  return files;
}

//! The temporaries (".<name>.tmp-...") below a folder.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder))
    return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (Contains(entry.path().filename().string(), ".tmp-"))
      names.push_back(entry.path().string());
  return names;
}

//! Starts the program in the sandbox's working folder with standard
//! output on fd and standard error into the file err; its process id.
pid_t SpawnWithOutput(ToolSandbox& box, const std::vector<std::string>& arguments,
                      const std::string& err, int fd) {
  std::string command = "cd " + Quote(box.Work().string()) +
                        " && exec env HOME=" + Quote(box.Home().string()) +
                        " XDG_DATA_HOME=" + Quote((box.Home() / "data").string()) +
                        " XDG_CONFIG_HOME=" + Quote((box.Home() / "config").string()) + " " +
                        Quote(Tessaron::Test::ToolExecutable());
  for (const std::string& argument : arguments)
    command += " " + Quote(argument);
  command += " 2>" + Quote(err) + " </dev/null";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr,
                                 const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error("spawn");
  return pid;
}

//! A run of the program whose standard output is a pipe that nobody reads
//! any more: its status (-signal when a signal ended it) and standard error.
ToolRun RunIntoClosedPipe(ToolSandbox& box, const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  close(fds[0]);
  const std::string err = (box.Root() / "closed-stderr.txt").string();
  const pid_t pid = SpawnWithOutput(box, arguments, err, fds[1]);
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.err = ReadFile(err);
  return run;
}

//! A run of the program whose standard output takes only its first
//! `allowed` bytes (at most a page): the run stops in the write that goes
//! beyond them.
class HeldRun {
public:
  HeldRun(ToolSandbox& box, const std::vector<std::string>& arguments, std::size_t allowed)
      : err_((box.Root() / "held-stderr.txt").string()) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    read_ = fds[0];
    // Two pages: the first filled, the second filled but for `allowed`
    // bytes. A write that fits into the rest of that page joins it; the
    // first that does not needs a third page, which the pipe does not
    // have, and waits.
    const std::size_t page = 4096;
    if (fcntl(fds[1], F_SETPIPE_SZ, 2 * page) != static_cast<int>(2 * page) ||
        allowed > page || sysconf(_SC_PAGESIZE) != static_cast<long>(page))
      throw std::runtime_error("no pipe of two pages for the held part");
    const std::string filler(2 * page - allowed, '#');
    if (write(fds[1], filler.data(), page) != static_cast<ssize_t>(page) ||
        write(fds[1], filler.data() + page, page - allowed) != static_cast<ssize_t>(page - allowed))
      throw std::runtime_error("fill");
    filler_ = filler.size();

    pid_ = SpawnWithOutput(box, arguments, err_, fds[1]);
    close(fds[1]);
  }

  ~HeldRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(read_);
  }

  //! Waits until the run stands in its write to standard output (its main
  //! thread in write(1, ...)); false when it ended first.
  bool WaitUntilHeld() {
    const std::string file = "/proc/" + std::to_string(pid_) + "/syscall";
    for (int i = 0; i < 600000; ++i) {
      // "running" while it runs, else the call it waits in and its arguments.
      std::string call;
      std::getline(std::ifstream(file), call);
      if (call.rfind("1 0x1 ", 0) == 0)
        return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      usleep(200);
    }
    return false;
  }

  void Signal(int signal) { kill(pid_, signal); }

  //! Lets the run go on: takes all it writes until it ends; its exit code
  //! (or -signal when a signal ended it).
  int Finish() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(read_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    out_ = text.size() > filler_ ? text.substr(filler_) : "";
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  std::string Out() const { return out_; }
  std::string Err() const { return ReadFile(err_); }

private:
  pid_t pid_ = -1;
  int read_ = -1;
  std::size_t filler_ = 0;
  std::string err_;
  std::string out_;
};

class RunFaults : public ModeFixtureSuite<ModeFixtureScript> {
protected:
  std::string Work(const std::string& name) const { return (box_.Work() / name).string(); }

  //! The offset in the standard output of the arguments' run at which the
  //! marker begins: a held run of the same arguments stops in the write
  //! that holds it. Found by a run in a sandbox of its own, with copies of
  //! the fixtures named in its working folder.
  static std::size_t OffsetOf(const std::vector<std::string>& arguments,
                              const std::string& marker,
                              const std::vector<std::string>& copies = {}) {
    ToolSandbox dry;
    for (const std::string& name : copies)
      fs::copy_file(In(name), dry.Work() / name);
    const ToolRun run = dry.Run(arguments);
    const std::size_t at = run.out.find(marker);
    EXPECT_NE(at, std::string::npos) << run.out << run.err;
    return at == std::string::npos ? 0 : at;
  }

  //! Copies a fixture into the working folder.
  std::string Local(const std::string& name) {
    fs::copy_file(In(name), Work(name));
    return name;
  }

  ToolSandbox box_;
};

const std::string SECOND_SEQUENCE_STEP = "\n----------------------------\n Converting sequence step 2";

TEST_F(RunFaults, ExternalStepFilesThatWouldReplaceAnInputAreRefused) {
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "t.vrt", "--formatArgs", EXTERNAL}).status, 0);
  ASSERT_TRUE(fs::exists(Work("results_hdf5/t_ms1_step1.vrt")));
  const auto before = Snapshot(box_.Work() / "results_hdf5");

  // The main file t.h5 is no input, but its step files t_ms<n>_step<s>.vrt are
  // the input's own; also spelled through a link to the input's folder.
  fs::create_directory_symlink("results_hdf5", Work("linked"));
  for (const std::string input : {"results_hdf5/t.vrt", "linked/t.vrt"}) {
    const ToolRun run =
        box_.Run({"-m", "convert", input, "t.h5", "--formatArgs",
                  "<output><hdf5 externalFiles=\"yes\" extension=\"h5\"/></output>"});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The external step files of the output file 't.h5' "
                                  "(results_hdf5/t_ms<n>_step<s>.vrt) would replace the input "
                                  "file '" + input + "' through its external step file '"))
        << run.err;
    EXPECT_FALSE(Contains(run.out, "Converting sequence step")) << run.out;
    EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before) << input;
  }

  // A step file named as the input of another run is one of its inputs too.
  const ToolRun run = box_.Run({"-m", "meshdiff", In("ref.vrt"), "results_hdf5/t_ms1_step2.vrt",
                                "t.vrt", "--formatArgs", EXTERNAL});
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "would replace the file under test 'results_hdf5/t_ms1_step2.vrt'"))
      << run.err;
  EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before);

  // Without external step files, and into another folder, the same input converts.
  EXPECT_EQ(box_.Run({"-m", "convert", "results_hdf5/t.vrt", "t.h5", "--formatArgs",
                      "<output><hdf5 extension=\"h5\"/></output>"})
                .status,
            0);
  EXPECT_EQ(box_.Run({"-m", "convert", "results_hdf5/t.vrt", "t.vrt", "--formatArgs",
                      "<output><hdf5 externalFiles=\"yes\" directory=\"other\"/></output>"})
                .status,
            0);
  EXPECT_EQ(
      box_.Run({"-m", "scalardiff", "results_hdf5/t.vrt", "other/t.vrt", "--eps", "0"}).status, 0);
}

TEST_F(RunFaults, AnInterruptedRunKeepsTheEarlierOutputWithItsStepFiles) {
  // The source holds mesh results only, as a conversion gives them.
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "source.vrt"}).status, 0);
  const std::string source = "results_hdf5/source.vrt";
  ASSERT_EQ(box_.Run({"-m", "convert", source, "out.vrt", "--formatArgs", EXTERNAL}).status, 0);
  const auto before = Snapshot(box_.Work() / "results_hdf5");
  ASSERT_TRUE(before.count("out_ms1_step3.vrt"));

  // The second conversion stops once the step files of its first sequence
  // step are written (under temporaries), before the second.
  const std::vector<std::string> second = {"-m", "convert", In("pert.vrt"), "out.vrt", "--formatArgs",
                                           EXTERNAL};
  HeldRun held(box_, second, OffsetOf(second, SECOND_SEQUENCE_STEP));
  ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
  EXPECT_GE(Temporaries(box_.Work() / "results_hdf5").size(), 4u)
      << "the main file and three step files are being written";
  held.Signal(SIGTERM);
  EXPECT_EQ(held.Finish(), 143) << held.Err();

  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before);
  const ToolRun check = box_.Run({"-m", "scalardiff", source, "results_hdf5/out.vrt", "--eps", "0"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(RunFaults, InterruptedConversionsLeaveNoTemporary) {
  struct Case {
    std::string output, folder;
    int signal, code;
  };
  const std::vector<Case> cases = {
      {"out.vrt", "results_hdf5", SIGTERM, 143}, {"out.vrt", "results_hdf5", SIGINT, 130},
      {"out.msh", "results_gmsh", SIGTERM, 143}, {"out.msh", "results_gmsh", SIGINT, 130},
      {"out.unv", "results_unv", SIGTERM, 143},  {"out.unv", "results_unv", SIGINT, 130},
      {"out.vrt", "results_hdf5", SIGHUP, 129},
  };
  for (const Case& c : cases) {
    ToolSandbox box;
    const std::vector<std::string> arguments = {"-m", "convert", In("ref.vrt"), c.output};
    HeldRun held(box, arguments, OffsetOf(arguments, SECOND_SEQUENCE_STEP));
    ASSERT_TRUE(held.WaitUntilHeld()) << c.output << held.Err();
    EXPECT_EQ(Temporaries(box.Work()).size(), 1u) << c.output << ": the output is being written";
    held.Signal(c.signal);
    EXPECT_EQ(held.Finish(), c.code) << c.output << " " << c.signal << held.Err();
    EXPECT_EQ(Temporaries(box.Work()), std::vector<std::string>{}) << c.output;
    EXPECT_FALSE(fs::exists(box.Work() / c.folder / c.output)) << c.output;
  }
}

TEST_F(RunFaults, AnInputEmptiedWhileItIsReadFailsTheConversion) {
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "out.vrt"}).status, 0);
  const std::string earlier = ReadFile(Work("results_hdf5/out.vrt"));
  const std::string input = Local("ref.vrt");
  for (const std::string& format : {std::string(""), EXTERNAL}) {
    std::vector<std::string> arguments = {"-m", "convert", input, "out.vrt"};
    if (!format.empty())
      arguments.insert(arguments.end(), {"--formatArgs", format});
    HeldRun held(box_, arguments, OffsetOf(arguments, SECOND_SEQUENCE_STEP, {input}));
    ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
    // As a solver re-creating its result file does.
    std::ofstream(Work(input), std::ios::trunc).close();
    EXPECT_EQ(held.Finish(), 255) << held.Out() << held.Err();
    EXPECT_TRUE(Contains(held.Err(), "The input file '" + input + "' changed while it was read"))
        << held.Err();
    EXPECT_FALSE(Contains(held.Out(), "Output successfully written")) << held.Out();
    EXPECT_EQ(ReadFile(Work("results_hdf5/out.vrt")), earlier) << format;
    EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
    fs::copy_file(In("ref.vrt"), Work(input), fs::copy_options::overwrite_existing);
  }
}

TEST_F(RunFaults, AFileUnderTestEmptiedWhileMeshdiffReadsItWritesNoDifferences) {
  const std::string test = Local("same.vrt");
  const std::vector<std::string> arguments = {"-m", "meshdiff", In("ref.vrt"), test, "diff.vrt"};
  HeldRun held(box_, arguments, OffsetOf(arguments, " Diffing sequence step 2", {test}));
  ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
  std::ofstream(Work(test), std::ios::trunc).close();
  EXPECT_EQ(held.Finish(), 255) << held.Out() << held.Err();
  EXPECT_TRUE(Contains(held.Err(), "The input file '" + test + "' changed while it was read"))
      << held.Err();
  EXPECT_FALSE(fs::exists(Work("results_hdf5/diff.vrt")));
  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
}

TEST_F(RunFaults, AComparisonOfAnInputChangedMeanwhileGivesNoVerdict) {
  const std::string test = Local("same.vrt");
  const std::vector<std::string> arguments = {"-m", "scalardiff", In("ref.vrt"), test,
                                              "--eps", "0"};
  // Stopped after the mesh results, before the history results are read.
  HeldRun held(box_, arguments, OffsetOf(arguments, "Checking for history results:", {test}));
  ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
  std::ofstream(Work(test), std::ios::trunc).close();
  EXPECT_EQ(held.Finish(), 255) << held.Out() << held.Err();
  EXPECT_TRUE(Contains(held.Err(), "The input file '" + test + "' changed while it was read"))
      << held.Err();
}

TEST_F(RunFaults, AStandardOutputThatTakesNothingFailsTheRun) {
  for (const std::string mode : {"scalardiff", "relL2diff"}) {
    std::string err;
    const int status = RunCommand(Quote(Tessaron::Test::ToolExecutable()) + " -m " + mode + " " +
                                      Quote(In("ref.vrt")) + " " + Quote(In("ref.vrt")) +
                                      " 2>&1 >/dev/full",
                                  &err);
    EXPECT_EQ(status, 255) << mode << err;
    EXPECT_TRUE(Contains(err, "Could not write to standard output: No space left on device"))
        << err;
  }
  // The same comparison with an output that takes it passes.
  EXPECT_EQ(box_.Run({"-m", "scalardiff", In("ref.vrt"), In("ref.vrt")}).status, 0);
}

TEST_F(RunFaults, LongNamesThatFitAreWrittenAndARunInformationFileThatDoesNotIsReportedOnce) {
  // An output name of 230 characters: its temporary must fit the folder too.
  const std::string output = std::string(226, 'o') + ".vrt";
  ToolRun run = box_.Run({"-m", "convert", In("ref.vrt"), output});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(box_.Work() / "results_hdf5" / output));
  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});

  // An input of 240 characters: the run-information file's name is longer
  // than a folder entry may be.
  const std::string input = std::string(236, 'i') + ".vrt";
  fs::copy_file(In("ref.vrt"), Work(input));
  run = box_.Run({"-m", "convert", input, "out.vrt"});
  EXPECT_EQ(run.status, 255) << run.err;
  const std::string text = "Could not write the run-information file";
  EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(text), run.err.rfind(text)) << "said once\n" << run.err;
  EXPECT_TRUE(Contains(run.err, "File name too long")) << run.err;
  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
}

TEST_F(RunFaults, MessagesTellTheCause) {
  const std::string ref = In("ref.vrt");
  // HDF5 inputs that cannot be opened.
  Tessaron::Test::WriteFile(Work("empty.vrt"), "");
  Tessaron::Test::WriteFile(Work("text.vrt"), "this is a text, not a simulation file\n");
  Tessaron::Test::WriteFile(Work("cut.vrt"), ReadFile(ref).substr(0, 3000));
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"empty.vrt", "the file is empty"},
      {"text.vrt", "it is not an HDF5 file"},
      {"cut.vrt", "the HDF5 file is damaged or cut off"},
  };
  for (const auto& [input, reason] : inputs) {
    const ToolRun run = box_.Run({"-m", "convert", input, "out.vrt"});
    EXPECT_EQ(run.status, 255) << input;
    EXPECT_TRUE(Contains(run.err, "Could not open HDF5 file '" + Work(input) +
                                      "' for reading: " + reason))
        << run.err;
  }

  // A UNV output in a folder where no file can be created, also by root.
  ToolRun run = box_.Run({"-m", "convert", ref, "/sys/out.unv"});
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(Contains(run.err, "Unv file ' /sys/out.unv' could not be openend! It cannot be "
                                "created in the folder '/sys': Permission denied"))
      << run.err;

  // A settings file name that names no file.
  run = box_.Run({"-m", "convert", ref, "out.vrt", "--formatArgs", "settings.xml"});
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(Contains(run.err, "Could not parse input string neither as XML nor as JSON for "
                                "formatArgs!"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "No file or folder named 'settings.xml' exists either."))
      << run.err;
  // An inline text that looks like XML is not taken for a file name.
  run = box_.Run({"-m", "convert", ref, "out.vrt", "--formatArgs", "<output"});
  EXPECT_EQ(run.status, 255);
  EXPECT_FALSE(Contains(run.err, "exists either")) << run.err;
}

TEST_F(RunFaults, AStepFileThatCannotTakeItsNameKeepsTheWholeEarlierSet) {
  ASSERT_EQ(box_.Run({"-m", "convert", In("pert.vrt"), "o.vrt", "--formatArgs", EXTERNAL}).status,
            0);
  // A folder sits at the third step file's name: found before any rename.
  fs::remove(Work("results_hdf5/o_ms1_step3.vrt"));
  fs::create_directory(Work("results_hdf5/o_ms1_step3.vrt"));
  const auto before = Snapshot(box_.Work() / "results_hdf5");
  const ToolRun run = box_.Run({"-m", "convert", In("ref.vrt"), "o.vrt", "--formatArgs", EXTERNAL});
  EXPECT_EQ(run.status, 255) << run.err;
  EXPECT_TRUE(Contains(run.err, "onto 'results_hdf5/o_ms1_step3.vrt': Is a directory")) << run.err;
  EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before);
  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
}

//! HDF5 1.10 loses the buffers of its metadata accumulator when the close
//! of a file fails on a full disk or at a file-size limit; the leak checker
//! of a sanitizer build would replace the exit code of such runs.
const std::string WITHOUT_LEAK_CHECK =
    "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"; export ASAN_OPTIONS; ";

//! The names and bytes of a folder's files apart from run-information files,
//! which every run (also a refused one) writes.
std::map<std::string, std::string> SnapshotWithoutRunInformation(const fs::path& folder) {
  std::map<std::string, std::string> files = Snapshot(folder);
  for (auto it = files.begin(); it != files.end();)
    it = Contains(it->first, ".info.xml") ? files.erase(it) : std::next(it);
  return files;
}

TEST_F(RunFaults, DotDotAfterAFolderStillToBeMadeNeverReachesAnInput) {
  Local("ref.vrt");
  fs::copy_file(In("same.vrt"), Work("t.vrt"));
  ASSERT_EQ(box_.Run({"-m", "convert", "ref.vrt", "x.vrt", "--formatArgs", EXTERNAL}).status, 0);
  fs::copy_file(Tessaron::Test::DataFile("gmsh/mixed1_v22a.msh"), Work("in.msh"));
  const std::string w = box_.Work().string();
  const std::string h5 = "<output><hdf5 externalFiles=\"yes\" extension=\"h5\"/></output>";
  const std::vector<std::vector<std::string>> cases = {
      {"-m", "convert", "ref.vrt", w + "/new/../ref.vrt"},
      {"-m", "convert", "ref.vrt", "new/deeper/../../../ref.vrt"},
      {"-m", "convert", "results_hdf5/x.vrt", "x/../x.vrt"},
      {"-m", "convert", "ref.vrt", "ref.vrt", "--formatArgs",
       "<output><hdf5 directory=\"new/..\"/></output>"},
      {"-m", "convert", "in.msh", w + "/new/../in.msh", "--formatArgs",
       "<output><gmsh directory=\"results_gmsh\"/></output>"},
      {"-m", "meshdiff", "ref.vrt", "t.vrt", w + "/new/../t.vrt"},
      {"-m", "meshdiffnormed", "ref.vrt", "t.vrt", w + "/new/../t.vrt"},
      {"-m", "calcAverage", "ref.vrt", w + "/new/../ref.vrt"},
      // The main file is new; its step files would be the input's.
      {"-m", "convert", "results_hdf5/x.vrt", w + "/results_hdf5/new/../x.h5", "--formatArgs", h5},
  };
  const auto before = SnapshotWithoutRunInformation(box_.Work());
  for (const std::vector<std::string>& arguments : cases) {
    const std::string command = arguments[1] + " " + arguments[2] + " " + arguments[3];
    const ToolRun run = box_.Run(arguments);
    EXPECT_EQ(run.status, 255) << command << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "the run would replace one of its own inputs"))
        << command << "\n" << run.err;
    EXPECT_EQ(SnapshotWithoutRunInformation(box_.Work()), before) << command;
    EXPECT_FALSE(fs::exists(Work("new")) || fs::exists(Work("results_hdf5/new")) ||
                 fs::exists(Work("results_gmsh/new")))
        << command << ": a folder was made";
  }
}

TEST_F(RunFaults, ARouteThroughABindMountNeverReachesAnInput) {
  const std::string input = Local("ref.vrt");
  const fs::path bind = box_.Root() / "bind";
  fs::create_directories(bind);
  if (!Answers("unshare -m sh -c 'mount --bind " + Quote(box_.Work().string()) + " " +
               Quote(bind.string()) + " && echo yes' 2>/dev/null"))
    GTEST_SKIP() << "no private mount namespace with a bind mount here (unshare -m and mount "
                    "are not permitted)";
  const auto before = SnapshotWithoutRunInformation(box_.Work());
  // The output names the input through the bind mount and a folder still to be made.
  std::string err;
  const int status = RunCommand(
      "unshare -m sh -c 'mount --bind \"$1\" \"$2\" && cd \"$1\" && exec \"$3\" -m convert "
      "ref.vrt \"$2/new/../ref.vrt\"' sh " +
          Quote(box_.Work().string()) + " " + Quote(bind.string()) + " " +
          Quote(Tessaron::Test::ToolExecutable()) + " 2>&1 >/dev/null",
      &err);
  EXPECT_EQ(status, 255) << err;
  EXPECT_TRUE(Contains(err, "is the input file '" + input + "'")) << err;
  EXPECT_EQ(SnapshotWithoutRunInformation(box_.Work()), before);
  EXPECT_FALSE(fs::exists(Work("new")));
}

TEST_F(RunFaults, TheRunInformationFileNeverLandsOnAnInputOrAnOutput) {
  Local("ref.vrt");
  const std::string test = "meshdiff_ref.vrt.info.xml";
  fs::copy_file(In("same.vrt"), Work(test));
  fs::copy_file(In("same.vrt"), Work("scalardiff_ref.vrt.info.xml"));
  const auto before = Snapshot(box_.Work());
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-m", "meshdiff", "ref.vrt", test, "d.vrt"},
       "The run-information file 'meshdiff_ref.vrt.info.xml' is the input file "
       "'meshdiff_ref.vrt.info.xml'"},
      // A run that fails anyway does not write it there either.
      {{"-m", "scalardiff", "ref.vrt", "scalardiff_ref.vrt.info.xml", "--eps", "nan"},
       "The run-information file 'scalardiff_ref.vrt.info.xml' is the input file"},
      // The output is the run-information file.
      {{"-m", "convert", "ref.vrt", "convert_ref.vrt.info.h5", "--formatArgs",
        "<output><hdf5 directory=\".\" extension=\"xml\"/></output>"},
       "The output file './convert_ref.vrt.info.xml' is the run-information file "
       "'convert_ref.vrt.info.xml': the run would write two of its outputs into one file"},
  };
  for (const Case& c : cases) {
    const ToolRun run = box_.Run(c.arguments);
    EXPECT_EQ(run.status, 255) << c.arguments[1] << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_EQ(Snapshot(box_.Work()), before) << c.arguments[1] << ": nothing written";
  }
}

TEST_F(RunFaults, AClosedPipeFailsTheRunWithItsReason) {
  ASSERT_EQ(box_.Run({"-m", "convert", In("pert.vrt"), "o.vrt", "--formatArgs", EXTERNAL}).status,
            0);
  const auto before = Snapshot(box_.Work() / "results_hdf5");
  const std::vector<std::vector<std::string>> cases = {
      {"-m", "scalardiff", In("ref.vrt"), In("ref.vrt")},
      {"-m", "scalardiff", In("ref.vrt"), In("pert.vrt"), "--eps", "0"},
      {"-m", "relL2diff", In("ref.vrt"), In("ref.vrt")},
      {"-m", "convert", In("ref.vrt"), "o.vrt", "--formatArgs", EXTERNAL},
      {"-m", "meshdiff", In("ref.vrt"), In("pert.vrt"), "o.vrt"},
      {"-m", "convert", In("ref.vrt"), "o.msh"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const ToolRun run = RunIntoClosedPipe(box_, arguments);
    EXPECT_EQ(run.status, 255) << arguments[1] << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "Could not write to standard output: Broken pipe"))
        << arguments[1] << "\n" << run.err;
    EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{}) << arguments[1];
    // A failed run leaves the earlier output as it was.
    EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before) << arguments[1];
    EXPECT_FALSE(fs::exists(Work("results_gmsh/o.msh")));
  }
}

TEST_F(RunFaults, AFileSizeLimitFailsTheOutputWhateverTheSignalsSetting) {
  if (!Answers("prlimit --fsize=100000 echo yes 2>/dev/null"))
    GTEST_SKIP() << "no prlimit to set a file-size limit for one command";
  // The limit with SIGXFSZ as the run's parent leaves it (the default ends
  // the process) and ignored: the run reports the write error either way.
  const std::string ignored = "trap '' XFSZ; ";
  struct Case {
    std::string output, folder, format;
    long limit;
    std::string signals;
  };
  const std::vector<Case> cases = {
      {"o.vrt", "results_hdf5", EXTERNAL, 8000, ""}, // a step file reaches the limit
      {"o.vrt", "results_hdf5", EXTERNAL, 8000, ignored},
      {"o.vrt", "results_hdf5", EXTERNAL, 20000, ignored}, // the main file
      {"o.vrt", "results_hdf5", "", 20000, ""},
      {"o.msh", "results_gmsh", "", 2000, ignored},
      {"o.unv", "results_unv", "", 4000, ""},
  };
  for (const Case& c : cases) {
    const std::string& signals = c.signals;
    const std::string trace = c.output + " " + c.format + " " + std::to_string(c.limit) + " " +
                              signals;
    ToolSandbox box;
    std::vector<std::string> arguments = {"-m", "convert", In("pert.vrt"), c.output};
    if (!c.format.empty())
      arguments.insert(arguments.end(), {"--formatArgs", c.format});
    ASSERT_EQ(box.Run(arguments).status, 0) << trace;
    const auto before = Snapshot(box.Work() / c.folder);
    arguments[2] = In("ref.vrt");
    const std::string limited = (box.Root() / "limited.sh").string();
    Tessaron::Test::WriteFile(limited, "#!/bin/sh\n" + signals + WITHOUT_LEAK_CHECK +
                                           "exec prlimit --fsize=" +
                                           std::to_string(c.limit) + " " +
                                           Quote(Tessaron::Test::ToolExecutable()) +
                                           " \"$@\"\n");
    fs::permissions(limited, fs::perms::owner_all);
    const ToolRun run = box.Run(arguments, limited);
    EXPECT_EQ(run.status, 255) << trace << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "File too large")) << trace << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.folder + "/o")) << trace << "\n" << run.err;
    EXPECT_FALSE(Contains(run.err, ".tmp-")) << trace << ": the message names the output\n"
                                             << run.err;
    EXPECT_FALSE(Contains(run.out, "Output successfully written")) << trace;
    EXPECT_EQ(Snapshot(box.Work() / c.folder), before) << trace;
    EXPECT_EQ(Temporaries(box.Work()), std::vector<std::string>{}) << trace;
  }
}

TEST_F(RunFaults, AFullDiskNeverGivesExitCodeZeroForAPartOfTheOutput) {
  ToolSandbox box;
  const fs::path disk = box.Root() / "disk";
  const fs::path log = box.Root() / "log";
  fs::create_directories(disk);
  fs::create_directories(log);
  if (!CanMountPrivateTmpfs(disk))
    GTEST_SKIP() << "no private mount namespace with a small tmpfs here (unshare -m and mount "
                    "are not permitted)";
  // The source holds mesh results only, as a conversion gives them.
  ASSERT_EQ(box.Run({"-m", "convert", In("ref.vrt"), "source.vrt"}).status, 0);
  const std::string source = (box.Work() / "results_hdf5" / "source.vrt").string();
  // In a private mount namespace: the earlier output (of pert.vrt) on a
  // tmpfs, then for each room left on it a conversion of the source onto it.
  const std::vector<int> rooms = {8, 32, 56, 80, 400};
  const std::string script = R"(set -u
tool=$1; ref=$2; pert=$3; disk=$4; log=$5; shift 5
format='<output><hdf5 externalFiles="yes"/></output>'
mount -t tmpfs -o size=2m tmpfs "$disk" || exit 99
cd "$disk"
"$tool" -m convert "$pert" o.vrt --formatArgs "$format" >/dev/null 2>&1 || exit 98
cp -r results_hdf5 "$log/earlier"
(cd results_hdf5 && md5sum $(ls -A)) >"$log/sums_earlier"
for room in "$@"; do
  rm -rf results_hdf5 ./*.info.xml && cp -r "$log/earlier" results_hdf5
  used=$(df -k --output=used . | tail -n 1)
  mount -o remount,size=$((used + room))k "$disk" || exit 97
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$tool" -m convert "$ref" o.vrt --formatArgs "$format" >"$log/out_$room" 2>"$log/err_$room"
  echo $? >"$log/status_$room"
  mount -o remount,size=2m "$disk"
  (cd results_hdf5 && md5sum $(ls -A)) >"$log/sums_$room"
  "$tool" -m scalardiff "$ref" results_hdf5/o.vrt --eps 0 >/dev/null 2>&1
  echo $? >"$log/check_$room"
done
)";
  const std::string scriptFile = (box.Root() / "disk.sh").string();
  Tessaron::Test::WriteFile(scriptFile, script);
  std::string command = "unshare -m sh " + Quote(scriptFile) + " " +
                        Quote(Tessaron::Test::ToolExecutable()) + " " + Quote(source) +
                        " " + Quote(In("pert.vrt")) + " " + Quote(disk.string()) + " " +
                        Quote(log.string());
  for (int room : rooms)
    command += " " + std::to_string(room);
  std::string output;
  ASSERT_EQ(RunCommand(command + " 2>&1", &output), 0) << output;

  const std::string earlier = ReadFile((log / "sums_earlier").string());
  int failures = 0;
  for (int room : rooms) {
    const auto read = [&](const std::string& name) {
      return ReadFile((log / (name + "_" + std::to_string(room))).string());
    };
    const std::string status = read("status"), err = read("err");
    SCOPED_TRACE(std::to_string(room) + " KiB left\n" + err);
    const bool whole = read("check") == "0\n" && !Contains(read("sums"), " .");
    if (status == "0\n") {
      EXPECT_TRUE(whole) << "exit code 0 with an output that is not whole";
      continue;
    }
    ++failures;
    EXPECT_EQ(status, "255\n");
    EXPECT_TRUE(Contains(err, "No space left on device"));
    EXPECT_FALSE(Contains(err, ".tmp-")) << "the message names the output";
    EXPECT_FALSE(Contains(read("out"), "Output successfully written"));
    // The earlier set as it was, or (when only the run-information file
    // found no room) the new set whole; never a mix, never a temporary.
    if (Contains(err, "Could not write the run-information file"))
      EXPECT_TRUE(whole);
    else
      EXPECT_EQ(read("sums"), earlier);
  }
  EXPECT_GE(failures, 3) << "the rooms reach the disk's limit";
  EXPECT_EQ(ReadFile((log / "status_400").string()), "0\n");
}


TEST_F(RunFaults, AStepFileNeverReplacesAnInputGivenThroughALink) {
  // Whole result files at the step-file names of the output d.vrt, each
  // given as an input through a link of another name.
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "d.vrt", "--formatArgs", EXTERNAL}).status,
            0);
  for (const std::string step : {"d_ms1_step1.vrt", "d_ms1_step2.vrt", "d_ms1_step3.vrt"})
    fs::copy_file(In("ref.vrt"), Work("results_hdf5/" + step), fs::copy_options::overwrite_existing);
  fs::create_directory(Work("links"));
  struct Case {
    std::vector<std::string> arguments;
    std::string role;
  };
  for (const std::string step : {"d_ms1_step1.vrt", "d_ms1_step3.vrt"}) {
    fs::remove(Work("links/in.vrt"));
    fs::create_symlink("../results_hdf5/" + step, Work("links/in.vrt"));
    const std::vector<Case> cases = {
        {{"-m", "convert", "links/in.vrt", "d.vrt"}, "input file 'links/in.vrt'"},
        {{"-m", "calcAverage", "links/in.vrt", "d.vrt"}, "input file 'links/in.vrt'"},
        {{"-m", "meshdiff", "links/in.vrt", In("ref.vrt"), "d.vrt"},
         "reference file 'links/in.vrt'"},
        {{"-m", "meshdiff", In("ref.vrt"), "links/in.vrt", "d.vrt"},
         "file under test 'links/in.vrt'"}};
    for (Case c : cases) {
      const auto before = Snapshot(box_.Work() / "results_hdf5");
      c.arguments.insert(c.arguments.end(), {"--formatArgs", EXTERNAL});
      const ToolRun run = box_.Run(c.arguments);
      EXPECT_EQ(run.status, 255) << c.arguments[1] << " " << step << run.out << run.err;
      EXPECT_TRUE(Contains(run.err, "would replace the " + c.role)) << run.err;
      EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before) << c.arguments[1] << " " << step;
      EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
    }
  }
}

TEST_F(RunFaults, StepFilesOfAMainFileReadThroughALinkAreFoundBesideTheFile) {
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "s.vrt", "--formatArgs", EXTERNAL}).status,
            0);
  // A link in another folder, and a link to that link.
  fs::create_directory(Work("elsewhere"));
  fs::create_symlink("../results_hdf5/s.vrt", Work("elsewhere/linked.vrt"));
  fs::create_symlink("elsewhere/linked.vrt", Work("twice.vrt"));
  for (const std::string name : {"elsewhere/linked.vrt", "twice.vrt"}) {
    const ToolRun run = box_.Run({"-m", "scalardiff", "results_hdf5/s.vrt", name, "--eps", "0"});
    EXPECT_EQ(run.status, 0) << name << run.out << run.err;
    const ToolRun converted = box_.Run({"-m", "convert", name, "back.vrt"});
    EXPECT_EQ(converted.status, 0) << name << converted.out << converted.err;
    EXPECT_EQ(box_.Run({"-m", "scalardiff", "results_hdf5/s.vrt", "results_hdf5/back.vrt", "--eps",
                        "0"})
                  .status,
              0);
  }
  // Its step files are its inputs too: an output at one of them, spelled
  // beside the link's target, is refused.
  const auto before = Snapshot(box_.Work() / "results_hdf5");
  const ToolRun run = box_.Run({"-m", "convert", "twice.vrt", "results_hdf5/s_ms1_step2.vrt",
                                "--formatArgs", "<output><hdf5 directory=\".\"/></output>"});
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "through its external step file")) << run.err;
  EXPECT_EQ(Snapshot(box_.Work() / "results_hdf5"), before);
}


//! Whether the system's folder of temporaries holds one for that name.
bool TemporaryInTmpFor(const std::string& name) {
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path().filename().string().rfind("." + name + ".tmp-", 0) == 0)
      return true;
  return false;
}

TEST_F(RunFaults, OutputsOntoDevicesAndPipesAreWrittenThroughNeverReplaced) {
  Local("ref.vrt");
  fs::create_directories(Work("results_hdf5"));
  fs::create_directories(Work("results_gmsh"));
  struct Case {
    std::string output, target;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"dev_null_s58.vrt", "/dev/null", 0, ""},
      {"dev_null_s58.msh", "/dev/null", 0, ""},
      {"dev_full_s58.vrt", "/dev/full", 255,
       "Cannot write the output 'results_hdf5/dev_full_s58.vrt': No space left on device"},
      {"dev_full_s58.msh", "/dev/full", 255,
       "Cannot write the output 'results_gmsh/dev_full_s58.msh': No space left on device"},
      // Standard output is the captured file here: the output follows what
      // the run printed.
      {"dev_stdout_s58.vrt", "/dev/stdout", 0, ""},
      {"fifo_s58.vrt", "", 255,
       "Cannot write the output 'results_hdf5/fifo_s58.vrt': it is a named pipe that nobody "
       "reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string folder = Contains(c.output, ".msh") ? "results_gmsh/" : "results_hdf5/";
    const std::string name = folder + c.output;
    if (c.target.empty())
      ASSERT_EQ(mkfifo(Work(name).c_str(), 0644), 0);
    else
      fs::create_symlink(c.target, Work(name));
    const std::string input = ReadFile(Work("ref.vrt"));
    const ToolRun run = box_.Run({"-m", "convert", "ref.vrt", c.output});
    EXPECT_EQ(run.status, c.code) << run.err;
    if (!c.message.empty()) {
      EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    EXPECT_EQ(Contains(run.out, "Output successfully written"), c.code == 0) << run.out;
    if (c.target == "/dev/stdout") {
      // The whole HDF5 file follows what the run printed before it.
      const std::size_t at = run.out.find("\x89HDF\r\n");
      ASSERT_NE(at, std::string::npos);
      const std::size_t end = run.out.find("\nOutput successfully written", at);
      ASSERT_NE(end, std::string::npos);
      Tessaron::Test::WriteFile(Work("from_stdout.vrt"), run.out.substr(at, end - at));
      ASSERT_EQ(box_.Run({"-m", "convert", "ref.vrt", "plain.vrt"}).status, 0);
      const ToolRun same =
          box_.Run({"-m", "scalardiff", "results_hdf5/plain.vrt", "from_stdout.vrt", "--eps", "0"});
      EXPECT_EQ(same.status, 0) << same.out << same.err;
      fs::remove(Work("from_stdout.vrt"));
    }
    // The name is what it was, and the device a device.
    if (c.target.empty()) {
      EXPECT_TRUE(fs::is_fifo(Work(name)));
    } else {
      EXPECT_TRUE(fs::is_symlink(Work(name)));
      EXPECT_EQ(fs::read_symlink(Work(name)), c.target);
    }
    for (const char* device : {"/dev/null", "/dev/full"})
      EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device))) << device;
    EXPECT_EQ(ReadFile(Work("ref.vrt")), input);
    EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
    EXPECT_FALSE(TemporaryInTmpFor(c.output));
  }
}

TEST_F(RunFaults, ARunInformationFileThatCannotBeMadeKeepsTheEarlierOutput) {
  struct Case {
    std::string input, message;
    bool folder;
  };
  const std::string longInput = std::string(236, 'i') + ".vrt";
  const std::vector<Case> cases = {
      {"ref.vrt", "Could not write the run-information file 'convert_ref.vrt.info.xml': Is a directory",
       true},
      {longInput, "Could not write the run-information file 'convert_" + longInput +
                      ".info.xml': File name too long",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ToolSandbox box;
    fs::copy_file(In("ref.vrt"), box.Work() / c.input);
    ASSERT_EQ(box.Run({"-m", "convert", In("pert.vrt"), "out.vrt", "--formatArgs", EXTERNAL}).status,
              0);
    if (c.folder)
      fs::create_directory(box.Work() / "convert_ref.vrt.info.xml");
    const auto before = Snapshot(box.Work() / "results_hdf5");
    const ToolRun run = box.Run({"-m", "convert", c.input, "out.vrt", "--formatArgs", EXTERNAL});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_FALSE(Contains(run.out, "Output successfully written")) << run.out;
    EXPECT_EQ(Snapshot(box.Work() / "results_hdf5"), before);
    EXPECT_EQ(Temporaries(box.Work()), std::vector<std::string>{});
  }
}

TEST_F(RunFaults, ARunInformationFileThatFailsOnceTheOutputIsInPlaceIsAWarning) {
  const std::vector<std::string> arguments = {"-m", "convert", In("ref.vrt"), "out.vrt"};
  // Held once the output is in place, with the run-information file's
  // temporary made; that temporary is taken away, so its write fails.
  HeldRun held(box_, arguments, OffsetOf(arguments, "\nOutput successfully written"));
  ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
  ASSERT_TRUE(fs::exists(Work("results_hdf5/out.vrt")));
  const std::vector<std::string> reserved = Temporaries(box_.Work());
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_TRUE(Contains(reserved[0], ".convert_ref.vrt.info.xml.tmp-")) << reserved[0];
  fs::remove(reserved[0]);
  fs::create_directory(reserved[0]);
  EXPECT_EQ(held.Finish(), 0) << held.Err();
  EXPECT_TRUE(Contains(held.Out() + held.Err(),
                       "Could not write the run-information file 'convert_ref.vrt.info.xml'"))
      << held.Out() << held.Err();
  EXPECT_TRUE(Contains(held.Out() + held.Err(), "the outputs of the run are in place"));
  fs::remove(reserved[0]);
  // The output is whole: the same as another conversion.
  ASSERT_EQ(box_.Run({"-m", "convert", In("ref.vrt"), "plain.vrt"}).status, 0);
  const ToolRun same = box_.Run(
      {"-m", "scalardiff", "results_hdf5/plain.vrt", "results_hdf5/out.vrt", "--eps", "0"});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
}

TEST_F(RunFaults, TemporariesGoAlsoFromAFolderRenamedAwayMeanwhile) {
  const std::vector<std::string> arguments = {"-m", "convert", In("pert.vrt"), "out.vrt",
                                              "--formatArgs", EXTERNAL};
  HeldRun held(box_, arguments, OffsetOf(arguments, SECOND_SEQUENCE_STEP));
  ASSERT_TRUE(held.WaitUntilHeld()) << held.Err();
  ASSERT_GE(Temporaries(box_.Work() / "results_hdf5").size(), 2u);
  fs::rename(Work("results_hdf5"), Work("moved"));
  EXPECT_EQ(held.Finish(), 255) << held.Err();
  EXPECT_EQ(Temporaries(box_.Work()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Work("results_hdf5/out.vrt")));
}

} // namespace
} // namespace Tessaron
