/*
 * Checks how a file name leads to a reader or writer, first as a bare choice of format and then as
 * a constructed object. The choice tests need no files: they compare the format, the name of its
 * settings node and, for output, the base name. The settings test feeds such a choice to
 * PrepareWriterSettings and looks at the attributes of the node it returns. The factory tests
 * build an options tree, ask for readers and writers by name, and check both the dynamic type and
 * what was recorded in the tree.
 */
#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "ToolRunner.hh"
#include "vrttool/HelperFuncs.hh"
#include "DataInOut/SimInOut/hdf5/SimInputHDF5.hh"
#include "DataInOut/SimInOut/hdf5/SimOutputHDF5.hh"
#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "DataInOut/SimInputRefElems.hh"

namespace Tessaron::Test {
namespace {

using Node = std::shared_ptr<ParamNode>;

Node MakeNode(const std::string& name, ParamNode::NodeType type = ParamNode::ELEMENT) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, type);
  node->SetName(name);
  return node;
}

//! An options tree with empty fileFormats/input and fileFormats/output.
Node MakeOptions() {
  const Node root = MakeNode("vrttoolConfig");
  const Node formats = MakeNode("fileFormats");
  formats->AddChild(MakeNode("input"));
  formats->AddChild(MakeNode("output"));
  root->AddChild(formats);
  return root;
}

// Gives an empty string when f raises nothing, so a comparison with a non-empty expected message
// fails by itself. Exceptions of other types pass through to the test framework.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "";
}

TEST(ReaderChoice, ByFileName) {
  const std::vector<std::tuple<std::string, InputFormat, std::string>> cases = {
      {"result.mesh.h5", InputFormat::MESH, "mesh"}, // ".mesh" is tested first
      {"model.inp", InputFormat::CDB, "cdb"},
      {"model.cdb", InputFormat::CDB, "cdb"},
      {"a.h5", InputFormat::HDF5, "hdf5"},
      {"ref.h5ref", InputFormat::HDF5, "hdf5"},
      {"dir/a.vrt", InputFormat::HDF5, "hdf5"},
      {"HEXA20.refelem", InputFormat::REFELEM, "refelem"},
      {"a.msh", InputFormat::GMSH, "gmsh"},
  };
  for (const auto& [name, format, node] : cases) {
    const InputChoice choice = ChooseInputFormat(name);
    EXPECT_EQ(choice.format, format) << name;
    EXPECT_EQ(choice.nodeName, node) << name;
  }
}

TEST(ReaderChoice, FormatsWithoutReader) {
  // The unknown extension is the one case whose message quotes the file name; the known formats
  // without a reader are named by format.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.cgns", "No support for CGNS .cgns input file format."},
      {"a.unv", "No support for UNV input file format."},
      {"a.unverg", "No support for UNV input file format."},
      {"a.unvref", "No support for UNV input file format."},
      {"a.txt", "Found no suitable reader for file 'a.txt'"},
  };
  for (const auto& [name, message] : cases)
    EXPECT_EQ(ErrorOf([&] { ChooseInputFormat(name); }), message);
}

TEST(WriterChoice, ByFileName) {
  // The base name matters for doubled extensions: "x.vrt.h5" loses just ".h5" and becomes "x.vrt",
  // while "x.h5.vrt" loses both and becomes "x".
  const std::vector<std::tuple<std::string, OutputFormat, std::string, std::string>> cases = {
      {"out.h5", OutputFormat::HDF5, "hdf5", "out"},
      {"x.vrt.h5", OutputFormat::HDF5, "hdf5", "x.vrt"},
      {"x.h5.vrt", OutputFormat::HDF5, "hdf5", "x"},
      {"dir/out.vrt", OutputFormat::HDF5, "hdf5", "dir/out"},
      {"out.msh", OutputFormat::GMSH, "gmsh", "out"},
      {"out.unverg", OutputFormat::UNV, "unv", "out"},
      {"out.unvref", OutputFormat::UNV, "unv", "out"},
      {"out.unv", OutputFormat::UNV, "unv", "out"},
  };
  for (const auto& [name, format, node, base] : cases) {
    const OutputChoice choice = ChooseOutputFormat(name);
    EXPECT_EQ(choice.format, format) << name;
    EXPECT_EQ(choice.nodeName, node) << name;
    EXPECT_EQ(choice.baseName, base) << name;
  }
}

TEST(WriterChoice, FormatsWithoutWriter) {
  // "out.post.msh" also ends in ".msh", which alone selects Gmsh, so the longer ending has to win
  // for this message to appear.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"out.post.bin", "No support for GiD output file format."},
      {"out.post.msh", "No support for GiD output file format."},
      {"out.cgns", "No support for CGNS output file format."},
      {"out.txt", "Output format not supported!"},
  };
  for (const auto& [name, message] : cases)
    EXPECT_EQ(ErrorOf([&] { ChooseOutputFormat(name); }), message);
}

TEST(WriterChoice, SettingsDefaults) {
  struct Case {
    std::string file;
    std::string configured; // an attribute already in the node: "name=value"
    std::vector<std::pair<std::string, std::string>> expected;
    std::vector<std::string> absent;
  };
  // Cases come in pairs: an empty node must receive the default, a configured value must survive.
  // With "binaryFormat=no" the value stays "no" while the missing endianness is still filled in as
  // "big".
  const std::vector<Case> cases = {
      {"a.msh", "", {{"binaryFormat", "yes"}, {"endianness", "big"}}, {}},
      {"a.msh", "binaryFormat=no", {{"binaryFormat", "no"}, {"endianness", "big"}}, {}},
      {"a.h5", "", {{"externalFiles", "false"}}, {}},
      {"a.h5", "externalFiles=true", {{"externalFiles", "true"}}, {}},
      {"a.unverg", "", {{"flavor", "ZUVA"}}, {}},
      {"a.unverg", "flavor=ideas", {{"flavor", "ideas"}}, {}},
      {"a.unvref", "", {}, {"flavor"}},
  };
  for (const Case& c : cases) {
    const Node output = MakeNode("output");
    const OutputChoice choice = ChooseOutputFormat(c.file);
    // Without a configured attribute the output node stays empty, so PrepareWriterSettings has to
    // supply the format's node itself.
    if (!c.configured.empty()) {
      const Node node = MakeNode(choice.nodeName);
      // Splits at the first '=': "flavor=ideas" gives an attribute named "flavor" with the value
      // "ideas".
      const Node attribute = MakeNode(c.configured.substr(0, c.configured.find('=')),
                                      ParamNode::ATTRIBUTE);
      attribute->SetValue(c.configured.substr(c.configured.find('=') + 1));
      node->AddChild(attribute);
      output->AddChild(node);
    }
    const Node settings = PrepareWriterSettings(output, choice, c.file);
    SCOPED_TRACE(c.file + " " + c.configured);
    EXPECT_EQ(settings->GetName(), choice.nodeName);
    if (!c.configured.empty()) {
      // Compares the shared pointers, so a copy with equal content would not pass.
      EXPECT_EQ(settings, output->Get(choice.nodeName)) << "the configured node is used";
    }
    for (const auto& [name, value] : c.expected) {
      // A default added beside a configured attribute would make the list two long; the count
      // catches that even if Get returned the configured one.
      EXPECT_EQ(settings->GetList(name).GetSize(), 1u) << name;
      EXPECT_EQ(settings->Get(name, ParamNode::MUST_EXIST)->As<std::string>(), value);
    }
    // ".unvref" shares the "unv" node with ".unverg" but must not inherit its flavor default.
    for (const std::string& name : c.absent)
      EXPECT_FALSE(settings->Has(name));
  }
}

TEST(ReaderFactory, MissingFilesAndReferenceElements) {
  TempDir temp;
  const Node options = MakeOptions();
  // The message starts with a line break, which is part of the expected text.
  EXPECT_EQ(ErrorOf([&] { GetInputReader(temp.File("missing.h5"), options, nullptr); }),
            "\nFile '" + temp.File("missing.h5") + "' does not exist!");
  // Nothing was recorded for a reader that was not made.
  EXPECT_FALSE(options->Get("fileFormats/input")->HasChildren());
  // Reference-element pseudo files are never looked for on disk.
  EXPECT_NE(dynamic_cast<SimInputRefElems*>(GetInputReader("HEXA20.refelem", options, nullptr).get()),
            nullptr);
}

TEST(ReaderFactory, SimulationFilesGetTheHdf5Reader) {
  TempDir temp;
  const Node options = MakeOptions();
  for (const std::string name : {"a.h5", "b.vrt", "c.h5ref"}) {
    // The file has to exist, or the factory raises the missing-file error; its content can be
    // empty because creating the reader is not expected to parse it.
    WriteFile(temp.File(name), "");
    // The cast result is compared within the same expression, while the temporary shared pointer
    // still keeps the reader alive.
    EXPECT_NE(dynamic_cast<SimInputHDF5*>(GetInputReader(temp.File(name), options, nullptr).get()),
              nullptr)
        << name;
  }
  EXPECT_TRUE(options->Get("fileFormats/input")->HasChildren());
}

TEST(ReaderFactory, AnsysFilesGetTheCdbReader) {
  TempDir temp;
  const Node options = MakeOptions();
  for (const std::string name : {"a.cdb", "b.inp"}) {
    WriteFile(temp.File(name), "");
    const std::shared_ptr<SimInput> reader = GetInputReader(temp.File(name), options, nullptr);
    EXPECT_NE(dynamic_cast<SimInputCDB*>(reader.get()), nullptr) << name;
    EXPECT_FALSE(reader->Supports(SimInput::RESULTS)) << name;
  }
  // Both names went through the same options tree, so they must be gathered as two fileName
  // entries below one cdb node; a second cdb node or an overwritten entry would break this.
  EXPECT_EQ(options->Get("fileFormats/input/cdb")->GetList("fileName").GetSize(), 2u);
}

TEST(WriterFactory, UniversalFilesGetTheUnvWriter) {
  TempDir temp;
  const Node options = MakeOptions();
  // EXPECT_NE does not stop the test, so a writer of the wrong type still needs the null check
  // before its path is read.
  const auto unv = [&](const std::string& name) {
    const std::shared_ptr<SimOutput> writer = GetOutputWriter(temp.File(name), options, nullptr);
    auto* w = dynamic_cast<SimOutputUnv*>(writer.get());
    EXPECT_NE(w, nullptr) << name;
    return w ? w->GetFilePath() : std::string();
  };
  // An absolute name replaces the output folder.
  EXPECT_EQ(unv("out.unv"), temp.File("out") + ".unv");
  // ".unverg" selects the ZUVA flavour with its own extension and folder.
  const Node zuva = MakeOptions();
  // A fresh tree keeps the settings recorded for "out.unv" away from this writer. The relative
  // name ends up below the default folder: "x.unverg" becomes "results_unverg/x.unverg".
  const std::shared_ptr<SimOutput> writer = GetOutputWriter("x.unverg", zuva, nullptr);
  EXPECT_EQ(dynamic_cast<SimOutputUnv&>(*writer).GetFilePath(), "results_unverg/x.unverg");
}

TEST(WriterFactory, FormatsOfThisBuild) {
  TempDir temp;
  const Node options = MakeOptions();
  EXPECT_EQ(ErrorOf([&] { GetOutputWriter("out.txt", options, nullptr); }),
            "Output format not supported!");
  // The refused format must leave the tree untouched, so this check has to come before the HDF5
  // writer is requested from the same tree.
  EXPECT_FALSE(options->Get("fileFormats/output")->HasChildren());
  EXPECT_NE(dynamic_cast<SimOutputHDF5*>(GetOutputWriter(temp.File("out.h5"), options, nullptr).get()),
            nullptr);
}

} // namespace
} // namespace Tessaron::Test
