#include "vrttool/modes/OutputGuard.hh"

#include <filesystem>

#include "DataInOut/SimOutput.hh"
#include "General/Exception.hh"
#include "vrttool/modes/ModeSupport.hh"

namespace Tessaron {

namespace {

//! Whether both names exist and are one file; a name that cannot be
//! examined is not taken for the other.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty())
    return false;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

void RefuseOutputOverInputs(const RunFile& output, const std::vector<RunFile>& inputs) {
  for (const RunFile& input : inputs)
    if (SameFile(output.name, input.name))
      RaiseError("The " << output.role << " '" << output.name << "' is the " << input.role
                        << " '" << input.name
                        << "': the run would replace one of its own inputs");
}

void RefuseWriterOverInputs(const ModeIO& io, const std::string& outFile,
                            const std::vector<RunFile>& inputs) {
  // A writer of its own learns the path: the mode's writer is made later,
  // when the grid it takes has been read.
  const std::shared_ptr<SimOutput> writer = io.makeWriter(outFile);
  RefuseOutputOverInputs({"output file", WrittenFile(*writer, outFile)}, inputs);
}

} // namespace Tessaron
