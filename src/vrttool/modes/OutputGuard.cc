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

void RefuseWriterOverInputs(
    const std::function<std::shared_ptr<SimOutput>(const std::string&)>& makeWriter,
    const RunFile& output, const std::vector<RunFile>& inputs) {
  // A writer of its own learns the path: the run's writer is made later,
  // when the grid it takes has been read.
  const std::shared_ptr<SimOutput> writer = makeWriter(output.name);
  RefuseOutputOverInputs({output.role, WrittenFile(*writer, output.name)}, inputs);
}

} // namespace Tessaron
