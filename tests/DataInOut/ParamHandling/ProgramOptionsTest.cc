/*
 * Checks the answers ProgramOptions gives about flags, simulation names and file paths. Parse
 * sends a list of arguments through Boost program_options as a command line would go, and the
 * tests read the getters of the result. Relative names are resolved against the current folder, so
 * expected paths start from it. The last test sets the global programOptions pointer and has to
 * clear it again, because other code reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/program_options.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "ParamTestSupport.hh"

using namespace Tessaron;
namespace po = boost::program_options;
namespace fs = std::filesystem;

namespace {

//! Options as a simulation program declares them, parsed from args.
ProgramOptions Parse(std::vector<std::string> args) {
  po::options_description description;
  description.add_options()("simName", po::value<std::string>(), "simulation name")(
      "paramFile", po::value<std::string>(), "parameter file")("number", po::value<int>(), "a number")(
      "detailed", "")("exportGrid", "")("restart", "")("quiet", "");
  // Boost skips the first entry of argv as the program's name, so one is put in front of the real
  // arguments.
  args.insert(args.begin(), "program");
  // The pointers refer to the strings in args, which must not change from here until the parse is
  // done.
  std::vector<const char*> argv;
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  po::variables_map variables;
  po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(), description), variables);
  po::notify(variables);
  return ProgramOptions(variables, "./bin/../vrt", "/schemas");
}

} // namespace

TEST(ProgramOptions, Flags) {
  const ProgramOptions none = Parse({});
  EXPECT_FALSE(none.IsDetailed());
  EXPECT_FALSE(none.GetExportGrid());
  EXPECT_FALSE(none.IsRestart());
  EXPECT_FALSE(none.IsQuiet());
  const ProgramOptions all = Parse({"--detailed", "--exportGrid", "--restart", "--quiet"});
  EXPECT_TRUE(all.IsDetailed());
  EXPECT_TRUE(all.GetExportGrid());
  EXPECT_TRUE(all.IsRestart());
  EXPECT_TRUE(all.IsQuiet());
  // The path comes back exactly as given, with its dots unresolved.
  EXPECT_EQ(all.GetExecutablePath(), "./bin/../vrt");
  EXPECT_EQ(all.GetXmlSchemaDir(), fs::path("/schemas"));
  EXPECT_EQ(programOptions, nullptr); // no program of this system creates options
}

TEST(ProgramOptions, SimulationNameAndFiles) {
  const fs::path cwd = fs::current_path();
  // The last part is the simulation name and the rest is its folder. The parameter file is that
  // folder plus the name and .xml.
  const ProgramOptions opts = Parse({"--simName", "runs/cyl/plate"});
  EXPECT_EQ(opts.GetSimName(), "plate");
  EXPECT_EQ(opts.GetSimDir(), cwd / "runs/cyl");
  EXPECT_EQ(opts.GetParamFile(), cwd / "runs/cyl/plate.xml");
  EXPECT_EQ(opts.GetParamFileStr(), (cwd / "runs/cyl/plate.xml").string());

  // Backslashes separate folders too, even where the platform's own path class treats them as
  // ordinary characters.
  EXPECT_EQ(Parse({"--simName", "runs\\cyl\\plate"}).GetSimName(), "plate");
  const ProgramOptions bare = Parse({"--simName", "plate"});
  EXPECT_EQ(bare.GetSimDir(), cwd);
  EXPECT_EQ(bare.GetParamFile(), cwd / "plate.xml");
  const ProgramOptions absolute = Parse({"--simName", "/plate"});
  EXPECT_EQ(absolute.GetSimDir(), fs::path("/"));

  const ProgramOptions overridden = Parse({"--simName", "runs/cyl/plate", "--paramFile", "p/x.xml"});
  // An explicit file replaces only the derived path; the simulation name stays.
  EXPECT_EQ(overridden.GetParamFile(), cwd / "p/x.xml");
  EXPECT_EQ(overridden.GetSimName(), "plate");

  const ProgramOptions none = Parse({});
  EXPECT_EQ(none.GetSimName(), "");
  EXPECT_EQ(none.GetSimDir(), cwd);
  // Without a name nothing throws, and the derived file is just the ending in the current folder.
  EXPECT_EQ(none.GetParamFile(), cwd / ".xml");
}

TEST(ProgramOptions, NonStringValuesFailWithTheLibraryCast) {
  po::options_description description;
  // Both options are declared as int while the getters expect strings. Construction still
  // succeeds; the cast fails only when a getter is called.
  description.add_options()("simName", po::value<int>(), "")("paramFile", po::value<int>(), "");
  const char* argv[] = {"program", "--simName", "3", "--paramFile", "4"};
  po::variables_map variables;
  po::store(po::parse_command_line(5, argv, description), variables);
  const ProgramOptions opts(variables, "", "");
  try {
    opts.GetSimName();
    FAIL() << "no error";
  } catch (const boost::bad_any_cast& e) {
    EXPECT_STREQ(e.what(), "boost::bad_any_cast: failed conversion using boost::any_cast");
  }
  EXPECT_THROW(opts.GetParamFile(), boost::bad_any_cast);
}

TEST(ProgramOptions, QuietOptionDropsTheLineBreakBeforeWarnings) {
  ProgramOptions quiet = Parse({"--quiet"});
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
  Tessaron::Test::StreamCapture err(std::cerr);
  // The pointer refers to a local object, so it is reset before that object goes away.
  programOptions = &quiet;
  node->SetWarning("quiet one");
  programOptions = nullptr;
  node->SetWarning("loud one");
  // The quiet warning starts directly with its text. The empty line in the middle is the break
  // that the second, loud warning puts in front of itself.
  EXPECT_EQ(err.Text(), "WARNING: quiet one\n\nWARNING: loud one\n");
}
