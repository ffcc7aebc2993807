/*
 * Turns the command line and an optional configuration file into one ParamNode tree. ParamsInit
 * drives the work: it derives the installation folder from the running executable, loads the first
 * configuration file that exists, makes sure the fileFormats branch is there and only then parses
 * the arguments. The configuration has to be in the tree first, because StoreOption decides
 * between a default and a configured entry by looking there. The format and wvt arguments come
 * last, since they are whole subtrees merged into branches that the earlier steps prepared.
 */
#include "vrttool/ParamsInit.hh"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <boost/program_options.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"
#include "vrttool/ParseXmlOrJson.hh"
#include "vrttool/ToolExit.hh"

namespace Tessaron {

namespace po = boost::program_options;

namespace {

// Starts with a slash because GetUserConfigDirs appends it directly to a base folder.
const char* const vendorFolder = "/Dorvane";

//! The options and the file arguments, as the usage shows them.
struct OptionTables {
  // Lines are 80 columns wide, of which at least 40 are kept for the description.
  po::options_description allowed{"Allowed options", 80, 40};
  po::options_description files{"Files needed", 80, 40};
  po::options_description all;
  po::positional_options_description positional;
  OptionTables();
};

OptionTables::OptionTables() {
  using po::value;
  // Every value is declared as std::string, so ParamsInit can read each one with
  // as<std::string>(); another type here would make that call throw. An option without a
  // default_value, such as checkLimits, is absent from the parsed map unless the user gives it.
  allowed.add_options()
    ("help,h", "Produce help message")
    ("version", "Print version information")
    ("eps,e", value<std::string>()->default_value("1.0e-6"),
     "Sets the tolerance for check if two vector are the same.")
    ("freeCoord", value<std::string>()->default_value(""),
     "Arguments needed: 'comp start stop inc'.\n            E.g.  'x 0 1 0.1'")
    ("mode,m", value<std::string>()->default_value("scalardiff"),
     "Type of mode: calcAverage | convert | scalardiff | absL2diff | relL2diff | meshdiff | "
     "meshdiffnormed | wvt")
    ("forceSegFault", value<std::string>()->default_value("false")->implicit_value("true"),
     "Force a segmentation fault at exceptions.")
    ("checkLimits", value<std::string>()->implicit_value("false"),
     "Enable or disable node and element limits during diff operations. If the reference "
     "file has the extension .h5ref the limits get automatically enabled and must be "
     "explicitly disabled. For all other cases the default is false.")
    ("printLimits", value<std::string>()->implicit_value("default"),
     "Print the hard-coded node and element limits. The value 'cmake' may be specified as "
     "optional argument.")
    ("wvtArgs", value<std::string>()->default_value(""),
     "Arguments for WVT. Either in XML or JSON format. Can be given as file or string: "
     "'file.[xml|json]' or e.g. '{\"rho_0\":1000,\"s1_name\":\"s_1\"}'.")
    ("formatArgs", value<std::string>()->default_value(""),
     "Arguments for conversion: unv_flavor=ideas|zuva|gid.")
    ("logConfFile,l", value<std::string>()->default_value(""),
     "Name of configuration file for logging streams.");
  files.add_options()
    ("file1", value<std::string>()->default_value(""),
     "Input file or reference file for comparisons.")
    ("file2", value<std::string>()->default_value(""),
     "File under test for comparisons or output file.")
    ("file3", value<std::string>()->default_value(""), "Output or mean velocity file (WVT).")
    ("file4", value<std::string>()->default_value(""), "Output file (WVT).");
  // add() copies the options, so both groups must be filled before this line; an option added to
  // them later would be neither parsed nor shown.
  all.add(allowed).add(files);
  // Each name takes one bare word, in this order. A fifth bare word is a boost error, which
  // ParamsInit reports as a command line error.
  positional.add("file1", 1).add("file2", 1).add("file3", 1).add("file4", 1);
}

// A null value leaves the node without one, as suits a pure container; a pointer to an empty
// string still sets a value.
std::shared_ptr<ParamNode> NewNode(const std::string& name, ParamNode::NodeType type,
                                   const std::string* value = nullptr) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, type);
  node->SetName(name);
  if (value)
    node->SetValue(*value);
  return node;
}

//! The child named name, appended as a new element when missing.
std::shared_ptr<ParamNode> EnsureChild(const std::shared_ptr<ParamNode>& parent,
                                       const std::string& name) {
  if (!parent->Has(name))
    parent->AddChild(NewNode(name, ParamNode::ELEMENT));
  return parent->Get(name, ParamNode::MUST_EXIST);
}

//! Positions of the children named name, in child order.
std::vector<UInt> ChildIndices(const ParamNode& parent, const std::string& name) {
  std::vector<UInt> indices;
  const ParamNode::List& children = parent.GetChildren();
  for (UInt i = 0; i < children.GetSize(); ++i)
    if (children[i]->GetName() == name)
      indices.push_back(i);
  return indices;
}

//! Stores an option in the tree. A value given on the command line replaces
//! every top-level entry of that name (a configuration file must not be able
//! to loosen, say, the tolerance the user asked for); a default is added
//! only when the configuration file has no entry of its own.
void StoreOption(const std::shared_ptr<ParamNode>& root, const std::string& name,
                 const std::string& value, bool given) {
  const std::vector<UInt> indices = ChildIndices(*root, name);
  if (indices.empty()) {
    root->AddChild(NewNode(name, ParamNode::ELEMENT, &value));
    return;
  }
  // With eps 1e-3 in the configuration and no --eps, the default 1.0e-6 arrives here with given
  // false, and the tree keeps 1e-3.
  if (!given)
    return;
  // The positions were collected beforehand, so this relies on ReplaceChild leaving the order of
  // the children alone. Each position gets a node of its own.
  for (UInt index : indices)
    root->ReplaceChild(NewNode(name, ParamNode::ELEMENT, &value), index);
}

//! The options whose value is optional take it only when attached with "=":
//! the word after them is the next argument (a file, say), never their
//! value, so "--checkLimits a.h5" reads a.h5 as file1.
std::pair<std::string, std::string> OptionalValueAlone(const std::string& token) {
  // Boost offers each token to this function before its own parsers. The values repeat the
  // implicit_value settings in OptionTables and must be changed together with them.
  static const std::pair<const char*, const char*> alone[] = {
      {"--forceSegFault", "true"}, {"--checkLimits", "false"}, {"--printLimits", "default"}};
  // Only the bare spelling matches: "--checkLimits=true" falls through to boost, which splits it
  // at the "=". Adding 2 to the pointer drops the leading dashes, since boost expects the plain
  // option name.
  for (const auto& [spelling, value] : alone)
    if (token == spelling)
      return {spelling + 2, value};
  // An empty name tells boost that the token was not handled here.
  return {};
}

// Boost also enters defaults into the map, so count() alone would report an option that the user
// did not type.
bool IsGiven(const po::variables_map& vm, const char* name) {
  return vm.count(name) != 0 && !vm[name].defaulted();
}

//! Whether path exists; "not found" is no error, any other failure is.
bool FileExists(const std::string& path) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (!ec)
    return exists;
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    return false;
  // A folder that may not be searched ends the run here, for example; returning false would
  // silently pass over the user's configuration and take the next candidate.
  RaiseError("Cannot test whether the configuration file '" << path
                                                            << "' exists: " << ec.message());
}

// The first existing candidate wins and the later ones are not read, so settings from two files do
// not mix. A file that exists but cannot be parsed is an error, not a reason to try the next one.
std::shared_ptr<ParamNode> ReadConfiguration(const std::string& installationDir) {
  for (const std::string& candidate : GetConfigFileCandidates(installationDir)) {
    if (!FileExists(candidate))
      continue;
    // The second argument only labels the input in error messages; the root's name comes from the
    // file itself.
    std::shared_ptr<ParamNode> root = ParseXmlOrJson(candidate, "vrttoolConfig");
    if (!root)
      RaiseError("The configuration file '" << candidate << "' holds no parameters");
    root->AddChild(NewNode("configFile", ParamNode::ATTRIBUTE, &candidate));
    return root;
  }
  return NewNode("vrttoolConfig", ParamNode::ELEMENT);
}

// Accepts a tree rooted at fileFormats, input or output. For example,
// {"input":{"hdf5":{"id":"h1"}}} becomes a tree rooted at input, and its hdf5 entry is merged into
// fileFormats/input. Empty text gives no tree and changes nothing.
void ApplyFormatArgs(const std::shared_ptr<ParamNode>& root, const std::string& text) {
  const std::shared_ptr<ParamNode> tree = ParseXmlOrJson(text, "formatArgs");
  if (!tree)
    return;
  std::shared_ptr<ParamNode> input, output;
  if (tree->GetName() == "fileFormats") {
    std::cout << "fileFormats" << std::endl;
    input = tree->Get("input", ParamNode::PASS);
    output = tree->Get("output", ParamNode::PASS);
  } else if (tree->GetName() == "input") {
    input = tree;
  } else if (tree->GetName() == "output") {
    output = tree;
  }
  // MUST_EXIST holds because ParamsInit creates fileFormats with both children before it calls
  // this function.
  const std::shared_ptr<ParamNode> formats = root->Get("fileFormats", ParamNode::MUST_EXIST);
  // A side that was not given is a null pointer, for which MergeParamNodes returns at once.
  MergeParamNodes(input, formats->Get("input", ParamNode::MUST_EXIST));
  MergeParamNodes(output, formats->Get("output", ParamNode::MUST_EXIST));
}

void ApplyWvtArgs(const std::shared_ptr<ParamNode>& root, const std::string& text) {
  const std::shared_ptr<ParamNode> tree = ParseXmlOrJson(text, "wvtArgs");
  const std::vector<UInt> configured = ChildIndices(*root, "wvt");
  const std::shared_ptr<ParamNode> wvt = NewNode("wvt", ParamNode::ELEMENT);
  // Attached before the merge below, so that a wvt entry inside a vrttoolConfig tree can find this
  // node as its merge partner. It also means that the tree has a wvt entry when no arguments were
  // given.
  if (configured.empty())
    root->AddChild(wvt);
  if (tree) {
    // The root's name selects the destination: the children of wvt go into the new node,
    // vrttoolConfig is merged over the whole options tree, and any other root becomes a single
    // entry, so {"rho_0":1000} ends up as rho_0 below wvt.
    if (tree->GetName() == "wvt")
      MergeParamNodes(tree, wvt);
    else if (tree->GetName() == "vrttoolConfig")
      MergeParamNodes(tree, root);
    else
      wvt->AddChild(tree);
  }
  // Without a configured entry the new node is already part of the tree; without children there is
  // nothing to override.
  if (configured.empty() || !wvt->HasChildren())
    return;
  // The configuration file has its own wvt entry: the command line's
  // entries replace those of the same name there.
  const std::shared_ptr<ParamNode> target = root->GetChildren()[configured.front()];
  const ParamNode::List entries = wvt->GetChildren();
  for (UInt i = 0; i < entries.GetSize(); ++i) {
    // Looked up afresh for each entry because target may have grown in the previous round. A match
    // is replaced as a whole, including its children.
    const std::vector<UInt> same = ChildIndices(*target, entries[i]->GetName());
    if (same.empty())
      target->AddChild(entries[i]);
    else
      target->ReplaceChild(entries[i], same.front());
  }
}

} // namespace

std::string GetExecutablePath() {
  std::error_code ec;
  // canonical() resolves symbolic links, so starting the tool through a link elsewhere still leads
  // to the real installation folder.
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec)
    RaiseError("Cannot determine the path of the running executable: " << ec.message());
  const std::string path = exe.string();
  if (path.size() > 4096)
    RaiseError("The path of the running executable is longer than 4096 characters: " << path);
  return path;
}

std::string GetInstallationDir(const std::string& executablePath) {
  // /opt/dv/bin/linux/vrttool gives the folder /opt/dv/bin/linux, and two steps up from there
  // /opt/dv.
  const std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
  return folder.parent_path().parent_path().string();
}

std::vector<std::string> GetUserConfigDirs() {
  // XDG base folders: a variable that is unset, empty or not absolute falls
  // back to its default below HOME.
  const auto base = [](const char* variable, const char* fallback) -> std::string {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
      return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0')
      return std::string();
    return std::string(home) + fallback;
  };
  // With HOME=/home/u and neither XDG variable set, the result is /home/u/.local/share/Dorvane,
  // then /home/u/.config/Dorvane. The order matters, since ReadConfiguration stops at the first
  // file it finds.
  std::vector<std::string> dirs;
  for (const std::string& dir : {base("XDG_DATA_HOME", "/.local/share"),
                                 base("XDG_CONFIG_HOME", "/.config")})
    if (!dir.empty())
      dirs.push_back(dir + vendorFolder);
  return dirs;
}

// User folders precede the installation, and XML precedes JSON within a folder. That makes six
// candidates with both user folders and two with none.
std::vector<std::string> GetConfigFileCandidates(const std::string& installationDir) {
  std::vector<std::string> candidates;
  for (const std::string& dir : GetUserConfigDirs()) {
    candidates.push_back(dir + "/vrttool.xml");
    candidates.push_back(dir + "/vrttool.json");
  }
  candidates.push_back(installationDir + "/share/xml/config/vrttool.xml");
  candidates.push_back(installationDir + "/share/xml/config/vrttool.json");
  return candidates;
}

void PrintUsage(std::ostream& out) {
  // Uses the same tables as the parser, so the printed option list follows what is accepted. The
  // mode texts below are separate and have to be kept in step by hand.
  const OptionTables tables;
  out << "usage: vrttool --mode MODE [OPTIONS] FILE1 FILE2 [FILE3] [FILE4]" << std::endl
      << std::endl;
  out << "Files can be given as positional arguments Examples:" << std::endl;
  out << "\t$>vrttool -m scalardiff input.h5 referenceFile.h5" << std::endl;
  out << "\t$>vrttool -m convert input.h5 output.post.bin" << std::endl;
  out << "\t$>vrttool -m meshdiff input.h5 referenceFile.h5 output.h5" << std::endl;
  out << "See below if you want to use parameters." << std::endl << std::endl;
  out << tables.all << std::endl;
  out << "Different modes are available:" << std::endl;
  const char* const lines[] = {
      "'calcAverage' [NOT YET IMPLEMENTED] calculates the average over a domain for",
      "\teach time step separately. Optional is the argument --freeCoord.",
      "\tCall: vrttool --calcAverage [--freeCoord 'comp start stop inc']",
      "'convert' converts files from one type to another. The following types of",
      "\tconversions are supported:",
      "\tinput:  .h5 (Dorvane), .mesh (Dorvane|MIVO|ZUVA), .msh (Gmsh), ",
      "\t        .unv[erg|ref] (Ideas|ZUVA), .mphtxt (COMSOL mesh),",
      "\t        .refelem (reference elements e.g. HEXA20.refelem)",
      "\toutput: .h5 (Dorvane++), .post.[res|bin] (GiD), .msh (Gmsh),",
      "\t        .xmf (Xdmf2 format for Dorvane HDF5), .unv[erg|ref] (Ideas|ZUVA),",
      "\t        .rst (ANSYS)",
      "\tCall: vrttool --mode convert input_file output_file",
      "'scalardiff' calculates the difference between two vectors and checks if \n\tit is "
      "smaller than a given tolerance. Option '--eps' is obligatory.",
      "\tCall: vrttool --mode scalardiff reference_file file_under_test --eps 'eps'",
      "'relL2diff' checks |test - ref|_2 / |ref|_2 < --eps.",
      "'absL2diff' checks |test - ref|_2 < --eps.",
      "\tCall: vrttool --mode scalardiff reference_file file_under_test --eps 'eps'",
      "'meshdiff' calculates the difference between two meshes.",
      "\tCall: vrttool --mode meshdiff reference_file file_under_test out_file \n\ti.e. out = "
      "in_1 - in_2",
      "'meshdiffnormed' calculates the difference between two meshes normed \n\tto the max "
      "value of the second mesh:",
      "\tCall: vrttool --mode meshdiffnormed reference_file file_under_test out_file \n\ti.e. "
      "out = (in_1 - in_2) / max(in_2) ",
      "'wvt' calculates the weight vector and phase difference from flow fields at",
      "\tlateral mode, coriolis mode and the mean flow. The fields are",
      "\tstored in three different files:",
      "\tCall: vrttool --mode wvt lateral_mode_file coriolis_mode_file \\\n\t              "
      "mean_velocity_file [output_file]\n"};
  for (const char* line : lines)
    out << line << std::endl;
}

void ParamsInit(int argc, char** argv, std::shared_ptr<ParamNode>& options) {
  // Skips the program name: argc 3 yields two arguments, and argc 0 an empty range.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));

  const std::string executable = GetExecutablePath();
  const std::string installationDir = GetInstallationDir(executable);

  // Runs before the arguments are parsed, so an unreadable configuration file ends the run even
  // for --help.
  std::shared_ptr<ParamNode> root = ReadConfiguration(installationDir);
  const std::shared_ptr<ParamNode> formats = EnsureChild(root, "fileFormats");
  EnsureChild(formats, "input");
  EnsureChild(formats, "output");
  // Set before parsing, so the caller already holds the configuration if a command line error
  // leaves this function early. Later additions reach the caller through the shared node.
  options = root;

  root->AddChild(NewNode("vrttool", ParamNode::ELEMENT, &executable));
  root->AddChild(NewNode("vrtBaseDir", ParamNode::ELEMENT, &installationDir));
  const std::string domain = "default";
  root->AddChild(NewNode("domain", ParamNode::ELEMENT, &domain));

  po::variables_map vm;
  try {
    const OptionTables tables;
    // An unknown option or one given twice throws a po::error, which the handler below turns into
    // the tool's own error.
    po::store(po::command_line_parser(arguments)
                  .options(tables.all)
                  .positional(tables.positional)
                  .extra_parser(OptionalValueAlone)
                  .run(),
              vm);
    po::notify(vm);

    // Neither help nor version has a default, so count() is enough here. Help wins when both are
    // given.
    if (vm.count("help") || arguments.empty()) {
      PrintUsage(std::cout);
      ExitTool(0);
    }
    if (vm.count("version")) {
      ProgramOptions::PrintVersion(std::cout, false);
      ExitTool(0);
    }
    // These two have no default, so their presence in the map means that the user gave them, hence
    // the fixed true. They stay out of the loop further down because reading an absent option
    // there would throw.
    for (const char* name : {"printLimits", "checkLimits"})
      if (vm.count(name))
        StoreOption(root, name, vm[name].as<std::string>(), true);
  } catch (const po::error& e) {
    RaiseError("Error while parsing command line: " << e.what());
  }

  for (const char* name :
       {"file1", "file2", "file3", "file4", "eps", "freeCoord", "mode", "forceSegFault"})
    StoreOption(root, name, vm[name].as<std::string>(), IsGiven(vm, name));

  ApplyFormatArgs(root, vm["formatArgs"].as<std::string>());
  // Follows the StoreOption calls on purpose: if the text holds a vrttoolConfig tree with a plain
  // eps entry, MergeParamNodes finds eps already stored and keeps that value.
  ApplyWvtArgs(root, vm["wvtArgs"].as<std::string>());
}

} // namespace Tessaron
