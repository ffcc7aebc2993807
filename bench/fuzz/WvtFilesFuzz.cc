// libFuzzer target over the wvt mode's input files: every input is written
// as the primary mode file of the shipped case (examples/wvt; secondary mode
// and mean flow fixed) and the whole mode runs with the shipped args.xml
// (RunWvt): the set-up reads the three files, their meshes, parameters and
// materials, and the integration runs over every step. A refusal is an
// Exception and an exit code a ToolExit; anything else (a crash, a
// sanitizer report, another exception type) is a finding.
#include <cstdint>
#include <fstream>
#include <string>

#include "WvtFuzzSupport.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::InitWvtCase("wvtfiles", "fuzz-primary.vrt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz::WvtCase& c = Fuzz::Case();
  {
    std::ofstream out(c.mutableInput, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
      Fuzz::Fail("cannot write " + c.mutableInput);
  }
  return Fuzz::RunWvtMode((c.in / "args.xml").string());
}
