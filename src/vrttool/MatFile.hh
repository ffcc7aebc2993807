#ifndef TESSARON_VRTTOOL_MATFILE_HH
#define TESSARON_VRTTOOL_MATFILE_HH

#include <hdf5.h>

#include <string>

namespace Tessaron {

//! Writer of MATLAB 7.3 files: an HDF5 file behind a 512-byte user block
//! that holds the MATLAB header. Named double vectors become rank-1
//! datasets at the root; the header is written when the file is closed.
//! HDF5 failures are answered by false results, never by exceptions.
class MatFile {
public:
  //! Creates the file at once, replacing an existing one; when that fails
  //! the writer stays closed.
  explicit MatFile(const std::string& fileName);
  //! Closes a file that is still open; a header that cannot be written is
  //! reported as a warning.
  ~MatFile();

  MatFile(const MatFile&) = delete;
  MatFile& operator=(const MatFile&) = delete;

  //! Writes n doubles as the dataset name. False when the file is not open
  //! or the write fails; true without writing when n is below 1.
  bool WriteVector(const std::string& name, int n, const double* data);

  //! Closes the HDF5 file and writes the MATLAB header into the user block.
  //! False when the file was not open; raises when the closed file cannot
  //! be reopened or the header cannot be written.
  bool Close();

  bool IsOpen() const { return fileId >= 0; }

  //! Size of the user block that holds the header.
  static constexpr unsigned int userBlockSize = 512;

private:
  std::string fileName;
  hid_t fileId = -1;
};

} // namespace Tessaron

#endif
