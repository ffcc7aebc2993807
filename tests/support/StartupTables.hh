#ifndef TESSARON_TESTS_STARTUPTABLES_HH
#define TESSARON_TESTS_STARTUPTABLES_HH

#include <mutex>

#include "Domain/ElemMapping/Elem.hh"
#include "General/Environment.hh"

namespace Tessaron::Test {

//! Fills the start-up tables that grids and readers use (the run-time name
//! tables and the reference shapes) once per process, as the program does.
inline void InitStartupTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetToolEnums();
    Elem::InitShapes();
  });
}

} // namespace Tessaron::Test

#endif
