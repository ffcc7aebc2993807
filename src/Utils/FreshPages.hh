#ifndef TESSARON_UTILS_FRESHPAGES_HH
#define TESSARON_UTILS_FRESHPAGES_HH

// A large array comes from fresh pages, which the kernel maps one by one at
// their first write. Taken by a single writer (a file read, a fill, a copy)
// these faults cost more than the writing itself; taken by all threads at
// once they cost a fraction. These helpers do that first write in parallel
// before a serial writer takes over.

#include <omp.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace Tessaron {

//! Below this size the pages are left to the writer: a parallel region
//! costs more than the faults of a few pages.
inline constexpr std::size_t kFreshPagesParallelBytes = std::size_t(1) << 20;

//! The process that may run parallel regions: a forked child (the file
//! checks fork) inherits the thread pool's state without its threads.
inline const pid_t kFreshPagesProcess = getpid();

//! Whether a parallel region pays and is safe here.
inline bool FreshPagesInParallel(std::size_t bytes) {
  return bytes >= kFreshPagesParallelBytes && !omp_in_parallel() && getpid() == kFreshPagesProcess;
}

//! Maps the pages of storage whose contents are about to be overwritten as a
//! whole: one byte of every page is set to 0. Never for live data.
inline void TouchPagesForWrite(void* data, std::size_t bytes) {
  if (data == nullptr || !FreshPagesInParallel(bytes))
    return;
  constexpr std::ptrdiff_t page = 4096;
  unsigned char* first = static_cast<unsigned char*>(data);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(bytes);
#pragma omp parallel for schedule(static)
  for (std::ptrdiff_t offset = 0; offset < n; offset += page)
    first[offset] = 0;
}

//! Sets bytes to 0, in parallel chunks for large storage.
inline void ZeroFill(void* data, std::size_t bytes) {
  if (!FreshPagesInParallel(bytes)) {
    if (bytes != 0)
      std::memset(data, 0, bytes);
    return;
  }
  constexpr std::ptrdiff_t chunk = std::ptrdiff_t(1) << 18;
  unsigned char* first = static_cast<unsigned char*>(data);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(bytes);
#pragma omp parallel for schedule(static)
  for (std::ptrdiff_t offset = 0; offset < n; offset += chunk)
    std::memset(first + offset, 0, static_cast<std::size_t>(n - offset < chunk ? n - offset : chunk));
}

//! Resizes v to n values, zero or default ones, without keeping its
//! entries: storage it has to make anew gets its pages mapped in parallel
//! before the serial fill of resize writes them.
//! VEC is a std::vector of any allocator.
template <class VEC>
void ResizeWithFreshPages(VEC& v, std::size_t n) {
  if (v.capacity() < n) {
    VEC fresh;
    fresh.reserve(n);
    TouchPagesForWrite(fresh.data(), n * sizeof(typename VEC::value_type));
    v.swap(fresh);
  }
  v.resize(n);
}

} // namespace Tessaron

#endif
