// libFuzzer target over the ANSYS reader: every input is written to a file,
// scanned, read and moved into a grid. A refusal is an Exception; anything
// else (a crash, a sanitizer report, another exception type) is a finding.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "DataInOut/SimInOut/AnsysCDB/SimInputCDB.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

using namespace Tessaron;

namespace {

const std::string& InputFile() {
  static const std::string file = "/tmp/vrt-cdb-fuzz-" + std::to_string(getpid()) + ".cdb";
  return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetToolEnums();
  Elem::InitShapes();
  Exception::SetWarningHandler([](Exception&) {});
  // The reader reports its progress on standard output.
  if (!std::freopen("/dev/null", "w", stdout))
    return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    SimInputCDB reader(InputFile(), nullptr, nullptr);
    reader.InitModule();
    GridVRT grid(reader.GetDim() == 2 ? 2 : 3, nullptr, nullptr, "default");
    reader.ReadMesh(&grid);
    grid.FinishInit();
  } catch (const Exception&) {
  }
  return 0;
}
