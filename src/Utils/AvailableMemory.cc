#include "Utils/AvailableMemory.hh"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace Tessaron {

namespace {

constexpr unsigned long long UNLIMITED = std::numeric_limits<unsigned long long>::max();

//! MemAvailable + SwapFree of /proc/meminfo; 0 when it cannot be read.
unsigned long long MemInfoAvailable() {
  std::ifstream in("/proc/meminfo");
  unsigned long long available = 0, swapFree = 0;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    unsigned long long kib = 0;
    if (!(fields >> key >> kib))
      continue;
    if (key == "MemAvailable:") {
      available = kib * 1024;
      found = true;
    } else if (key == "SwapFree:") {
      swapFree = kib * 1024;
    }
  }
  return found ? available + swapFree : 0;
}

unsigned long long PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return UNLIMITED;
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

unsigned long long ResourceLimit(int resource) {
  struct rlimit limit {};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UNLIMITED;
  return static_cast<unsigned long long>(limit.rlim_cur);
}

//! A number in the file, UNLIMITED when it is missing or not a number ("max").
unsigned long long NumberInFile(const std::string& path) {
  std::ifstream in(path);
  unsigned long long value = 0;
  return in >> value ? value : UNLIMITED;
}

//! The memory limit of the process's control group (version 2 or 1).
unsigned long long ControlGroupLimit() {
  std::ifstream in("/proc/self/cgroup");
  unsigned long long limit = UNLIMITED;
  for (std::string line; std::getline(in, line);) {
    // "<id>:<controllers>:<path>"
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos)
      continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty())
      limit = std::min(limit, NumberInFile("/sys/fs/cgroup" + path + "/memory.max"));
    else if ((',' + controllers + ',').find(",memory,") != std::string::npos)
      limit = std::min(limit,
                       NumberInFile("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"));
  }
  return limit;
}

} // namespace

unsigned long long AvailableMemoryBytes() {
  unsigned long long available = MemInfoAvailable();
  if (available == 0)
    available = PhysicalMemory();
  for (const unsigned long long limit :
       {ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA), ControlGroupLimit()})
    available = std::min(available, limit);
  return available;
}

} // namespace Tessaron
