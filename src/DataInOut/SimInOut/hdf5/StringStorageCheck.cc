#include "DataInOut/SimInOut/hdf5/StringStorageCheck.hh"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Sanitizer builds only: lets the child end itself when the sanitizer
// reports an error in the library, instead of the sanitizer's own exit.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// Exit codes of the child. Any other end (a signal, a sanitizer's exit)
// means the library failed on the strings.
constexpr int kChildReadAll = 0;
constexpr int kChildReadFailed = 2; // the library reported an error: the reader names it
constexpr int kChildDied = 3;

// Strings read per call in the child, so that a damaged count cannot make it
// allocate without bound.
constexpr hsize_t kStringsPerRead = 4096;

bool IsVariableString(hid_t type) {
  return type >= 0 && H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0;
}

// Reads and frees `count` variable-length strings of `space` through `read`.
template <class Read>
bool ReadStringsOnce(hid_t memType, hsize_t count, Read read) {
  std::vector<char*> texts(count, nullptr);
  hid_t memSpace = H5Screate_simple(1, &count, nullptr);
  const bool ok = memSpace >= 0 && read(memSpace, texts.data()) >= 0;
  if (memSpace >= 0) {
    H5Dvlen_reclaim(memType, memSpace, H5P_DEFAULT, texts.data());
    H5Sclose(memSpace);
  }
  return ok;
}

bool ReadAttributeStrings(hid_t attr) {
  hid_t type = H5Aget_type(attr);
  bool ok = true;
  if (IsVariableString(type)) {
    hid_t space = H5Aget_space(attr);
    const hssize_t n = space >= 0 ? H5Sget_simple_extent_npoints(space) : -1;
    // An attribute sits in its object header: its count is bounded by that.
    if (n > 0 && n <= static_cast<hssize_t>(1 << 20))
      ok = ReadStringsOnce(type, static_cast<hsize_t>(n), [&](hid_t, char** texts) {
        return H5Aread(attr, type, texts);
      });
    if (space >= 0)
      H5Sclose(space);
  }
  if (type >= 0)
    H5Tclose(type);
  return ok;
}

bool ReadDataSetStrings(hid_t ds) {
  hid_t type = H5Dget_type(ds);
  bool ok = true;
  if (IsVariableString(type)) {
    hid_t space = H5Dget_space(ds);
    const hssize_t n = space >= 0 ? H5Sget_simple_extent_npoints(space) : -1;
    // Read as a flat list, in slices of the file's own selection.
    const int rank = space >= 0 ? H5Sget_simple_extent_ndims(space) : -1;
    if (n > 0 && rank == 1) {
      // One transfer buffer sized for a full slice serves the last one too.
      const ReadTransfer transfer(
          static_cast<std::size_t>(std::min<hsize_t>(kStringsPerRead, static_cast<hsize_t>(n))),
          H5Tget_size(type));
      for (hsize_t start = 0; ok && start < static_cast<hsize_t>(n); start += kStringsPerRead) {
        hsize_t count = std::min<hsize_t>(kStringsPerRead, static_cast<hsize_t>(n) - start);
        ok = H5Sselect_hyperslab(space, H5S_SELECT_SET, &start, nullptr, &count, nullptr) >= 0 &&
             ReadStringsOnce(type, count, [&](hid_t memSpace, char** texts) {
               return H5Dread(ds, type, memSpace, space, transfer.Get(), texts);
             });
      }
    } else if (n > 0 && n <= static_cast<hssize_t>(kStringsPerRead)) {
      const ReadTransfer transfer(static_cast<std::size_t>(n), H5Tget_size(type));
      ok = ReadStringsOnce(type, static_cast<hsize_t>(n), [&](hid_t, char** texts) {
        return H5Dread(ds, type, H5S_ALL, H5S_ALL, transfer.Get(), texts);
      });
    }
    if (space >= 0)
      H5Sclose(space);
  }
  if (type >= 0)
    H5Tclose(type);
  return ok;
}

herr_t VisitAttribute(hid_t obj, const char* name, const H5A_info_t*, void* data) {
  hid_t attr = H5Aopen(obj, name, H5P_DEFAULT);
  if (attr < 0 || !ReadAttributeStrings(attr))
    *static_cast<bool*>(data) = false;
  if (attr >= 0)
    H5Aclose(attr);
  return 0;
}

herr_t VisitObject(hid_t file, const char* name, const H5O_info_t* info, void* data) {
  hid_t obj = H5Oopen(file, name, H5P_DEFAULT);
  if (obj < 0) {
    *static_cast<bool*>(data) = false;
    return 0;
  }
  hsize_t index = 0;
  if (H5Aiterate2(obj, H5_INDEX_NAME, H5_ITER_NATIVE, &index, VisitAttribute, data) < 0)
    *static_cast<bool*>(data) = false;
  if (info->type == H5O_TYPE_DATASET && !ReadDataSetStrings(obj))
    *static_cast<bool*>(data) = false;
  H5Oclose(obj);
  return 0;
}

// How long a child may go on: processor time (its own work) and, as a
// backstop, time passed.
struct ChildLimits {
  double processorSeconds;
  double wallSeconds;
};

ChildLimits LimitsFor(double seconds, unsigned long long fileBytes) {
  const double mib = static_cast<double>(fileBytes >> 20);
  const double processor = seconds + mib * kStringCheckSecondsPerMiB;
  return {processor, processor * kStringCheckBackstopFactor};
}

// Set first in the child: it dies of a signal itself, so that the parent
// sees it. Its own limit on processor time ends it also when no parent waits
// for it any more (a check started ahead whose file was never read).
void PrepareChild(const ChildLimits& limits) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU})
    signal(sig, SIG_DFL);
  struct rlimit cpu {};
  if (getrlimit(RLIMIT_CPU, &cpu) == 0) {
    // One second beyond the parent's limit, so that the parent, which
    // looks more often, is the one that normally ends it.
    const rlim_t seconds = static_cast<rlim_t>(std::ceil(limits.processorSeconds)) + 1;
    if (cpu.rlim_max == RLIM_INFINITY || seconds < cpu.rlim_max)
      cpu.rlim_cur = seconds;
    setrlimit(RLIMIT_CPU, &cpu);
  }
  if (__sanitizer_set_death_callback)
    __sanitizer_set_death_callback([] { _exit(kChildDied); });
  SuppressHDF5ErrorPrinting();
}

// The child reports its verdict through `verdict` before it exits, so that
// the parent need not wait for its exit (the release of its copy of the
// address space) to go on; its exit code says the same.
[[noreturn]] void ReportAndExit(bool ok, int verdict) {
  const unsigned char code = ok ? kChildReadAll : kChildReadFailed;
  if (verdict >= 0 && write(verdict, &code, 1) != 1)
    _exit(kChildDied);
  _exit(code);
}

[[noreturn]] void VisitAllStringsAndExit(hid_t file, int verdict) {
  bool ok = true;
  if (H5Ovisit2(file, H5_INDEX_NAME, H5_ITER_NATIVE, VisitObject, &ok, H5O_INFO_BASIC) < 0)
    ok = false;
  ReportAndExit(ok, verdict);
}

// The child's whole work on the open file.
[[noreturn]] void ReadAllStringsAndExit(hid_t file, int verdict, const ChildLimits& limits) {
  PrepareChild(limits);
  VisitAllStringsAndExit(file, verdict);
}

// The same on a file the child opens itself, as the reader opens it. A file
// the library cannot open is a failed read: the reader's open names it.
[[noreturn]] void OpenAndReadAllStringsAndExit(const std::string& fileName, int verdict,
                                              const ChildLimits& limits) {
  PrepareChild(limits);
  hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  if (fapl < 0 || H5Pset_file_locking(fapl, false, true) < 0)
    ReportAndExit(false, verdict);
  const hid_t file = H5Fopen(fileName.c_str(), H5F_ACC_RDONLY, fapl);
  if (file < 0)
    ReportAndExit(false, verdict);
  VisitAllStringsAndExit(file, verdict);
}

enum class ChildEnd { Finished, Crashed, Died, OverBudget, Hung, NotStarted };

// Processor seconds the process has used so far; negative when they cannot
// be told (the clock of another process is not readable, or it is gone).
double ProcessorSecondsOf(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
    return -1.0;
  return static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
}

// Children that gave their verdict and may still be exiting, oldest first
// (guarded by checkedMutex). Later checks reap the ones that have ended, and
// wait for all but the newest `keep`: a run leaves at most keep + 1 behind.
std::vector<pid_t> exitingChildren;

void ReapExitingChildren(std::size_t keep) {
  std::erase_if(exitingChildren, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno != EINTR);
  });
  while (exitingChildren.size() > keep) {
    int status = 0;
    while (waitpid(exitingChildren.front(), &status, 0) < 0 && errno == EINTR) {
    }
    exitingChildren.erase(exitingChildren.begin());
  }
}

// Sleeps for the pause, or less when the child reports or ends first: it
// writes its verdict into the pipe, and its end of the pipe (verdict; -1 when
// there is none) closes when it exits. Returns whether either was seen.
bool PauseForChild(int verdict, long pauseNs) {
  const timespec pause{0, pauseNs};
  if (verdict < 0) {
    nanosleep(&pause, nullptr);
    return false;
  }
  pollfd end{verdict, POLLIN, 0}; // a hang-up is reported without being asked for
  return ppoll(&end, 1, &pause, nullptr) > 0 &&
         (end.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

ChildEnd EndOfStatus(int status, int& signalNumber) {
  // Its own limit on processor time ended it.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
    return ChildEnd::OverBudget;
  if (WIFSIGNALED(status)) {
    signalNumber = WTERMSIG(status);
    return ChildEnd::Crashed;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return code == kChildReadAll || code == kChildReadFailed ? ChildEnd::Finished : ChildEnd::Died;
}

ChildEnd WaitForChild(pid_t pid, int verdict, const ChildLimits& limits, int& signalNumber) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.wallSeconds);
  long pauseNs = 100000;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return EndOfStatus(status, signalNumber);
    if (done < 0 && errno == EINTR)
      continue;
    if (done < 0)
      return ChildEnd::NotStarted; // no child to wait for: nothing known
    if (PauseForChild(verdict, pauseNs)) {
      unsigned char code = 0;
      const ssize_t got = read(verdict, &code, 1);
      if (got < 0 && errno == EINTR)
        continue;
      if (got == 1 && (code == kChildReadAll || code == kChildReadFailed)) {
        // Every string was read: the verdict holds whatever the exit does.
        exitingChildren.push_back(pid);
        return ChildEnd::Finished;
      }
      // No verdict, and the child has closed its end: it is exiting. Look
      // again soon, still within the limits, since the end stays closed.
      verdict = -1;
      pauseNs = 20000;
    } else {
      pauseNs = std::min(pauseNs * 2, 20000000L);
    }
    const bool overBudget = ProcessorSecondsOf(pid) > limits.processorSeconds;
    if (overBudget || std::chrono::steady_clock::now() >= deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid)
        return EndOfStatus(status, signalNumber); // it ended just now
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return overBudget ? ChildEnd::OverBudget : ChildEnd::Hung;
    }
  }
}

// A started child and the parent's end of its verdict pipe (-1: none).
struct StartedChild {
  pid_t pid = -1;
  int verdict = -1;
};

// Forks a child that runs work(its end of the verdict pipe).
template <class Work>
StartedChild StartChild(Work work) {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0)
    ends[0] = ends[1] = -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (ends[0] >= 0)
      close(ends[0]);
    work(ends[1]);
  }
  if (ends[1] >= 0)
    close(ends[1]);
  if (pid < 0 && ends[0] >= 0) {
    close(ends[0]);
    ends[0] = -1;
  }
  return {pid, ends[0]};
}

ChildEnd AwaitChild(StartedChild child, const ChildLimits& limits, int& signalNumber) {
  const ChildEnd end = child.pid < 0 ? ChildEnd::NotStarted
                                     : WaitForChild(child.pid, child.verdict, limits, signalNumber);
  if (child.verdict >= 0)
    close(child.verdict);
  return end;
}

ChildEnd RunChild(hid_t file, const ChildLimits& limits, int& signalNumber) {
  ReapExitingChildren(1);
  const StartedChild child =
      StartChild([file, &limits](int verdict) { ReadAllStringsAndExit(file, verdict, limits); });
  return AwaitChild(child, limits, signalNumber);
}

// Files already checked in this run: (device, inode, size, modification time).
using FileKey = std::tuple<dev_t, ino_t, off_t, long, long>;

bool KeyOf(const std::string& fileName, FileKey& key, bool* regular = nullptr) {
  struct stat st {};
  if (stat(fileName.c_str(), &st) != 0)
    return false;
  key = FileKey(st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (regular)
    *regular = S_ISREG(st.st_mode);
  return true;
}

std::mutex checkedMutex;
std::set<FileKey> checkedFiles;
// Checks started ahead of the file's opening, by file.
std::map<FileKey, StartedChild> startedChecks;

} // namespace

void StartStringStorageCheck(const std::string& fileName, double seconds) {
  FileKey key;
  bool regular = false;
  // Only regular files: opening anything else could block the child.
  if (!KeyOf(fileName, key, &regular) || !regular)
    return;
  std::lock_guard<std::mutex> lock(checkedMutex);
  if (checkedFiles.count(key) || startedChecks.count(key))
    return;
  ReapExitingChildren(1);
  const ChildLimits limits =
      LimitsFor(seconds, static_cast<unsigned long long>(std::get<2>(key)));
  const StartedChild child = StartChild(
      [&fileName, &limits](int verdict) { OpenAndReadAllStringsAndExit(fileName, verdict, limits); });
  if (child.pid >= 0)
    startedChecks.emplace(key, child);
}

void CheckStringStorage(hid_t file, const std::string& fileName, double seconds) {
  FileKey key;
  const bool known = KeyOf(fileName, key);
  std::lock_guard<std::mutex> lock(checkedMutex);
  if (known && checkedFiles.count(key))
    return;
  hsize_t fileBytes = 0;
  if (known)
    fileBytes = static_cast<hsize_t>(std::get<2>(key));
  else if (H5Fget_filesize(file, &fileBytes) < 0)
    fileBytes = 0;
  const ChildLimits limits = LimitsFor(seconds, fileBytes);
  int signalNumber = 0;
  ChildEnd end;
  const auto started = known ? startedChecks.find(key) : startedChecks.end();
  if (started != startedChecks.end()) {
    // Started on this very file (same device, inode, size and time).
    const StartedChild child = started->second;
    startedChecks.erase(started);
    end = AwaitChild(child, limits, signalNumber);
  } else {
    end = RunChild(file, limits, signalNumber);
  }
  switch (end) {
  case ChildEnd::Crashed:
    RaisePlainError("The HDF5 file '" << fileName
                    << "' holds damaged variable-length strings: the HDF5 library died of signal "
                    << signalNumber << " reading them");
  case ChildEnd::Died:
    RaisePlainError("The HDF5 file '" << fileName
                    << "' holds damaged variable-length strings: the HDF5 library failed "
                       "reading them");
  case ChildEnd::OverBudget:
    RaisePlainError("The HDF5 file '" << fileName
                    << "' holds damaged variable-length strings: the HDF5 library did not "
                       "finish reading them within "
                    << limits.processorSeconds << " s of processor time");
  case ChildEnd::Hung:
    RaisePlainError("The HDF5 file '" << fileName
                    << "' holds damaged variable-length strings: the HDF5 library did not "
                       "finish reading them within "
                    << limits.wallSeconds << " s");
  case ChildEnd::Finished:
  case ChildEnd::NotStarted:
    break;
  }
  // A child that could not start proves nothing: check again next time.
  if (known && end == ChildEnd::Finished)
    checkedFiles.insert(key);
}

} // namespace Tessaron
