// libFuzzer target over the Gmsh reader: every input is written to a file,
// read and moved into a grid. A refusal is an Exception; anything else (a
// crash, a sanitizer report, another exception type) is a finding.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;

namespace {

const std::string& InputFile() {
  static const std::string file = "/tmp/vrt-gmsh-fuzz-" + std::to_string(getpid()) + ".msh";
  return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetToolEnums();
  Elem::InitShapes();
  // Warnings of the grid are not findings.
  Exception::SetWarningHandler([](Exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    SimInputGmsh reader(InputFile(), nullptr, nullptr);
    reader.InitModule();
    const UInt dim = reader.GetDim() == 3 ? 3 : 2;
    GridVRT grid(dim, nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    grid.FinishInit();
  } catch (const Exception&) {
  }
  return 0;
}
