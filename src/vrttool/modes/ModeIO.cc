#include "vrttool/modes/ModeIO.hh"

#include <iostream>

#include "DataInOut/SimInput.hh"
#include "DataInOut/SimOutput.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/ToolGlobals.hh"

namespace Tessaron {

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
  return io;
}

} // namespace Tessaron
