#ifndef TESSARON_UTILS_XMLESCAPE_HH
#define TESSARON_UTILS_XMLESCAPE_HH

#include <string>

namespace Tessaron {

//! Text as an XML attribute value between double quotes: the five special
//! characters become entities, so that any label keeps the element well-formed.
inline std::string EscapeXmlAttribute(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += c;
    }
  }
  return out;
}

} // namespace Tessaron

#endif
