#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

UInt numThreads = 1;

} // namespace Tessaron
