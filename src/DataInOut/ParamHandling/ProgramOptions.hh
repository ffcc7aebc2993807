#ifndef TESSARON_PARAMHANDLING_PROGRAMOPTIONS_HH
#define TESSARON_PARAMHANDLING_PROGRAMOPTIONS_HH

#include <filesystem>
#include <ostream>
#include <string>

#include <boost/program_options/variables_map.hpp>

namespace Tessaron {

//! The parsed command line of a simulation run. A program that has one sets
//! the process-wide pointer programOptions; readers test that pointer first
//! and treat a null pointer as "no option given".
class ProgramOptions {
public:
  ProgramOptions(const boost::program_options::variables_map& variables,
                 const std::string& executablePath,
                 const std::filesystem::path& xmlSchemaDir);

  bool IsDetailed() const { return IsGiven("detailed"); }
  bool GetExportGrid() const { return IsGiven("exportGrid"); }
  bool IsRestart() const { return IsGiven("restart"); }
  bool IsQuiet() const { return IsGiven("quiet"); }

  //! Last component of the "simName" option; empty when it is not given.
  std::string GetSimName() const;
  //! Directory part of "simName", made absolute; else the current directory.
  std::filesystem::path GetSimDir() const;
  //! "paramFile" made absolute, else GetSimDir() / (GetSimName() + ".xml").
  std::filesystem::path GetParamFile() const;
  std::string GetParamFileStr() const { return GetParamFile().string(); }

  const std::filesystem::path& GetXmlSchemaDir() const { return xmlSchemaDir_; }
  const std::string& GetExecutablePath() const { return executablePath_; }

  //! Writes the version and build report; colours switches the console
  //! colours for the time of the report.
  static void PrintVersion(std::ostream& out, bool colors);

  //! One report line: label and ": " padded to width, the value and the
  //! non-empty extras joined by ", ".
  static void PrintVersionLine(std::ostream& out, int width, const std::string& label,
                               const std::string& value, const std::string& extra1 = "",
                               const std::string& extra2 = "", const std::string& extra3 = "");
  static void PrintVersionLine(std::ostream& out, int width, const std::string& label,
                               int value);

private:
  bool IsGiven(const char* name) const { return variables_.count(name) != 0; }
  //! The "simName" text split at its last "/" or "\": (directory, name).
  std::pair<std::string, std::string> SplitSimName() const;

  std::filesystem::path xmlSchemaDir_;
  std::string executablePath_;
  boost::program_options::variables_map variables_;
};

//! The program options of the run; null when the program has none.
extern ProgramOptions* programOptions;

} // namespace Tessaron

#endif
