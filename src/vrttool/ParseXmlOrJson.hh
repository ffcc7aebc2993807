#ifndef TESSARON_VRTTOOL_PARSEXMLORJSON_HH
#define TESSARON_VRTTOOL_PARSEXMLORJSON_HH

#include <memory>
#include <string>

namespace Tessaron {

class ParamNode;

//! Reads text, the name of an XML or JSON file or an inline XML or JSON text,
//! into a parameter tree. rootName names the input in messages. Returns an
//! empty pointer for a blank text. An existing file is read as XML when its
//! name contains ".xml", else as JSON when it contains ".json".
std::shared_ptr<ParamNode> ParseXmlOrJson(const std::string& text, const std::string& rootName);

//! Merges source into target two levels deep: a child of source that target
//! lacks is added; for a child that target has, each grandchild replaces the
//! first grandchild of that name or is added; a leaf child changes nothing.
void MergeParamNodes(std::shared_ptr<ParamNode> source, std::shared_ptr<ParamNode> target);

} // namespace Tessaron

#endif
