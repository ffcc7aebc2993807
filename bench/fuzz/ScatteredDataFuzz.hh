// Shared part of the libFuzzer targets over the scattered-data readers: the
// reader's element, a file writer, and a reader subclass that requests its
// quantities and checks that points and values keep equal lengths.
#ifndef TESSARON_BENCH_FUZZ_SCATTEREDDATAFUZZ_HH
#define TESSARON_BENCH_FUZZ_SCATTEREDDATAFUZZ_HH

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "DataInOut/ParamHandling/ParamNode.hh"

namespace Tessaron::Fuzz {

inline std::shared_ptr<ParamNode> Element(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName(name);
  return node;
}

inline void Attribute(const std::shared_ptr<ParamNode>& node, const std::string& key,
                      const std::string& value) {
  auto attr = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
  attr->SetName(key);
  attr->SetValue(value);
  node->AddChild(attr);
}

inline std::shared_ptr<ParamNode> Comp(const std::string& dof, const std::string& col) {
  auto comp = Element("comp");
  Attribute(comp, "dof", dof);
  Attribute(comp, "col", col);
  return comp;
}

//! A reader element: coordinates x, y from columns 0 and 1, the quantity
//! "q" with x and y from columns 2 and 3 (csvt: from the value files'
//! columns 0 and 1), and for csvt the step columns.
inline std::shared_ptr<ParamNode> ReaderElement(const std::string& kind, const std::string& file) {
  auto reader = Element(kind);
  Attribute(reader, "id", "fuzz");
  Attribute(reader, "fileName", file);
  auto coords = Element("coordinates");
  coords->AddChild(Comp("x", "0"));
  coords->AddChild(Comp("y", "1"));
  reader->AddChild(coords);
  auto quantity = Element("quantity");
  Attribute(quantity, "id", "q");
  const bool steps = kind == "csvt";
  quantity->AddChild(Comp("x", steps ? "0" : "2"));
  quantity->AddChild(Comp("y", steps ? "1" : "3"));
  reader->AddChild(quantity);
  if (steps) {
    auto values = Element("stepValues");
    Attribute(values, "col", "1");
    auto files = Element("stepFiles");
    Attribute(files, "col", "0");
    reader->AddChild(values);
    reader->AddChild(files);
  }
  return reader;
}

inline std::string TempFile(const std::string& name) {
  return "/tmp/vrt-scattered-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void WriteFile(const std::string& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

//! Requests "q" and aborts (a finding) when the tables differ in length.
template <class READER>
struct Checked : READER {
  using READER::READER;
  void Request() { this->requestedQuantities.insert("q"); }
  void CheckLengths() const {
    for (const auto& [id, table] : this->values)
      if (!table.empty() && table.size() != this->coordinates.size())
        std::abort();
    for (const auto& [id, table] : this->imagValues)
      if (!table.empty() && table.size() != this->coordinates.size())
        std::abort();
  }
};

} // namespace Tessaron::Fuzz

#endif
