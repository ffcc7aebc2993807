#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_HDF5HANDLE_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_HDF5HANDLE_HH

#include <hdf5.h>

namespace Tessaron {

//! Owns one HDF5 identifier (file, group, dataset, attribute, dataspace,
//! datatype or property list) and closes it with the matching call, so that
//! no handle stays open when an Exception leaves a function.
//!
//! The close of an object that was written is itself a write: a dataset's
//! cached chunks, for one, reach the file only then. The destructor drops
//! the close's status (it is the path of exceptions already under way);
//! writing code closes what it wrote with Close() and checks the status,
//! or with CloseWritten of CommonHDF5.hh.
class HDF5Handle {
public:
  HDF5Handle() = default;
  explicit HDF5Handle(hid_t id) : id_(id) {}
  ~HDF5Handle() { Reset(); }

  HDF5Handle(const HDF5Handle&) = delete;
  HDF5Handle& operator=(const HDF5Handle&) = delete;
  HDF5Handle(HDF5Handle&& other) noexcept : id_(other.Release()) {}
  HDF5Handle& operator=(HDF5Handle&& other) noexcept;

  hid_t Id() const { return id_; }
  operator hid_t() const { return id_; }
  bool IsOpen() const { return id_ >= 0; }

  //! Closes the held identifier and returns the library's status: negative
  //! when the close failed (for a written object, its last writes). A handle
  //! that holds nothing closes with 0. Never throws.
  herr_t Close() noexcept;
  //! Closes the held identifier, dropping the status, and holds the new one.
  void Reset(hid_t id = -1) noexcept;
  //! Gives the identifier up without closing it.
  hid_t Release() noexcept;

private:
  hid_t id_ = -1;
};

} // namespace Tessaron

#endif
