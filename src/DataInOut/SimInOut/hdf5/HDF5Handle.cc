/*
 * Close empties the handle through Release before it calls the library, so even after a failed
 * close the handle never tries the same identifier twice.
 */
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"

namespace Tessaron {

HDF5Handle& HDF5Handle::operator=(HDF5Handle&& other) noexcept {
  if (this != &other)
    Reset(other.Release());
  return *this;
}

herr_t HDF5Handle::Close() noexcept {
  const hid_t id = Release();
  if (id < 0 || H5Iis_valid(id) <= 0)
    return 0;
  switch (H5Iget_type(id)) {
  case H5I_FILE: return H5Fclose(id);
  case H5I_GROUP: return H5Gclose(id);
  case H5I_DATASET: return H5Dclose(id);
  case H5I_ATTR: return H5Aclose(id);
  case H5I_DATASPACE: return H5Sclose(id);
  case H5I_DATATYPE: return H5Tclose(id);
  case H5I_GENPROP_LST: return H5Pclose(id);
  // H5Idec_ref returns the remaining reference count, so a positive result is success and becomes
  // 0.
  default: return H5Idec_ref(id) < 0 ? -1 : 0;
  }
}

void HDF5Handle::Reset(hid_t id) noexcept {
  Close();
  id_ = id;
}

hid_t HDF5Handle::Release() noexcept {
  const hid_t id = id_;
  id_ = -1;
  return id;
}

} // namespace Tessaron
