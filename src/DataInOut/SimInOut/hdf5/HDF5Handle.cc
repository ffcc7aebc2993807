#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"

namespace Tessaron {

HDF5Handle& HDF5Handle::operator=(HDF5Handle&& other) noexcept {
  if (this != &other)
    Reset(other.Release());
  return *this;
}

void HDF5Handle::Reset(hid_t id) {
  if (id_ >= 0 && H5Iis_valid(id_) > 0) {
    switch (H5Iget_type(id_)) {
    case H5I_FILE: H5Fclose(id_); break;
    case H5I_GROUP: H5Gclose(id_); break;
    case H5I_DATASET: H5Dclose(id_); break;
    case H5I_ATTR: H5Aclose(id_); break;
    case H5I_DATASPACE: H5Sclose(id_); break;
    case H5I_DATATYPE: H5Tclose(id_); break;
    case H5I_GENPROP_LST: H5Pclose(id_); break;
    default: H5Idec_ref(id_); break;
    }
  }
  id_ = id;
}

hid_t HDF5Handle::Release() {
  const hid_t id = id_;
  id_ = -1;
  return id;
}

} // namespace Tessaron
