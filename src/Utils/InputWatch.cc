#include "Utils/InputWatch.hh"

#include <map>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};

bool ReadState(const std::string& path, FileState& state) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return false;
  state = {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  return true;
}

//! How the file changed, or "" when it did not.
std::string DescribeChange(const FileState& before, const std::string& path) {
  FileState now;
  if (!ReadState(path, now))
    return "it was removed";
  if (now.device != before.device || now.inode != before.inode)
    return "it was replaced by another file";
  if (now.size != before.size) {
    std::ostringstream text;
    text << "its size went from " << before.size << " to " << now.size << " bytes";
    return text.str();
  }
  if (now.modified.tv_sec != before.modified.tv_sec ||
      now.modified.tv_nsec != before.modified.tv_nsec)
    return "it was modified";
  return "";
}

std::mutex watchMutex;
std::map<std::string, FileState> watched;

} // namespace

void WatchInput(const std::string& path) {
  FileState state;
  if (path.empty() || !ReadState(path, state))
    return;
  const std::lock_guard<std::mutex> lock(watchMutex);
  watched.emplace(path, state);
}

std::string DescribeChangedInput() {
  const std::lock_guard<std::mutex> lock(watchMutex);
  for (const auto& [path, state] : watched) {
    const std::string change = DescribeChange(state, path);
    if (!change.empty())
      return "The input file '" + path + "' changed while it was read: " + change +
             "; the values read from it cannot be trusted";
  }
  return "";
}

void RequireInputsUnchanged() {
  const std::string change = DescribeChangedInput();
  if (!change.empty())
    RaiseError(change);
}

void ForgetWatchedInputs() {
  const std::lock_guard<std::mutex> lock(watchMutex);
  watched.clear();
}

} // namespace Tessaron
