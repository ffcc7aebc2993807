#ifndef TESSARON_UTILS_INTERRUPTCLEANUP_HH
#define TESSARON_UTILS_INTERRUPTCLEANUP_HH

#include <string>

namespace Tessaron {

// A run stopped by SIGTERM, SIGINT or SIGHUP (a harness's timeout, Ctrl-C,
// a closed terminal) removes the temporary files it was writing and ends
// with the usual code 128 + signal. The names live in a registry of fixed
// slots that the handler reads without allocating or locking: unlink() and
// _exit() are all it calls.

//! Installs the handlers of SIGTERM, SIGINT and SIGHUP, and ignores SIGPIPE
//! and SIGXFSZ, so that a write into a closed pipe or beyond the file-size
//! limit fails as a write (and is reported as one) rather than killing the
//! run with its temporaries left behind.
void RemoveTemporariesOnInterrupt();

//! Enters a name into the registry of temporaries to remove on an
//! interrupt (the helpers of OutputFiles do this for every temporary).
void RegisterTemporary(const std::string& path);

//! Takes a name out of the registry (once it is renamed or removed).
void UnregisterTemporary(const std::string& path) noexcept;

//! Removes a registered temporary (through its folder's descriptor, so
//! also when the folder was renamed away) and takes it out of the
//! registry; a name not registered is removed as it is spelled.
void RemoveRegisteredTemporary(const std::string& path) noexcept;

//! While alive, an interrupt waits: a set of renames that together put one
//! output in place (step files, then the main file) is not cut in the
//! middle. A signal that arrived meanwhile ends the run when the last scope
//! ends, after removing what is still registered.
class InterruptsDeferred {
public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;
};

} // namespace Tessaron

#endif
