#include "vrttool/ToolMain.hh"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <system_error>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "General/InfoSections.hh"
#include "vrttool/Limits.hh"
#include "vrttool/ModeDispatch.hh"
#include "vrttool/ParamsInit.hh"
#include "vrttool/ToolExit.hh"
#include "vrttool/ToolGlobals.hh"
#include "vrttool/WarningCallback.hh"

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

int RunTool(int argc, char** argv, std::string& infoFileName, std::string& fileList) {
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
  infoFileName = InfoFileName(mode, files[0]);
  toolInfo->SetName("vrtInfo");

  DispatchMode(mode, files, n);

  WriteRunInformation(toolInfo, infoFileName);
  return 0;
}

} // namespace

void WriteRunInformation(const std::shared_ptr<ParamNode>& info, const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(fileName, ec);
  if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
    std::filesystem::remove(fileName, ec);
    if (ec)
      RaiseError("Could not replace the run-information file '" << fileName
                                                                << "': " << ec.message());
  }
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (out) {
    out << "<?xml version=\"1.0\"?>\n";
    info->WriteXml(out, 0, true);
    out << '\n';
    out.close();
  }
  if (!out)
    RaiseError("Could not write the run-information file '" << fileName << "'");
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

  std::string infoFileName, fileList;
  try {
    return RunTool(argc, argv, infoFileName, fileList);
  } catch (const ToolExit& exit) {
    return exit.code;
  } catch (const std::exception& caught) {
    const std::string text = dynamic_cast<const Exception*>(&caught)
                                 ? std::string(caught.what())
                                 : StandardErrorText(caught, fileList);
    ReportError(text.c_str());
    if (toolInfo) {
      try {
        // An element keeps the text's line breaks, which an attribute would not.
        const std::shared_ptr<ParamNode> error = toolInfo->Get(infoSectionError, ParamNode::INSERT);
        error->SetType(ParamNode::ELEMENT);
        error->SetValue(text);
        WriteRunInformation(toolInfo, infoFileName);
      } catch (const std::exception& writeError) {
        ReportError(writeError.what());
      }
    }
  } catch (...) {
    ReportError("\nAn unknown error occurred.\n");
  }
  std::cout.flush();
  return -1;
}

} // namespace Tessaron
