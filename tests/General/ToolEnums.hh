#ifndef TESSARON_TESTS_GENERAL_TOOLENUMS_HH
#define TESSARON_TESTS_GENERAL_TOOLENUMS_HH

#include "General/Environment.hh"

namespace Tessaron::Test {

//! Registers the run-time tables once per process, as the tool's main does;
//! shared by every test file of this executable.
inline void RegisterToolEnums() {
  static const bool done = (SetToolEnums(), true);
  (void)done;
}

} // namespace Tessaron::Test

#endif
