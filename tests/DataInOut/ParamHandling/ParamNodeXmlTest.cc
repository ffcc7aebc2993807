/*
 * Checks how a tree of ParamNode objects becomes XML text and XML files. The tests build small
 * trees with MakeNode, AddChild or Get and compare the written text with a literal, so a single
 * changed blank or line break fails them. File tests go through ToFile into a temporary folder and
 * read the result back as bytes, with Python's XML parser or with gzip. Warnings are gathered by a
 * WarningCatcher that lives as long as its test, so the expected message counts there grow from
 * step to step.
 */
#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "DataInOut/ParamHandling/InfoFileState.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "ParamTestSupport.hh"
#include "Utils/Timer.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;
using Node = ParamNode;
using NodePtr = std::shared_ptr<ParamNode>;

namespace {

// The node has a name but no parent, so a test can write it as the root of its own tree.
NodePtr MakeNode(const std::string& name, Node::NodeType type = Node::ELEMENT,
                 Node::ActionType action = Node::INSERT) {
  auto node = std::make_shared<Node>(action, type);
  node->SetName(name);
  return node;
}

// The child is handed over as a new node, so a name the parent already holds gives a second child;
// RepeatedAttributeNamesStayReadableXml relies on that. With the default AUTO type a leaf with a
// value is written as an attribute, so pass ELEMENT to get a tag of its own.
template <class V>
NodePtr AddChild(const NodePtr& parent, const std::string& name, const V& value,
                 Node::NodeType type = Node::AUTO) {
  NodePtr child = MakeNode(name, type);
  child->SetValue(value, false);
  parent->AddChild(child);
  return child;
}

// Writing can change the tree as well as read it: SettlingWarnings finds an AUTO leaf turned into
// an ATTRIBUTE after this call.
std::string Xml(const NodePtr& node, UInt indentation = 0) {
  std::ostringstream out;
  node->WriteXml(out, indentation, true);
  return out.str();
}

} // namespace

TEST(ParamNodeXml, RunInformationFileIsByteExact) {
  Tessaron::Test::TempDir dir;
  NodePtr info = MakeNode("vrtInfo");
  AddChild(info, "eps", 1e-6);
  {
    // Keeps whatever these steps print on std::cerr out of the test log; the inner scope gives the
    // stream back before the checks run.
    Tessaron::Test::StreamCapture err(std::cerr);
    AddChild(info, "warning", std::string("check mesh"), Node::ELEMENT);
    info->ToFile(dir.File("run.info.xml"));
  }
  // The AUTO child eps lands in the opening tag, while the ELEMENT child gets its own line. Its
  // text starts with one blank and an empty line follows it, and both belong to the expected
  // format.
  EXPECT_EQ(Tessaron::Test::ReadFile(dir.File("run.info.xml")),
            "<?xml version=\"1.0\"?>\n"
            "\n"
            "<vrtInfo eps=\"1e-06\">\n"
            "  <warning> check mesh</warning>\n"
            "\n"
            "</vrtInfo>\n");
  std::string output;
  // A second check by a real XML parser, since a literal alone does not prove that the text is
  // well formed. repr makes the leading blank of the warning visible, and 2>&1 brings a Python
  // traceback into the failure message.
  EXPECT_EQ(Tessaron::Test::RunCommand(
                Tessaron::Test::Python() +
                    " -c \"import sys, xml.etree.ElementTree as ET; r = ET.parse(sys.argv[1]).getroot();"
                    " print(r.tag, r.get('eps'), repr(r.find('warning').text))\" " +
                    dir.File("run.info.xml") + " 2>&1",
                &output),
            0)
      << output;
  EXPECT_EQ(output, "vrtInfo 1e-06 ' check mesh'\n");
}

TEST(ParamNodeXml, ValueTexts) {
  struct Case {
    NodePtr node;
    std::string text;
  };
  // The parameter is generic so that each case stores its own C++ type; -7, -7L and 7u are
  // therefore separate cases.
  auto holding = [](auto value) {
    NodePtr n = MakeNode("v");
    n->SetValue(value, false);
    return n;
  };
  // The second value holds markup characters to show that a key-value list is written without
  // escaping, unlike a plain string.
  Node::KeyValueList pairs;
  pairs.Push_back({"a", "1"});
  pairs.Push_back({"b", "<2>"});
  Vector<double> v(3, 0.0);
  v[0] = 1.0;
  v[1] = 0.5;
  v[2] = -2.0;
  // Doubles keep five significant digits, so 123456.0 becomes 1.2346e+05. In strings the markup
  // characters are escaped and double quotes turn into single ones. The value 1 << 40 does not fit
  // into 32 bits, so a narrowing conversion would show. The last case stores only the address of
  // v, which must therefore outlive the loop below.
  const Case cases[] = {
      {holding(1e-6), "1e-06"},
      {holding(0.1), "0.1"},
      {holding(123456.0), "1.2346e+05"},
      {holding(std::complex<double>(1.5, -0.25)), "(1.5,-0.25)"},
      {holding(-7), "-7"},
      {holding(-7L), "-7"},
      {holding(7u), "7"},
      {holding(std::size_t(1) << 40), "1099511627776"},
      {holding(true), "yes"},
      {holding(false), "no"},
      {holding(std::string("a<b>&\"c\" 'd'")), "a&lt;b&gt;&amp;'c' 'd'"},
      {holding(pairs), "a=1 b=<2>"},
      {holding(Node::BulkBlock()), "error in fast bulk block writing"},
      {holding(static_cast<short>(3)), ""}, // a kind without a text form
      {MakeNode("v"), ""},
      {holding(v), v.ToString(2, "", -1)},
      {holding(&v), v.ToString(2, "", -1)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.node->ValueToString(0), c.text);
  // The two vector cases above compare with the vector's own ToString; this literal pins the
  // actual form.
  EXPECT_EQ(holding(v)->ValueToString(0), "[1, 0.5, -2]");
}

TEST(ParamNodeXml, LeafLayouts) {
  NodePtr root = MakeNode("r");
  root->Get("empty");                          // AUTO without value
  // The ELEMENT type keeps this value out of the attributes, and the empty string still leaves one
  // blank between the tags.
  AddChild(root, "blank", std::string(), Node::ELEMENT);
  AddChild(root, "flag", true);
  AddChild(root, "n", 7u);
  AddChild(root, "odd", static_cast<short>(3)); // written with the empty text
  // The comment text follows the child elements in the output, just before the closing tag.
  root->SetComment("c");
  // What decides between attribute and element for an AUTO leaf is whether a value was set, not
  // whether its text is empty: odd becomes an attribute with empty text, while empty becomes a
  // tag.
  EXPECT_EQ(Xml(root), "\n<r flag=\"yes\" n=\"7\" odd=\"\">"
                       "\n  <empty/>"
                       "\n  <blank> </blank>\n"
                       "\n  <!-- c-->"
                       "\n</r>");
}

TEST(ParamNodeXml, BulkBlockLinesAreWrittenVerbatim) {
  NodePtr parent = MakeNode("p");
  NodePtr block = parent->Get("lines");
  Node::BulkBlock* lines = block->GetBulkBlock();
  lines->Push_back("x");
  lines->Push_back("y <raw>");
  // A second call must hand out the same block, or lines added through the first pointer would be
  // lost.
  EXPECT_EQ(block->GetBulkBlock(), lines);
  // The types are settled by hand because the next check looks at the type before anything is
  // written.
  block->SettleNodeTypes();
  EXPECT_EQ(block->GetType(), Node::BULK_BLOCK);
  std::ostringstream out;
  block->WriteXml(out, 2, false);
  // With an indentation of 2 the tags stand at two blanks and the lines at four. The text <raw>
  // passes unescaped, so whoever fills a block must supply valid XML.
  EXPECT_EQ(out.str(), "\n  <lines>\n    x\n    y <raw>\n  </lines>");

  NodePtr taken = MakeNode("t");
  taken->SetValue(std::string("v<"));
  // A node that already has a value refuses to become a bulk block, and the message quotes that
  // value in its escaped form.
  EXPECT_EQ(ErrorOf([&] { taken->GetBulkBlock(); }),
            "cannot provide fast bulk block, value already set to 'v&lt;'");
}

TEST(ParamNodeXml, SettlingWarnings) {
  Tessaron::Test::WarningCatcher warnings;
  NodePtr mixed = MakeNode("mixed");
  mixed->SetValue(std::string("lost"));
  // The path creates both levels, so mixed now has a child element besides its own text.
  mixed->Get("child/leaf")->SetValue(1);
  // The child elements win: the text "lost" is missing from the output and appears only in the
  // warning.
  EXPECT_EQ(Xml(mixed), "\n<mixed>\n  <child leaf=\"1\"/>\n</mixed>");
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0],
            "Node 'mixed' has children AND a non-empty value 'lost'. This is not possible in an xml tree!");

  NodePtr withAttributes = MakeNode("a");
  withAttributes->SetValue(std::string("kept"));
  withAttributes->Get("k")->SetValue(2);
  // Here the only child is an attribute, so the text can stay, yet the same situation still raises
  // a second warning.
  EXPECT_EQ(Xml(withAttributes), "\n<a k=\"2\"> kept</a>\n");
  ASSERT_EQ(warnings.messages.size(), 2u);

  // An AUTO leaf that was settled once stays an attribute.
  NodePtr tree = MakeNode("t");
  NodePtr leaf = tree->Get("leaf");
  leaf->SetValue(1);
  // Called only for its effect on the node types; the text is not needed.
  Xml(tree);
  EXPECT_EQ(leaf->GetType(), Node::ATTRIBUTE);
  // The leaf was settled as an ATTRIBUTE before it got this child, so the next write cannot turn
  // it into an element and warns instead.
  leaf->Get("below")->SetValue(2);
  Xml(tree);
  ASSERT_EQ(warnings.messages.size(), 3u);
  EXPECT_EQ(warnings.messages[2],
            "Node 'leaf' is an ATTRIBUTE and has child nodes. This is not possible in a xml tree!");
}

TEST(ParamNodeXml, MatricesAndTimersAreRaw) {
  NodePtr root = MakeNode("r");
  Matrix<double> m(2, 2);
  m[0][0] = 1.0;
  m[0][1] = 2.0;
  m[1][0] = 3.0;
  m[1][1] = 4.0;
  NodePtr matrix = root->Get("m");
  matrix->SetValue(m);
  auto timer = std::make_shared<Timer>("phase");
  NodePtr timerNode = root->Get("timer");
  timerNode->SetValue(timer);
  const std::string xml = Xml(root);
  EXPECT_EQ(matrix->GetType(), Node::RAW);
  EXPECT_EQ(timerNode->GetType(), Node::RAW);
  // The inner texts come from the matrix and the timer themselves, so this pins only what the tree
  // adds: a line break and two blanks before each raw part. The timer is never started, so it does
  // not run on between the two texts.
  EXPECT_EQ(xml, "\n<r>\n  " + m.ToXmlString("m", 2, true, "") + "\n  " +
                     timer->WriteXmlAttributes("timer") + "\n</r>");
}

// Writes a tree with every layout into plain and compressed files and lets
// Python's XML parser read them back and check the values it sees.
TEST(ParamNodeXml, PythonReadsWrittenFiles) {
  Tessaron::Test::TempDir dir;
  NodePtr root = MakeNode("vrtInfo");
  root->Get("header/grid")->SetValue(std::string("a<b & \"c\""));
  root->Get("header/n")->SetValue(42u);
  root->Get("header/eps")->SetValue(1e-6);
  // APPEND makes a new step each time; the script below expects two of them, with the values 1 and
  // 2 in that order.
  root->Get("process/step", Node::APPEND)->Get("value")->SetValue(1);
  root->Get("process/step", Node::APPEND)->Get("value")->SetValue(2);
  root->Get("summary")->SetComment("a comment");
  NodePtr text = root->Get("summary/text");
  text->SetValue(std::string("x > y"));
  // Without the fixed type this leaf would be written as an attribute, and the script's search for
  // a text element would fail.
  text->SetType(Node::ELEMENT);
  Node::BulkBlock* lines = root->Get("summary/lines")->GetBulkBlock();
  lines->Push_back("1 2 3");
  lines->Push_back("4 5 6");
  std::shared_ptr<Timer> timer = root->Get("summary/timer")->AsTimer();
  timer->Start();
  timer->Stop(); // fixed figures, so all three files hold the same text
  Matrix<double> m(2, 1);
  m[0][0] = 0.5;
  m[1][0] = 1.5;
  root->Get("summary/matrix")->SetValue(m);
  // The ending picks the format and its case matters: .gz is compressed, while .GZ is written as
  // plain text.
  root->ToFile(dir.File("info.xml"));
  root->ToFile(dir.File("info.xml.gz"));
  root->ToFile(dir.File("info.xml.GZ"));

  const std::string script = dir.File("check.py");
  // The parser undoes the escaping of < and &, but the double quotes around c come back as single
  // quotes, so that change is permanent. The block lines are compared after split(), which leaves
  // their indentation out of the check.
  Tessaron::Test::WriteFile(script, R"PY(
import gzip, sys, xml.etree.ElementTree as ET
d = sys.argv[1]
plain = open(d + '/info.xml', 'rb').read()
assert gzip.open(d + '/info.xml.gz').read() == plain, 'gz differs'
assert open(d + '/info.xml.GZ', 'rb').read() == plain, 'GZ is not plain'
r = ET.fromstring(plain)
assert r.tag == 'vrtInfo'
h = r.find('header')
assert h.get('grid') == "a<b & 'c'", h.get('grid')
assert h.get('n') == '42' and h.get('eps') == '1e-06'
assert [e.get('value') for e in r.find('process').findall('step')] == ['1', '2']
s = r.find('summary')
assert s.find('text').text == ' x > y'
assert s.find('lines').text.split() == ['1', '2', '3', '4', '5', '6']
assert s.find('timer').get('calls') == '1'
assert s.find('matrix') is not None
print('ok')
)PY");
  std::string output;
  const int status = Tessaron::Test::RunCommand(
      Tessaron::Test::Python() + " " + script + " " + dir.Path().string() + " 2>&1", &output);
  EXPECT_EQ(status, 0) << output;
  // The script prints ok as its last step, so this output means that each assert before it held.
  EXPECT_EQ(output, "ok\n");
  // gzip itself reads the compressed file.
  EXPECT_EQ(Tessaron::Test::RunCommand("gzip -dc " + dir.File("info.xml.gz") + " | cmp - " +
                                       dir.File("info.xml")),
            0);
}

TEST(ParamNodeXml, UnwritableFileIsReported) {
  Tessaron::Test::WarningCatcher warnings;
  NodePtr root = MakeNode("r");
  // The folder does not exist, so the file cannot be opened; ToFile reports this as a warning and
  // the test simply goes on.
  root->ToFile("/nonexistent-folder/run.info.xml");
  ASSERT_EQ(warnings.messages.size(), 1u);
  EXPECT_EQ(warnings.messages[0], "Could not write the XML file '/nonexistent-folder/run.info.xml'");
  root->ToFile("");
  ASSERT_EQ(warnings.messages.size(), 2u);
  EXPECT_EQ(warnings.messages[1], "The parameter tree 'r' was not written: no file name given");
  // Opening /dev/full works but writing to it fails for lack of space, which covers an error that
  // comes after a successful open. Systems without the device skip this part.
  if (Tessaron::Test::RunCommand("test -w /dev/full") == 0) {
    root->ToFile("/dev/full");
    ASSERT_EQ(warnings.messages.size(), 3u);
    EXPECT_EQ(warnings.messages[2], "Could not write the XML file '/dev/full'");
  }
}

TEST(ParamNodeXml, ThrottledInfoFile) {
  Tessaron::Test::TempDir dir;
  NodePtr root = MakeNode("info");
  root->AttachInfoFile(dir.File("info.xml"), true, true);
  // With an attached file an empty name means that file. The first call writes, the second follows
  // at once and is only counted as rejected.
  root->ToFile("");
  root->ToFile("");
  const InfoFileState* state = root->GetInfoFileState();
  EXPECT_EQ(state->numWrites, 1u);
  EXPECT_EQ(state->numRejects, 1u);
  // The second argument forces the write, so the reject counter stays at 1. The state pointer
  // fetched above sees the new count, so it points at the live counters.
  root->ToFile("", true);
  EXPECT_EQ(state->numWrites, 2u);
  EXPECT_EQ(state->numRejects, 1u);
  // The file holds the counters as the last write stored them.
  const std::string text = Tessaron::Test::ReadFile(dir.File("info.xml"));
  // The counter already includes the write that produced this file: it reads 2 after the second
  // write.
  EXPECT_NE(text.find("infoWriteCounter=\"2\""), std::string::npos) << text;
  EXPECT_NE(text.find("infoRejectCounter=\"1\""), std::string::npos) << text;

  // A state without a file name writes nothing, whatever name is given.
  NodePtr silent = MakeNode("silent");
  silent->AttachInfoFile("", false, false);
  silent->ToFile(dir.File("never.xml"), true);
  EXPECT_FALSE(std::filesystem::exists(dir.File("never.xml")));
}

TEST(ParamNodeXml, RepeatedAttributeNamesStayReadableXml) {
  // The reader factory records every file it opens as one more fileName
  // attribute of the settings node.
  NodePtr hdf5 = MakeNode("hdf5");
  AddChild(hdf5, "fileName", std::string("a.h5"), Node::ATTRIBUTE);
  AddChild(hdf5, "id", std::string("p"), Node::ATTRIBUTE);
  AddChild(hdf5, "fileName", std::string("b.h5"), Node::ATTRIBUTE);
  // XML forbids two attributes of the same name on one tag. The first fileName stays an attribute
  // and the repeated one moves into a child element, although its type was set to ATTRIBUTE.
  EXPECT_EQ(Xml(hdf5), "\n<hdf5 fileName=\"a.h5\" id=\"p\">\n  <fileName> b.h5</fileName>\n\n</hdf5>");
}
