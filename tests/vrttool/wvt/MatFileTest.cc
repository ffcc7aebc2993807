// The MATLAB 7.3 writer and the wvt table and MATLAB file, checked with
// scipy, h5py and hdf5storage.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "General/Exception.hh"
#include "WvtTestSupport.hh"
#include "support/CapturedOutput.hh"
#include "vrttool/MatFile.hh"
#include "vrttool/ToolRunner.hh"
#include "vrttool/wvt/WvtOutputs.hh"

namespace Tessaron::Test {
namespace {

namespace fs = std::filesystem;

// Takes the writer through open, write and close, then calls it again after the close, where it
// returns false and does not throw.
TEST(MatFile, HeaderInUserBlockAndOneDatasetPerVector) {
  TempDir temp;
  const std::string file = temp.File("values.mat");
  {
    // The inner block closes the stream, so the old text is on disk before the writer opens the
    // same name. The text is no HDF5 file and has to be replaced, not extended.
    std::ofstream old(file);
    old << "an older file of the same name";
  }
  MatFile mat(file);
  ASSERT_TRUE(mat.IsOpen());
  const double freq = 123.25, pair[2] = {1.5, -2.0};
  EXPECT_TRUE(mat.WriteVector("freq", 1, &freq));
  // The count of 1 limits the write to pair[0]; the -2.0 must not reach the file.
  EXPECT_TRUE(mat.WriteVector("pair_first", 1, pair));
  // No values: nothing is written, which is no failure.
  EXPECT_TRUE(mat.WriteVector("empty", 0, nullptr));
  EXPECT_TRUE(mat.Close());
  EXPECT_FALSE(mat.Close());
  EXPECT_FALSE(mat.WriteVector("late", 1, &freq));
  // "empty" had no values and "late" came after the close, so neither is listed.
  EXPECT_EQ(CheckMat(file, "freq=123.25 pair_first=1.5"), "");
}

TEST(MatFile, SecondCloseLeavesTheFileUnchanged) {
  TempDir temp;
  const std::string file = temp.File("once.mat");
  MatFile mat(file);
  const double v = 7.0;
  ASSERT_TRUE(mat.WriteVector("v", 1, &v));
  ASSERT_TRUE(mat.Close());
  // The whole content is kept, so a second close that appended or altered anything would show.
  const std::string closed = ReadFile(file);
  EXPECT_FALSE(mat.Close());
  EXPECT_EQ(ReadFile(file), closed);
}

TEST(MatFile, MissingFolderLeavesTheWriterClosed) {
  TempDir temp;
  const std::string file = temp.File("no/such/folder/x.mat");
  // The constructor does not throw for a missing folder. The failure shows in IsOpen, and the
  // folders of the path are not created.
  MatFile mat(file);
  const double v = 1.0;
  EXPECT_FALSE(mat.IsOpen());
  EXPECT_FALSE(mat.WriteVector("v", 1, &v));
  EXPECT_FALSE(mat.Close());
  EXPECT_FALSE(fs::exists(file));
}

TEST(MatFile, HeaderThatCannotBeWrittenIsAnError) {
  TempDir temp;
  const std::string file = temp.File("gone.mat");
  MatFile mat(file);
  ASSERT_TRUE(mat.IsOpen());
  // The file is replaced by a folder before the header is written.
  fs::remove(file);
  fs::create_directory(file);
  try {
    mat.Close();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "Couldn't open file for writing header.");
  }
  // The failed Close has still closed the writer, so a second call returns false instead of
  // throwing again.
  EXPECT_FALSE(mat.Close());
}

// ---- the wvt table and MATLAB file ----------------------------------------------

struct SummaryCase {
  const char* label;
  double freq;
  std::complex<double> up;
  double deltaPhi, volume, meanVel, factor;
  // The table row has six significant digits (1234.5678 becomes 1234.57), while matValues lists
  // the unrounded values, some as expressions such as pi/2.
  const char* dataLine;
  const char* console;
  const char* matValues;
};

TEST(WvtOutputs, TableAndMatlabFileHoldTheDerivedValues) {
  const double pi = 3.141592653589793;
  // For -1 + 0i the amplitude is 1 and the phase pi. With an imaginary part of -0.0 the number
  // lies on the other side of the branch cut, so the phase is -pi; -0.25 rad is -0.25 * 180 / pi =
  // -14.3239 deg.
  const SummaryCase cases[] = {
      {"u'_P = -1 + 0i, deltaPhi = pi/2", 100.0, {-1.0, 0.0}, pi / 2, 0.01, 2.0, 1.0,
       "100,-1,0,1,3.14159,1.5708,90,0.01,2,1\n", "(-1,0)\n\nDeltaPhi (cf. eq. (18) [wvt]):",
       "freq=100 u_p_prime_real=-1 u_p_prime_imag=0 u_p_prime_ampl=1 u_p_prime_phase=pi "
       "deltaPhi_rad=pi/2 deltaPhi_deg=90 fluid_volume=0.01 mean_velocity=2 "
       "mean_velocity_correction_factor=1"},
      {"zero u'_P: amplitude and phase 0", 1234.5678, {0.0, 0.0}, 0.0, 1.23456789e-4, 1.0,
       1.0e7, "1234.57,0,0,0,0,0,0,0.000123457,1,1e+07\n", "(0,0)\n",
       "freq=1234.5678 u_p_prime_real=0 u_p_prime_imag=0 u_p_prime_ampl=0 u_p_prime_phase=0 "
       "deltaPhi_rad=0 deltaPhi_deg=0 fluid_volume=1.23456789e-4 mean_velocity=1 "
       "mean_velocity_correction_factor=1e7"},
      {"negative zero imaginary part: phase -pi", 50.0, {-3.0, -0.0}, -0.25, 2.0, 1.0, 0.5,
       "50,-3,-0,3,-3.14159,-0.25,-14.3239,2,1,0.5\n", "(-3,-0)\n",
       "freq=50 u_p_prime_real=-3 u_p_prime_imag=0 u_p_prime_ampl=3 u_p_prime_phase=-pi "
       "deltaPhi_rad=-0.25 deltaPhi_deg=-0.25/pi*180 fluid_volume=2 mean_velocity=1 "
       "mean_velocity_correction_factor=0.5"},
  };
  // Ten columns come from six arguments: u'_P is split into two parts, and its amplitude, its
  // phase and deltaPhi in degrees are derived.
  const std::string header = "freq,u_p_prime_real,u_p_prime_imag,u_p_prime_ampl,u_p_prime_phase,"
                             "deltaPhi[rad],deltaPhi[deg],fluid_volume,mean_velocity,"
                             "mean_velocity_correction_factor\n";
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    // The output names are relative, so the test works inside its own folder. Declared after temp,
    // this object is destroyed before the folder object.
    const ScopedCurrentDir here(temp.Path());
    ToolSandbox::Put(temp.File("output.csv"), "an earlier table\n");
    {
      WvtSummaryFiles files;
      // A second summary replaces the first; nothing takes a name before
      // PutInPlace.
      CapturedStdout([&] { files.Write({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}); });
      const std::string out = CapturedStdout(
          [&] { files.Write({c.freq, c.up, c.deltaPhi, c.volume, c.meanVel, c.factor}); });
      EXPECT_EQ(ReadFile("output.csv"), "an earlier table\n");
      EXPECT_FALSE(fs::exists("wvtout.mat"));
      files.PutInPlace();
      // A line break, 28 characters of label and 16 spaces make the 45 characters before the
      // value.
      EXPECT_EQ(out.substr(0, 45), "\n(u')_P (cf. eq. (13) [wvt]):                ");
      EXPECT_NE(out.find(std::string("                ") + c.console), std::string::npos) << out;
    }
    EXPECT_EQ(ReadFile("output.csv"), header + c.dataLine);
    EXPECT_EQ(CheckMat(temp.File("wvtout.mat"), c.matValues), "");
    // Checked after files is destroyed: the table and the MATLAB file, with no temporary beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
  }
}

// Summaries that are not put in place leave the earlier files and no
// temporary.
TEST(WvtOutputs, SummariesNotPutInPlaceLeaveTheEarlierFiles) {
  TempDir temp;
  const ScopedCurrentDir here(temp.Path());
  ToolSandbox::Put(temp.File("output.csv"), "an earlier table\n");
  ToolSandbox::Put(temp.File("wvtout.mat"), "an earlier MATLAB file\n");
  {
    WvtSummaryFiles files;
    CapturedStdout([&] {
      files.Write({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
      files.Write({7.0, 8.0, 9.0, 10.0, 11.0, 12.0});
    });
    // Two earlier files plus one temporary for each. Temporaries of the first Write that stayed
    // behind would make it six.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 4);
  }
  EXPECT_EQ(ReadFile("output.csv"), "an earlier table\n");
  EXPECT_EQ(ReadFile("wvtout.mat"), "an earlier MATLAB file\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

TEST(WvtOutputs, FilesThatCannotBeWrittenAreErrorsNamingThem) {
  TempDir temp;
  const ScopedCurrentDir here(temp.Path());
  // Returns the message of an Exception thrown by f, or an empty string if f returns normally.
  // Other exception types pass through.
  const auto message = [](const std::function<void()>& f) {
    try {
      CapturedStdout(f);
    } catch (const Exception& e) {
      return e.GetMsg();
    }
    return std::string();
  };
  // A file cannot be renamed onto a folder, so Write still succeeds and the error comes from
  // PutInPlace.
  fs::create_directory("output.csv");
  {
    WvtSummaryFiles files;
    files.Write({1, 1, 1, 1, 1, 1});
    // The name and the reason; the other file of the pair does not go in
    // place alone.
    EXPECT_THAT(message([&] { files.PutInPlace(); }),
                testing::EndsWith("onto 'output.csv': Is a directory"));
    EXPECT_FALSE(fs::exists("wvtout.mat"));
  }
  fs::remove("output.csv");
  // Now the other name is blocked. Whichever file goes first, one of the two cases needs it to be
  // held back or taken away again.
  fs::create_directory("wvtout.mat");
  {
    WvtSummaryFiles files;
    files.Write({1, 1, 1, 1, 1, 1});
    EXPECT_THAT(message([&] { files.PutInPlace(); }),
                testing::EndsWith("onto 'wvtout.mat': Is a directory"));
    EXPECT_FALSE(fs::exists("output.csv"));
  }
}

// A write that fails half way (the file size limit stands in for a full
// folder) is an error naming the file and leaves the older table and MATLAB
// file as they were, or none, and no temporary file. The writes run in a
// child process: the HDF5 library keeps the memory of a file it could not
// close, which is not a finding of these writers.
TEST(WvtOutputs, FailedWritesLeaveTheOlderFilesOrNone) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older files" : "no older files");
    TempDir temp;
    const ScopedCurrentDir here(temp.Path());
    std::string oldCsv, oldMat;
    if (older) {
      WvtSummaryFiles files;
      CapturedStdout([&] { files.Write({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}); });
      files.PutInPlace();
      oldCsv = ReadFile("output.csv");
      oldMat = ReadFile("wvtout.mat");
    }
    // Text still buffered here would be copied into the child and printed twice, since the child
    // flushes stdout too.
    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // By default this signal ends a process that writes past its size limit. Ignored, it lets
      // the write fail with an error that the writer can report.
      signal(SIGXFSZ, SIG_IGN);
      // The header line of the table alone is longer than 100 bytes, so no table fits. The limit
      // is set in the child and does not affect the parent.
      const struct rlimit small = {100, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &small);
      int failed = 0;
      {
        // The enclosing block destroys files before _exit, which runs no destructors; otherwise
        // its temporaries would stay in the folder.
        WvtSummaryFiles files;
        try {
          files.Write({7.0, 8.0, 9.0, 10.0, 11.0, 12.0});
        } catch (const Exception& e) {
          std::printf("%s\n", e.GetMsg().c_str());
          // The exit status is 1 only if the error names the table; a write that succeeds, or an
          // Exception naming something else, gives 0.
          failed = e.GetMsg().find("'output.csv'") != std::string::npos;
        }
      }
      // _exit does not flush stdio, so the printed message would be lost without this.
      std::fflush(stdout);
      _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write fails, naming its file";
    if (older) {
      EXPECT_EQ(ReadFile("output.csv"), oldCsv);
      EXPECT_EQ(ReadFile("wvtout.mat"), oldMat);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.Path()))
      left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected =
        older ? std::vector<std::string>{"output.csv", "wvtout.mat"} : std::vector<std::string>{};
    EXPECT_EQ(left, expected);
  }
}

} // namespace
} // namespace Tessaron::Test
