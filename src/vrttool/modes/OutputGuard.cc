#include "vrttool/modes/OutputGuard.hh"

#include <filesystem>

#include "DataInOut/SimInOut/hdf5/ExternalStepFiles.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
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

//! Whether the HDF5 writer may write an external step file onto name, as
//! spelled or where its symbolic links lead: the step file's rename would
//! replace what the name reads.
bool MayWriteStepFileOnto(const SimOutputHDF5& writer, const std::string& name) {
  if (writer.MayWriteStepFile(name))
    return true;
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(name, ec);
  return !ec && writer.MayWriteStepFile(resolved.string());
}

//! Refuses an output that is, by `same`, one of the inputs.
template <class SAME>
void RefuseOver(const RunFile& output, const std::vector<RunFile>& inputs, const SAME& same) {
  for (const RunFile& input : inputs)
    if (same(output.name, input.name))
      RaiseError("The " << output.role << " '" << output.name << "' is the " << input.role
                        << " '" << input.name
                        << "': the run would replace one of its own inputs");
}

} // namespace

std::vector<RunFile> WithExternalStepFiles(const std::vector<RunFile>& inputs) {
  std::vector<RunFile> files = inputs;
  for (const RunFile& input : inputs)
    for (const std::string& step : ListExternalStepFiles(input.name))
      files.push_back({input.role + " '" + input.name + "' through its external step file", step});
  return files;
}

void RefuseOutputOverInputs(const RunFile& output, const std::vector<RunFile>& inputs) {
  RefuseOver(output, inputs, SameFile);
}

void RefuseWriterOverInputs(
    const std::function<std::shared_ptr<SimOutput>(const std::string&)>& makeWriter,
    const RunFile& output, const std::vector<RunFile>& inputs) {
  // A writer of its own learns the path: the run's writer is made later,
  // when the grid it takes has been read.
  const std::shared_ptr<SimOutput> writer = makeWriter(output.name);
  const std::vector<RunFile> read = WithExternalStepFiles(inputs);
  RefuseOutputOverInputs({output.role, WrittenFile(*writer, output.name)}, read);
  const auto* hdf5 = dynamic_cast<const SimOutputHDF5*>(writer.get());
  if (!hdf5)
    return;
  for (const RunFile& input : read)
    if (MayWriteStepFileOnto(*hdf5, input.name))
      RaiseError("The external step files of the " << output.role << " '" << output.name
                                                   << "' (" << hdf5->StepFileForm()
                                                   << ") would replace the " << input.role
                                                   << " '" << input.name
                                                   << "': the run would replace one of its own "
                                                      "inputs");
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
    RefuseOver(output, inputs, SameFileOrPath);
    for (std::size_t j = 0; j < i; ++j)
      if (SameFileOrPath(output.name, outputs[j].name))
        RaiseError("The " << output.role << " '" << output.name << "' is the "
                          << outputs[j].role << " '" << outputs[j].name
                          << "': the run would write two of its outputs into one file");
  }
}

} // namespace Tessaron
