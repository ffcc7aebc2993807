#include "Utils/FileChecks.hh"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISFIFO(mode))
    return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  if (S_ISSOCK(mode))
    return "a socket";
  return "no regular file";
}

void RefuseKind(const std::string& path, const std::string& role, const struct stat& status) {
  if (!S_ISREG(status.st_mode))
    RaiseError(role << " '" << path << "' is " << KindOf(status.st_mode)
                    << ", not a regular file; only regular files are read");
}

} // namespace

void RequireRegularFile(const std::string& path, const std::string& role) {
  struct stat status {};
  // stat neither opens nor blocks, also on a pipe.
  if (stat(path.c_str(), &status) != 0) {
    const int error = errno;
    RaiseError(role << " '" << path << "' cannot be opened: " << std::strerror(error));
  }
  RefuseKind(path, role, status);
}

void RefuseNonRegularFile(const std::string& path, const std::string& role) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0)
    RefuseKind(path, role, status);
}

} // namespace Tessaron
