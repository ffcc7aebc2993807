#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_HDF5HANDLE_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_HDF5HANDLE_HH

#include <hdf5.h>

namespace Tessaron {

//! Owns one HDF5 identifier (file, group, dataset, attribute, dataspace,
//! datatype or property list) and closes it with the matching call, so that
//! no handle stays open when an Exception leaves a function.
class HDF5Handle {
public:
  HDF5Handle() = default;
  explicit HDF5Handle(hid_t id) : id_(id) {}
  ~HDF5Handle() { Close(); }

  HDF5Handle(const HDF5Handle&) = delete;
  HDF5Handle& operator=(const HDF5Handle&) = delete;
  HDF5Handle(HDF5Handle&& other) noexcept : id_(other.Release()) {}
  HDF5Handle& operator=(HDF5Handle&& other) noexcept;

  hid_t Id() const { return id_; }
  operator hid_t() const { return id_; }
  bool IsOpen() const { return id_ >= 0; }

  //! Closes the held identifier (never throws) and holds the new one.
  void Reset(hid_t id = -1);
  //! Gives the identifier up without closing it.
  hid_t Release();
  void Close() { Reset(-1); }

private:
  hid_t id_ = -1;
};

} // namespace Tessaron

#endif
