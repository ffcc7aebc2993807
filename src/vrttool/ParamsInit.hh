#ifndef TESSARON_VRTTOOL_PARAMSINIT_HH
#define TESSARON_VRTTOOL_PARAMSINIT_HH

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Tessaron {

class ParamNode;

//! Builds the options tree: the configuration file when one is found, the
//! installation paths, then every option of the command line. A value given
//! on the command line replaces a configuration-file entry of the same name;
//! an option left at its default keeps the configuration's entry.
//! Answers --help (and an empty command line) with the usage and --version
//! with the build report, ending the run with exit code 0.
void ParamsInit(int argc, char** argv, std::shared_ptr<ParamNode>& options);

//! The running executable's canonical path.
std::string GetExecutablePath();

//! The installation folder: the grandparent of the executable's folder.
std::string GetInstallationDir(const std::string& executablePath);

//! The per-user configuration folders, "local" then "roaming"; a folder that
//! cannot be formed (no HOME) is left out.
std::vector<std::string> GetUserConfigDirs();

//! Candidate configuration files in look-up order.
std::vector<std::string> GetConfigFileCandidates(const std::string& installationDir);

//! The usage and mode texts.
void PrintUsage(std::ostream& out);

} // namespace Tessaron

#endif
