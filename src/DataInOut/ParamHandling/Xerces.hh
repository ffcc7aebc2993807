#ifndef TESSARON_PARAMHANDLING_XERCES_HH
#define TESSARON_PARAMHANDLING_XERCES_HH

#include <cstdint>
#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "Utils/StdVector.hh"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class DOMNode;
class MemBufInputSource;
class SecurityManager;
XERCES_CPP_NAMESPACE_END

namespace Tessaron {

class ParamNode;

//! Reads one XML document (a file, a gzip-compressed file or a text in
//! memory) into a new parameter tree, optionally validated against a schema.
//! One object serves one reading; callers use ParseFile and ParseString.
//!
//! The reader is hardened for documents made elsewhere: a document type
//! declaration is refused (so no DTD, no external entity and no entity
//! expansion is ever processed), nothing is fetched over the network, only
//! the given schema (and schemas in its folder) are loaded, nesting is bounded
//! and gzip input is decompressed up to a fixed size.
class Xerces {
public:
  //! Elements nested deeper than this are refused.
  static constexpr UInt maxDepth = 1000;
  //! Largest decompressed size of a gzip-compressed document (1 GiB).
  static constexpr std::uint64_t maxGzipBytes = std::uint64_t(1) << 30;

  //! A file name ending in ".gz" is read as gzip-compressed data.
  static std::shared_ptr<ParamNode> ParseFile(const std::string& fileName,
                                              const std::string& schemaFile = "",
                                              const std::string& schemaNamespace = "");
  //! The text must stay unchanged until the call returns.
  static std::shared_ptr<ParamNode> ParseString(const std::string& xmlText,
                                                const std::string& schemaFile = "",
                                                const std::string& schemaNamespace = "");
  //! The decompressed content of a gzip file, refused beyond maxBytes.
  static std::string ReadGzipFile(const std::string& fileName,
                                  std::uint64_t maxBytes = maxGzipBytes);

  Xerces(const std::string& schemaFile, const std::string& schemaNamespace);
  ~Xerces();
  Xerces(const Xerces&) = delete;
  Xerces& operator=(const Xerces&) = delete;

  void SetXmlFile(const std::string& fileName);
  void SetXmlString(const std::string& xmlText);
  //! Names the document in messages when it was read into memory first.
  void SetSourceName(const std::string& name) { sourceName_ = name; }

  xercesc::DOMElement* ParseDocument();
  std::shared_ptr<ParamNode> GetParamNode();
  void ConvertNode(xercesc::DOMNode* domNode, const std::shared_ptr<ParamNode>& node);

  //! Parser text (UTF-16) to a narrow string in the local code page; falls
  //! back to ASCII with replacement characters when that fails.
  static std::string Transcode(const XMLCh* text);

  const std::string& GetFileName() const { return fileName_; }
  const std::string& GetSchemaFile() const { return schemaFile_; }
  //! The document as messages name it: the file, or the in-memory source.
  const std::string& GetSourceName() const { return sourceName_; }

  class EventHandler;
  class Parser;
  class EntityGuard;

private:
  void ConvertNodeAt(xercesc::DOMNode* domNode, const std::shared_ptr<ParamNode>& node,
                     UInt depth);

  xercesc::DOMElement* rootElement_ = nullptr;
  std::unique_ptr<Parser> parser_;
  std::string fileName_;
  std::unique_ptr<xercesc::MemBufInputSource> memorySource_;
  std::string schemaFile_;
  std::string schemaNamespace_;
  std::string sourceName_;
  std::unique_ptr<EventHandler> eventHandler_;
  std::unique_ptr<EntityGuard> entityGuard_;
  std::unique_ptr<xercesc::SecurityManager> securityManager_;
};

//! "(" + text + ")".
std::string AddParentheses(const std::string& text);

} // namespace Tessaron

#endif
