#ifndef TESSARON_VRTTOOL_MODES_OUTPUTGUARD_HH
#define TESSARON_VRTTOOL_MODES_OUTPUTGUARD_HH

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessaron {

class SimOutput;

//! A file of a run in its role there ("reference file", "output file").
struct RunFile {
  std::string role;
  std::string name;
};

//! Refuses an output that is one of the run's inputs, naming the file and
//! both roles: writing it would replace the input the run reads. Names are
//! compared as the system will resolve them (SameFileOrPath): relative or
//! absolute, ".." after a folder still to be made, symbolic and hard links,
//! bind mounts. Empty names are no file.
void RefuseOutputOverInputs(const RunFile& output, const std::vector<RunFile>& inputs);

//! The inputs and the external step files that their readers read (in
//! the role "<role> '<name>' through its external step file").
std::vector<RunFile> WithExternalStepFiles(const std::vector<RunFile>& inputs);

//! The same for every file that a writer made by makeWriter for
//! output.name writes: its main file, which may lie in the writer's folder
//! and carry its extension, and the HDF5 writer's external step files;
//! against the inputs and their external step files, and against the
//! run-information file.
void RefuseWriterOverInputs(
    const std::function<std::shared_ptr<SimOutput>(const std::string&)>& makeWriter,
    const RunFile& output, const std::vector<RunFile>& inputs);
//! The same with a writer the caller has made already.
void RefuseWriterOverInputs(const SimOutput& writer, const RunFile& output,
                            const std::vector<RunFile>& inputs);

//! Refuses, before a run writes anything, an output that is one of the
//! run's inputs or another of its outputs, naming both files and roles.
//! Names are compared as in RefuseOutputOverInputs: two outputs of a run
//! may both be new.
void RefuseOutputsOverRunFiles(const std::vector<RunFile>& outputs,
                               const std::vector<RunFile>& inputs);

//! The run-information file of the run, which takes part in the refusals
//! above like every other output. A refusal that involves it forgets it:
//! RunInformationFile is then empty, and the file is not written (it would
//! land on the file it clashed with).
void SetRunInformationFile(const std::string& name);
std::string RunInformationFile();

//! Refuses a run-information file that is one of the inputs or one of
//! their external step files.
void RefuseRunInformationOverInputs(const std::vector<RunFile>& inputs);

} // namespace Tessaron

#endif
