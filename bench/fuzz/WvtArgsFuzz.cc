// libFuzzer target over the wvt mode's arguments: every input is the text of
// --wvtArgs (XML or JSON, inline), parsed as the program parses it, with the
// files of the shipped case (examples/wvt) fixed by --formatArgs; then the
// whole mode runs (RunWvt). A refusal is an Exception and an exit code a
// ToolExit; anything else (a crash, a sanitizer report, another exception
// type) is a finding.
#include <cstdint>
#include <cstring>
#include <string>

#include "WvtFuzzSupport.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::InitWvtCase("wvtargs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A command-line word ends at its first NUL byte.
  const char* text = reinterpret_cast<const char*>(data);
  const std::size_t length = strnlen(text, size);
  return Fuzz::RunWvtMode(std::string(text, length));
}
