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

namespace {

//! The absolute path with every existing part's links resolved and "." and
//! ".." removed; "" when it cannot be made.
std::filesystem::path NormalisedPath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (ec)
    return {};
  const std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : normal;
}

//! One file however spelled, existing or still to be made.
bool SameFileOrPath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty())
    return false;
  if (SameFile(a, b))
    return true;
  const std::filesystem::path pa = NormalisedPath(a);
  return !pa.empty() && pa == NormalisedPath(b);
}

} // namespace

void RefuseOutputsOverRunFiles(const std::vector<RunFile>& outputs,
                               const std::vector<RunFile>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const RunFile& output = outputs[i];
    for (const RunFile& input : inputs)
      if (SameFileOrPath(output.name, input.name))
        RaiseError("The " << output.role << " '" << output.name << "' is the " << input.role
                          << " '" << input.name
                          << "': the run would replace one of its own inputs");
    for (std::size_t j = 0; j < i; ++j)
      if (SameFileOrPath(output.name, outputs[j].name))
        RaiseError("The " << output.role << " '" << output.name << "' is the "
                          << outputs[j].role << " '" << outputs[j].name
                          << "': the run would write two of its outputs into one file");
  }
}

} // namespace Tessaron
