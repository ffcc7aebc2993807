// Thread policy of the program, set before the OpenMP runtime and OpenBLAS
// start. Both read their settings from the environment once, in their own
// initialisers, so this runs as the initialiser of a small shared library
// that the loader must initialise before theirs (see CMakeLists.txt here for
// how the program links it). Settings the user made stay as they are.

#include <cstdlib>

namespace {

__attribute__((constructor)) void SetThreadPolicy() {
  // Threads sleep instead of spinning after a parallel region: the tool
  // spends its time reading files between short parallel loops.
  setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
  // Parallel loops take only the processors the machine's load leaves free:
  // on a shared machine a team larger than that waits for its slowest
  // member at every barrier. The results do not depend on the team size.
  setenv("OMP_DYNAMIC", "TRUE", 0);
}

} // namespace
