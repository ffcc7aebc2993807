#include "Utils/OutputFiles.hh"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "General/Exception.hh"

namespace Tessaron {

std::string CreateTemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(path);
  std::random_device random;
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + ".tmp-" +
                             std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(random() % 1000000);
    const std::string candidate = (target.parent_path() / name).string();
    // O_EXCL: a name another run (or anything else) already holds is never
    // opened, also not through a symbolic link.
    const int fd = open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return candidate;
    }
    error = errno;
    if (error != EEXIST)
      break;
  }
  RaiseError("Cannot create a temporary file beside the output file '"
             << path << "': " << std::strerror(error));
}

std::string OpenTemporaryBeside(const std::string& path, std::ofstream& out,
                                std::ios::openmode mode) {
  std::string temporary;
  try {
    temporary = CreateTemporaryBeside(path);
  } catch (const Exception&) {
    return "";
  }
  out.open(temporary, mode);
  if (!out.is_open()) {
    RemoveTemporary(temporary);
    return "";
  }
  return temporary;
}

void MoveIntoPlace(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    RemoveTemporary(temporary);
    RaiseError("Cannot move the completed output '" << temporary << "' onto '" << path
                                                    << "': " << std::strerror(error));
  }
}

bool CloseWritten(std::unique_ptr<std::ofstream>& stream) {
  stream->close();
  const bool written = !stream->fail();
  stream.reset();
  return written;
}

void RemoveTemporary(const std::string& temporary) noexcept {
  if (!temporary.empty())
    unlink(temporary.c_str());
}

} // namespace Tessaron
