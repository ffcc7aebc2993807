#include "vrttool/modes/OutputGuard.hh"

#include "DataInOut/SimInOut/hdf5/ExternalStepFiles.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "DataInOut/SimOutput.hh"
#include "General/Exception.hh"
#include "Utils/FileIdentity.hh"
#include "vrttool/modes/ModeSupport.hh"

namespace Tessaron {

namespace {

const char* const replacesInput = "the run would replace one of its own inputs";
const char* const twoIntoOne = "the run would write two of its outputs into one file";

std::string& RunInformationName() {
  static std::string name;
  return name;
}

//! A clash that involves the run-information file: it is not written
//! afterwards either, also not by the error report, since it would land on
//! the file it clashed with.
void ForgetRunInformationFileIf(const std::string& name) {
  if (SameFileOrPath(name, RunInformationName()))
    RunInformationName().clear();
}

[[noreturn]] void RaiseClash(const RunFile& output, const RunFile& other,
                             const char* consequence) {
  ForgetRunInformationFileIf(output.name);
  ForgetRunInformationFileIf(other.name);
  RaiseError("The " << output.role << " '" << output.name << "' is the " << other.role << " '"
                    << other.name << "': " << consequence);
}

//! Whether the HDF5 writer may write an external step file onto name, as
//! spelled or where it leads: the step file's rename would replace what the
//! name reads.
bool MayWriteStepFileOnto(const SimOutputHDF5& writer, const std::string& name) {
  if (writer.MayWriteStepFile(name))
    return true;
  const ResolvedName resolved = ResolveName(name);
  if (resolved.existing.empty())
    return false;
  // An empty rest (a name that exists) adds no trailing separator: the file
  // a link leads to keeps its own file name.
  const std::filesystem::path target =
      resolved.rest.empty() ? resolved.existing : resolved.existing / resolved.rest;
  return writer.MayWriteStepFile(target.string());
}

//! Refuses every file that a writer writes for output (its main file, and
//! the external step files of an HDF5 writer) that is one of `others`.
void RefuseWriterFilesOver(const SimOutput& writer, const RunFile& output,
                           const std::vector<RunFile>& others, const char* consequence) {
  const RunFile main{output.role, WrittenFile(writer, output.name)};
  const auto* hdf5 = dynamic_cast<const SimOutputHDF5*>(&writer);
  for (const RunFile& other : others) {
    if (SameFileOrPath(main.name, other.name))
      RaiseClash(main, other, consequence);
    if (hdf5 && MayWriteStepFileOnto(*hdf5, other.name)) {
      ForgetRunInformationFileIf(other.name);
      RaiseError("The external step files of the " << output.role << " '" << output.name
                                                   << "' (" << hdf5->StepFileForm()
                                                   << ") would replace the " << other.role
                                                   << " '" << other.name << "': " << consequence);
    }
  }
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
  for (const RunFile& input : inputs)
    if (SameFileOrPath(output.name, input.name))
      RaiseClash(output, input, replacesInput);
}

void RefuseWriterOverInputs(
    const std::function<std::shared_ptr<SimOutput>(const std::string&)>& makeWriter,
    const RunFile& output, const std::vector<RunFile>& inputs) {
  // A writer of its own learns the path: the run's writer is made later,
  // when the grid it takes has been read.
  RefuseWriterOverInputs(*makeWriter(output.name), output, inputs);
}

void RefuseWriterOverInputs(const SimOutput& writer, const RunFile& output,
                            const std::vector<RunFile>& inputs) {
  RefuseWriterFilesOver(writer, output, WithExternalStepFiles(inputs), replacesInput);
  if (!RunInformationName().empty())
    RefuseWriterFilesOver(writer, output, {{"run-information file", RunInformationName()}},
                          twoIntoOne);
}

void RefuseOutputsOverRunFiles(const std::vector<RunFile>& outputs,
                               const std::vector<RunFile>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    RefuseOutputOverInputs(outputs[i], inputs);
    for (std::size_t j = 0; j < i; ++j)
      if (SameFileOrPath(outputs[i].name, outputs[j].name))
        RaiseClash(outputs[i], outputs[j], twoIntoOne);
  }
}

void SetRunInformationFile(const std::string& name) { RunInformationName() = name; }

std::string RunInformationFile() { return RunInformationName(); }

void RefuseRunInformationOverInputs(const std::vector<RunFile>& inputs) {
  RefuseOutputOverInputs({"run-information file", RunInformationName()},
                         WithExternalStepFiles(inputs));
}

} // namespace Tessaron
