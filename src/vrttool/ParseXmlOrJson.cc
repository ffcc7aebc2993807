#include "vrttool/ParseXmlOrJson.hh"

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "General/Exception.hh"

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

void ReadFile(const std::string& text, const std::string& rootName, pt::ptree& tree) {
  if (text.find(".xml") != std::string::npos) {
    try {
      pt::read_xml(text, tree);
    } catch (const pt::xml_parser_error& e) {
      RaiseError("Could not parse XML file '" << text << "' for " << rootName << "!" << std::endl
                                              << "XML problem: " << e.what() << std::endl);
    }
  } else if (text.find(".json") != std::string::npos) {
    try {
      pt::read_json(text, tree);
    } catch (const pt::json_parser_error& e) {
      RaiseError("Could not parse JSON file '" << text << "' for " << rootName << "!" << std::endl
                                               << "JSON problem: " << e.what() << std::endl);
    }
  }
}

void ReadInline(const std::string& text, const std::string& rootName, pt::ptree& tree) {
  std::string xmlProblem;
  try {
    std::istringstream in(text);
    pt::read_xml(in, tree);
    return;
  } catch (const pt::xml_parser_error& e) {
    xmlProblem = e.what();
  }
  tree.clear();
  try {
    std::istringstream in(text);
    pt::read_json(in, tree);
  } catch (const pt::json_parser_error& e) {
    RaiseError("Could not parse input string neither as XML nor as JSON for "
               << rootName << "!" << std::endl
               << "XML problem: " << xmlProblem << std::endl
               << "JSON problem: " << e.what() << std::endl);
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

void MergeParamNodes(std::shared_ptr<ParamNode> source, std::shared_ptr<ParamNode> target) {
  if (!source || !target || !source->HasChildren())
    return;
  const ParamNode::List children = source->GetChildren();
  for (UInt i = 0; i < children.GetSize(); ++i) {
    const std::shared_ptr<ParamNode> child = children[i];
    if (!target->Has(child->GetName())) {
      target->AddChild(child);
      continue;
    }
    if (!child->HasChildren())
      continue; // the target's leaf keeps its value
    const std::shared_ptr<ParamNode> t = target->Get(child->GetName(), ParamNode::MUST_EXIST);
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
