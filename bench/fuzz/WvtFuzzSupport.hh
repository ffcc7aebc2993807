#ifndef TESSARON_BENCH_FUZZ_WVTFUZZSUPPORT_HH
#define TESSARON_BENCH_FUZZ_WVTFUZZSUPPORT_HH

// What the two wvt fuzz targets share: a work folder per process with the
// shipped case (examples/wvt) copied once, the options tree built from a
// command line through ParamsInit as the program builds it, and one run of
// the whole mode (RunWvt) in a folder of its own that is emptied after it.
//
//   /tmp/vrt-<kind>-fuzz-<pid>/in     the fixed inputs and files.xml
//                              /run    the current folder during a run
//                              /home   HOME and the XDG folders (empty, so
//                                      no configuration file is read)
//
// A mutated argument text can name output paths: intPointsFile, and through
// a vrttoolConfig root the writers' fileName, directory and extension, or a
// scattered-data dump. An input whose path values would leave the run folder
// (absolute, "~" or a ".." component) is not run; after every run the fixed
// inputs and the work folder are checked, and a write that got out anyway
// ends the process.
//
// Nor is an integration order from 21 to 199 run: the mode accepts it (up
// to 10^6 Gauss points per hexahedron) and integrates for minutes under
// the sanitizers, which the fuzzer would count as a hang. Orders refused by
// that bound (200 and more) are run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "FuzzSupport.hh"
#include "General/Exception.hh"
#include "vrttool/Modes.hh"
#include "vrttool/ParamsInit.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/ToolGlobals.hh"

#ifndef VRT_FUZZ_SOURCE_DIR
#error "VRT_FUZZ_SOURCE_DIR must name the source tree (bench/fuzz/CMakeLists.txt sets it)"
#endif

namespace Tessaron::Fuzz {

namespace fs = std::filesystem;

//! Swallows what it is given: the mode's console report, which would cost
//! more than the run when printed (VRT_FUZZ_VERBOSE=1 keeps it).
class NullBuffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

//! The work folder of this process and the fixed files in it.
struct WvtCase {
  fs::path work, in, run, home;
  //! Absolute names of the inputs that fileFormats/input may name.
  std::vector<std::string> inputs;
  //! Size and modification time of each fixed file, taken at start.
  std::map<std::string, std::pair<off_t, long long>> stamps;
  std::string formatArgs;
  //! The file of the fuzz input, rewritten before every run (wvtfiles).
  std::string mutableInput;
};

inline WvtCase& Case() {
  static WvtCase c;
  return c;
}

inline std::pair<off_t, long long> Stamp(const std::string& file) {
  struct stat s {};
  if (stat(file.c_str(), &s) != 0)
    return {-1, -1};
  return {s.st_size, static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec};
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "wvt fuzz harness: %s\n", what.c_str());
  std::abort();
}

inline void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out)
    Fail("cannot write " + file.string());
}

//! The mean-flow cloud of the scattered-data seeds (as the wvt program
//! tests use it): flow (1, 0, 0) at the corners of a box around the grid.
//! Written into the run folder before every run, as "cloud.csv".
inline const char* CloudCsv() {
  return "x,y,z,u,v,w\n-9,-9,-9,1,0,0\n9,-9,-9,1,0,0\n-9,9,-9,1,0,0\n9,9,-9,1,0,0\n"
         "-9,-9,9,1,0,0\n9,-9,9,1,0,0\n-9,9,9,1,0,0\n9,9,9,1,0,0\n";
}

inline void RemoveWorkFolder() {
  std::error_code ec;
  fs::remove_all(Case().work, ec);
}

//! Makes the work folder of kind, copies the shipped case into in/ and
//! writes in/files.xml: the shipped ids (primary, secondary, meanflow;
//! output fields) and the ids of the wvt tests' argument texts (p, s, m, e;
//! output g) on the same files. primaryName, when given, replaces the
//! primary file by in/<primaryName>, the file of the fuzz input.
inline void InitWvtCase(const char* kind, const std::string& primaryName = "") {
  InitTables();
  WvtCase& c = Case();
  c.work = fs::path("/tmp") / (std::string("vrt-") + kind + "-fuzz-" + std::to_string(getpid()));
  c.in = c.work / "in";
  c.run = c.work / "run";
  c.home = c.work / "home";
  std::error_code ec;
  fs::remove_all(c.work, ec);
  for (const fs::path& dir : {c.in, c.run, c.home})
    if (!fs::create_directories(dir, ec) || ec)
      Fail("cannot create " + dir.string());
  std::atexit(RemoveWorkFolder);

  const fs::path examples = fs::path(VRT_FUZZ_SOURCE_DIR) / "examples" / "wvt";
  for (const char* name : {"primary.vrt", "secondary.vrt", "meanflow.vrt", "args.xml"}) {
    fs::copy_file(examples / name, c.in / name, fs::copy_options::overwrite_existing, ec);
    if (ec)
      Fail("cannot copy " + (examples / name).string() + ": " + ec.message());
  }
  const std::string primary =
      (c.in / (primaryName.empty() ? std::string("primary.vrt") : primaryName)).string();
  const std::string secondary = (c.in / "secondary.vrt").string();
  const std::string meanflow = (c.in / "meanflow.vrt").string();
  if (!primaryName.empty()) {
    c.mutableInput = primary;
    WriteText(primary, "");
  }
  c.inputs = {primary, secondary, meanflow};

  std::ostringstream files;
  files << "<fileFormats><input>";
  const std::pair<const char*, const std::string*> entries[] = {
      {"primary", &primary}, {"secondary", &secondary}, {"meanflow", &meanflow},
      {"p", &primary},       {"s", &secondary},         {"m", &meanflow},
      {"e", &primary}};
  for (const auto& [id, file] : entries)
    files << "<hdf5 id=\"" << id << "\" fileName=\"" << *file << "\"/>";
  files << "</input><output><hdf5 id=\"fields\" fileName=\"wvt_fields.h5\"/>"
        << "<hdf5 id=\"g\" fileName=\"grid_out.h5\"/></output></fileFormats>\n";
  WriteText(c.in / "files.xml", files.str());
  c.formatArgs = (c.in / "files.xml").string();

  for (const auto& entry : fs::directory_iterator(c.in))
    if (entry.path().string() != c.mutableInput)
      c.stamps[entry.path().string()] = Stamp(entry.path().string());

  // No configuration file of the machine's user is read.
  const std::string home = c.home.string();
  for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "USERPROFILE"})
    setenv(variable, home.c_str(), 1);
  WriteText(c.run / "cloud.csv", CloudCsv());

  static NullBuffer discard;
  const char* verbose = std::getenv("VRT_FUZZ_VERBOSE");
  if (!verbose || std::string(verbose) != "1")
    std::cout.rdbuf(&discard);
}

//! Whether a path value stays below the current folder: relative, no "~"
//! and no ".." component.
inline bool StaysInside(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '~'))
    return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      return false;
    if (end == std::string::npos)
      return true;
    start = end + 1;
  }
}

//! Whether every path value of the tree stays inside the run folder. The
//! fixed inputs are the only names allowed outside it, and only as the
//! fileName of an entry of fileFormats/input (which the mode only reads).
inline bool PathsStayInside(const std::shared_ptr<ParamNode>& node, std::vector<std::string>& at) {
  static const char* const pathKeys[] = {"fileName", "file", "directory", "extension",
                                         "intPointsFile"};
  for (const std::shared_ptr<ParamNode>& child : node->GetChildren()) {
    const std::string& name = child->GetName();
    bool isPath = false;
    for (const char* key : pathKeys)
      isPath = isPath || name == key;
    if (isPath && child->HasValue()) {
      std::string value;
      try {
        value = child->As<std::string>();
      } catch (const Exception&) {
        return false;
      }
      bool allowed = StaysInside(value);
      if (!allowed && name == "fileName" && at.size() == 3 && at[0] == "fileFormats" &&
          at[1] == "input")
        for (const std::string& input : Case().inputs)
          allowed = allowed || value == input;
      if (!allowed)
        return false;
    }
    at.push_back(name);
    const bool inside = PathsStayInside(child, at);
    at.pop_back();
    if (!inside)
      return false;
  }
  return true;
}

//! Whether the run integrates with few enough points to finish in seconds
//! (see the head of this file); an order that does not convert is left to
//! the mode to refuse.
inline bool OrderIsCheap(const std::shared_ptr<ParamNode>& options) {
  try {
    const std::shared_ptr<ParamNode> wvt = options->Get("wvt", ParamNode::PASS);
    if (!wvt || !wvt->Has("integOrder"))
      return true;
    const UInt order = wvt->Get("integOrder", ParamNode::MUST_EXIST)->As<UInt>();
    return order <= 20 || order >= 200;
  } catch (const Exception&) {
    return true;
  }
}

//! Empties the run folder, puts the cloud back and checks that nothing
//! outside the run folder changed.
inline void ResetAfterRun() {
  WvtCase& c = Case();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(c.run, ec)) {
    fs::remove_all(entry.path(), ec);
    if (ec)
      Fail("cannot empty the run folder: " + ec.message());
  }
  WriteText(c.run / "cloud.csv", CloudCsv());
  for (const auto& [file, stamp] : c.stamps)
    if (Stamp(file) != stamp)
      Fail("the fixed input " + file + " changed: a run wrote outside its folder");
  std::size_t inCount = 0, homeCount = 0, workCount = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c.in))
    ++inCount;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c.home))
    ++homeCount;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c.work))
    ++workCount;
  if (inCount != c.stamps.size() + (c.mutableInput.empty() ? 0 : 1) || homeCount != 0 ||
      workCount != 3)
    Fail("a run wrote into " + c.work.string() + " outside its run folder");
}

//! One run of the program's wvt mode: the options tree from the command line
//! "vrttool -m wvt --formatArgs=<files.xml> --wvtArgs=<wvtArgs>" (through
//! ParamsInit, so the argument text is parsed exactly as the program parses
//! it), then RunWvt. A refusal (Exception) and an exit code (ToolExit) are
//! expected outcomes; anything else propagates and is a finding. Returns -1
//! (not kept in the corpus) for an argument text whose paths would leave
//! the run folder or whose integration order is too costly to run.
inline int RunWvtMode(const std::string& wvtArgs) {
  WvtCase& c = Case();
  int status = 0;
  // The run's folder is the current one only during the run: libFuzzer
  // writes its logs and artifacts relative to the folder it started in.
  const fs::path started = fs::current_path();
  fs::current_path(c.run);
  {
    std::vector<std::string> words = {"vrttool", "-m", "wvt", "--formatArgs=" + c.formatArgs,
                                      "--wvtArgs=" + wvtArgs};
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    try {
      toolOptions = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
      ParamsInit(static_cast<int>(words.size()), argv.data(), toolOptions);
      std::vector<std::string> at;
      if (!PathsStayInside(toolOptions, at) || !OrderIsCheap(toolOptions)) {
        status = -1;
      } else {
        toolInfo = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
        toolInfo->SetName("vrtInfo");
        RunWvt(toolOptions, toolInfo);
      }
    } catch (const Exception&) {
    } catch (const ToolExit&) {
    }
    toolInfo.reset();
    toolOptions.reset();
  }
  std::error_code ec;
  fs::current_path(started, ec);
  if (ec)
    Fail("cannot return to " + started.string() + ": " + ec.message());
  ResetAfterRun();
  return status;
}

} // namespace Tessaron::Fuzz

#endif
