#include "Utils/OutputFiles.hh"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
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

//! A name for a new temporary in folder for the output path, unique to
//! this run and call.
std::string NextTemporaryName(const std::filesystem::path& folder, const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static std::random_device random;
  const std::filesystem::path target(path);
  const std::string suffix = ".tmp-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + "-" +
                             std::to_string(random() % 1000000);
  return (folder / TemporaryName(target.filename().string(), suffix)).string();
}

std::string NextTemporaryName(const std::string& path) {
  return NextTemporaryName(std::filesystem::path(path).parent_path(), path);
}

//! The folder where the temporary of an output goes: beside it, or, for an
//! output written through (a device, a pipe), the system's folder of
//! temporary files: the folder of a device may not be writable (/dev).
std::filesystem::path TemporaryFolderFor(const std::string& path) {
  if (!WrittenThrough(path))
    return std::filesystem::path(path).parent_path();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

//! The folder of an output's name ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

//! Whether the last name of path fits into a folder entry there.
bool NameFits(const std::string& path) {
  errno = 0;
  long room = pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
  if (room <= 0)
    room = NAME_MAX;
  return std::filesystem::path(path).filename().string().size() <= static_cast<std::size_t>(room);
}

[[noreturn]] void RaiseNoTemporary(const std::string& path, int error) {
  RaiseError("Cannot create a temporary file beside the output file '"
             << path << "': " << std::strerror(error));
}

} // namespace

namespace {

//! The first target in /proc on the chain of links that path starts (or
//! path itself in /proc once its folders are resolved: /dev/fd/3 is
//! /proc/self/fd/3), or "" when the chain does not lead there.
std::string ProcTargetOf(const std::string& path) {
  const std::filesystem::path given(path);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::canonical(
      given.has_parent_path() ? given.parent_path() : std::filesystem::path("."), ec);
  if (!ec && folder.string().rfind("/proc/", 0) == 0)
    return (folder / given.filename()).string();
  std::string name = path;
  for (int hop = 0; hop < 40; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
    if (length <= 0)
      return "";
    target[length] = '\0';
    std::string next(target);
    if (next[0] != '/')
      next = (std::filesystem::path(name).parent_path() / next).string();
    if (next.rfind("/proc/", 0) == 0)
      return next;
    name = next;
  }
  return "";
}

//! The descriptor of this process that path stands for (/dev/stdout is
//! /proc/self/fd/1), or -1. Written through that descriptor, an output
//! shares its offset with what the run prints there.
int OwnDescriptorBehind(const std::string& path) {
  const std::string target = ProcTargetOf(path);
  for (const std::string& own : {std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
                                 "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    if (target.rfind(own, 0) != 0)
      continue;
    const std::string number = target.substr(own.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::stoi(number);
  }
  return -1;
}

} // namespace

bool WrittenThrough(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
    return true;
  // A link into /proc (/dev/stdout, /dev/fd/3) stands for a stream the run
  // has open, also when that stream is a regular file: the link is never
  // replaced.
  return !ProcTargetOf(path).empty();
}

std::string CreateTemporaryBeside(const std::string& path, int& error) {
  error = 0;
  // A name that no folder entry can take is found before anything is written.
  if (!NameFits(path)) {
    error = ENAMETOOLONG;
    return "";
  }
  const std::filesystem::path folder = TemporaryFolderFor(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = NextTemporaryName(folder, path);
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

void CheckOutputNameFits(const std::string& path) {
  if (!NameFits(path))
    RaiseNoTemporary(path, ENAMETOOLONG);
}

std::string CreateTemporaryBeside(const std::string& path) {
  int error = 0;
  const std::string temporary = CreateTemporaryBeside(path, error);
  if (temporary.empty())
    RaiseNoTemporary(path, error);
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

using FileList = std::vector<std::pair<std::string, std::string>>;

//! Exclusive advisory locks (flock) on the folders of a set of outputs,
//! taken in one order (by device and inode) and held while alive: two runs
//! that put outputs of one name in place do so one after the other, so the
//! names hold one run's whole set. A folder on a file system without flock
//! is used without the lock; so is a folder that cannot be opened to be
//! locked (one without the read right, mode 0333), with a warning. The wait
//! is not deferred: an interrupt ends the run while it waits.
class FolderLocks {
public:
  explicit FolderLocks(const FileList& files) {
    std::map<std::pair<dev_t, ino_t>, std::string> folders;
    for (const auto& file : files) {
      if (WrittenThrough(file.second))
        continue;
      const std::string folder = FolderOf(file.second);
      struct stat status {};
      if (stat(folder.c_str(), &status) == 0)
        folders.emplace(std::make_pair(status.st_dev, status.st_ino), folder);
    }
    for (const auto& entry : folders) {
      const int fd = open(entry.second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        RaiseWarning("The output folder '"
                     << entry.second << "' cannot be opened for its lock (" << std::strerror(error)
                     << "): the files of the output are put in place there without it, so a "
                        "run writing the same names at the same time may mix its files with "
                        "these");
        continue;
      }
      fds_.push_back(fd);
      while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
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

//! A second name for the file at path, which keeps it while a new file
//! takes the name: a hard link beside it, or, where no link can be made
//! (a file system without hard links, another user's file under
//! protected_hardlinks), the file itself renamed aside (`moved`). "" with
//! the reason in error when neither can be done.
std::string KeepAside(const std::string& path, bool& moved, int& error) {
  moved = false;
  for (bool byRename : {false, true}) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string aside = NextTemporaryName(path);
      RegisterTemporary(aside);
      const int result = byRename ? renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(),
                                              RENAME_NOREPLACE)
                                  : link(path.c_str(), aside.c_str());
      if (result == 0) {
        moved = byRename;
        return aside;
      }
      error = errno;
      UnregisterTemporary(aside);
      if (error != EEXIST)
        break;
    }
  }
  return "";
}

[[noreturn]] void RaiseMoveFailure(const std::string& temporary, const std::string& path,
                                   int error) {
  RaiseError("Cannot move the completed output '" << temporary << "' onto '" << path
                                                  << "': " << std::strerror(error));
}

//! Refuses, before anything is renamed, a name that the rename cannot take:
//! a folder, a name too long for a folder entry, a socket (which takes no
//! bytes and is never replaced).
void RequireTarget(const std::string& temporary, const std::string& path) {
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode))
    RaiseMoveFailure(temporary, path, EISDIR);
  if (exists && S_ISSOCK(status.st_mode))
    RaiseError("The output '" << path << "' is a socket: no output is written into it, and it "
                                         "is not replaced");
  if (!NameFits(path))
    RaiseMoveFailure(temporary, path, ENAMETOOLONG);
}

//! Copies the completed temporary into the device, pipe or stream that
//! path leads to; raises naming path and the system's reason. A stream of
//! this process (/dev/stdout) is written through its own descriptor, after
//! what the run printed there; anything else is opened without waiting: a
//! pipe that nobody reads is refused, not waited for.
void WriteThrough(const std::string& temporary, const std::string& path) {
  std::cout.flush();
  std::cerr.flush();
  const int in = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  int error = in < 0 ? errno : 0;
  const int own = OwnDescriptorBehind(path);
  // A regular file behind a link into /proc holds this output alone.
  struct stat status {};
  const int truncate = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? O_TRUNC : 0;
  const int out =
      own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0)
               : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | truncate);
  if (out < 0 && error == 0)
    error = errno;
  if (out >= 0 && error == 0) {
    if (own < 0)
      fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    ssize_t n = 0;
    while (error == 0 && (n = read(in, buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno != EINTR)
          error = errno;
        continue;
      }
      for (ssize_t done = 0; done < n && error == 0;) {
        const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno != EINTR)
          error = errno;
        else if (w > 0)
          done += w;
      }
    }
  }
  if (out >= 0 && close(out) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (in >= 0)
    close(in);
  if (error == ENXIO)
    RaiseError("Cannot write the output '" << path
                                           << "': it is a named pipe that nobody reads");
  if (error != 0)
    RaiseError("Cannot write the output '" << path << "': " << std::strerror(error));
}

void RemoveAll(const FileList& files) noexcept {
  for (const auto& file : files)
    RemoveTemporary(file.first);
}

std::function<void()>& CommitCheck() {
  static std::function<void()> check;
  return check;
}

//! The set that collects the files of MoveAllIntoPlace while one is open.
OutputSet*& OpenSet() {
  static OutputSet* set = nullptr;
  return set;
}

std::atomic<bool> outputPutInPlace{false};

//! The earlier files of the names that are renamed onto, kept until the
//! whole set is in place.
struct EarlierFiles {
  std::vector<std::string> aside;
  std::vector<bool> existed, moved;

  //! Keeps every earlier file of a set of more than one rename aside;
  //! raises, with everything kept put back, when one cannot be kept.
  void KeepAll(const FileList& files, const std::vector<bool>& renamed) {
    const std::size_t renames = static_cast<std::size_t>(
        std::count(renamed.begin(), renamed.end(), true));
    aside.assign(files.size(), "");
    existed.assign(files.size(), false);
    moved.assign(files.size(), false);
    for (std::size_t i = 0; i < files.size() && renames > 1; ++i) {
      struct stat status {};
      existed[i] = renamed[i] && lstat(files[i].second.c_str(), &status) == 0;
      if (!existed[i])
        continue;
      bool byRename = false;
      int error = 0;
      aside[i] = KeepAside(files[i].second, byRename, error);
      moved[i] = byRename;
      if (aside[i].empty()) {
        PutBack(files, i);
        RaiseError("Cannot keep the earlier file '"
                   << files[i].second << "' aside while the new set takes its names ("
                   << std::strerror(error) << "): nothing of the output is put in place");
      }
    }
  }

  //! Puts the earlier files of the first count names back under their
  //! names, for names that no new file took yet.
  void PutBack(const FileList& files, std::size_t count) noexcept {
    for (std::size_t j = 0; j < count; ++j) {
      if (moved[j])
        std::rename(aside[j].c_str(), files[j].second.c_str());
      else
        RemoveTemporary(aside[j]);
      UnregisterTemporary(aside[j]);
    }
  }
};

//! Puts one set in place: the checks, the lock, the writes through
//! devices and pipes, the renames; all of them or none.
void PutSetInPlace(const FileList& files, bool fromInputs) {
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
  std::vector<bool> renamed(files.size(), true);
  EarlierFiles earlier;
  try {
    if (fromInputs)
      RequireInputsUnchanged();
    for (std::size_t i = 0; i < files.size(); ++i) {
      RequireTarget(files[i].first, files[i].second);
      // A device, a pipe or a stream is written into, never replaced.
      renamed[i] = !WrittenThrough(files[i].second);
    }
    earlier.KeepAll(files, renamed);
  } catch (...) {
    RemoveAll(files);
    throw;
  }
  // The writes through come before the first rename: one that fails (a
  // full device) leaves every name as it was.
  try {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (!renamed[i])
        WriteThrough(files[i].first, files[i].second);
  } catch (...) {
    earlier.PutBack(files, files.size());
    RemoveAll(files);
    throw;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!renamed[i] || std::rename(files[i].first.c_str(), files[i].second.c_str()) == 0)
      continue;
    const int error = errno;
    for (std::size_t j = 0; j < i; ++j) {
      if (!renamed[j])
        continue;
      // A name that held nothing before holds nothing again; a name renamed
      // into here holds the regular file this run put there.
      if (!earlier.aside[j].empty())
        std::rename(earlier.aside[j].c_str(), files[j].second.c_str());
      else if (!earlier.existed[j])
        unlink(files[j].second.c_str());
      UnregisterTemporary(earlier.aside[j]);
      UnregisterTemporary(files[j].first);
      ForgetOutputName(files[j].first);
    }
    for (std::size_t j = i; j < files.size(); ++j)
      if (earlier.moved[j])
        std::rename(earlier.aside[j].c_str(), files[j].second.c_str());
    for (std::size_t j = i; j < files.size(); ++j) {
      RemoveTemporary(earlier.aside[j]);
      RemoveTemporary(files[j].first);
    }
    for (std::size_t j = 0; j < i; ++j)
      if (!renamed[j])
        RemoveTemporary(files[j].first);
    RaiseMoveFailure(files[i].first, files[i].second, error);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    RemoveTemporary(earlier.aside[i]);
    if (renamed[i]) {
      UnregisterTemporary(files[i].first);
      ForgetOutputName(files[i].first);
    } else {
      RemoveTemporary(files[i].first);
    }
  }
  if (fromInputs)
    outputPutInPlace = true;
}

} // namespace

void SetCommitCheck(std::function<void()> check) { CommitCheck() = std::move(check); }

OutputSet::OutputSet() : outer_(OpenSet()) { OpenSet() = this; }

OutputSet::~OutputSet() {
  if (OpenSet() == this)
    OpenSet() = outer_;
  RemoveAll(files_);
}

void OutputSet::Add(const std::vector<std::pair<std::string, std::string>>& files,
                    bool fromInputs) {
  files_.insert(files_.end(), files.begin(), files.end());
  fromInputs_ = fromInputs_ || fromInputs;
}

void OutputSet::PutInPlace() {
  if (OpenSet() == this)
    OpenSet() = outer_;
  const FileList files = std::move(files_);
  files_.clear();
  MoveAllIntoPlace(files, fromInputs_);
}

void MoveAllIntoPlace(const std::vector<std::pair<std::string, std::string>>& files,
                      bool fromInputs) {
  if (OutputSet* set = OpenSet()) {
    set->Add(files, fromInputs);
    return;
  }
  PutSetInPlace(files, fromInputs);
}

void MoveIntoPlace(const std::string& temporary, const std::string& path, bool fromInputs) {
  MoveAllIntoPlace({{temporary, path}}, fromInputs);
}

bool AnOutputWasPutInPlace() { return outputPutInPlace; }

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
  // Through its folder's descriptor: also when the folder was renamed away.
  RemoveRegisteredTemporary(temporary);
  ForgetOutputName(temporary);
}

} // namespace Tessaron
