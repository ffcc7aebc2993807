#include "vrttool/MatFile.hh"

#include <hdf5_hl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

const char* const headerText = "MATLAB 7.3 format file written by MatFile class";

//! Byte 124 onward: version 0x0200 and the endian indicator "IM", written
//! as one little-endian 32-bit word.
constexpr std::uint32_t versionAndEndian = 0x4D490200u;
constexpr unsigned int versionOffset = 124;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

MatFile::MatFile(const std::string& name) : fileName(name) {
  // The library's own error printing is off (as for every HDF5 file of the
  // tool): a failure here only leaves the writer closed.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
  if (fcpl < 0)
    return;
  if (H5Pset_userblock(fcpl, userBlockSize) < 0) {
    H5Pclose(fcpl);
    return;
  }
  const hid_t id = H5Fcreate(fileName.c_str(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
  H5Pclose(fcpl);
  fileId = id < 0 ? -1 : id;
}

MatFile::~MatFile() {
  try {
    Close();
  } catch (const Exception& e) {
    RaiseWarning("The MATLAB file '" << fileName << "' is incomplete: " << e.GetMsg());
  }
}

bool MatFile::WriteVector(const std::string& name, int n, const double* data) {
  if (fileId < 0)
    return false;
  if (n < 1)
    return true;
  if (!data)
    return false;
  const hsize_t dims[1] = {static_cast<hsize_t>(n)};
  return H5LTmake_dataset_double(fileId, name.c_str(), 1, dims, data) >= 0;
}

bool MatFile::Close() {
  if (fileId < 0)
    return false;
  const hid_t id = fileId;
  fileId = -1;
  const bool closed = H5Fclose(id) >= 0;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "r+b"));
  if (!file)
    RaiseError("Couldn't open file for writing header.");

  unsigned char header[userBlockSize] = {};
  std::memcpy(header, headerText, std::strlen(headerText) + 1);
  for (unsigned int i = 0; i < 4; ++i)
    header[versionOffset + i] = static_cast<unsigned char>((versionAndEndian >> (8 * i)) & 0xFFu);
  const bool written = std::fwrite(header, 1, userBlockSize, file.get()) == userBlockSize;
  const bool flushed = std::fclose(file.release()) == 0;
  // A header that did not reach the disk, or an HDF5 file that did not
  // close cleanly, leaves a file no reader opens as a MATLAB file.
  if (!closed)
    RaiseError("The MATLAB file '" << fileName << "' could not be closed by the HDF5 library.");
  if (!written || !flushed)
    RaiseError("Couldn't write the header of the MATLAB file '" << fileName << "'.");
  return true;
}

} // namespace Tessaron
