/*
 * Turns file names into readers and writers and keeps the option tree in step with them. A file
 * name is first mapped to a format, a node name and, for output, a base name; then a settings node
 * is found or created, the reader or writer is constructed, and the file name is recorded in that
 * node. The configured tree is shared state: new settings nodes join it only after construction
 * has succeeded. The remaining functions report whether a reader offers results and move named
 * texts in and out of HDF5 files.
 */
#include "vrttool/HelperFuncs.hh"

#include <filesystem>
#include <system_error>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "DataInOut/SimInOut/gmsh/SimOutputGmsh.hh"
#include "DataInOut/SimInOut/mesh/SimInputMESH.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "DataInOut/SimInputRefElems.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Case-sensitive match anywhere in the whole path, directory names included, not just at its end:
// "old.h5/run.msh" contains both ".h5" and ".msh", so the order of the callers' tests decides,
// while "RUN.H5" matches neither.
bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The element has no parent yet; it becomes part of the option tree only when RecordFile adds it
// to the formats node.
std::shared_ptr<ParamNode> NewElement(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName(name);
  return node;
}

void AddAttribute(const std::shared_ptr<ParamNode>& node, const std::string& name,
                  const std::string& value) {
  auto attribute = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
  attribute->SetName(name);
  attribute->SetValue(value);
  node->AddChild(attribute);
}

// Keeps whatever the configuration already holds under this name, whatever its value, so defaults
// never override the user and a repeated call on the same node adds nothing.
void AddDefaultAttribute(const std::shared_ptr<ParamNode>& node, const std::string& name,
                         const std::string& value) {
  if (!node->Has(name))
    AddAttribute(node, name, value);
}

//! The child of formats named name, else a new element of that name.
std::shared_ptr<ParamNode> SettingsNode(const std::shared_ptr<ParamNode>& formats,
                                        const std::string& name) {
  if (formats->Has(name))
    return formats->Get(name, ParamNode::MUST_EXIST);
  return NewElement(name);
}

//! Adds the settings node to formats when it has none of that name, and
//! records the file of the new reader or writer in it.
void RecordFile(const std::shared_ptr<ParamNode>& formats, const std::shared_ptr<ParamNode>& node,
                const std::string& fileName) {
  // A node that SettingsNode found is already a child here and must not be added a second time;
  // only a freshly made element is attached.
  if (!formats->Has(node->GetName()))
    formats->AddChild(node);
  AddAttribute(node, "fileName", fileName);
}

// Both levels are requested with MUST_EXIST, so the options need a fileFormats element with the
// given direction ("input" or "output") below it before a reader or writer is requested.
std::shared_ptr<ParamNode> FormatsNode(const std::shared_ptr<ParamNode>& options,
                                       const char* direction) {
  return options->Get("fileFormats", ParamNode::MUST_EXIST)->Get(direction, ParamNode::MUST_EXIST);
}

void CheckInputExists(const std::string& fileName) {
  // The error_code overload reports file system errors through ec instead of throwing, which lets
  // the two kinds of failure below get different messages.
  std::error_code ec;
  const bool exists = std::filesystem::exists(fileName, ec);
  // A missing path, or one that runs through a plain file such as "a.txt/b.mesh", simply counts as
  // not existing and falls through to the next test. Other errors, for example a directory that
  // may not be searched, leave the question open and are reported with the system's text.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    RaiseError("\nCannot test whether the file '" << fileName << "' exists: " << ec.message());
  if (!exists)
    RaiseError("\nFile '" << fileName << "' does not exist!");
}

const char* FormatLabel(InputFormat format) {
  switch (format) {
  case InputFormat::MESH: return "text mesh (.mesh)";
  case InputFormat::CDB: return "ANSYS CDB";
  case InputFormat::HDF5: return "HDF5";
  case InputFormat::REFELEM: return "reference-element";
  case InputFormat::GMSH: return "Gmsh";
  }
  // Reached only by a value outside the enumerators, which the refusal in ConstructReader then
  // prints as "unknown".
  return "unknown";
}

const char* FormatLabel(OutputFormat format) {
  switch (format) {
  case OutputFormat::GMSH: return "Gmsh";
  case OutputFormat::HDF5: return "HDF5";
  case OutputFormat::UNV: return "universal-file (UNV)";
  }
  return "unknown";
}

// One row per format (writers are constructed with choice.baseName); a format
// value without a row is refused by name.
std::shared_ptr<SimInput> ConstructReader(const InputChoice& choice, const std::string& fileName,
                                          const std::shared_ptr<ParamNode>& settings,
                                          const std::shared_ptr<ParamNode>& info) {
  switch (choice.format) {
  case InputFormat::MESH:
    return std::make_shared<SimInputMESH>(fileName, settings, info);
  case InputFormat::HDF5:
    return std::make_shared<SimInputHDF5>(fileName, settings, info);
  case InputFormat::GMSH:
    return std::make_shared<SimInputGmsh>(fileName, settings, info);
  case InputFormat::CDB:
    return std::make_shared<SimInputCDB>(fileName, settings, info);
  case InputFormat::REFELEM:
    return std::make_shared<SimInputRefElems>(fileName, settings, info);
  default:
    break;
  }
  // Control must not come back from this call, because the function has no return value to offer
  // after it; the writer's counterpart and both format choosers end the same way.
  RaiseError("Reading " << FormatLabel(choice.format) << " files is not supported in this build"
                        << " (input file '" << fileName << "')");
}

std::shared_ptr<SimOutput> ConstructWriter(const OutputChoice& choice, const std::string& fileName,
                                           const std::shared_ptr<ParamNode>& settings,
                                           const std::shared_ptr<ParamNode>& info) {
  switch (choice.format) {
  case OutputFormat::HDF5:
    return std::make_shared<SimOutputHDF5>(choice.baseName, settings, info, false);
  case OutputFormat::GMSH:
    return std::make_shared<SimOutputGmsh>(choice.baseName, settings, info, false);
  case OutputFormat::UNV:
    return std::make_shared<SimOutputUnv>(choice.baseName, settings, info, false);
  default:
    break;
  }
  RaiseError("Writing " << FormatLabel(choice.format) << " files is not supported in this build"
                        << " (output file '" << fileName << "')");
}

} // namespace

InputChoice ChooseInputFormat(const std::string& fileName) {
  // Order matters for names with several extensions: "a.mesh.h5" is read as a text mesh because
  // this test comes before the HDF5 one. Moving a test changes which reader such names get.
  if (Contains(fileName, ".mesh"))
    return {InputFormat::MESH, "mesh"};
  if (Contains(fileName, ".cdb") || Contains(fileName, ".inp"))
    return {InputFormat::CDB, "cdb"};
  if (Contains(fileName, ".h5") || Contains(fileName, ".vrt"))
    return {InputFormat::HDF5, "hdf5"};
  if (Contains(fileName, ".refelem"))
    return {InputFormat::REFELEM, "refelem"};
  if (Contains(fileName, ".msh"))
    return {InputFormat::GMSH, "gmsh"};
  if (Contains(fileName, ".cgns"))
    RaiseError("No support for CGNS .cgns input file format.");
  if (Contains(fileName, ".unv")) // also ".unverg" and ".unvref"
    RaiseError("No support for UNV input file format.");
  RaiseError("Found no suitable reader for file '" << fileName << "'");
}

OutputChoice ChooseOutputFormat(const std::string& fileName) {
  // Keeps the text before the first occurrence of the extension and drops everything after it:
  // "run.unverg" cut at ".unv" gives "run", and "a.h5.h5" gives "a". It is used only after
  // Contains has found the extension, so find always has a position to return.
  const auto cut = [&fileName](const char* extension) {
    return fileName.substr(0, fileName.find(extension));
  };
  if (Contains(fileName, ".post"))
    RaiseError("No support for GiD output file format.");
  if (Contains(fileName, ".msh"))
    return {OutputFormat::GMSH, "gmsh", cut(".msh")};
  if (Contains(fileName, ".h5"))
    return {OutputFormat::HDF5, "hdf5", cut(".h5")};
  if (Contains(fileName, ".vrt"))
    return {OutputFormat::HDF5, "hdf5", cut(".vrt")};
  if (Contains(fileName, ".unv"))
    return {OutputFormat::UNV, "unv", cut(".unv")};
  if (Contains(fileName, ".cgns"))
    RaiseError("No support for CGNS output file format.");
  RaiseError("Output format not supported!");
}

std::shared_ptr<ParamNode> PrepareWriterSettings(const std::shared_ptr<ParamNode>& output,
                                                 const OutputChoice& choice,
                                                 const std::string& fileName) {
  // When the node is already configured, the defaults below are written straight into the option
  // tree; a new node stays detached until RecordFile adds it.
  const std::shared_ptr<ParamNode> node = SettingsNode(output, choice.nodeName);
  switch (choice.format) {
  case OutputFormat::GMSH:
    AddDefaultAttribute(node, "binaryFormat", "yes");
    AddDefaultAttribute(node, "endianness", "big");
    break;
  case OutputFormat::HDF5:
    AddDefaultAttribute(node, "externalFiles", "false");
    break;
  case OutputFormat::UNV:
    // A configured flavour stays; ".unverg" files default to ZUVA.
    if (Contains(fileName, ".unverg"))
      AddDefaultAttribute(node, "flavor", "ZUVA");
    break;
  }
  return node;
}

std::shared_ptr<SimInput> GetInputReader(const std::string& fileName,
                                         const std::shared_ptr<ParamNode>& options,
                                         const std::shared_ptr<ParamNode>& info) {
  const std::shared_ptr<ParamNode> input = FormatsNode(options, "input");
  // Existence is tested before the format is chosen, so a missing file with an unknown extension
  // is reported as missing rather than as unsupported.
  if (!Contains(fileName, ".refelem"))
    CheckInputExists(fileName);
  const InputChoice choice = ChooseInputFormat(fileName);
  // Reference-element readers read no settings; each gets a node of its own.
  const std::shared_ptr<ParamNode> node = choice.format == InputFormat::REFELEM
                                              ? NewElement(choice.nodeName)
                                              : SettingsNode(input, choice.nodeName);
  // A reference-element reader is handed the root of the options instead of its own node, which
  // serves only to record the file name.
  const std::shared_ptr<ParamNode> settings =
      choice.format == InputFormat::REFELEM ? options->GetRoot() : node;
  std::shared_ptr<SimInput> reader = ConstructReader(choice, fileName, settings, info);
  // Recording comes last, so a constructor that throws leaves no new node or file name behind in
  // the options.
  RecordFile(input, node, fileName);
  return reader;
}

std::shared_ptr<SimOutput> GetOutputWriter(const std::string& fileName,
                                           const std::shared_ptr<ParamNode>& options,
                                           const std::shared_ptr<ParamNode>& info) {
  const std::shared_ptr<ParamNode> output = FormatsNode(options, "output");
  const OutputChoice choice = ChooseOutputFormat(fileName);
  // Defaults have to be in the node before the writer is constructed from it.
  const std::shared_ptr<ParamNode> node = PrepareWriterSettings(output, choice, fileName);
  std::shared_ptr<SimOutput> writer = ConstructWriter(choice, fileName, node, info);
  RecordFile(output, node, fileName);
  return writer;
}

bool PrintReaderInfo(const std::string& role, const SimInput& reader, std::string& message) {
  // The answer is what the reader declares through Supports; no result is read here. The previous
  // content of message is replaced.
  const bool results = reader.Supports(SimInput::RESULTS);
  message = "Reader for " + role + " with input file '" + reader.GetFileName() + "' " +
            (results ? "can provide results." : "CANNOT provide results!");
  return results;
}

std::shared_ptr<ParamNode> ReadXmlFromDatabase(const std::shared_ptr<SimInput>& reader,
                                               const std::string& name) {
  const auto hdf5 = std::dynamic_pointer_cast<SimInputHDF5>(reader);
  if (!hdf5)
    RaiseError("XML file " << name << " can only be read from an HDF5 file, not from '"
                           << reader->GetFileName() << "'");
  std::string text;
  bool found = false;
  // Only the parameter file has a place in the database; a file without
  // database (or without that entry) keeps it in its user data.
  if (name == "ParameterFile") {
    // An exception from either call leaves found false and is dropped on purpose, since the user
    // data is the second place to look.
    try {
      hdf5->OpenDataBase();
      hdf5->GetParameterFile(text);
      found = true;
    } catch (const Exception&) {
    }
    // Runs after success and after a dropped exception alike, before the user data is tried or the
    // text is parsed.
    hdf5->CloseDataBase();
  }
  if (!found) {
    try {
      hdf5->GetUserData(name, text);
    } catch (const Exception& e) {
      RaiseErrorWithCause(e, "XML file " << name << " not found in HDF5 database group.");
    }
  }
  // Parsing has its own handler so that a stored but malformed document is told apart from one
  // that was not found.
  try {
    return Xerces::ParseString(text);
  } catch (const Exception& e) {
    RaiseErrorWithCause(e, "XML file " << name << " stored in '" << reader->GetFileName()
                                       << "' is not a readable XML document");
  }
}

void WriteUserData(const std::shared_ptr<SimOutput>& writer, const std::string& name,
                   const std::string& text) {
  // The cast yields null for every other writer type, and also for a null writer, so both end in
  // the refusal below.
  const auto hdf5 = std::dynamic_pointer_cast<SimOutputHDF5>(writer);
  if (!hdf5)
    RaiseError("User data '" << name << "' can only be stored in an HDF5 output file");
  hdf5->WriteUserData(name, text);
}

} // namespace Tessaron
