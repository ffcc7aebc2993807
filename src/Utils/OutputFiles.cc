#include "Utils/OutputFiles.hh"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "General/Exception.hh"
#include "Utils/InputWatch.hh"
#include "Utils/InterruptCleanup.hh"

namespace Tessaron {

namespace {

//! The name of a temporary for the file name `name`: hidden, the name, and
//! a suffix unique to this run and call. The name part is cut where the
//! whole would not fit into a folder entry (NAME_MAX), so that every output
//! name that fits gets a temporary.
std::string TemporaryName(const std::string& name, const std::string& suffix) {
  const std::size_t room = NAME_MAX - 1 - suffix.size();
  return "." + name.substr(0, std::min(name.size(), room)) + suffix;
}

} // namespace

std::string CreateTemporaryBeside(const std::string& path, int& error) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(path);
  std::random_device random;
  error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = ".tmp-" + std::to_string(getpid()) + "-" +
                               std::to_string(counter++) + "-" +
                               std::to_string(random() % 1000000);
    const std::string candidate =
        (target.parent_path() / TemporaryName(target.filename().string(), suffix)).string();
    // Registered before it exists: an interrupt between the creation and
    // the registration would leave it behind.
    RegisterTemporary(candidate);
    // O_EXCL: a name another run (or anything else) already holds is never
    // opened, also not through a symbolic link.
    const int fd = open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return candidate;
    }
    error = errno;
    UnregisterTemporary(candidate);
    if (error != EEXIST)
      break;
  }
  return "";
}

std::string CreateTemporaryBeside(const std::string& path) {
  int error = 0;
  const std::string temporary = CreateTemporaryBeside(path, error);
  if (temporary.empty())
    RaiseError("Cannot create a temporary file beside the output file '"
               << path << "': " << std::strerror(error));
  return temporary;
}

std::string OpenTemporaryBeside(const std::string& path, std::ofstream& out,
                                std::ios::openmode mode) {
  int error = 0;
  const std::string temporary = CreateTemporaryBeside(path, error);
  if (temporary.empty()) {
    errno = error;
    return "";
  }
  errno = 0;
  out.open(temporary, mode);
  if (!out.is_open()) {
    error = errno != 0 ? errno : EIO;
    RemoveTemporary(temporary);
    errno = error;
    return "";
  }
  return temporary;
}

void MoveIntoPlace(const std::string& temporary, const std::string& path, bool fromInputs) {
  if (fromInputs) {
    try {
      RequireInputsUnchanged();
    } catch (...) {
      RemoveTemporary(temporary);
      throw;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    RemoveTemporary(temporary);
    RaiseError("Cannot move the completed output '" << temporary << "' onto '" << path
                                                    << "': " << std::strerror(error));
  }
  UnregisterTemporary(temporary);
}

bool CloseWritten(std::unique_ptr<std::ofstream>& stream) {
  stream->close();
  const bool written = !stream->fail();
  stream.reset();
  return written;
}

void RemoveTemporary(const std::string& temporary) noexcept {
  if (temporary.empty())
    return;
  unlink(temporary.c_str());
  UnregisterTemporary(temporary);
}

} // namespace Tessaron
