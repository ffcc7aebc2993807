// libFuzzer target over the Gmsh reader: every input is written to a file,
// read and moved into a grid. A refusal is an Exception; anything else (a
// crash, a sanitizer report, another exception type) is a finding.
#include <cstdint>
#include <string>

#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "FuzzSupport.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::InitTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = Fuzz::WriteInput("gmsh", ".msh", data, size);
  try {
    SimInputGmsh reader(file, nullptr, nullptr);
    reader.InitModule();
    const UInt dim = reader.GetDim() == 3 ? 3 : 2;
    GridVRT grid(dim, nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    grid.FinishInit();
  } catch (const Exception&) {
  }
  return 0;
}
