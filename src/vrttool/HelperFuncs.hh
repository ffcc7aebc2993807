#ifndef TESSARON_VRTTOOL_HELPERFUNCS_HH
#define TESSARON_VRTTOOL_HELPERFUNCS_HH

#include <memory>
#include <string>

namespace Tessaron {

class ParamNode;
class SimInput;
class SimOutput;

//! The reader kinds, chosen by substrings of the input file name.
enum class InputFormat { MESH, CDB, HDF5, REFELEM, GMSH };

//! The writer kinds, chosen by substrings of the output file name.
enum class OutputFormat { GMSH, HDF5, UNV };

struct InputChoice {
  InputFormat format;
  //! Name of the settings node below fileFormats/input.
  std::string nodeName;
};

struct OutputChoice {
  OutputFormat format;
  //! Name of the settings node below fileFormats/output.
  std::string nodeName;
  //! The file name cut before the extension that chose the writer.
  std::string baseName;
};

//! The reader kind of fileName by the first substring test that holds
//! (".mesh", ".cdb"/".inp", ".h5"/".vrt", ".refelem", ".msh"); formats
//! without a reader and unknown names raise an error.
InputChoice ChooseInputFormat(const std::string& fileName);

//! The writer kind of fileName by the first substring test that holds
//! (".post", ".msh", ".h5"/".vrt", ".unv", ".cgns"); GiD, CGNS and unknown
//! names raise an error.
OutputChoice ChooseOutputFormat(const std::string& fileName);

//! The settings node of a writer: the child of output named like the
//! choice's node, else a new element (not yet added), with the writer's
//! default attributes added where the node has none.
std::shared_ptr<ParamNode> PrepareWriterSettings(const std::shared_ptr<ParamNode>& output,
                                                 const OutputChoice& choice,
                                                 const std::string& fileName);

//! A new, not yet initialised reader for fileName; its settings node below
//! fileFormats/input of options records the file name. A missing file
//! (except reference-element pseudo files) is an error.
std::shared_ptr<SimInput> GetInputReader(const std::string& fileName,
                                         const std::shared_ptr<ParamNode>& options,
                                         const std::shared_ptr<ParamNode>& info);

//! A new writer for fileName (not a restart, not yet given a grid); its
//! settings node below fileFormats/output of options records the file name.
std::shared_ptr<SimOutput> GetOutputWriter(const std::string& fileName,
                                           const std::shared_ptr<ParamNode>& options,
                                           const std::shared_ptr<ParamNode>& info);

//! Composes into message whether the reader (in its role, for example
//! "primary mode") can provide results, and returns that.
bool PrintReaderInfo(const std::string& role, const SimInput& reader, std::string& message);
inline bool PrintReaderInfo(const std::string& role, const std::shared_ptr<SimInput>& reader,
                            std::string& message) {
  return PrintReaderInfo(role, *reader, message);
}

//! The XML document stored under name in an HDF5 file, as a parameter tree:
//! "ParameterFile" from the file's database when it has one, every document
//! (and a parameter file without database) from its user data. Only HDF5
//! readers hold such documents; any other reader is refused.
std::shared_ptr<ParamNode> ReadXmlFromDatabase(const std::shared_ptr<SimInput>& reader,
                                               const std::string& name);

//! Stores text under name in the user data of an HDF5 output file; any
//! other writer is refused.
void WriteUserData(const std::shared_ptr<SimOutput>& writer, const std::string& name,
                   const std::string& text);

} // namespace Tessaron

#endif
