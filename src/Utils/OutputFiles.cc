#include "Utils/OutputFiles.hh"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

std::mutex namesMutex;
//! The output name of every temporary alive, for messages.
std::map<std::string, std::string> outputNames;

void NoteOutputName(const std::string& temporary, const std::string& path) {
  const std::lock_guard<std::mutex> lock(namesMutex);
  outputNames[temporary] = path;
}

void ForgetOutputName(const std::string& temporary) noexcept {
  const std::lock_guard<std::mutex> lock(namesMutex);
  outputNames.erase(temporary);
}

//! A name for a new temporary beside path, unique to this run and call.
std::string NextTemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static std::random_device random;
  const std::filesystem::path target(path);
  const std::string suffix = ".tmp-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + "-" +
                             std::to_string(random() % 1000000);
  return (target.parent_path() / TemporaryName(target.filename().string(), suffix)).string();
}

} // namespace

std::string CreateTemporaryBeside(const std::string& path, int& error) {
  error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = NextTemporaryName(path);
    // Registered before it exists: an interrupt between the creation and
    // the registration would leave it behind.
    RegisterTemporary(candidate);
    // O_EXCL: a name another run (or anything else) already holds is never
    // opened, also not through a symbolic link.
    const int fd = open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      NoteOutputName(candidate, path);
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

namespace {

//! Exclusive advisory locks (flock) on the folders of a set of outputs,
//! taken in one order (by device and inode) and held while alive: two runs
//! that put outputs of one name in place do so one after the other, so the
//! names hold one run's whole set. A folder that cannot be locked (a file
//! system without flock) is used without the lock.
class FolderLocks {
public:
  explicit FolderLocks(const std::vector<std::pair<std::string, std::string>>& files) {
    std::map<std::pair<dev_t, ino_t>, std::string> folders;
    for (const auto& file : files) {
      std::string folder = std::filesystem::path(file.second).parent_path().string();
      if (folder.empty())
        folder = ".";
      struct stat status {};
      if (stat(folder.c_str(), &status) == 0)
        folders.emplace(std::make_pair(status.st_dev, status.st_ino), folder);
    }
    for (const auto& entry : folders) {
      const int fd = open(entry.second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0)
        continue;
      while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      fds_.push_back(fd);
    }
  }
  ~FolderLocks() {
    for (int fd : fds_)
      close(fd);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

private:
  std::vector<int> fds_;
};

//! A second name (a hard link beside it) for the file at path, which keeps
//! it while a new file takes the name; "" when no link can be made there.
std::string KeepAside(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string aside = NextTemporaryName(path);
    RegisterTemporary(aside);
    if (link(path.c_str(), aside.c_str()) == 0)
      return aside;
    const int error = errno;
    UnregisterTemporary(aside);
    if (error != EEXIST)
      break;
  }
  return "";
}

[[noreturn]] void RaiseMoveFailure(const std::string& temporary, const std::string& path,
                                   int error) {
  RaiseError("Cannot move the completed output '" << temporary << "' onto '" << path
                                                  << "': " << std::strerror(error));
}

//! Refuses, before anything is renamed, a name that the rename cannot take.
void RequireRenameTarget(const std::string& temporary, const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    RaiseMoveFailure(temporary, path, EISDIR);
}

void RemoveAll(const std::vector<std::pair<std::string, std::string>>& files) noexcept {
  for (const auto& file : files)
    RemoveTemporary(file.first);
}

std::function<void()>& CommitCheck() {
  static std::function<void()> check;
  return check;
}

} // namespace

void SetCommitCheck(std::function<void()> check) { CommitCheck() = std::move(check); }

void MoveAllIntoPlace(const std::vector<std::pair<std::string, std::string>>& files,
                      bool fromInputs) {
  // Before the lock and the deferral of interrupts: the check may wait for
  // a stopped reader of standard output, and an interrupt then ends the run.
  try {
    if (fromInputs && CommitCheck())
      CommitCheck()();
  } catch (...) {
    RemoveAll(files);
    throw;
  }
  const FolderLocks locks(files);
  // An interrupt waits until the whole set is in place or put back.
  const InterruptsDeferred whole;
  try {
    if (fromInputs)
      RequireInputsUnchanged();
    for (const auto& [temporary, path] : files)
      RequireRenameTarget(temporary, path);
  } catch (...) {
    RemoveAll(files);
    throw;
  }
  // The earlier files stay aside until the whole set is in place: a rename
  // that fails puts back every name renamed before it.
  std::vector<std::string> aside(files.size());
  std::vector<bool> existed(files.size(), false);
  for (std::size_t i = 0; i < files.size() && files.size() > 1; ++i) {
    struct stat status {};
    existed[i] = lstat(files[i].second.c_str(), &status) == 0;
    aside[i] = existed[i] ? KeepAside(files[i].second) : "";
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::rename(files[i].first.c_str(), files[i].second.c_str()) == 0)
      continue;
    const int error = errno;
    for (std::size_t j = 0; j < i; ++j) {
      // A name that held nothing before holds nothing again.
      if (!aside[j].empty())
        std::rename(aside[j].c_str(), files[j].second.c_str());
      else if (!existed[j])
        unlink(files[j].second.c_str());
      UnregisterTemporary(aside[j]);
      UnregisterTemporary(files[j].first);
      ForgetOutputName(files[j].first);
    }
    for (std::size_t j = i; j < files.size(); ++j) {
      RemoveTemporary(aside[j]);
      RemoveTemporary(files[j].first);
    }
    RaiseMoveFailure(files[i].first, files[i].second, error);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    RemoveTemporary(aside[i]);
    UnregisterTemporary(files[i].first);
    ForgetOutputName(files[i].first);
  }
}

void MoveIntoPlace(const std::string& temporary, const std::string& path, bool fromInputs) {
  MoveAllIntoPlace({{temporary, path}}, fromInputs);
}

std::string OutputNameOf(const std::string& name) {
  const std::lock_guard<std::mutex> lock(namesMutex);
  const auto found = outputNames.find(name);
  return found == outputNames.end() ? name : found->second;
}

bool CloseWritten(std::unique_ptr<std::ofstream>& stream) {
  stream->close();
  const bool written = !stream->fail();
  const int error = errno != 0 ? errno : EIO;
  stream.reset();
  errno = written ? 0 : error;
  return written;
}

std::string WriteFailureReason() { return std::strerror(errno != 0 ? errno : EIO); }

void RemoveTemporary(const std::string& temporary) noexcept {
  if (temporary.empty())
    return;
  unlink(temporary.c_str());
  UnregisterTemporary(temporary);
  ForgetOutputName(temporary);
}

} // namespace Tessaron
