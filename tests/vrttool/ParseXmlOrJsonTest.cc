/*
 * Checks how option texts become ParamNode trees and how one tree is merged into another.
 * ParseXmlOrJson receives blank text, inline XML or JSON, or a file path, plus the option name
 * that parse errors quote; the tests look at the resulting tree or, through ParseError, at the
 * message. The merge tests build their trees by hand with MakeNode and so do not depend on the
 * parsers. MergeParamNodes changes its second argument in place, which is why the checks read
 * target after the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "ToolRunner.hh"
#include "vrttool/ParseXmlOrJson.hh"

namespace Tessaron::Test {
namespace {

using Node = std::shared_ptr<ParamNode>;

// The path starts below the root: in <root a="1"> the value is found under "a", not "root/a".
std::string Text(const Node& root, const std::string& path) {
  return root->Get(path, ParamNode::MUST_EXIST)->As<std::string>();
}

// Passes "formatArgs" as the option name, which is why the expected messages contain it. A text
// that parses gives "", which no expected message start matches.
std::string ParseError(const std::string& text) {
  try {
    ParseXmlOrJson(text, "formatArgs");
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "";
}

// Without a value SetValue is not called, which suits nodes that only hold children.
Node MakeNode(const std::string& name, const std::string& value = "") {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName(name);
  if (!value.empty())
    node->SetValue(value);
  return node;
}

// Callers must expect a null pointer here: blank text is neither an error nor an empty node.
TEST(ParseXmlOrJson, BlankTextGivesNoTree) {
  for (const char* text : {"", "   ", "\n\t "})
    EXPECT_EQ(ParseXmlOrJson(text, "wvtArgs"), nullptr);
}

TEST(ParseXmlOrJson, InlineTexts) {
  // Blanks around the text are accepted, and an attribute (a) is read through the same kind of
  // path as an element (b).
  const Node xml = ParseXmlOrJson("  <root a=\"1\"><b>text</b><!-- note --><c><d>4</d></c></root>\n",
                                  "wvtArgs");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->GetName(), "root");
  EXPECT_EQ(Text(xml, "a"), "1");
  EXPECT_EQ(Text(xml, "b"), "text");
  EXPECT_EQ(Text(xml, "c/d"), "4");

  // The single top-level key becomes the name of the root. Numbers keep their plain spelling as
  // text: 1000 gives "1000" and 1.5 gives "1.5".
  const Node json = ParseXmlOrJson("{\"wvt\": {\"rho_0\": 1000, \"s1_name\": \"s_1\", "
                                   "\"inner\": {\"x\": 1.5}}}",
                                   "wvtArgs");
  ASSERT_NE(json, nullptr);
  EXPECT_EQ(json->GetName(), "wvt");
  EXPECT_EQ(Text(json, "rho_0"), "1000");
  EXPECT_EQ(Text(json, "s1_name"), "s_1");
  EXPECT_EQ(Text(json, "inner/x"), "1.5");
}

TEST(ParseXmlOrJson, Files) {
  TempDir temp;
  // The path itself is passed as the text, and the file's content is parsed in its place.
  const std::string xml = temp.File("args.xml");
  WriteFile(xml, "<?xml version=\"1.0\"?>\n<wvt><rho_0>998</rho_0></wvt>\n");
  EXPECT_EQ(Text(ParseXmlOrJson(xml, "wvtArgs"), "rho_0"), "998");
  const std::string json = temp.File("args.json");
  WriteFile(json, "{\"wvt\": {\"rho_0\": 997}}");
  EXPECT_EQ(Text(ParseXmlOrJson(json, "wvtArgs"), "rho_0"), "997");
}

TEST(ParseXmlOrJson, Errors) {
  TempDir temp;
  const std::string badXml = temp.File("bad.xml");
  WriteFile(badXml, "<a><b></a>");
  const std::string badJson = temp.File("bad.json");
  WriteFile(badJson, "{\"a\": ");
  const std::string other = temp.File("params.txt");
  WriteFile(other, "<a/>");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {badXml, "Could not parse XML file '" + badXml + "' for formatArgs!\nXML problem: "},
      {badJson, "Could not parse JSON file '" + badJson + "' for formatArgs!\nJSON problem: "},
      // A file of another kind is not read; nothing is left to make a tree of.
      {other, "Could not read the formatArgs input file '" + other + "' as one parameter tree"},
      {"unv_flavor=ideas",
       "Could not parse input string neither as XML nor as JSON for formatArgs!\nXML problem: "},
      // Several top-level members would give several root elements.
      {"{\"a\": 1, \"b\": 2}", "Could not read the formatArgs input text as one parameter tree"},
  };
  for (const auto& [text, start] : cases) {
    const std::string message = ParseError(text);
    EXPECT_EQ(message.rfind(start, 0), 0u) << text << "\n" << message;
  }
  // The loop checks only how messages begin. The JSON problem follows the XML one, so it is
  // searched for anywhere in the text.
  EXPECT_NE(ParseError("unv_flavor=ideas").find("\nJSON problem: "), std::string::npos);
}

// Texts nested 10^5 levels deep are refused before a parser recurses into
// them; the allowed depth stays readable.
TEST(ParseXmlOrJson, DeepNestingIsRefusedNamingTheSource) {
  TempDir temp;
  const auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += piece;
    return out;
  };
  const int deep = 100000;
  // The "<>" inside the attribute value must not disturb the level count, so quoted text has to be
  // recognised when depth is measured.
  const std::string xml = "<a>" + repeat("<b x=\"<>\">", deep) + repeat("</b>", deep) + "</a>";
  const std::string json = "{\"a\": " + repeat("[", deep) + repeat("]", deep) + "}";
  const std::string xmlFile = temp.File("deep.xml");
  const std::string jsonFile = temp.File("deep.json");
  WriteFile(xmlFile, xml);
  WriteFile(jsonFile, json);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {xml, "input text"}, {json, "input text"},
      {xmlFile, "input file '" + xmlFile + "'"}, {jsonFile, "input file '" + jsonFile + "'"}};
  for (const auto& [text, source] : cases) {
    const std::string message = ParseError(text);
    // For inline input the message says only "input text", for a file it names the path. Failure
    // output is cut to 200 characters because the inputs are huge.
    EXPECT_EQ(message.rfind("Could not read the formatArgs " + source + ": it is nested ", 0), 0u)
        << message.substr(0, 200);
    EXPECT_NE(message.find("deeper than 1000 levels"), std::string::npos) << message.substr(0, 200);
  }
  // Comments, CDATA and self-closing elements do not count as levels.
  const std::string allowed = "<a>" + repeat("<b><!-- <c> --><![CDATA[<d>]]><e/>", 900) +
                              repeat("</b>", 900) + "</a>";
  // There are 900 open b elements inside a, about 901 levels and below the limit of 1000. If the
  // comment, CDATA or self-closing parts added even one level per repetition, the count would pass
  // 1800 and the text would be refused.
  EXPECT_NE(ParseXmlOrJson(allowed, "formatArgs"), nullptr);
}

// A folder or a named pipe as configuration file is refused, without
// blocking on the pipe.
TEST(ParseXmlOrJson, NoRegularFileIsRefused) {
  TempDir temp;
  const std::string folder = temp.File("folder.xml");
  const std::string pipe = temp.File("pipe.json");
  std::filesystem::create_directory(folder);
  // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
  // the test. ASSERT stops here if the pipe cannot be made, as the later check would be
  // meaningless.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ParseError(folder), "Configuration file '" + folder +
                                    "' is a folder, not a regular file; only regular files are read");
  EXPECT_EQ(ParseError(pipe), "Configuration file '" + pipe +
                                  "' is a named pipe, not a regular file; only regular files are read");
}

TEST(MergeParamNodes, TwoLevelsDeep) {
  // target: a (leaf "old"), b { x="1", y="2" }
  const Node target = MakeNode("target");
  target->AddChild(MakeNode("a", "old"));
  const Node b = MakeNode("b");
  b->AddChild(MakeNode("x", "1"));
  b->AddChild(MakeNode("y", "2"));
  target->AddChild(b);
  // source: a (leaf "new"), b { y="20", z="30" }, c { w="4" }
  const Node source = MakeNode("source");
  source->AddChild(MakeNode("a", "new"));
  const Node sb = MakeNode("b");
  sb->AddChild(MakeNode("y", "20"));
  sb->AddChild(MakeNode("z", "30"));
  source->AddChild(sb);
  const Node c = MakeNode("c");
  c->AddChild(MakeNode("w", "4"));
  source->AddChild(c);

  // The source comes first and the target second; swapping them would change the wrong tree.
  MergeParamNodes(source, target);
  EXPECT_EQ(Text(target, "a"), "old"); // a leaf is not merged
  EXPECT_EQ(Text(target, "b/x"), "1");
  EXPECT_EQ(Text(target, "b/y"), "20"); // replaced in place
  // Reading "20" alone would not rule out a second y entry, so the count is checked too.
  EXPECT_EQ(target->Get("b")->GetList("y").GetSize(), 1u);
  EXPECT_EQ(Text(target, "b/z"), "30"); // added
  EXPECT_EQ(Text(target, "c/w"), "4");  // missing child added whole

  // A null pointer on either side is accepted, and a source without children changes nothing:
  // target still has a, b and c.
  MergeParamNodes(nullptr, target);
  MergeParamNodes(source, nullptr);
  MergeParamNodes(MakeNode("empty"), target);
  EXPECT_EQ(target->GetNumChildren(), 3u);
}

TEST(MergeParamNodes, EntriesWithDifferentIdsStayApart) {
  // Two hdf5 entries given one after the other, each with its own id, and a
  // third that names an id of the target again.
  const auto entry = [](const std::string& id, const std::string& file) {
    // The id is an ordinary child node here, so entries sharing the name hdf5 are told apart by
    // the value of that child.
    const Node node = MakeNode("hdf5");
    node->AddChild(MakeNode("id", id));
    node->AddChild(MakeNode("fileName", file));
    return node;
  };
  const Node target = MakeNode("input");
  target->AddChild(entry("primary", "old.h5"));
  const Node source = MakeNode("input");
  source->AddChild(entry("secondary", "b.h5"));
  source->AddChild(entry("meanFlow", "c.h5"));
  // The id already in the target comes last in the source, so pairing entries by position would
  // give a different result.
  source->AddChild(entry("primary", "a.h5"));

  MergeParamNodes(source, target);
  // One entry in the target plus three in the source, less the one whose id matches, makes three.
  ASSERT_EQ(target->GetList("hdf5").GetSize(), 3u);
  // The matching entry takes the new file name: "old.h5" is replaced by "a.h5" and no second
  // "primary" entry appears.
  EXPECT_EQ(Text(target->GetByVal("hdf5", "id", "primary"), "fileName"), "a.h5");
  EXPECT_EQ(Text(target->GetByVal("hdf5", "id", "secondary"), "fileName"), "b.h5");
  EXPECT_EQ(Text(target->GetByVal("hdf5", "id", "meanFlow"), "fileName"), "c.h5");
}

} // namespace
} // namespace Tessaron::Test
