// Runs the built program in a sandbox and checks what it prints, its exit
// status and the files it leaves.

#include <gtest/gtest.h>

#include <tuple>

#include "ToolRunner.hh"

namespace Tessaron::Test {
namespace {

// The rule above and below the program's banner. The banner test builds both its expected head and
// tail from it, so the count of 70 has to match exactly.
const std::string dots(70, '.');

// Compared with the whole standard output, so the blank lines at both ends and the order of the
// limits count as much as the numbers.
const std::string limitsPlain = "\nSOFT_NODE_LIMIT 800\nHARD_NODE_LIMIT 1000\n"
                                "SOFT_ELEM_LIMIT 1000\nHARD_ELEM_LIMIT 6000\n\n";
const std::string limitsCmake = "\nSET(SOFT_NODE_LIMIT 800)\nSET(HARD_NODE_LIMIT 1000)\n"
                                "SET(SOFT_ELEM_LIMIT 1000)\nSET(HARD_ELEM_LIMIT 6000)\n\n";

// compare cuts the range to the length of text, so a text shorter than the prefix is simply
// unequal and nothing throws. An empty prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The size test has to come first: the sizes are unsigned, so for a text of 3 characters and a
// suffix of 5 the start position would wrap to a huge number and compare would throw
// std::out_of_range.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The heading that main's error path puts before a message. Tests look for it to show that this
// path ran, and ForceSegFaultEndsTheRunWhereTheErrorIsRaised looks for its absence.
const std::string reportHead = "\nThe following error occurred during program execution:\n";

//! Whether text is the program's report of a located error with message.
bool IsLocatedReport(const std::string& text, const std::string& message) {
  // The source file's name and the line number are left open, so moving code inside the program
  // does not break the tests. The search for the line part starts behind the head, which keeps the
  // message itself from satisfying it.
  const std::string head = reportHead + "\n" + message + "\n\nIn file 'vrttool/";
  return StartsWith(text, head) && text.find(".cc' at line ", head.size()) != std::string::npos &&
         EndsWith(text, "\n");
}

TEST(ToolProgram, UsageWithoutArgumentsOrWithHelp) {
  // Help wins wherever it stands: before --version, and behind a mode and a file that would
  // otherwise start a conversion.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--help"}, {"-h"}, {"--help", "--version"}, {"-m", "convert", "a.h5", "--help"}};
  for (const auto& arguments : cases) {
    ToolSandbox box;
    const ToolRun run = box.Run(arguments);
    // The run without arguments has no arguments[0], so it needs a label of its own in the failure
    // trace.
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(StartsWith(run.out, "usage: vrttool --mode MODE [OPTIONS] FILE1 FILE2 [FILE3] "
                                    "[FILE4]\n\nFiles can be given as positional arguments "
                                    "Examples:\n\t$>vrttool -m scalardiff input.h5"))
        << run.out;
    for (const char* part : {"\nAllowed options:\n", "\nFiles needed:\n",
                             "  -m [ --mode ] arg (=scalardiff)",
                             "\nDifferent modes are available:\n'calcAverage' [NOT YET",
                             "\tCall: vrttool --mode wvt lateral_mode_file coriolis_mode_file \\\n"
                             "\t              mean_velocity_file [output_file]\n\n"})
      EXPECT_NE(run.out.find(part), std::string::npos) << part;
    EXPECT_EQ(run.out.find("VRTTOOL"), std::string::npos) << "no banner before the usage";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(box.WorkEntries().empty());
  }
}

TEST(ToolProgram, VersionPrintsTheBuildReportWithoutEscapes) {
  ToolSandbox box;
  const ToolRun run = box.Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("VRT_VERSION:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("26.09"), std::string::npos);
  // ToolSandbox::Run sends standard output to a file, so the program is not writing to a terminal
  // here.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "redirected output holds no colours";
  EXPECT_EQ(run.out.find("VRTTOOL"), std::string::npos);
  EXPECT_TRUE(box.WorkEntries().empty());
}

TEST(ToolProgram, PrintLimits) {
  // The value is matched by case: "cmake" selects the SET(...) form, while "CMake" gives the plain
  // list and no error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--printLimits", limitsPlain},
      {"--printLimits=cmake", limitsCmake},
      {"--printLimits=CMake", limitsPlain},
  };
  for (const auto& [argument, expected] : cases) {
    ToolSandbox box;
    // Neither file exists in the fresh sandbox. Status 0 together with the exact output shows that
    // the limits are printed and the run ends there, before the conversion is tried.
    const ToolRun run = box.Run({argument, "-m", "convert", "a.h5", "b.h5"});
    EXPECT_EQ(run.status, 0) << argument;
    EXPECT_EQ(run.out, expected) << argument;
    EXPECT_TRUE(box.WorkEntries().empty()) << "no run-information file";
  }
}

// The OpenMP runtime reads its settings once, while the program loads: the
// program's own defaults (sleeping threads, teams sized by the load) must be
// in place by then, and a user's setting must win. The runtime reports the
// settings it took with OMP_DISPLAY_ENV (a spin count of 0: threads sleep).
TEST(ToolProgram, ThreadPolicyIsInPlaceWhenTheOpenMPRuntimeStarts) {
  // Each case holds a setting for the environment, then the two texts that the runtime's report
  // has to contain. The last case sets the wait policy itself, so it looks for that policy and not
  // for the spin count.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"", "OMP_DYNAMIC = 'TRUE'", "GOMP_SPINCOUNT = '0'"},
      {"OMP_DYNAMIC=false", "OMP_DYNAMIC = 'FALSE'", "GOMP_SPINCOUNT = '0'"},
      {"OMP_WAIT_POLICY=active", "OMP_DYNAMIC = 'TRUE'", "OMP_WAIT_POLICY = 'ACTIVE'"},
  };
  for (const auto& [setting, dynamic, wait] : cases) {
    const TempDir temp;
    std::string output;
    // The command is put together by hand because the variables must be in the environment before
    // the program loads. The -u options drop values inherited from the caller's shell, which would
    // otherwise pass for the program's defaults; the case's own setting comes after them and so
    // survives. 2>&1 brings the runtime's report into output, whichever stream it is written on.
    const int status = RunCommand("cd '" + temp.Path().string() +
                                      "' && env -u OMP_DYNAMIC -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT HOME=. "
                                      "XDG_DATA_HOME=. XDG_CONFIG_HOME=. OMP_DISPLAY_ENV=verbose " +
                                      setting + " '" +
                                      ToolExecutable() + "' --printLimits 2>&1",
                                  &output);
    EXPECT_EQ(status, 0) << setting;
    EXPECT_NE(output.find(dynamic), std::string::npos) << setting << "\n" << output;
    EXPECT_NE(output.find(wait), std::string::npos) << setting << "\n" << output;
  }
}

// The numeric libraries are opened when a solver first calls them, not at
// start: the loader's record of the files it opens (LD_DEBUG) names none of
// them for a run that only reports its limits.
TEST(ToolProgram, NumericLibrariesAreNotLoadedAtStart) {
  const TempDir temp;
  std::string output;
  // LD_DEBUG=files makes the dynamic loader log each file it handles on standard error, hence the
  // 2>&1. The printed limits end up in the same text.
  const int status = RunCommand("cd '" + temp.Path().string() +
                                    "' && env HOME=. XDG_DATA_HOME=. XDG_CONFIG_HOME=. "
                                    "LD_DEBUG=files '" +
                                    ToolExecutable() + "' --printLimits 2>&1",
                                &output);
  EXPECT_EQ(status, 0) << output;
  // The counter-check for the loop below: without a loader record none of the names would be
  // found, and the test would pass without having looked at anything.
  EXPECT_NE(output.find("libhdf5"), std::string::npos) << "no loader record:\n" << output;
  // The names are searched as parts of the record, so a library is found whatever version suffix
  // its file carries.
  for (const char* library : {"libopenblas", "liblapack", "libblas", "libarpack", "libcholmod",
                              "libumfpack", "libmetis", "libgfortran"})
    EXPECT_EQ(output.find(library), std::string::npos) << library;
}

TEST(ToolProgram, UnknownModeIsReportedAndRecorded) {
  ToolSandbox box;
  const ToolRun run = box.Run({"-m", "foo", "a.h5"});
  EXPECT_EQ(run.status, 255);
  // Head and tail enclose the only part of the banner that changes from build to build. Everything
  // else is compared literally, including the blank after the last argument in the tail.
  const std::string head = "\n" + dots +
                           "\n\n VRTTOOL - File Conversions/Comparisons for Dorvane\n\n"
                           " version 26.09 - 'vrttool-linux' compiled ";
  const std::string tail = "\n\n" + dots + "\n\nCommand line arguments: -m foo a.h5 \n\n";
  EXPECT_TRUE(StartsWith(run.out, head)) << run.out;
  EXPECT_TRUE(EndsWith(run.out, tail)) << run.out;
  // The build date in the compiler's form ("Dec 21 2026") and the build kind.
  ASSERT_GT(run.out.size(), head.size() + tail.size() + 15);
  // What is left reads like "Dec 21 2026 as RELEASE": a blank at 3, the year at 7 to 10, " as " at
  // 11 to 14 and capitals from 15 on. The assertion above guarantees at least 16 characters, so
  // neither the subtraction nor the positions below can run out of range. The day is not checked,
  // since compilers pad a single digit with a blank.
  const std::string middle = run.out.substr(head.size(), run.out.size() - head.size() - tail.size());
  EXPECT_EQ(middle[3], ' ') << middle;
  EXPECT_EQ(middle.find_first_not_of("0123456789", 7), 11u) << middle;
  EXPECT_EQ(middle.substr(11, 4), " as ") << middle;
  EXPECT_EQ(middle.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 15), std::string::npos) << middle;
  EXPECT_TRUE(IsLocatedReport(run.err, "No such mode: foo. See help for available modes."))
      << run.err;
  // An assertion and not an expectation, because the next step reads this very file.
  ASSERT_EQ(box.WorkEntries(), std::vector<std::string>{"foo_a.h5.info.xml"});
  const std::string error = XmlChildText((box.Work() / "foo_a.h5.info.xml").string(), "error");
  EXPECT_NE(error.find("\nNo such mode: foo. See help for available modes.\n\nIn file "),
            std::string::npos)
      << error;
}

TEST(ToolProgram, RunInformationFileIsAPlainNameInTheCurrentFolder) {
  // Slashes in the mode become underscores, while the first file loses its folders: "/tmp/x" with
  // "/abs/b.h5" gives "_tmp_x_b.h5.info.xml". An empty file name leaves nothing between the
  // underscore and the ending.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"foo", "data/ref.h5", "foo_ref.h5.info.xml"},
      {"../up", "a.h5", ".._up_a.h5.info.xml"},
      {"foo", "", "foo_.info.xml"},
      {"/tmp/x", "/abs/b.h5", "_tmp_x_b.h5.info.xml"},
  };
  for (const auto& [mode, file1, expected] : cases) {
    ToolSandbox box;
    const ToolRun run = box.Run({"-m", mode, file1});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(box.WorkEntries(), std::vector<std::string>{expected}) << mode << " " << file1;
    // Taken as a path, the mode "../up" would have put the file one folder above the working
    // folder, which is the sandbox's root.
    EXPECT_FALSE(std::filesystem::exists(box.Root() / "up_a.h5.info.xml"));
  }
}

TEST(ToolProgram, AStaleRunInformationFileIsReplacedAndALinkNotFollowed) {
  ToolSandbox box;
  // The target lies outside the working folder and has known content. Had the program opened the
  // link for writing, "keep" would be gone.
  const std::filesystem::path target = box.Root() / "elsewhere.txt";
  ToolSandbox::Put(target, "keep");
  std::filesystem::create_symlink(target, box.Work() / "foo_a.h5.info.xml");
  const ToolRun run = box.Run({"-m", "foo", "a.h5"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(ReadFile(target.string()), "keep");
  // The name must now belong to a file of its own: the link is replaced, and the text read below
  // comes from the new file.
  EXPECT_FALSE(std::filesystem::is_symlink(box.Work() / "foo_a.h5.info.xml"));
  EXPECT_NE(XmlChildText((box.Work() / "foo_a.h5.info.xml").string(), "error").find("No such mode"),
            std::string::npos);
}

TEST(ToolProgram, AnUnwritableRunInformationFileIsReported) {
  ToolSandbox box;
  // A folder in the way of the file.
  std::filesystem::create_directories(box.Work() / "foo_a.h5.info.xml");
  const ToolRun run = box.Run({"-m", "foo", "a.h5"});
  EXPECT_EQ(run.status, 255);
  // The failed write must not hide the error that ended the run: both messages stand on standard
  // error and the status stays 255.
  EXPECT_NE(run.err.find("No such mode: foo."), std::string::npos);
  EXPECT_NE(run.err.find("Could not write the run-information file 'foo_a.h5.info.xml'"),
            std::string::npos)
      << run.err;
}

TEST(ToolProgram, CommandLineErrorsWriteNoRunInformationFile) {
  // The first four are refused by the option parser: five files where four are allowed, an unknown
  // option, a repeated one and one without its value. The last gets past the parser and fails when
  // its value is converted, so its message lacks the parser's opening words. Although it names a
  // mode and a file, it leaves no run-information file either.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"a", "b", "c", "d", "e"},
       "Error while parsing command line: too many positional options have been specified on "
       "the command line"},
      {{"--bogus", "a.h5"}, "Error while parsing command line: unrecognised option '--bogus'"},
      {{"-m", "convert", "-m", "foo", "a.h5"},
       "Error while parsing command line: option '--mode' cannot be specified more than once"},
      {{"a.h5", "--eps"},
       "Error while parsing command line: the required argument for option '--eps' is missing"},
      {{"--forceSegFault=maybe", "-m", "foo", "a.h5"},
       "Cannot convert node 'forceSegFault' with value 'maybe' to boolean"},
  };
  for (const auto& [arguments, message] : cases) {
    ToolSandbox box;
    const ToolRun run = box.Run(arguments);
    EXPECT_EQ(run.status, 255) << message;
    // Only the start of the report is compared; whatever follows the message is left open.
    EXPECT_NE(run.err.find(reportHead + "\n" + message), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("VRTTOOL"), std::string::npos) << "no banner";
    EXPECT_TRUE(box.WorkEntries().empty()) << message;
  }
}

TEST(ToolProgram, WrongFileCountsFailOnTheErrorPath) {
  struct Case {
    std::vector<std::string> arguments;
    std::string infoFile;
    std::string message;
    // Whether the report names the source file and line. Where it does not, the whole of standard
    // error is compared, so even a line end after the message would fail the test.
    bool located;
  };
  // The second case names no mode and gets scalardiff, the default. An empty name is not a file:
  // "" before b.h5 counts as 0 files although file2 is shown as 'b.h5'. For convert the third name
  // decides first, so a.h5, "" and c.h5 are too many and not too few. meshdiff is refused with
  // four files and meshdiffnormed with two, by the same message.
  const std::vector<Case> cases = {
      {{"-m", "scalardiff", "a.h5", "b.h5", "c.h5"}, "scalardiff_a.h5.info.xml",
       "Please provide 'reference_file' and 'file_under_test', detected files: 3 file1='a.h5' "
       "file2='b.h5'",
       true},
      {{"a.h5"}, "scalardiff_a.h5.info.xml",
       "Please provide 'reference_file' and 'file_under_test', detected files: 1 file1='a.h5' "
       "file2=''",
       true},
      {{"-m", "relL2diff", "", "b.h5"}, "relL2diff_.info.xml",
       "Please provide 'reference_file' and 'file_under_test', detected files: 0 file1='' "
       "file2='b.h5'",
       false},
      {{"-m", "absL2diff", "a.h5"}, "absL2diff_a.h5.info.xml",
       "Please provide 'reference_file' and 'file_under_test', detected files: 1 file1='a.h5' "
       "file2=''",
       false},
      {{"-m", "convert", "a.h5", "", "c.h5"}, "convert_a.h5.info.xml",
       "Too many arguments, please only provide two files. (in- and output file)", true},
      {{"-m", "convert", "a.h5"}, "convert_a.h5.info.xml",
       "Please provide 'input_file' and 'output_file'", true},
      {{"-m", "calcAverage", "a.h5", "b.h5", "c.h5"}, "calcAverage_a.h5.info.xml",
       "Too many arguments, please only provide two files. (in- and output file)", true},
      {{"-m", "calcAverage", "a.h5"}, "calcAverage_a.h5.info.xml",
       "Please provide a reference file and output File", true},
      {{"-m", "meshdiff", "a.h5", "b.h5", "c.h5", "d.h5"}, "meshdiff_a.h5.info.xml",
       "Please provide 'reference_file', 'file_under_test' and 'out_file'", true},
      {{"-m", "meshdiffnormed", "a.h5", "b.h5"}, "meshdiffnormed_a.h5.info.xml",
       "Please provide 'reference_file', 'file_under_test' and 'out_file'", true},
  };
  for (const Case& c : cases) {
    ToolSandbox box;
    const ToolRun run = box.Run(c.arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, 255);
    if (c.located)
      EXPECT_TRUE(IsLocatedReport(run.err, c.message)) << run.err;
    else
      EXPECT_EQ(run.err, reportHead + "\n" + c.message);
    ASSERT_EQ(box.WorkEntries(), std::vector<std::string>{c.infoFile});
    EXPECT_NE(XmlChildText((box.Work() / c.infoFile).string(), "error").find(c.message),
              std::string::npos);
  }
}

TEST(ToolProgram, AToleranceThatDecidesInAdvanceIsRefused) {
  // Every ordered comparison with NaN is false, and no finite difference exceeds an infinite
  // tolerance, so such values would settle the result before any data is read. "-inf" is called
  // infinite and not negative, which fixes the order of the two checks. A value that begins with a
  // minus still has to be taken as the argument of -e and not as an option.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nan", "The tolerance eps 'nan' is not a number"},
      {"abc", "The tolerance eps 'abc' is not a number"},
      {"-1", "The tolerance --eps '-1' is negative"},
      {"-1e-9", "The tolerance --eps '-1e-9' is negative"},
      {"inf", "The tolerance --eps 'inf' is infinite"},
      {"-inf", "The tolerance --eps '-inf' is infinite"},
  };
  for (const auto& [eps, message] : cases) {
    ToolSandbox box;
    const ToolRun run = box.Run({"-e", eps, "a.h5", "b.h5"});
    EXPECT_EQ(run.status, 255) << eps;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("DartMeasurement"), std::string::npos) << "no comparison ran";
  }
}

TEST(ToolProgram, ConfigurationFileLookupOrder) {
  // Each case places configuration files choosing different modes; the mode
  // reported as unknown shows which file was read.
  struct Case {
    std::vector<std::string> places; // "local", "roaming" with ".xml" or ".json"
    std::string expectedMode;
  };
  // The folder counts before the format: local.json wins over roaming.xml. Within one folder XML
  // wins over JSON, as the fourth and the last case show.
  const std::vector<Case> cases = {
      {{"local.xml"}, "fromlocalxml"},
      {{"local.json"}, "fromlocaljson"},
      {{"roaming.xml"}, "fromroamingxml"},
      {{"roaming.json", "roaming.xml"}, "fromroamingxml"},
      {{"local.json", "roaming.xml"}, "fromlocaljson"},
      {{"local.xml", "local.json", "roaming.xml"}, "fromlocalxml"},
  };
  for (const Case& c : cases) {
    ToolSandbox box;
    for (const std::string& place : c.places) {
      // rfind with position 0 can only match at the start, so this is a prefix test.
      const bool local = place.rfind("local", 0) == 0;
      const bool xml = place.find(".xml") != std::string::npos;
      // For example "local.json" writes the mode "fromlocaljson", which names both the folder and
      // the format it came from.
      const std::string mode = std::string("from") + (local ? "local" : "roaming") +
                               (xml ? "xml" : "json");
      const auto dir = local ? box.LocalConfigDir() : box.RoamingConfigDir();
      if (xml)
        ToolSandbox::Put(dir / "vrttool.xml",
                         "<vrttoolConfig><mode>" + mode + "</mode></vrttoolConfig>");
      else
        ToolSandbox::Put(dir / "vrttool.json",
                         "{\"vrttoolConfig\": {\"mode\": \"" + mode + "\"}}");
    }
    // No -m here: a mode on the command line would win over all the files.
    const ToolRun run = box.Run({"a.h5"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("No such mode: " + c.expectedMode + "."), std::string::npos)
        << run.err;
  }
}

TEST(ToolProgram, ConfigurationInTheInstallationFolder) {
  // The installation folder is the grandparent of the executable's folder.
  ToolSandbox box;
  const auto installation = box.Root() / "inst";
  // The executable's folder is inst/bin/x86_64, so its grandparent is inst, where share/xml/config
  // is looked up below.
  const auto exe = installation / "bin" / "x86_64" / "vrttool";
  std::filesystem::create_directories(exe.parent_path());
  // copy_file creates no folders, so the parent has to exist by now. Run from its build folder,
  // the program would look beside a different grandparent.
  std::filesystem::copy_file(ToolExecutable(), exe);
  ToolSandbox::Put(installation / "share/xml/config/vrttool.xml",
                   "<vrttoolConfig><mode>frominstall</mode></vrttoolConfig>");
  ToolRun run = box.Run({"a.h5"}, exe.string());
  EXPECT_NE(run.err.find("No such mode: frominstall."), std::string::npos) << run.err;

  // A per-user file comes first.
  ToolSandbox::Put(box.RoamingConfigDir() / "vrttool.xml",
                   "<vrttoolConfig><mode>fromuser</mode></vrttoolConfig>");
  run = box.Run({"a.h5"}, exe.string());
  EXPECT_NE(run.err.find("No such mode: fromuser."), std::string::npos) << run.err;
}

TEST(ToolProgram, TheCommandLineWinsOverTheConfigurationFile) {
  ToolSandbox box;
  // Both configured values show themselves by an error of their own, so each run below tells which
  // of them was in force.
  ToolSandbox::Put(box.LocalConfigDir() / "vrttool.xml",
                   "<vrttoolConfig><mode>fromconfig</mode><eps>nan</eps></vrttoolConfig>");
  // The configured mode holds while the command line names none.
  ToolRun run = box.Run({"a.h5"});
  // The configured NaN does not surface in this run: the unknown mode is reported instead.
  EXPECT_NE(run.err.find("No such mode: fromconfig."), std::string::npos) << run.err;
  // The command line's mode and tolerance replace the configured ones: the
  // configured NaN tolerance is never read.
  run = box.Run({"-m", "scalardiff", "-e", "1e-3", "a.h5"});
  EXPECT_NE(run.err.find("detected files: 1 file1='a.h5'"), std::string::npos) << run.err;
  // Without -e the configured NaN holds again. The single file would be an error too, but the
  // tolerance is reported, so it is checked before the files are counted.
  run = box.Run({"-m", "scalardiff", "a.h5"});
  EXPECT_NE(run.err.find("The tolerance eps 'nan' is not a number"), std::string::npos) << run.err;
}

TEST(ToolProgram, ABrokenConfigurationFileEndsTheRunWithoutRunInformation) {
  ToolSandbox box;
  const auto config = box.LocalConfigDir() / "vrttool.xml";
  // The mode element is never closed, so the document is not well-formed.
  ToolSandbox::Put(config, "<vrttoolConfig><mode>x</vrttoolConfig>");
  const ToolRun run = box.Run({"-m", "foo", "a.h5"});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("Could not parse XML file '" + config.string() +
                         "' for vrttoolConfig!\nXML problem: "),
            std::string::npos)
      << run.err;
  // The command line names a mode and a file, which in other tests leads to foo_a.h5.info.xml; the
  // configuration fails before that stage.
  EXPECT_TRUE(box.WorkEntries().empty());
}

TEST(ToolProgram, ForceSegFaultEndsTheRunWhereTheErrorIsRaised) {
  ToolSandbox box;
  // Without a value the option counts as switched on; a value has to convert to a boolean, as the
  // case with "maybe" shows.
  const ToolRun run = box.Run({"--forceSegFault", "-m", "foo", "a.h5"});
  // The exact status is left open; it only has to differ from success and from the 255 of the
  // ordinary error path.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 255) << "the error path of main is not reached";
  EXPECT_NE(run.err.find("\nNo such mode: foo. See help for available modes.\n"),
            std::string::npos)
      << run.err;
  // The message is printed where the error is raised. The heading is missing because it belongs to
  // main's error path, which would also have written the run-information file.
  EXPECT_EQ(run.err.find("The following error occurred"), std::string::npos);
  EXPECT_TRUE(box.WorkEntries().empty());
}

} // namespace
} // namespace Tessaron::Test
