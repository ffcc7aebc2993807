#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_EXTERNALSTEPFILES_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_EXTERNALSTEPFILES_HH

#include <string>
#include <vector>

namespace Tessaron {

//! The external step files that a reader of the HDF5 simulation file
//! fileName would read: the folder of the file joined with the attribute
//! ExtHDF5FileName of every step group of the mesh results, for the bare
//! file names the reader accepts. Empty for a file that is no HDF5 file,
//! has no external step files or cannot be read: its reader reports that.
std::vector<std::string> ListExternalStepFiles(const std::string& fileName);

} // namespace Tessaron

#endif
