// libFuzzer target over the text mesh reader: every input is written to a
// file, read into a grid of the header's dimension and completed. A refusal
// is an Exception; anything else (a crash, a sanitizer report, another
// exception type) is a finding.
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "DataInOut/SimInOut/mesh/SimInputMESH.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetToolEnums();
  Elem::InitShapes();
  Exception::SetWarningHandler([](Exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = "/tmp/vrt-mesh-fuzz-" + std::to_string(getpid()) + ".mesh";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    SimInputMESH reader(file, nullptr, nullptr);
    reader.InitModule();
    GridVRT grid(reader.GetDim(), nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    grid.FinishInit();
  } catch (const Exception&) {
  }
  return 0;
}
