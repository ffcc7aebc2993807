/*
 * Checks how XML text, plain files and gzip files become ParamNode trees, and which errors stop
 * the reading. Most tree checks turn the result into indented text with Dump and compare it with a
 * literal, so names, kinds, values and order are tested together. Failures are compared through
 * ErrorOf, which yields the message, or CaughtBy, which yields the exception and the source file
 * it records. The messages are pinned word for word where the reader's wording is fixed, and by
 * their beginning elsewhere. Input comes from data files, from literals, or from files written to
 * a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "ParamTestSupport.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;
using Node = ParamNode;
using NodePtr = std::shared_ptr<ParamNode>;
namespace fs = std::filesystem;

namespace {

//! One line per node: name, kind (E element, A attribute, other kinds by
//! number) and the value when there is one; children indented below.
std::string Dump(const NodePtr& node, int indent = 0) {
  std::string kind = node->GetType() == Node::ELEMENT     ? "E"
                     : node->GetType() == Node::ATTRIBUTE ? "A"
                                                          : std::to_string(node->GetType());
  std::string line = std::string(indent, ' ') + node->GetName() + "[" + kind + "]";
  // A node without a value prints no "=''" part. This keeps "no value set" apart from "value is
  // the empty string", a difference several expected trees rely on.
  if (node->HasValue())
    line += "='" + node->As<std::string>() + "'";
  line += "\n";
  for (const NodePtr& child : node->GetChildren())
    line += Dump(child, indent + 1);
  return line;
}

//! Every node holds a string value or none and looks missing children up
//! with MUST_EXIST.
void ExpectReaderNodes(const NodePtr& node) {
  EXPECT_EQ(node->GetDefaultAction(), Node::MUST_EXIST) << node->GetName();
  if (node->HasValue()) {
    // The pointer form of any_cast returns null for another type instead of throwing, so a wrong
    // type shows up as a failed check that names the node.
    EXPECT_NE(std::any_cast<std::string>(&node->GetAnyValue()), nullptr) << node->GetName();
  }
  for (const NodePtr& child : node->GetChildren()) {
    // The link back to the parent must be the very node the child was reached from.
    EXPECT_EQ(child->GetParent(), node);
    ExpectReaderNodes(child);
  }
}

std::string Parse(const std::string& text) { return Dump(Xerces::ParseString(text)); }

// Compresses with Python's gzip module, so the reader is tested on data that its own code did not
// produce. The paths enter the command without quotes and must hold no blanks. The target name is
// returned even when the command fails, after the failure has been recorded.
std::string GzipCopy(const std::string& source, const std::string& target) {
  const std::string command = Tessaron::Test::Python() +
                              " -c \"import gzip,shutil,sys; shutil.copyfileobj(open(sys.argv[1],'rb'),"
                              " gzip.open(sys.argv[2],'wb'))\" " +
                              source + " " + target;
  EXPECT_EQ(Tessaron::Test::RunCommand(command), 0) << command;
  return target;
}

// The tree expected for params.xml, in the format of Dump with one blank per level. Attributes
// stand before child elements, and the regions have no value while their parent domain has an
// empty one.
const char* const paramsTree =
    "simulation[E]=''\n"
    " Author[A]='me'\n"
    " name[A]='plate'\n"
    " version[A]='2'\n"
    " domain[E]=''\n"
    "  geometry[A]='plate.h5'\n"
    "  region[E]\n"
    "   id[A]='1'\n"
    "   name[A]='steel'\n"
    "  region[E]\n"
    "   id[A]='2'\n"
    "   name[A]='air'\n"
    " solver[E]='cg'\n"
    " tol[E]='1e-6'\n"
    " note[E]='a & b < c'\n"
    " text[E]='last'\n"
    "  br[E]\n"
    " code[E]\n";

} // namespace

TEST(Xerces, TextAndMixedContent) {
  struct Case {
    const char* xml;
    const char* tree;
  };
  // Text is trimmed at both ends but kept as it is inside. With several runs of text the last one
  // that is not blank wins, as in x<b/>y, which gives y. White space alone sets an empty value,
  // whereas CDATA, comments and processing instructions set none.
  const Case cases[] = {
      {"<a> x </a>", "a[E]='x'\n"},
      {"<a>x<b/>y</a>", "a[E]='y'\n b[E]\n"},
      {"<a>x<b/></a>", "a[E]='x'\n b[E]\n"},
      {"<a>\n  <b>1</b>\n</a>", "a[E]=''\n b[E]='1'\n"},
      {"<a><![CDATA[x]]></a>", "a[E]\n"},
      {"<a><!-- c --></a>", "a[E]\n"},
      {"<a><?pi data?></a>", "a[E]\n"},
      {"<a>x &amp; y</a>", "a[E]='x & y'\n"},
      {"<a>line one\n  line two\t</a>", "a[E]='line one\n  line two'\n"},
      {"<a>\xc3\xbc</a>", "a[E]='\xc3\xbc'\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(c.xml), c.tree) << c.xml;
}

TEST(Xerces, AttributesComeFirstInNameOrder) {
  // The attributes come out sorted by name, not in document order, and their values are trimmed
  // like text: " 2 " becomes 2.
  EXPECT_EQ(Parse("<a m=\" 2 \" k=\"1\"><b/></a>"), "a[E]\n k[A]='1'\n m[A]='2'\n b[E]\n");
  // The order is by character code, so the upper-case B comes before a.
  EXPECT_EQ(Parse("<a z=\"1\" B=\"2\" a=\"3\"/>"), "a[E]\n B[A]='2'\n a[A]='3'\n z[A]='1'\n");
  EXPECT_EQ(Parse("<a e=\"\"/>"), "a[E]\n e[A]=''\n");
  // Prefixes stay part of the names, and the namespace declaration itself appears as an attribute
  // node.
  EXPECT_EQ(Parse("<p:a xmlns:p=\"urn:x\" p:k=\"v\"><p:b/></p:a>"),
            "p:a[E]\n p:k[A]='v'\n xmlns:p[A]='urn:x'\n p:b[E]\n");
}

TEST(Xerces, FileAndItsGzipCopyGiveTheSameTree) {
  Tessaron::Test::TempDir dir;
  const std::string plain = Tessaron::Test::DataFile("ParamHandling/params.xml");
  const NodePtr fromFile = Xerces::ParseFile(plain);
  EXPECT_EQ(Dump(fromFile), paramsTree);
  ExpectReaderNodes(fromFile);
  // The same content now goes through the two other ways in: decompressed from a .gz file, and
  // handed over as a string. All three must agree with one expected tree.
  const std::string gz = GzipCopy(plain, dir.File("params.xml.gz"));
  EXPECT_EQ(Dump(Xerces::ParseFile(gz)), paramsTree);
  EXPECT_EQ(Dump(Xerces::ParseString(Tessaron::Test::ReadFile(plain))), paramsTree);
}

TEST(Xerces, ReadTreeAnswersLookups) {
  const NodePtr root = Xerces::ParseFile(Tessaron::Test::DataFile("ParamHandling/params.xml"));
  // By-value lookups take child names, not paths.
  EXPECT_EQ(root->GetByVal("domain/region", "name", "air", Node::PASS), nullptr);
  // Selects the region whose name is "air", the second of the two in paramsTree, which is why its
  // id is 2 below.
  const NodePtr air = root->Get("domain")->GetByVal("region", "name", "air");
  // An ASSERT, because the next line dereferences the node.
  ASSERT_TRUE(air);
  EXPECT_EQ(air->Get("id")->As<UInt>(), 2u);
  EXPECT_EQ(root->Get("tol")->As<double>(), 1e-6);
  // The 3 children counted in the message are the geometry attribute and the two region elements,
  // so attributes count as children too.
  EXPECT_EQ(ErrorOf([&] { root->Get("domain/missing"); }),
            "None of the 3 childs of element 'domain' has a child 'missing' ");
}

TEST(Xerces, DocumentStructureErrors) {
  // Comments and processing instructions beside the root element count as children of the
  // document: a comment and <a/> make 2, and the next case with an instruction, <a/> and a comment
  // makes 3.
  EXPECT_EQ(ErrorOf([] { Xerces::ParseString("<!-- c --><a/>"); }),
            "document root has 2 children, expected 1");
  EXPECT_EQ(ErrorOf([] { Xerces::ParseString("<?pi x?><a/><!-- after -->"); }),
            "document root has 3 children, expected 1");
  // This error records the reader's own source file, unlike the parser errors and file checks
  // below, which record NO_FILENAME.
  const Exception e = Tessaron::Test::CaughtBy([] { Xerces::ParseString("<a/><!-- c -->"); });
  EXPECT_EQ(e.GetFile(), "DataInOut/ParamHandling/Xerces.cc");
}

TEST(Xerces, MalformedTextIsAFatalError) {
  std::string out;
  std::string message;
  {
    // The capture sits in its own block so that it has ended before the second one on std::cout
    // begins.
    Tessaron::Test::StreamCapture capture(std::cout);
    message = ErrorOf([] { Xerces::ParseString("<a><b></a>"); });
    out = capture.Text();
  }
  EXPECT_EQ(out, "Xerces::EventHandler::fatalError\n");
  // Column 9 is the a in </a>: <a> takes columns 1 to 3, <b> 4 to 6, and "</" 7 and 8. The error
  // is placed where the name b was expected.
  EXPECT_EQ(message, "XML parsing error: 'expected end of tag 'b''\n"
                     "file: 'no-file' line: 1 column: 9\n"
                     "schema: 'no-schema'");
  Tessaron::Test::StreamCapture capture(std::cout);
  const Exception e = Tessaron::Test::CaughtBy([] { Xerces::ParseString(""); });
  EXPECT_EQ(e.GetFile(), "NO_FILENAME");
  // Calling rfind with position 0 is a test for a prefix. The parser's own words for empty input
  // are left open.
  EXPECT_EQ(e.GetMsg().rfind("XML parsing error: '", 0), 0u) << e.GetMsg();
}

TEST(Xerces, FileErrorsNameTheFile) {
  Tessaron::Test::TempDir dir;
  Tessaron::Test::StreamCapture capture(std::cout);
  // An empty name is refused with its own message, apart from that of a name that points to no
  // file.
  EXPECT_EQ(ErrorOf([] { Xerces::ParseFile(""); }), "xml file name must not be empty");
  const std::string missing = dir.File("missing.xml");
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(missing); }), "xml file " + missing + " doesn't exist");
  EXPECT_EQ(Tessaron::Test::CaughtBy([&] { Xerces::ParseFile(missing); }).GetFile(), "NO_FILENAME");
  EXPECT_EQ(Tessaron::Test::CaughtBy([] { Xerces::ParseFile(""); }).GetFile(), "NO_FILENAME");
  // For a plain file the schema is checked first.
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile("", dir.File("none.xsd")); }),
            "schema file " + dir.File("none.xsd") + " doesn't exist");

  const std::string broken = dir.File("broken.xml");
  Tessaron::Test::WriteFile(broken, "<a>\n<b>\n</a>\n");
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(broken); }),
            "XML parsing error: 'expected end of tag 'b''\n"
            "file: '" + broken + "' line: 3 column: 3\n"
            "schema: 'no-schema'");
  // A compressed file is parsed from memory: its messages show no file.
  const std::string gz = GzipCopy(broken, dir.File("broken.xml.gz"));
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(gz); }),
            "XML parsing error: 'expected end of tag 'b''\n"
            "file: 'no-file' line: 3 column: 3\n"
            "schema: 'no-schema'");
  // Only a lower-case ".gz" means compressed data.
  const std::string upper = dir.File("data.XML.GZ");
  // The copy holds gzip bytes under a name that counts as plain. The reader hands them to the XML
  // parser as they are, which fails and names the file, whereas the .gz route would say no-file.
  fs::copy_file(gz, upper);
  const std::string text = ErrorOf([&] { Xerces::ParseFile(upper); });
  EXPECT_EQ(text.rfind("XML parsing error: '", 0), 0u) << text;
  EXPECT_NE(text.find("file: '" + upper + "'"), std::string::npos) << text;
}

TEST(Xerces, GzipInputErrors) {
  Tessaron::Test::TempDir dir;
  const std::string missing = dir.File("missing.xml.gz");
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(missing); }), "xml file " + missing + " doesn't exist");
  const std::string notGzip = dir.File("plain.xml.gz");
  // Well-formed XML under a .gz name: the suffix alone decides that the content is decompressed,
  // so it must fail as gzip data and not be read as text.
  Tessaron::Test::WriteFile(notGzip, "<a/>");
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(notGzip); }).rfind("gzip file '" + notGzip + "' is not valid gzip data", 0), 0u);

  const std::string params = Tessaron::Test::DataFile("ParamHandling/params.xml");
  const std::string gz = GzipCopy(params, dir.File("params.xml.gz"));
  const std::string whole = Tessaron::Test::ReadFile(gz);
  const std::string truncated = dir.File("truncated.xml.gz");
  // A gzip file ends with 8 bytes of checksum and length. Cutting 12 removes those and the last 4
  // bytes before them, so the damage reaches the compressed data too.
  Tessaron::Test::WriteFile(truncated, whole.substr(0, whole.size() - 12));
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(truncated); }).rfind("gzip file '" + truncated + "'", 0), 0u);

  // Decompression stops at the size limit.
  const std::uint64_t size = Tessaron::Test::ReadFile(params).size();
  // The limit is inclusive: exactly as many bytes as the text holds is accepted, and one byte less
  // is refused.
  EXPECT_EQ(Xerces::ReadGzipFile(gz, size), Tessaron::Test::ReadFile(params));
  EXPECT_EQ(ErrorOf([&] { Xerces::ReadGzipFile(gz, size - 1); }),
            "gzip file '" + gz + "' holds more than " + std::to_string(size - 1) +
                " bytes of XML text; it is not read");
  // This is 2^30, or 1 GiB of decompressed text.
  EXPECT_EQ(Xerces::maxGzipBytes, 1073741824u);

  // The reader's own refusals name the compressed file.
  const std::string doctype = dir.File("doctype.xml");
  Tessaron::Test::WriteFile(doctype, "<!DOCTYPE a><a/>");
  const std::string gzDoctype = GzipCopy(doctype, dir.File("doctype.xml.gz"));
  // Though a compressed file is parsed from memory, this refusal gives its path, where ParseString
  // would show '- memory xml -'.
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(gzDoctype); }),
            "Error parsing '" + gzDoctype + "' -> 'the document has a document type declaration "
            "(DOCTYPE); DTDs and entity declarations are not read'");
}

TEST(Xerces, SchemaValidation) {
  const std::string schema = Tessaron::Test::DataFile("ParamHandling/run.xsd");
  const std::string valid = Tessaron::Test::DataFile("ParamHandling/run-valid.xml");
  const std::string invalid = Tessaron::Test::DataFile("ParamHandling/run-invalid.xml");
  // With a schema, white space between elements is ignorable and sets nothing.
  EXPECT_EQ(Dump(Xerces::ParseFile(valid, schema, "urn:vrttool:test")),
            "run[E]\n mode[A]='convert'\n xmlns[A]='urn:vrttool:test'\n"
            " steps[E]='3'\n label[E]='plate run'\n");
  // Without one the same file reads, white space included.
  EXPECT_EQ(Dump(Xerces::ParseFile(valid)),
            "run[E]=''\n mode[A]='convert'\n xmlns[A]='urn:vrttool:test'\n"
            " steps[E]='3'\n label[E]='plate run'\n");
  // Without a schema the value -3 is just text and reads normally. This shows that the error below
  // comes from validation and not from the file's syntax.
  EXPECT_EQ(Dump(Xerces::ParseFile(invalid)).find("steps[E]='-3'") != std::string::npos, true);
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseFile(invalid, schema, "urn:vrttool:test"); }),
            "XML parsing error: 'value '-3' must be greater than or equal to minInclusive facet value '1''\n"
            "file: '" + invalid + "' line: 3 column: 20\n"
            "schema: '" + schema + "'");
  // The text route validates as well. The start tag is 30 characters long, so column 31 lies right
  // behind it, where the absence of mode is noticed.
  EXPECT_EQ(ErrorOf([&] {
              Xerces::ParseString("<run xmlns=\"urn:vrttool:test\"><steps>1</steps></run>", schema,
                                  "urn:vrttool:test");
            }),
            "XML parsing error: 'missing required attribute 'mode''\n"
            "file: 'no-file' line: 1 column: 31\n"
            "schema: '" + schema + "'");
}

TEST(Xerces, SchemaPathsWithBlanksAndRelativeNames) {
  Tessaron::Test::TempDir dir;
  // Blanks separate the entries of a schema location list, so a path holding one must reach the
  // parser in a form that does not split there.
  const fs::path folder = dir.Path() / "my schemas";
  fs::create_directories(folder);
  fs::copy_file(Tessaron::Test::DataFile("ParamHandling/run.xsd"), folder / "run.xsd");
  const std::string valid = Tessaron::Test::DataFile("ParamHandling/run-valid.xml");
  const std::string invalid = Tessaron::Test::DataFile("ParamHandling/run-invalid.xml");
  const std::string blanks = (folder / "run.xsd").string();
  EXPECT_NO_THROW(Xerces::ParseFile(valid, blanks, "urn:vrttool:test"));
  // The counterpart to the line above: a schema that was silently not applied would let the valid
  // file pass, but it would let this one pass too.
  EXPECT_NE(ErrorOf([&] { Xerces::ParseFile(invalid, blanks, "urn:vrttool:test"); }), "no error");
  // A relative schema name is taken from the current folder, as it is checked.
  const std::string relative = fs::relative(blanks).string();
  // The same pair of checks as above, so a relative name must both be found and take effect.
  EXPECT_NO_THROW(Xerces::ParseFile(valid, relative, "urn:vrttool:test"));
  EXPECT_NE(ErrorOf([&] { Xerces::ParseFile(invalid, relative, "urn:vrttool:test"); }), "no error");
}

TEST(Xerces, WarningElementsPrintWhileRead) {
  // The capture must exist before the parse, because the message is printed during reading and not
  // when the node is looked up.
  Tessaron::Test::StreamCapture err(std::cerr);
  const NodePtr root = Xerces::ParseString("<a><warning>take care</warning></a>");
  EXPECT_EQ(err.Text(), "\nWARNING: take care\n");
  // Printing does not consume the element; it stays in the tree like any other.
  EXPECT_EQ(root->Get("warning")->As<std::string>(), "take care");
}

TEST(Xerces, NestingIsBounded) {
  // Builds a chain of nested elements without text: three levels give <a><a><a></a></a></a>.
  auto nested = [](UInt levels) {
    std::string text;
    for (UInt i = 0; i < levels; ++i)
      text += "<a>";
    for (UInt i = 0; i < levels; ++i)
      text += "</a>";
    return text;
  };
  NodePtr node = Xerces::ParseString(nested(Xerces::maxDepth));
  // Counting starts at 1 because the root element is itself a level. Exactly maxDepth levels must
  // still be read.
  UInt depth = 1;
  while (node->HasChildren()) {
    node = node->GetOnlyChild();
    ++depth;
  }
  EXPECT_EQ(depth, Xerces::maxDepth);
  // The number 1000 is written out here, so a change of maxDepth must be made in this text as
  // well.
  const std::string tooDeep = "Error parsing '- memory xml -' -> 'elements are nested deeper than 1000 levels'";
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseString(nested(Xerces::maxDepth + 1)); }), tooDeep);
  // Far beyond the limit the answer must be the same clean refusal as for one level too many.
  EXPECT_EQ(ErrorOf([&] { Xerces::ParseString(nested(50000)); }), tooDeep);
  // Empty elements do not add up.
  std::string wide = "<a>";
  for (int i = 0; i < 3000; ++i)
    wide += "<b/>";
  wide += "</a>";
  // 3000 siblings are three times the allowed depth, so they are only accepted if the depth
  // counter goes down again at the end of each empty element.
  EXPECT_EQ(Xerces::ParseString(wide)->Count("b"), 3000u);
}

TEST(Xerces, AddParentheses) {
  // Parentheses are added without looking at the content, so an empty string gives a bare pair.
  EXPECT_EQ(AddParentheses("0.0"), "(0.0)");
  EXPECT_EQ(AddParentheses(""), "()");
}
