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

//! Refuses an output that is the same file as one of the run's inputs
//! (same device and inode, however the two are spelled: relative or
//! absolute, through a symbolic or a hard link), naming the file and both
//! roles. Writing it would replace the input the run reads. Names that do
//! not exist (yet) and empty names are no such file.
void RefuseOutputOverInputs(const RunFile& output, const std::vector<RunFile>& inputs);

//! The inputs and the external step files that their readers read (in
//! the role "<role> '<name>' through its external step file").
std::vector<RunFile> WithExternalStepFiles(const std::vector<RunFile>& inputs);

//! The same for every file that a writer made by makeWriter for
//! output.name writes: its main file, which may lie in the writer's folder
//! and carry its extension, and the HDF5 writer's external step files;
//! against the inputs and their external step files.
void RefuseWriterOverInputs(
    const std::function<std::shared_ptr<SimOutput>(const std::string&)>& makeWriter,
    const RunFile& output, const std::vector<RunFile>& inputs);

//! Refuses, before a run writes anything, an output that is one of the
//! run's inputs or another of its outputs, naming both files and roles.
//! Beyond the same-file test of RefuseOutputOverInputs, names are compared
//! by their normalised absolute path (symbolic links of existing folders
//! resolved, "." and ".." removed): two outputs of a run may both be new.
void RefuseOutputsOverRunFiles(const std::vector<RunFile>& outputs,
                               const std::vector<RunFile>& inputs);

} // namespace Tessaron

#endif
