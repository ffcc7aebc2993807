/*
 * Answers questions about the parsed command line, mainly by splitting the simName option into a
 * folder and a base name. GetSimName and GetSimDir each take one half of SplitSimName.
 * GetParamFile joins the two again unless paramFile names a file directly.
 */
#include "DataInOut/ParamHandling/ProgramOptions.hh"

namespace Tessaron {

ProgramOptions* programOptions = nullptr;

ProgramOptions::ProgramOptions(const boost::program_options::variables_map& variables,
                               const std::string& executablePath,
                               const std::filesystem::path& xmlSchemaDir)
    : xmlSchemaDir_(xmlSchemaDir), executablePath_(executablePath), variables_(variables) {}

// Callers test IsGiven first, because a missing option has no string to convert. The text
// runs/plate gives (runs, plate), and plate alone gives an empty folder.
std::pair<std::string, std::string> ProgramOptions::SplitSimName() const {
  // A value that is no string fails here with the option library's bad cast.
  const std::string text = variables_["simName"].as<std::string>();
  const std::string::size_type pos = text.find_last_of("/\\");
  if (pos == std::string::npos)
    return {std::string(), text};
  // Keep the root of an absolute name such as "/plate".
  return {pos == 0 ? text.substr(0, 1) : text.substr(0, pos), text.substr(pos + 1)};
}

std::string ProgramOptions::GetSimName() const {
  if (!IsGiven("simName"))
    return std::string();
  return SplitSimName().second;
}

std::filesystem::path ProgramOptions::GetSimDir() const {
  if (!IsGiven("simName"))
    return std::filesystem::current_path();
  const std::string dir = SplitSimName().first;
  if (dir.empty())
    return std::filesystem::current_path();
  return std::filesystem::absolute(dir);
}

std::filesystem::path ProgramOptions::GetParamFile() const {
  if (IsGiven("paramFile"))
    return std::filesystem::absolute(variables_["paramFile"].as<std::string>());
  return GetSimDir() / (GetSimName() + ".xml");
}

} // namespace Tessaron
