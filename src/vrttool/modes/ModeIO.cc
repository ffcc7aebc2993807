/*
 * Keeps the current file cache and the count of compared datasets as function-local statics and
 * hands both, with the global option and information trees, to the mode sets that ModeIO::Tool
 * builds.
 */
#include "vrttool/modes/ModeIO.hh"

#include <iostream>

#include "DataInOut/SimInput.hh"
#include "DataInOut/SimOutput.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/ToolGlobals.hh"

namespace Tessaron {

namespace {

//! The cache of the FileCacheScope alive.
std::shared_ptr<FileCache>& CurrentFileCache() {
  static std::shared_ptr<FileCache> current;
  return current;
}

std::size_t& ToolComparedCount() {
  static std::size_t count = 0;
  return count;
}

} // namespace

std::size_t ToolComparedDatasets() { return ToolComparedCount(); }

FileCacheScope::FileCacheScope() { CurrentFileCache() = std::make_shared<FileCache>(); }

FileCacheScope::~FileCacheScope() { CurrentFileCache().reset(); }

ModeIO ModeIO::Tool() {
  ModeIO io;
  io.makeReader = [](const std::string& fileName) {
    return GetInputReader(fileName, toolOptions, toolInfo);
  };
  io.makeWriter = [](const std::string& fileName) {
    return GetOutputWriter(fileName, toolOptions, toolInfo);
  };
  io.options = toolOptions;
  io.info = toolInfo;
  io.out = &std::cout;
  io.err = &std::cerr;
  // Shares ownership of the cache held at this moment: a set built before the scope opens stays
  // without one, and a set that outlives the scope keeps its cache.
  io.files = CurrentFileCache();
  io.comparedDatasets = &ToolComparedCount();
  return io;
}

} // namespace Tessaron
