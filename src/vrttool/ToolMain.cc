#include "vrttool/ToolMain.hh"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "General/InfoSections.hh"
#include "Utils/InputWatch.hh"
#include "Utils/InterruptCleanup.hh"
#include "Utils/OutputFiles.hh"
#include "vrttool/Limits.hh"
#include "vrttool/ModeDispatch.hh"
#include "vrttool/ParamsInit.hh"
#include "vrttool/StandardOutput.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/ToolGlobals.hh"
#include "vrttool/WarningCallback.hh"
#include "vrttool/modes/OutputGuard.hh"

#ifndef VRT_TOOL_VERSION
#define VRT_TOOL_VERSION "26.09"
#endif
#ifndef VRT_TOOL_RELEASE_NAME
#define VRT_TOOL_RELEASE_NAME "vrttool-linux"
#endif
#ifndef VRT_TOOL_BUILD_KIND
#define VRT_TOOL_BUILD_KIND "RELEASE"
#endif

namespace Tessaron {

namespace {

const char* const dotLine =
    "\n......................................................................\n";

//! The temporary that the run-information file will be written into,
//! made before the run's first output takes its name.
std::string& ReservedRunInformation() {
  static std::string temporary;
  return temporary;
}

[[noreturn]] void RaiseRunInformationFailure(const std::string& fileName, int error) {
  RaiseError("Could not write the run-information file '" << fileName
                                                          << "': " << std::strerror(error));
}

//! Makes sure, before an output of the run takes its name, that the
//! run-information file can be written: its temporary is made now, and a
//! name that is a folder or too long fails the run with the earlier outputs
//! kept. A file that cannot be made is then not tried again.
void ReserveRunInformationFile() {
  const std::string fileName = RunInformationFile();
  if (fileName.empty() || !ReservedRunInformation().empty())
    return;
  std::error_code ec;
  int error = std::filesystem::is_directory(fileName, ec) ? EISDIR : 0;
  if (error == 0)
    ReservedRunInformation() = CreateTemporaryBeside(fileName, error);
  if (ReservedRunInformation().empty()) {
    SetRunInformationFile("");
    RaiseRunInformationFailure(fileName, error);
  }
}

void ReportError(const char* text) {
  std::cerr << "\nThe following error occurred during program execution:\n" << text;
  std::cerr.flush();
}

//! The text of a standard exception that is no Exception of ours (an
//! allocation failure, a library's own error): what it is and the files the
//! run was working on.
std::string StandardErrorText(const std::exception& e, const std::string& files) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
  return std::string("\n") + (memory ? "Out of memory (" : "Unexpected error (") + e.what() +
         ") while working on " + (files.empty() ? std::string("the command line") : files) +
         "\n";
}

//! The error text of a failed run; when an input changed meanwhile, that
//! change comes first: it is what made the reading fail.
std::string FailureText(const std::exception& caught, const std::string& fileList) {
  const std::string text = dynamic_cast<const Exception*>(&caught)
                               ? std::string(caught.what())
                               : StandardErrorText(caught, fileList);
  const std::string change = DescribeChangedInput();
  if (change.empty() || text.find(change) != std::string::npos)
    return text;
  return "\n" + change + "\n" + text;
}

//! Writes the whole text into fd; false (errno set) when a write fails.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

//! The whole tree as the text of the run-information file.
std::string RunInformationText(const std::shared_ptr<ParamNode>& info) {
  std::ostringstream text;
  text << "<?xml version=\"1.0\"?>\n";
  info->WriteXml(text, 0, true);
  text << '\n';
  return text.str();
}

//! Set while the run-information file is written: its failure is not
//! written into the same file once more.
bool writingRunInformation = false;

int RunTool(int argc, char** argv, std::string& fileList) {
  toolOptions = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
  ParamsInit(argc, argv, toolOptions);

  Exception::forceSegFault = toolOptions->Get("forceSegFault", ParamNode::MUST_EXIST)->As<bool>();
  Exception::SetWarningHandler(WarningCallback);

  if (toolOptions->Has("printLimits")) {
    PrintLimits(toolOptions->Get("printLimits", ParamNode::MUST_EXIST)->As<std::string>(),
                std::cout);
    return 0;
  }

  PrintBanner(std::cout);
  std::cout << "\nCommand line arguments: ";
  for (int i = 1; i < argc; ++i)
    std::cout << argv[i] << " ";
  std::cout << std::endl << std::endl;

  const std::string mode = toolOptions->Get("mode", ParamNode::MUST_EXIST)->As<std::string>();
  std::array<std::string, 4> files;
  for (size_t i = 0; i < files.size(); ++i)
    files[i] = toolOptions->Get("file" + std::to_string(i + 1), ParamNode::MUST_EXIST)
                   ->As<std::string>();
  const unsigned int n = CountFiles(files);
  for (unsigned int i = 0; i < n; ++i)
    fileList += (i > 0 ? ", '" : "the files '") + files[i] + "'";

  toolInfo = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  toolInfo->SetName("vrtInfo");
  // The run-information file is one of the run's outputs: the guard refuses
  // it over an input (here, before anything is read) or over another output.
  SetRunInformationFile(InfoFileName(mode, files[0]));
  std::vector<RunFile> inputs;
  for (const std::string& input : ModeInputFiles(mode, files))
    inputs.push_back({"input file", input});
  RefuseRunInformationOverInputs(inputs);

  DispatchMode(mode, files, n);

  writingRunInformation = true;
  if (!RunInformationFile().empty()) {
    try {
      WriteRunInformation(toolInfo, RunInformationFile());
    } catch (const Exception& e) {
      // Whole outputs in place make a run that ended well: the file that
      // only describes the run does not turn it into a failed one.
      if (!AnOutputWasPutInPlace())
        throw;
      RaiseWarning(e.GetMsg() << "; the outputs of the run are in place");
    }
  }
  writingRunInformation = false;
  return 0;
}

//! The code of a comparison's verdict (or of another early end), unless an
//! input changed while it was read: then no verdict stands.
int VerdictUnlessInputChanged(int code) {
  const std::string change = DescribeChangedInput();
  if (change.empty())
    return code;
  ReportError(("\n" + change + "\n").c_str());
  return -1;
}

//! A run whose standard output did not reach its destination fails, also
//! one that ended well otherwise.
int CheckStandardOutput(int code) {
  const std::string failure = StandardOutputFailure();
  if (failure.empty())
    return code;
  std::cerr << "\nCould not write to standard output: " << failure
            << "; what the run printed there is incomplete\n";
  std::cerr.flush();
  return -1;
}

int RunAndReport(int argc, char** argv) {
  std::string fileList;
  // No run-information file before main names one.
  SetRunInformationFile("");
  try {
    return RunTool(argc, argv, fileList);
  } catch (const ToolExit& exit) {
    return VerdictUnlessInputChanged(exit.code);
  } catch (const std::exception& caught) {
    const std::string text = FailureText(caught, fileList);
    ReportError(text.c_str());
    // Not when it was refused over another file of the run.
    if (toolInfo && !writingRunInformation && !RunInformationFile().empty()) {
      try {
        // An element keeps the text's line breaks, which an attribute would not.
        const std::shared_ptr<ParamNode> error = toolInfo->Get(infoSectionError, ParamNode::INSERT);
        error->SetType(ParamNode::ELEMENT);
        error->SetValue(text);
        WriteRunInformation(toolInfo, RunInformationFile());
      } catch (const std::exception& writeError) {
        ReportError(writeError.what());
      }
    }
  } catch (...) {
    ReportError("\nAn unknown error occurred.\n");
  }
  return -1;
}

} // namespace

void WriteRunInformation(const std::shared_ptr<ParamNode>& info, const std::string& fileName) {
  // Written whole beside its name and renamed onto it: a failure leaves an
  // earlier file as it was, and a link of that name is replaced, never
  // written through (a device or a pipe is, see MoveIntoPlace). The
  // temporary made before the outputs took their names is used.
  const std::string text = RunInformationText(info);
  int error = 0;
  std::string temporary = ReservedRunInformation();
  ReservedRunInformation().clear();
  if (!temporary.empty() && OutputNameOf(temporary) != fileName) {
    RemoveTemporary(temporary);
    temporary.clear();
  }
  if (temporary.empty())
    temporary = CreateTemporaryBeside(fileName, error);
  if (temporary.empty())
    RaiseRunInformationFailure(fileName, error);
  // Written with plain system calls, so that a failure gives its reason.
  const int fd = open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool written = fd >= 0 && WriteAll(fd, text);
  error = written ? 0 : errno;
  if (fd >= 0 && close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    RemoveTemporary(temporary);
    RaiseError("Could not write the run-information file '" << fileName
                                                            << "': " << std::strerror(error));
  }
  try {
    MoveIntoPlace(temporary, fileName, false);
  } catch (const Exception& e) {
    RaiseError("Could not write the run-information file '" << fileName << "': "
                                                            << e.GetMsg());
  }
}

void PrintBanner(std::ostream& out) {
  out << dotLine;
  out << "\n VRTTOOL - File Conversions/Comparisons for Dorvane";
  out << std::endl << std::endl;
  out << " version " << VRT_TOOL_VERSION << " - '" << VRT_TOOL_RELEASE_NAME << "' compiled "
      << __DATE__ << " as " << VRT_TOOL_BUILD_KIND << std::endl;
  out << dotLine;
}

std::string InfoFileName(const std::string& mode, const std::string& file1) {
  std::string name = mode;
  for (char& c : name)
    if (c == '/')
      c = '_';
  return name + "_" + std::filesystem::path(file1).filename().string() + ".info.xml";
}

int ToolMain(int argc, char** argv) {
  SkipHDF5CleanupAtExit();
  SetToolEnums();
  Elem::InitShapes();
  // The tool creates no simulation domain; the global domain stays unset.
  RemoveTemporariesOnInterrupt();
  RecordStandardOutputFailures();
  // A run whose standard output failed fails: its outputs are not put in
  // place either.
  SetCommitCheck([] {
    const std::string failure = StandardOutputFailure();
    if (!failure.empty())
      RaiseError("Standard output failed (" << failure
                                            << "), so the outputs of the run are not put in place");
    ReserveRunInformationFile();
  });
  const int code = RunAndReport(argc, argv);
  // A run that ended without writing its run-information file (an early
  // end with a verdict) leaves no temporary for it.
  RemoveTemporary(ReservedRunInformation());
  ReservedRunInformation().clear();
  return CheckStandardOutput(code);
}

} // namespace Tessaron
