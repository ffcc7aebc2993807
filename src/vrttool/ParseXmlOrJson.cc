#include "vrttool/ParseXmlOrJson.hh"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace pt = boost::property_tree;

namespace {

//! Whether text names an existing file-system entry. A name that cannot
//! exist (too long, a file used as a folder) is simply no file.
bool NamesExistingEntry(const std::string& text) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(text, ec);
  if (!ec)
    return exists;
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory ||
      ec == std::errc::filename_too_long || ec == std::errc::invalid_argument)
    return false;
  RaiseError("Cannot test whether '" << text << "' exists: " << ec.message());
}

// The parsers and the trees they build recurse once per level: a text nested
// some 10^5 levels deep would overflow the stack. Both scans run before a
// parser sees the text.

//! Deepest nesting of objects and arrays of a JSON text (strings skipped).
UInt JsonDepth(const std::string& text) {
  UInt depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

//! Deepest nesting of elements of an XML text (comments, CDATA sections,
//! declarations and quoted attribute values skipped).
UInt XmlDepth(const std::string& text) {
  UInt depth = 0, deepest = 0;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    const auto skipPast = [&](const char* end, std::size_t from) {
      const std::size_t at = text.find(end, from);
      return at == std::string::npos ? text.size() : at + std::strlen(end);
    };
    if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast("-->", i + 4);
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast("]]>", i + 9);
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
      i = skipPast(">", i + 1);
      continue;
    }
    std::size_t j = i + 1;
    char quote = 0;
    for (; j < text.size(); ++j) {
      if (quote) {
        if (text[j] == quote)
          quote = 0;
      } else if (text[j] == '"' || text[j] == '\'') {
        quote = text[j];
      } else if (text[j] == '>') {
        break;
      }
    }
    if (j >= text.size())
      break;
    if (text[i + 1] == '/') {
      if (depth > 0)
        --depth;
    } else if (text[j - 1] != '/') {
      deepest = std::max(deepest, ++depth);
    }
    i = j + 1;
  }
  return deepest;
}

void CheckDepth(UInt depth, const std::string& source, const std::string& rootName) {
  if (depth > Xerces::maxDepth)
    RaiseError("Could not read the " << rootName << " input " << source << ": it is nested "
                                     << depth << " levels deep, deeper than "
                                     << Xerces::maxDepth << " levels");
}

void ParseXml(const std::string& text, const std::string& source, const std::string& rootName,
              pt::ptree& tree) {
  CheckDepth(XmlDepth(text), source, rootName);
  std::istringstream in(text);
  pt::read_xml(in, tree);
}

void ParseJson(const std::string& text, const std::string& source, const std::string& rootName,
               pt::ptree& tree) {
  CheckDepth(JsonDepth(text), source, rootName);
  std::istringstream in(text);
  pt::read_json(in, tree);
}

std::string ReadText(const std::string& file) {
  RequireRegularFile(file, "Configuration file");
  // Configurations are small; a file of gigabytes (a sparse file, say) is
  // refused before it is held in memory.
  constexpr std::uintmax_t MAX_BYTES = 64u << 20;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > MAX_BYTES)
    RaiseError("Configuration file '" << file << "' holds " << size << " bytes, more than the "
                                      << MAX_BYTES << " a configuration may have");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in)
    text << in.rdbuf();
  if (!in || in.bad())
    RaiseError("Could not read the configuration file '" << file << "'");
  return text.str();
}

void ReadFile(const std::string& text, const std::string& rootName, pt::ptree& tree) {
  const std::string source = "file '" + text + "'";
  if (text.find(".xml") != std::string::npos) {
    try {
      ParseXml(ReadText(text), source, rootName, tree);
    } catch (const pt::xml_parser_error& e) {
      RaiseError("Could not parse XML file '" << text << "' for " << rootName << "!" << std::endl
                                              << "XML problem: " << e.what() << std::endl);
    }
  } else if (text.find(".json") != std::string::npos) {
    try {
      ParseJson(ReadText(text), source, rootName, tree);
    } catch (const pt::json_parser_error& e) {
      RaiseError("Could not parse JSON file '" << text << "' for " << rootName << "!" << std::endl
                                               << "JSON problem: " << e.what() << std::endl);
    }
  }
}

//! A text that is neither XML nor JSON was perhaps meant as a file name
//! (a mistyped or missing settings.xml): say that no such file exists.
//! Texts that begin like XML or JSON were meant inline.
std::string NoSuchFile(const std::string& text) {
  if (text.empty() || text.front() == '<' || text.front() == '{' || text.front() == '[' ||
      text.find('\n') != std::string::npos)
    return "";
  return "No file or folder named '" + text + "' exists either.\n";
}

void ReadInline(const std::string& text, const std::string& rootName, pt::ptree& tree) {
  std::string xmlProblem;
  try {
    ParseXml(text, "text", rootName, tree);
    return;
  } catch (const pt::xml_parser_error& e) {
    xmlProblem = e.what();
  }
  tree.clear();
  try {
    ParseJson(text, "text", rootName, tree);
  } catch (const pt::json_parser_error& e) {
    RaiseError("Could not parse input string neither as XML nor as JSON for "
               << rootName << "!" << std::endl
               << "XML problem: " << xmlProblem << std::endl
               << "JSON problem: " << e.what() << std::endl
               << NoSuchFile(text));
  }
}

} // namespace

std::shared_ptr<ParamNode> ParseXmlOrJson(const std::string& text, const std::string& rootName) {
  pt::ptree tree;
  const bool isFile = NamesExistingEntry(text);
  if (isFile) {
    ReadFile(text, rootName, tree);
  } else {
    const std::string trimmed = boost::algorithm::trim_copy(text);
    if (trimmed.empty())
      return nullptr;
    ReadInline(trimmed, rootName, tree);
  }

  std::ostringstream xml;
  pt::write_xml(xml, tree, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
  const std::string xmlText = xml.str();
  try {
    return Xerces::ParseString(xmlText);
  } catch (const Exception& e) {
    // Several top-level members, no element at all or names that are no XML
    // names end here; say which input it was.
    RaiseErrorWithCause(e, "Could not read the " << rootName << " input "
                                                 << (isFile ? "file '" + text + "'" : "text")
                                                 << " as one parameter tree");
  }
}

namespace {

//! The id of an entry, empty when it has none.
std::string EntryId(const std::shared_ptr<ParamNode>& node) {
  return node->Has("id") ? node->Get("id", ParamNode::MUST_EXIST)->As<std::string>() : "";
}

//! The child of target that an entry of source merges into: the first one
//! of the same name, and with the same id when the entry has one. Entries
//! of one name that differ by id (several hdf5 files, say) stay apart.
std::shared_ptr<ParamNode> MergePartner(const std::shared_ptr<ParamNode>& target,
                                        const std::shared_ptr<ParamNode>& entry) {
  const std::string id = EntryId(entry);
  const ParamNode::List& children = target->GetChildren();
  for (UInt k = 0; k < children.GetSize(); ++k)
    if (children[k]->GetName() == entry->GetName() && (id.empty() || EntryId(children[k]) == id))
      return children[k];
  return nullptr;
}

} // namespace

void MergeParamNodes(std::shared_ptr<ParamNode> source, std::shared_ptr<ParamNode> target) {
  if (!source || !target || !source->HasChildren())
    return;
  const ParamNode::List children = source->GetChildren();
  for (UInt i = 0; i < children.GetSize(); ++i) {
    const std::shared_ptr<ParamNode> child = children[i];
    const std::shared_ptr<ParamNode> t = MergePartner(target, child);
    if (!t) {
      target->AddChild(child);
      continue;
    }
    if (!child->HasChildren())
      continue; // the target's leaf keeps its value
    const ParamNode::List grandChildren = child->GetChildren();
    for (UInt j = 0; j < grandChildren.GetSize(); ++j) {
      const std::shared_ptr<ParamNode> g = grandChildren[j];
      const ParamNode::List& existing = t->GetChildren();
      UInt index = existing.GetSize();
      for (UInt k = 0; k < existing.GetSize(); ++k)
        if (existing[k]->GetName() == g->GetName()) {
          index = k;
          break;
        }
      if (index < existing.GetSize())
        t->ReplaceChild(g, index);
      else
        t->AddChild(g);
    }
  }
}

} // namespace Tessaron
