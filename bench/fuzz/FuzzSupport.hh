#ifndef TESSARON_BENCH_FUZZ_FUZZSUPPORT_HH
#define TESSARON_BENCH_FUZZ_FUZZSUPPORT_HH

// What the reader fuzz targets share: the start-up tables, and the input
// written to a file of this process, since the readers read files.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Domain/ElemMapping/Elem.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"

namespace Tessaron::Fuzz {

inline void InitTables() {
  SetToolEnums();
  Elem::InitShapes();
  // Warnings of the readers and the grid are not findings.
  Exception::SetWarningHandler([](Exception&) {});
}

//! Writes the input to /tmp/vrt-<kind>-fuzz-<pid><extension> and returns that name.
inline const std::string& WriteInput(const char* kind, const char* extension,
                                     const std::uint8_t* data, std::size_t size) {
  static const std::string file = std::string("/tmp/vrt-") + kind + "-fuzz-" +
                                  std::to_string(getpid()) + extension;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

} // namespace Tessaron::Fuzz

#endif
