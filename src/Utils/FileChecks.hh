#ifndef TESSARON_UTILS_FILECHECKS_HH
#define TESSARON_UTILS_FILECHECKS_HH

#include <string>

namespace Tessaron {

//! Refuses, before anything opens it, a path that does not exist or is no
//! regular file (a folder, a named pipe, a device, a socket): opening a pipe
//! blocks until a writer comes, a device such as /dev/zero never ends, a
//! folder fails with an unrelated text. Symbolic links are followed. `role`
//! begins the message, for example "Input file" or "Configuration file".
void RequireRegularFile(const std::string& path, const std::string& role);

//! As RequireRegularFile for a path that exists; a path that does not (or
//! cannot be looked at) is left to the caller's own message when it fails
//! to open it.
void RefuseNonRegularFile(const std::string& path, const std::string& role);

} // namespace Tessaron

#endif
