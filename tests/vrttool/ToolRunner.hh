#ifndef TESSARON_TESTS_VRTTOOL_TOOLRUNNER_HH
#define TESSARON_TESTS_VRTTOOL_TOOLRUNNER_HH

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! What one run of the program left behind.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

//! A sandbox for running the built program: a temporary folder holding the
//! working folder "work" and the user's folders "home", "home/data" (XDG
//! data) and "home/config" (XDG config), which the run sees as HOME,
//! XDG_DATA_HOME and XDG_CONFIG_HOME.
class ToolSandbox {
public:
  ToolSandbox();

  //! Runs the program (by default the built one) with the arguments in the
  //! working folder; standard output and error are captured apart.
  ToolRun Run(const std::vector<std::string>& arguments, const std::string& executable = "");

  std::filesystem::path Work() const { return temp_.Path() / "work"; }
  std::filesystem::path Home() const { return temp_.Path() / "home"; }
  std::filesystem::path LocalConfigDir() const { return Home() / "data" / "Dorvane"; }
  std::filesystem::path RoamingConfigDir() const { return Home() / "config" / "Dorvane"; }
  std::filesystem::path Root() const { return temp_.Path(); }

  //! Writes a file, creating its folders.
  static void Put(const std::filesystem::path& path, const std::string& content);

  //! Names of the entries of the working folder, sorted.
  std::vector<std::string> WorkEntries() const;

private:
  TempDir temp_;
};

//! The built program.
std::string ToolExecutable();

//! Whether text holds part.
bool Contains(const std::string& text, const std::string& part);

//! The value of the measurement line of that name in a run's output; NaN
//! when there is none.
double Measurement(const std::string& out, const std::string& name);

//! The text in single quotes for /bin/sh: no character of it is special.
std::string Quote(const std::string& text);

//! Whether the standard output of a shell command reads "yes".
bool Answers(const std::string& command);

//! Whether this process may mount a tmpfs at the folder in a private mount
//! namespace (unshare -m), as the tests of full disks do.
bool CanMountPrivateTmpfs(const std::filesystem::path& folder);

//! The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

//! The text of the element child of the root of an XML file, read with
//! python's own XML parser.
std::string XmlChildText(const std::string& file, const std::string& child);

} // namespace Tessaron::Test

#endif
