#ifndef TESSARON_UTILS_AVAILABLEMEMORY_HH
#define TESSARON_UTILS_AVAILABLEMEMORY_HH

namespace Tessaron {

//! Bytes of memory this process can still be given, as far as the system
//! tells: the memory the kernel counts as available (free, and caches it can
//! drop) plus free swap, but no more than the process's own limits (address
//! space, data size) and its control group's memory limit. Without
//! /proc/meminfo the physical memory. Used to refuse, before anything is
//! allocated, a size read from a file that cannot be held.
unsigned long long AvailableMemoryBytes();

} // namespace Tessaron

#endif
