#include "DataInOut/SimInOut/hdf5/ParallelRead.hh"

#include <omp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "Utils/FreshPages.hh"

namespace Tessaron {

namespace {

//! The file's open descriptor and the dataset's offset in it, when the
//! dataset is a plain contiguous copy of bytes of memType.
bool PlainStorage(hid_t ds, hid_t memType, std::size_t bytes, int& fd, off_t& offset) {
  const HDF5Handle dcpl(H5Dget_create_plist(ds));
  if (!dcpl.IsOpen() || H5Pget_layout(dcpl) != H5D_CONTIGUOUS || H5Pget_external_count(dcpl) != 0)
    return false;
  const HDF5Handle type(H5Dget_type(ds));
  if (!type.IsOpen() || H5Tequal(type, memType) <= 0)
    return false;
  if (H5Dget_storage_size(ds) != static_cast<hsize_t>(bytes))
    return false;
  const haddr_t address = H5Dget_offset(ds); // from the start of the file
  if (address == HADDR_UNDEF)
    return false;
  const HDF5Handle file(H5Iget_file_id(ds));
  const HDF5Handle fapl(file.IsOpen() ? H5Fget_access_plist(file) : -1);
  if (!fapl.IsOpen() || H5Pget_driver(fapl) != H5FD_SEC2)
    return false;
  int* handle = nullptr;
  if (H5Fget_vfd_handle(file, fapl, reinterpret_cast<void**>(&handle)) < 0 || !handle ||
      *handle < 0)
    return false;
  fd = *handle;
  offset = static_cast<off_t>(address);
  return true;
}

//! Reads length bytes at offset, resuming after short reads and interrupts.
bool ReadFully(int fd, unsigned char* into, std::size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t got = pread(fd, into, length, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false; // an error, or the file ends before the dataset does
    into += got;
    length -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

} // namespace

bool ReadContiguousInParallel(hid_t ds, hid_t memType, void* buffer, std::size_t bytes) {
  if (!FreshPagesInParallel(bytes))
    return false;
  int fd = -1;
  off_t offset = 0;
  if (!PlainStorage(ds, memType, bytes, fd, offset))
    return false;
  constexpr std::ptrdiff_t chunk = std::ptrdiff_t(1) << 18;
  unsigned char* first = static_cast<unsigned char*>(buffer);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(bytes);
  std::atomic<bool> ok{true};
#pragma omp parallel for schedule(static)
  for (std::ptrdiff_t start = 0; start < n; start += chunk) {
    const std::size_t length = static_cast<std::size_t>(n - start < chunk ? n - start : chunk);
    if (ok.load(std::memory_order_relaxed) &&
        !ReadFully(fd, first + start, length, offset + static_cast<off_t>(start)))
      ok.store(false, std::memory_order_relaxed);
  }
  return ok.load();
}

} // namespace Tessaron
