// The options tree that ParamsInit builds from the command line and the
// configuration file, built in this process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "ToolRunner.hh"
#include "vrttool/ParamsInit.hh"
#include "vrttool/ToolExit.hh"

namespace Tessaron::Test {
namespace {

using Node = std::shared_ptr<ParamNode>;

// Keeps document order and repeated names, so comparing the result with a full list checks order,
// count and the absence of extra entries in one step.
std::vector<std::string> ChildNames(const Node& node) {
  std::vector<std::string> names;
  for (UInt i = 0; i < node->GetNumChildren(); ++i)
    names.push_back(node->GetChildren()[i]->GetName());
  return names;
}

// Values are compared as spelled, not as numbers: "1.0e-6" and "1e-6" would count as different.
// The path may end in an XML attribute as well as an element.
std::string Text(const Node& root, const std::string& path) {
  return root->Get(path, ParamNode::MUST_EXIST)->As<std::string>();
}

//! Captures std::cout for its lifetime.
class CoutCapture {
public:
  // rdbuf with an argument installs the new buffer and returns the one in use before, which is
  // what saved_ keeps for the destructor.
  CoutCapture() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
  // Runs before buffer_ is destroyed, so std::cout is never left pointing at a dead buffer, even
  // when an exception unwinds the scope.
  ~CoutCapture() { std::cout.rdbuf(saved_); }
  std::string Text() const { return buffer_.str(); }

private:
  // Must stay declared before saved_: members are initialised in declaration order, and the
  // initialiser of saved_ already uses this buffer.
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

// GoogleTest creates a new fixture object per test, so each test gets its own temp_ and a
// configuration file put there by one test is not seen by the next. The environment is shared by
// the whole process, which is why SetUp sets all three variables again each time.
class ParamsInitTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The final 1 overwrites an existing value. Without it, a configuration file in the home of
    // whoever runs the tests could change the results.
    setenv("HOME", temp_.File("home").c_str(), 1);
    setenv("XDG_DATA_HOME", temp_.File("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp_.File("config").c_str(), 1);
  }

  Node Init(const std::vector<std::string>& arguments) {
    // The program name takes the place of argv[0] and is counted: Init({"a.h5"}) passes an argc of
    // 2.
    std::vector<std::string> texts = {"vrttool"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of texts, so texts must be complete before this loop and
    // must not grow afterwards. Iterating by reference matters too, as pointers into copies would
    // dangle.
    for (std::string& text : texts)
      argv.push_back(text.data());
    // Mirrors main, where argv[argc] is null; this entry is not part of the count passed on.
    argv.push_back(nullptr);
    Node options = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
    ParamsInit(static_cast<int>(texts.size()), argv.data(), options);
    return options;
  }

  // Lies below the XDG_DATA_HOME set in SetUp, while RoamingConfig lies below XDG_CONFIG_HOME. The
  // folder need not exist until a test puts a file there.
  std::string LocalConfig(const std::string& file) const { return temp_.File("data/Dorvane/" + file); }
  std::string RoamingConfig(const std::string& file) const {
    return temp_.File("config/Dorvane/" + file);
  }

  //! The message of the Exception that Init raises, or "" when none.
  std::string InitError(const std::vector<std::string>& arguments) {
    // Only Exception is turned into text. When Init succeeds the result is "", which fails the
    // callers' checks for a message prefix, so a missing error is noticed.
    try {
      Init(arguments);
    } catch (const Exception& e) {
      return e.GetMsg();
    }
    return "";
  }

  TempDir temp_;
};

TEST_F(ParamsInitTest, WithoutConfigurationFile) {
  const Node root = Init({"a.h5"});
  EXPECT_EQ(root->GetName(), "vrttoolConfig");
  // The complete list is compared, so a new default entry or a changed order has to be entered
  // here as well.
  EXPECT_EQ(ChildNames(root),
            (std::vector<std::string>{"fileFormats", "vrttool", "vrtBaseDir", "domain", "file1",
                                      "file2", "file3", "file4", "eps", "freeCoord", "mode",
                                      "forceSegFault", "wvt"}));
  EXPECT_EQ(ChildNames(root->Get("fileFormats")), (std::vector<std::string>{"input", "output"}));
  // ParamsInit runs inside the test process, so the executable it reports is the test binary and
  // not the "vrttool" passed as argv[0].
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(Text(root, "vrttool"), exe.string());
  // The first parent_path drops the file name, the other two climb two folders:
  // /opt/suite/bin/x86/vrttool becomes /opt/suite.
  EXPECT_EQ(Text(root, "vrtBaseDir"), exe.parent_path().parent_path().parent_path().string());
  EXPECT_EQ(Text(root, "domain"), "default");
  EXPECT_EQ(Text(root, "file1"), "a.h5");
  // A file that was not given is present with an empty text, unlike configFile, which is absent
  // altogether.
  EXPECT_EQ(Text(root, "file2"), "");
  EXPECT_EQ(Text(root, "eps"), "1.0e-6");
  EXPECT_EQ(Text(root, "freeCoord"), "");
  EXPECT_EQ(Text(root, "mode"), "scalardiff");
  EXPECT_EQ(Text(root, "forceSegFault"), "false");
  EXPECT_FALSE(root->Get("wvt")->HasChildren());
  EXPECT_FALSE(root->Has("configFile"));
}

TEST_F(ParamsInitTest, OptionValues) {
  struct Case {
    std::vector<std::string> arguments;
    std::string key;
    std::string expected; // "<absent>" for a key that must not exist
  };
  // An option with an optional value has three states: left out, given bare, or given with
  // "=value". Bare, checkLimits becomes "false", printLimits "default" and forceSegFault "true".
  // Words without an option fill file1 to file4 in order.
  const std::vector<Case> cases = {
      {{"a.h5"}, "checkLimits", "<absent>"},
      {{"a.h5"}, "printLimits", "<absent>"},
      {{"--checkLimits", "a.h5"}, "checkLimits", "false"},
      {{"--checkLimits=true", "a.h5"}, "checkLimits", "true"},
      // An optional value must be attached; a separate word is a file.
      {{"--checkLimits", "true", "a.h5"}, "file1", "true"},
      {{"--checkLimits", "true", "a.h5"}, "checkLimits", "false"},
      {{"--printLimits"}, "printLimits", "default"},
      {{"--printLimits=cmake"}, "printLimits", "cmake"},
      {{"--forceSegFault", "a.h5"}, "forceSegFault", "true"},
      {{"-e", "1e-3", "a.h5"}, "eps", "1e-3"},
      {{"--eps=2e-3", "a.h5"}, "eps", "2e-3"},
      {{"-m", "convert", "a.h5"}, "mode", "convert"},
      {{"--file2", "b.h5", "a.h5"}, "file2", "b.h5"},
      {{"a", "b", "c", "d"}, "file4", "d"},
      {{"--freeCoord", "x 0 1 0.1", "a.h5"}, "freeCoord", "x 0 1 0.1"},
      {{"-l", "log.xml", "a.h5"}, "file1", "a.h5"},
  };
  for (const Case& c : cases) {
    const Node root = Init(c.arguments);
    // Reads arguments[0], so every row needs at least one argument.
    SCOPED_TRACE(c.arguments[0] + " -> " + c.key);
    if (c.expected == "<absent>")
      EXPECT_FALSE(root->Has(c.key));
    else
      EXPECT_EQ(Text(root, c.key), c.expected);
  }
}

TEST_F(ParamsInitTest, CommandLineErrors) {
  // The rows are a fifth file where four fit, an unknown option, an option given twice, an option
  // without its required value, and a value for an option that takes none.
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "c", "d", "e"}, {"--nosuchoption"}, {"-e", "1", "-e", "2", "a"},
      {"a", "--mode"},           {"--help=yes"},
  };
  for (const auto& arguments : cases) {
    const std::string message = InitError(arguments);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test. The
    // wording after the prefix stays open.
    EXPECT_EQ(message.rfind("Error while parsing command line: ", 0), 0u) << message;
  }
}

TEST_F(ParamsInitTest, HelpAndVersionEndTheRun) {
  // An empty command line prints the usage just like --help, and --help wins over --version even
  // when it comes second.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "usage: vrttool --mode MODE"},
      {{"--help", "a.h5"}, "usage: vrttool --mode MODE"},
      {{"--version", "--help"}, "usage: vrttool --mode MODE"},
      {{"--version"}, "VRT_VERSION:"},
  };
  for (const auto& [arguments, start] : cases) {
    CoutCapture capture;
    // Stays -1 if Init returns normally, so the check for 0 also proves that ToolExit was thrown.
    int code = -1;
    try {
      Init(arguments);
    } catch (const ToolExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(capture.Text().rfind(start, 0), 0u) << capture.Text().substr(0, 200);
  }
}

TEST_F(ParamsInitTest, ConfigurationFileIsReadAndTheCommandLineWins) {
  const std::string config = LocalConfig("vrttool.xml");
  ToolSandbox::Put(config, "<vrttoolConfig>"
                           "<fileFormats><input><hdf5 x=\"1\"/></input></fileFormats>"
                           "<eps>0.5</eps><mode>convert</mode><checkLimits>no</checkLimits>"
                           "</vrttoolConfig>");
  const Node root = Init({"-e", "1e-9", "--checkLimits=yes", "a.h5"});
  const std::vector<std::string> names = ChildNames(root);
  // Only the first five names are compared, since the defaults for options set nowhere follow
  // after them.
  const std::vector<std::string> start(names.begin(), names.begin() + 5);
  // Entries from the file keep their order, and the overridden eps and checkLimits keep their
  // places. configFile comes right behind them.
  EXPECT_EQ(start, (std::vector<std::string>{"fileFormats", "eps", "mode", "checkLimits",
                                             "configFile"}));
  EXPECT_EQ(Text(root, "configFile"), config);
  EXPECT_EQ(root->Get("configFile")->GetType(), ParamNode::ATTRIBUTE);
  // Given on the command line: one entry, the command line's value.
  EXPECT_EQ(root->GetList("eps").GetSize(), 1u);
  EXPECT_EQ(Text(root, "eps"), "1e-9");
  EXPECT_EQ(root->GetList("checkLimits").GetSize(), 1u);
  EXPECT_EQ(Text(root, "checkLimits"), "yes");
  // Not given: the configured value stays and no default is added.
  EXPECT_EQ(root->GetList("mode").GetSize(), 1u);
  EXPECT_EQ(Text(root, "mode"), "convert");
  // The file's fileFormats keeps its place and content and gains output.
  EXPECT_EQ(root->GetList("fileFormats").GetSize(), 1u);
  EXPECT_EQ(Text(root, "fileFormats/input/hdf5/x"), "1");
  EXPECT_TRUE(root->Has("fileFormats/output"));
}

TEST_F(ParamsInitTest, ConfigurationFileLookupOrder) {
  // Each file carries its own eps, so the value tells which one was read: 2 shows that XML is
  // preferred to JSON in the same folder.
  ToolSandbox::Put(RoamingConfig("vrttool.xml"), "<vrttoolConfig><eps>2</eps></vrttoolConfig>");
  ToolSandbox::Put(RoamingConfig("vrttool.json"), "{\"vrttoolConfig\": {\"eps\": \"3\"}}");
  Node root = Init({"a.h5"});
  EXPECT_EQ(Text(root, "eps"), "2");
  EXPECT_EQ(Text(root, "configFile"), RoamingConfig("vrttool.xml"));

  // The two roaming files are still in place, so reading 1 shows that the folder counts before the
  // format: local JSON beats roaming XML.
  ToolSandbox::Put(LocalConfig("vrttool.json"), "{\"vrttoolConfig\": {\"eps\": \"1\"}}");
  root = Init({"a.h5"});
  EXPECT_EQ(Text(root, "eps"), "1");
  EXPECT_EQ(Text(root, "configFile"), LocalConfig("vrttool.json"));
}

TEST_F(ParamsInitTest, AnUnreadableConfigurationIsAnError) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"vrttool.xml", "Could not parse XML file '"},
      {"vrttool.json", "Could not parse JSON file '"},
  };
  for (const auto& [file, start] : cases) {
    // Clears the file of the previous row; the broken vrttool.xml would otherwise still lie beside
    // vrttool.json and could be the one reported.
    std::filesystem::remove_all(temp_.File("data"));
    ToolSandbox::Put(LocalConfig(file), "{<not a document");
    const std::string message = InitError({"a.h5"});
    EXPECT_EQ(message.rfind(start + LocalConfig(file) + "' for vrttoolConfig!\n", 0), 0u)
        << message;
  }
}

TEST_F(ParamsInitTest, UserConfigurationFolders) {
  struct Case {
    // Pointers rather than strings, because a null entry means the variable is unset, which
    // differs from one set to "".
    const char* home;
    const char* data;
    const char* config;
    std::vector<std::string> expected;
  };
  // An empty or relative XDG value is treated like an unset one and replaced by the default below
  // HOME. Without HOME there is no default, so that folder is left out and the list may become
  // empty.
  const std::vector<Case> cases = {
      {"/h", "/d", "/c", {"/d/Dorvane", "/c/Dorvane"}},
      {"/h", nullptr, nullptr, {"/h/.local/share/Dorvane", "/h/.config/Dorvane"}},
      {"/h", "", "relative", {"/h/.local/share/Dorvane", "/h/.config/Dorvane"}},
      {nullptr, nullptr, "/c", {"/c/Dorvane"}},
      {nullptr, nullptr, nullptr, {}},
  };
  const auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const Case& c : cases) {
    set("HOME", c.home);
    set("XDG_DATA_HOME", c.data);
    set("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(GetUserConfigDirs(), c.expected);
  }
  // Runs with the environment of the last row, where all three variables are unset, so only the
  // two files of the installation folder remain.
  EXPECT_EQ(GetConfigFileCandidates("/inst"),
            (std::vector<std::string>{"/inst/share/xml/config/vrttool.xml",
                                      "/inst/share/xml/config/vrttool.json"}));
}

TEST_F(ParamsInitTest, InstallationFolderIsTheGrandparentOfTheExecutablesFolder) {
  EXPECT_EQ(GetInstallationDir("/opt/suite/bin/x86/vrttool"), "/opt/suite");
  // The parent of the root folder is the root itself, so climbing two levels from /bin ends at
  // "/".
  EXPECT_EQ(GetInstallationDir("/bin/vrttool"), "/");
}

TEST_F(ParamsInitTest, FormatArguments) {
  ToolSandbox::Put(LocalConfig("vrttool.xml"),
                   "<vrttoolConfig><fileFormats><output><hdf5 externalFiles=\"false\" "
                   "keep=\"1\"/></output></fileFormats></vrttoolConfig>");
  {
    CoutCapture capture;
    const Node root =
        Init({"--formatArgs",
              "<fileFormats><input><mesh a=\"1\"/></input><output><hdf5 externalFiles=\"true\"/>"
              "</output></fileFormats>",
              "a.h5"});
    // Giving the root name of the parsed arguments on std::cout is part of the expected behaviour,
    // hence the exact comparison.
    EXPECT_EQ(capture.Text(), "fileFormats\n");
    // The three lookups cover one merge: externalFiles is replaced, keep survives from the
    // configuration file, and mesh is added.
    EXPECT_EQ(Text(root, "fileFormats/output/hdf5/externalFiles"), "true");
    EXPECT_EQ(Text(root, "fileFormats/output/hdf5/keep"), "1");
    EXPECT_EQ(Text(root, "fileFormats/input/mesh/a"), "1");
  }
  {
    // The root element may be left out: a tree that starts at "input" still ends up below
    // fileFormats.
    const Node root = Init({"--formatArgs", "{\"input\": {\"gmsh\": {\"b\": \"2\"}}}", "a.h5"});
    EXPECT_EQ(Text(root, "fileFormats/input/gmsh/b"), "2");
  }
  {
    // Any other root name is accepted without an error, but its children reach neither input nor
    // output.
    const Node root = Init({"--formatArgs", "<other><x/></other>", "a.h5"});
    EXPECT_FALSE(root->Has("fileFormats/input/x"));
    EXPECT_FALSE(root->Has("fileFormats/output/x"));
  }
  EXPECT_EQ(InitError({"--formatArgs", "unv_flavor=ideas", "a.h5"})
                .rfind("Could not parse input string neither as XML nor as JSON for formatArgs!\n"
                       "XML problem: ",
                       0),
            0u);
}

TEST_F(ParamsInitTest, WvtArguments) {
  struct Case {
    std::string arguments;
    std::string path;
    std::string expected;
  };
  // The root name decides where the tree goes: "wvt" is merged into the wvt entry, "vrttoolConfig"
  // into the options themselves, and another name is put below wvt as a whole, giving wvt/other/a.
  const std::vector<Case> cases = {
      {"{\"wvt\": {\"rho_0\": 1000}}", "wvt/rho_0", "1000"},
      {"<wvt><s1_name>s_1</s1_name></wvt>", "wvt/s1_name", "s_1"},
      {"<other><a>1</a></other>", "wvt/other/a", "1"},
      // Leaf entries of the options are not merged ...
      {"<vrttoolConfig><eps>5</eps></vrttoolConfig>", "eps", "1.0e-6"},
      // ... nodes with children are.
      {"<vrttoolConfig><fileFormats><output><gmsh/></output></fileFormats></vrttoolConfig>",
       "fileFormats/output/gmsh", ""},
  };
  for (const Case& c : cases) {
    const Node root = Init({"--wvtArgs", c.arguments, "a.h5"});
    EXPECT_EQ(root->GetList("wvt").GetSize(), 1u);
    EXPECT_EQ(Text(root, c.path), c.expected) << c.arguments;
  }
  // Blank text counts as no arguments: the wvt entry exists but stays empty.
  EXPECT_FALSE(Init({"--wvtArgs", "  ", "a.h5"})->Get("wvt")->HasChildren());
}

TEST_F(ParamsInitTest, WvtArgumentsReplaceConfiguredEntriesOfTheSameName) {
  ToolSandbox::Put(LocalConfig("vrttool.xml"),
                   "<vrttoolConfig><wvt><rho_0>1</rho_0><s1_name>a</s1_name></wvt>"
                   "</vrttoolConfig>");
  // With no arguments the configured wvt is kept, and the empty default entry is not added beside
  // it.
  Node root = Init({"a.h5"});
  EXPECT_EQ(root->GetList("wvt").GetSize(), 1u);
  EXPECT_EQ(Text(root, "wvt/rho_0"), "1");

  root = Init({"--wvtArgs", "{\"wvt\": {\"rho_0\": 2}}", "a.h5"});
  EXPECT_EQ(root->GetList("wvt").GetSize(), 1u);
  // The count guards against a second rho_0 appended next to the configured one, while s1_name,
  // which the arguments do not mention, stays.
  EXPECT_EQ(root->Get("wvt")->GetList("rho_0").GetSize(), 1u);
  EXPECT_EQ(Text(root, "wvt/rho_0"), "2");
  EXPECT_EQ(Text(root, "wvt/s1_name"), "a");
}

} // namespace
} // namespace Tessaron::Test
