/*
 * Reads an XML document with xerces-c and turns its DOM into a tree of ParamNode objects.
 * ParseFile and ParseString create a local reader, give it a source and call GetParamNode, which
 * runs ParseDocument and then ConvertNode. ParseDocument sets up a new parser for each run;
 * Parser, EventHandler and EntityGuard keep a plain pointer back to the reader, which supplies the
 * names for their messages. Text enters the parser through XmlText and leaves it through
 * Transcode. The library is started in the constructor and ended in the destructor, so parser
 * objects must stay within that span.
 */
#include "DataInOut/ParamHandling/Xerces.hh"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <typeinfo>

#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace fs = std::filesystem;
using namespace xercesc;

namespace Tessaron {

namespace {

//! A narrow text as parser text, released with the object.
class XmlText {
public:
  // The transcoder allocates the text, so it has to go back through XMLString::release in the
  // destructor.
  explicit XmlText(const std::string& text) : text_(XMLString::transcode(text.c_str())) {}
  ~XmlText() { XMLString::release(&text_); }
  // Not copyable, since two objects would release the same text.
  XmlText(const XmlText&) = delete;
  XmlText& operator=(const XmlText&) = delete;
  // The pointer is valid only while the object lives. A temporary in a call argument lasts until
  // the full expression ends, long enough for the call itself.
  operator const XMLCh*() const { return text_; }

private:
  XMLCh* text_;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Trim(const std::string& text) {
  const std::locale loc;
  std::string::size_type first = 0;
  std::string::size_type last = text.size();
  // Both loops stop where the bounds meet, so a text of blanks alone gives an empty result.
  while (first < last && std::isspace(text[first], loc))
    ++first;
  while (last > first && std::isspace(text[last - 1], loc))
    --last;
  return text.substr(first, last - first);
}

// A schema location is a blank-separated list of namespace and file, so a blank inside the path
// would split it. /my dir/a.xsd becomes /my%20dir/a.xsd; LocalPath turns it back through
// PercentDecode.
std::string ReplaceBlanks(const std::string& text) {
  std::string out;
  for (const char c : text)
    out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

//! "%20" and the like back to their characters.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    // Decodes only a percent sign followed by two hex digits, which also keeps stoi from throwing;
    // the text 50% stays as it is. In a%20b the index skips both digits and goes on at b.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

//! A local file path for a "file:" URL or a plain path; false for any other
//! URL scheme (http, ftp, ...).
bool LocalPath(const std::string& location, std::string& path) {
  std::string rest = location;
  if (rest.compare(0, 7, "file://") == 0)
    rest = rest.substr(7);
  else if (rest.compare(0, 5, "file:") == 0)
    rest = rest.substr(5);
  else {
    std::string::size_type i = 0;
    while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) ||
                               rest[i] == '+' || rest[i] == '.' || rest[i] == '-'))
      ++i;
    if (i > 0 && i < rest.size() && rest[i] == ':')
      return false;
  }
  path = PercentDecode(rest);
  return true;
}

[[noreturn]] void RaiseDepthError(const std::string& source) {
  RaiseError("Error parsing '" << source << "' -> 'elements are nested deeper than "
             << Xerces::maxDepth << " levels'");
}

} // namespace

// ---------------------------------------------------------------------------
// The error handler: parse errors become Exceptions naming the file.

class Xerces::EventHandler : public ErrorHandler {
public:
  explicit EventHandler(const Xerces* reader) : reader_(reader) {}
  ~EventHandler() override = default;

  void warning(const SAXParseException& e) override {
    std::ostringstream msg;
    msg << "WARN parsing the xml file '" << reader_->GetFileName() << "' in line "
        << static_cast<std::uint64_t>(e.getLineNumber()) << ", column "
        << static_cast<std::uint64_t>(e.getColumnNumber()) << "\n-> '"
        << Transcode(e.getMessage()) << "'\n schema: '"
        << (reader_->GetSchemaFile().empty() ? "<no-schema>" : reader_->GetSchemaFile())
        << "'";
    // A warning is only printed, and parsing goes on.
    std::cerr << msg.str() << std::endl;
  }

  // Raises from within the parser's callback, so parsing ends at the first error, including a
  // violation of the schema.
  void error(const SAXParseException& e) override {
    const std::string& file = reader_->GetFileName();
    const std::string& schema = reader_->GetSchemaFile();
    RaisePlainError("XML parsing error: '" << Transcode(e.getMessage()) << "'\n"
                    << "file: '" << (file.empty() ? "no-file" : file) << "'"
                    << " line: " << static_cast<std::uint64_t>(e.getLineNumber())
                    << " column: " << static_cast<std::uint64_t>(e.getColumnNumber()) << "\n"
                    << "schema: '" << (schema.empty() ? "no-schema" : schema) << "'");
  }

  void fatalError(const SAXParseException& e) override {
    std::cout << "Xerces::EventHandler::fatalError\n";
    // Flushed so that the line is out before error raises.
    std::cout.flush();
    error(e);
  }

  // Nothing to reset, as the handler keeps no record of earlier errors.
  void resetErrors() override {}

private:
  const Xerces* reader_;
};

// ---------------------------------------------------------------------------
// The DOM parser, refusing document type declarations and deep nesting.
// A document with a DOCTYPE never reads into a tree (it has two document
// children); refusing it before its declarations are read keeps external
// entities, external DTDs and entity expansion out entirely. Nesting is
// counted while scanning, so a deeply nested document stops early instead of
// being built (slowly) as a DOM.

class Xerces::Parser : public XercesDOMParser {
public:
  explicit Parser(const Xerces* reader)
      : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr), reader_(reader) {}

  void doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                   const bool) override {
    RaiseError("Error parsing '" << reader_->GetSourceName()
               << "' -> 'the document has a document type declaration (DOCTYPE); "
               << "DTDs and entity declarations are not read'");
  }

  void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                    const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count,
                    const bool isEmpty, const bool isRoot) override {
    // Tested before the base class builds the element, so an element beyond the limit never
    // reaches the DOM. Level maxDepth itself is still accepted.
    if (++depth_ > maxDepth)
      RaiseDepthError(reader_->GetSourceName());
    // The base class may report the end of an empty element through endElement during its own
    // call. Comparing with this value shows whether the count has already dropped; lowering it
    // twice would let later elements nest too deep. An empty element at level 4 raises the count
    // from 3 to 4 and leaves it at 3.
    const UInt before = depth_;
    XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty, isRoot);
    if (isEmpty && depth_ == before)
      --depth_; // an empty element has no end event of its own
  }

  void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                  const XMLCh* const prefix) override {
    --depth_;
    XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
  }

private:
  const Xerces* reader_;
  // Starts at zero for each document, because ParseDocument creates a new Parser every time, even
  // after a parse that broke off halfway.
  UInt depth_ = 0;
};

// ---------------------------------------------------------------------------
// Resolves schemas from the folder of the given schema file only; every other
// external resource (entities, DTDs, schemas elsewhere, any network URL) is
// refused, so the parser never opens it.

class Xerces::EntityGuard : public XMLEntityResolver {
public:
  EntityGuard(const Xerces* reader, const std::string& schemaFile) : reader_(reader) {
    // Without a schema file the folder stays empty, and resolveEntity then refuses every request.
    // Resolving links and dots here makes the folder comparable with the paths resolved there.
    if (!schemaFile.empty())
      schemaDir_ = fs::weakly_canonical(fs::absolute(schemaFile)).parent_path();
  }

  // Either returns a new source, which the parser takes over and deletes, or raises. It never
  // returns null, so the parser gets no chance to look for the resource by itself.
  InputSource* resolveEntity(XMLResourceIdentifier* resource) override {
    const std::string systemId = Transcode(resource->getSystemId());
    const XMLResourceIdentifier::ResourceIdentifierType type =
        resource->getResourceIdentifierType();
    const bool schema = type == XMLResourceIdentifier::SchemaGrammar ||
                        type == XMLResourceIdentifier::SchemaImport ||
                        type == XMLResourceIdentifier::SchemaInclude ||
                        type == XMLResourceIdentifier::SchemaRedefine;
    std::string path;
    if (schema && !schemaDir_.empty() && LocalPath(systemId, path)) {
      fs::path file(path);
      std::string base;
      if (file.is_relative() && LocalPath(Transcode(resource->getBaseURI()), base) && !base.empty())
        file = fs::path(base).parent_path() / file;
      // Resolved before the comparison, so that /s/../x.xsd is judged as /x.xsd.
      file = fs::weakly_canonical(fs::absolute(file));
      // Compares whole path components: when the schema folder is used up first, the file lies in
      // it or in a subfolder. With the folder /s, /s/parts/a.xsd passes but /s2/a.xsd does not,
      // although the plain text begins alike.
      const auto mismatch = std::mismatch(schemaDir_.begin(), schemaDir_.end(), file.begin(), file.end());
      if (mismatch.first == schemaDir_.end())
        return new LocalFileInputSource(XmlText(file.string()));
    }
    RaiseError("Error parsing '" << reader_->GetSourceName() << "' -> 'the external "
               << (schema ? "schema '" : "resource '") << systemId
               << "' is not loaded; only schemas in the folder of the given schema file are read'");
  }

private:
  const Xerces* reader_;
  fs::path schemaDir_;
};

// ---------------------------------------------------------------------------

Xerces::Xerces(const std::string& schemaFile, const std::string& schemaNamespace) {
  // Checked before Initialize, because a constructor that raises gets no destructor call, and
  // Terminate would then be missing for a library already started.
  if (!schemaFile.empty() && !fs::exists(fs::absolute(schemaFile)))
    RaiseError("schema file " << schemaFile << " doesn't exist");
  schemaFile_ = schemaFile;
  schemaNamespace_ = schemaNamespace;
  try {
    // Initialize and Terminate are counted by the library, so several readers can exist side by
    // side as long as the calls stay paired.
    XMLPlatformUtils::Initialize("en_US");
  } catch (const XMLException& e) {
    RaiseError("Error initializing xerces-c" << Transcode(e.getMessage()));
  }
}

Xerces::~Xerces() {
  // Everything made with the library goes before Terminate. The parser goes before the entity
  // guard and the security manager, to which it holds plain pointers.
  eventHandler_.reset();
  parser_.reset(); // releases the DOM
  memorySource_.reset();
  entityGuard_.reset();
  securityManager_.reset();
  XMLPlatformUtils::Terminate();
}

void Xerces::SetXmlFile(const std::string& fileName) {
  if (fileName.empty())
    RaisePlainError("xml file name must not be empty");
  if (!fs::exists(fs::absolute(fileName)))
    RaisePlainError("xml file " << fileName << " doesn't exist");
  RequireRegularFile(fileName, "XML file");
  // Reached only after all checks, so a refused name leaves the previous source in place. Dropping
  // the memory source keeps just one source active.
  fileName_ = fileName;
  sourceName_ = fileName;
  memorySource_.reset();
}

void Xerces::SetXmlString(const std::string& xmlText) {
  // The source refers to the bytes of xmlText without copying them, so the caller's string must
  // stay alive and unchanged until parsing is done.
  memorySource_ = std::make_unique<MemBufInputSource>(
      reinterpret_cast<const XMLByte*>(xmlText.data()), xmlText.size(), "- memory xml -");
  // ParseDocument prefers a file name over the memory source, so an old name has to be cleared
  // here.
  fileName_.clear();
  sourceName_ = "- memory xml -";
}

DOMElement* Xerces::ParseDocument() {
  // Replacing the parser frees the DOM of an earlier run; elements returned by that run are
  // invalid from here on.
  parser_ = std::make_unique<Parser>(this);
  parser_->setIncludeIgnorableWhitespace(false);
  parser_->setDoNamespaces(true);
  // Entity text would otherwise sit below reference nodes, a kind that ConvertNodeAt passes over.
  parser_->setCreateEntityReferenceNodes(false);
  if (!schemaFile_.empty()) {
    parser_->setValidationScheme(XercesDOMParser::Val_Always);
    parser_->setDoSchema(true);
    parser_->setValidationSchemaFullChecking(true);
    // The absolute path, as checked by the constructor; a relative one would
    // be resolved against the document's folder instead.
    const std::string location =
        schemaNamespace_ + " " + ReplaceBlanks(fs::absolute(schemaFile_).string());
    // The text is one pair of namespace and file, which is the form the parser expects.
    parser_->setExternalSchemaLocation(XmlText(location));
  } else {
    parser_->setDoSchema(false);
    parser_->setValidationSchemaFullChecking(false);
  }
  // Hardening for documents made elsewhere.
  parser_->setLoadExternalDTD(false);
  parser_->setDisableDefaultEntityResolution(true);
  // The parser does not take over the guard, the security manager or the error handler. Members
  // hold them so that they last as long as parser_ uses them.
  entityGuard_ = std::make_unique<EntityGuard>(this, schemaFile_);
  parser_->setXMLEntityResolver(entityGuard_.get());
  securityManager_ = std::make_unique<SecurityManager>();
  securityManager_->setEntityExpansionLimit(10000);
  parser_->setSecurityManager(securityManager_.get());

  eventHandler_ = std::make_unique<EventHandler>(this);
  parser_->setErrorHandler(eventHandler_.get());

  try {
    if (!fileName_.empty())
      parser_->parse(LocalFileInputSource(XmlText(fileName_)));
    else if (memorySource_)
      parser_->parse(*memorySource_);
    else
      RaisePlainError("xml file name must not be empty");
  } catch (const XMLException& e) {
    RaiseError("Error parsing '" << fileName_ << "' -> '" << Transcode(e.getMessage()) << "'");
  } catch (const DOMException& e) {
    std::ostringstream msg;
    msg << "DOM error in '" << fileName_ << "': DOMException.code = " << e.code;
    // One element more than the length passed below, leaving room for the terminating zero.
    XMLCh text[2048];
    if (DOMImplementation::loadDOMExceptionMsg(e.code, text, 2047))
      msg << " Message is: " << Transcode(text);
    RaiseError(msg.str());
  } catch (const OutOfMemoryException&) {
    // Needs its own handler because this exception type is not derived from XMLException.
    RaiseError("Error parsing '" << GetSourceName() << "' -> 'out of memory'");
  }

  DOMDocument* doc = parser_->getDocument();
  DOMNodeList* children = doc->getChildNodes();
  // Comments and processing instructions beside the root element count as children too, so a
  // document that has them at the top level is refused.
  if (children->getLength() != 1)
    RaiseError("document root has " << children->getLength() << " children, expected 1");
  DOMNode* child = children->item(0);
  if (child->getNodeType() != DOMNode::ELEMENT_NODE)
    RaiseError("root node type is " << child->getNodeType());
  // The element belongs to parser_. ConvertNodeAt compares nodes with this pointer to recognise
  // the root.
  rootElement_ = static_cast<DOMElement*>(child);
  return rootElement_;
}

// The tree holds converted copies of all names and texts, so it outlives the DOM and the reader.
// ParseFile and ParseString depend on that, since their reader is local.
std::shared_ptr<ParamNode> Xerces::GetParamNode() {
  ParseDocument();
  auto root = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  ConvertNode(rootElement_, root);
  return root;
}

void Xerces::ConvertNode(DOMNode* domNode, const std::shared_ptr<ParamNode>& node) {
  ConvertNodeAt(domNode, node, 0);
}

// For the root element, node is the tree node to fill; for any other element or attribute it is
// the parent that receives a new child. For a text, node is the owner whose value is set.
void Xerces::ConvertNodeAt(DOMNode* domNode, const std::shared_ptr<ParamNode>& node,
                           UInt depth) {
  switch (domNode->getNodeType()) {
  case DOMNode::ELEMENT_NODE:
  case DOMNode::ATTRIBUTE_NODE: {
    // The root element is level 1; the scan already bounds this, the check
    // keeps the recursion bounded for any DOM.
    if (depth >= maxDepth)
      RaiseDepthError(GetSourceName());
    std::shared_ptr<ParamNode> current = node;
    if (domNode != rootElement_) {
      const bool attribute = domNode->getNodeType() == DOMNode::ATTRIBUTE_NODE;
      current = std::make_shared<ParamNode>(ParamNode::MUST_EXIST,
                                            attribute ? ParamNode::ATTRIBUTE : ParamNode::ELEMENT);
      node->AddChild(current);
    }
    current->SetName(Transcode(domNode->getNodeName()));
    // Attributes pass on the same depth, as they add no nesting; the deepest accepted element can
    // therefore still have them. Their values arrive through the loop below, as text children of
    // the attribute node.
    if (DOMNamedNodeMap* attributes = domNode->getAttributes())
      for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        ConvertNodeAt(attributes->item(i), current, depth);
    for (DOMNode* child = domNode->getFirstChild(); child; child = child->getNextSibling())
      ConvertNodeAt(child, current, depth + 1);
    break;
  }
  case DOMNode::TEXT_NODE:
    // Trimming removes the blank that WriteXml puts before a value, so "> 5" is read back as 5.
    // Whitespace between child elements shrinks to an empty text, for which SettleNodeTypes gives
    // no warning.
    node->SetValue(Trim(Transcode(domNode->getNodeValue())), true);
    break;
  default: // comments, CDATA sections, processing instructions: not part of the tree
    break;
  }
}

std::string Xerces::Transcode(const XMLCh* text) {
  if (!text)
    return std::string();
  try {
    // Converts to the local code page. The library allocates the result, so it is copied and
    // released at once.
    char* narrow = XMLString::transcode(text);
    std::string result(narrow ? narrow : "");
    XMLString::release(&narrow);
    return result;
  } catch (const XMLException& e) {
    // After the warning, control leaves the handler and continues with the ASCII conversion below;
    // only a successful first attempt returns early.
    RaiseWarning("Xerces " << typeid(e).name() << ": " << Transcode(e.getMessage()) << "\n\n"
                 << "These problems usually occur if characters are present in the XML\n"
                 << "file which can not be represented in the local code page. Please\n"
                 << "check your XML file and locale settings. Under Linux these are\n"
                 << "determined by the LC_CTYPE and LANG environment variables.\n\n"
                 << "Falling back to ASCII transcoder and replacing invalid characters.");
  }
  XMLTransService::Codes code;
  // The block size matches the buffer used in the loop, and the unique_ptr deletes the transcoder,
  // which belongs to the caller.
  std::unique_ptr<XMLTranscoder> ascii(XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
      XMLRecognizer::US_ASCII, code, 16384));
  if (!ascii)
    return std::string();
  // Chunks of at most 16384 bytes, so long texts are converted whole.
  std::string result;
  XMLSize_t remaining = XMLString::stringLen(text);
  XMLByte buffer[16384];
  while (remaining > 0) {
    // Receives the number of input characters used, which can differ from the number of bytes
    // written. A text of 20000 ASCII characters takes two rounds, 16384 and then 3616.
    XMLSize_t eaten = 0;
    const XMLSize_t bytes =
        ascii->transcodeTo(text, remaining, buffer, sizeof buffer, eaten, XMLTranscoder::UnRep_RepChar);
    // Without progress the loop would never end; the part converted so far is returned.
    if (eaten == 0)
      break;
    result.append(reinterpret_cast<const char*>(buffer), bytes);
    text += eaten;
    remaining -= eaten;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Entry points

std::string Xerces::ReadGzipFile(const std::string& fileName, std::uint64_t maxBytes) {
  RefuseNonRegularFile(fileName, "XML file");
  std::ifstream file(fileName, std::ios::binary);
  if (!file.is_open())
    RaisePlainError("xml file " << fileName << " doesn't exist");
  std::string content;
  try {
    boost::iostreams::filtering_istream in;
    // Filters come first and the source last; the file stream is only referenced and has to
    // outlive the chain.
    in.push(boost::iostreams::gzip_decompressor());
    in.push(file);
    // Reading the stream buffer directly lets the decompressor's own errors
    // (not gzip data, a damaged or truncated file) through.
    std::streambuf* buffer = in.rdbuf();
    char chunk[65536];
    std::streamsize n = 0;
    while ((n = buffer->sgetn(chunk, sizeof chunk)) > 0) {
      // Tested before appending, so content never exceeds maxBytes and the unsigned subtraction
      // cannot wrap. With a limit of 100000, a first chunk of 65536 leaves 34464, and a second
      // full chunk is refused.
      if (static_cast<std::uint64_t>(n) > maxBytes - content.size())
        RaiseError("gzip file '" << fileName << "' holds more than " << maxBytes
                   << " bytes of XML text; it is not read");
      content.append(chunk, static_cast<std::size_t>(n));
    }
  } catch (const boost::iostreams::gzip_error& e) {
    // gzip_error is itself a std::ios_base::failure, so this handler has to stand before the
    // general one to be reached.
    RaiseError("gzip file '" << fileName << "' is not valid gzip data: " << e.what());
  } catch (const std::ios_base::failure& e) {
    RaiseError("gzip file '" << fileName << "' could not be decompressed: " << e.what());
  }
  return content;
}

std::shared_ptr<ParamNode> Xerces::ParseFile(const std::string& fileName,
                                             const std::string& schemaFile,
                                             const std::string& schemaNamespace) {
  if (EndsWith(fileName, ".gz")) {
    // Declared before the reader, so the text outlives the memory source that refers to it.
    const std::string text = ReadGzipFile(fileName);
    Xerces reader(schemaFile, schemaNamespace);
    reader.SetXmlString(text);
    // Has to follow SetXmlString, which sets the source name to its own label; messages that use
    // GetSourceName then name the gzip file.
    reader.SetSourceName(fileName);
    return reader.GetParamNode();
  }
  Xerces reader(schemaFile, schemaNamespace);
  reader.SetXmlFile(fileName);
  return reader.GetParamNode();
}

// The caller's text is needed only during this call, since parsing and conversion are finished on
// return.
std::shared_ptr<ParamNode> Xerces::ParseString(const std::string& xmlText,
                                               const std::string& schemaFile,
                                               const std::string& schemaNamespace) {
  Xerces reader(schemaFile, schemaNamespace);
  reader.SetXmlString(xmlText);
  return reader.GetParamNode();
}

std::string AddParentheses(const std::string& text) { return "(" + text + ")"; }

} // namespace Tessaron
