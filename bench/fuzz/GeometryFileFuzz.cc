// libFuzzer target over the geometry-file reader: every input is read as the
// data lines of a geometry file of nodes 1 … 40, with the standard columns
// and one of a few delimiters picked by the first byte. A refusal is an
// Exception; anything else (a crash, a sanitizer report, another exception
// type) is a finding.
#include <cstdint>
#include <sstream>
#include <string>

#include "Domain/Mesh/GridVRT/NodeGeometry.hh"
#include "General/Exception.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Exception::SetWarningHandler([](Exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  static const char delimiters[4] = {',', ';', ' ', '\t'};
  GeometryFileLayout layout;
  layout.delimiter = delimiters[data[0] % 4];
  // The second half of the selector byte shuffles the node column.
  layout.nodeCol = 1 + (data[0] >> 6);
  NodeGeometry geometry(40);
  for (UInt i = 0; i < 40; ++i)
    geometry.nodes[i] = 2 * i + 1;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    ReadGeometryLines(in, "fuzz.csv", layout, geometry);
  } catch (const Exception&) {
  }
  return 0;
}
