/*
 * Walks a simulation file's mesh results two group levels deep, from sequence step groups to their
 * step groups, and collects the path of the step file that each names in an attribute. Cheap tests
 * on the file come first, and the handles close themselves on every return. A failure inside the
 * walk ends it, and the caller gets the paths gathered up to then.
 */
#include "DataInOut/SimInOut/hdf5/ExternalStepFiles.hh"

#include <hdf5.h>

#include <filesystem>

#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "Utils/FileIdentity.hh"

namespace Tessaron {

namespace {

// The name comes from the file's content and must not lead out of the folder: "a.h5" passes, while
// "", "." and "x/a.h5" do not. Any ".." is refused wherever it stands, so "a..h5" fails too.
bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

//! The step files named by the step groups below one sequence step group.
void AddStepFiles(hid_t sequenceStep, const std::filesystem::path& folder,
                  std::vector<std::string>& files) {
  const hsize_t count = GetGroupInfo(sequenceStep).nlinks;
  for (hsize_t i = 0; i < count; ++i) {
    const std::string step = GetObjNameByIdx(sequenceStep, i);
    // The attribute is tested before it is read because a failed read throws, which would end the
    // whole walk instead of skipping one step.
    if (step.rfind("Step_", 0) != 0 || !AttributeExists(sequenceStep, step, "ExtHDF5FileName"))
      continue;
    std::string name;
    ReadAttribute(sequenceStep, step, "ExtHDF5FileName", name);
    if (IsBareName(name))
      files.push_back((folder / name).string());
  }
}

} // namespace

std::vector<std::string> ListExternalStepFiles(const std::string& fileName) {
  std::vector<std::string> files;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    return files;
  SuppressHDF5ErrorPrinting();
  if (H5Fis_hdf5(fileName.c_str()) <= 0)
    return files;
  try {
    HDF5Handle fapl(H5Pcreate(H5P_FILE_ACCESS));
    // Opens without a file lock, so a file system that cannot lock is no obstacle.
    if (fapl < 0 || H5Pset_file_locking(fapl, false, true) < 0)
      return files;
    HDF5Handle file(H5Fopen(fileName.c_str(), H5F_ACC_RDONLY, fapl));
    if (file < 0 || !LinkExists(file, "/Results/Mesh") ||
        !AttributeExists(file, "/Results/Mesh", "ExternalFiles"))
      return files;
    int external = 0;
    ReadAttribute(file, "/Results/Mesh", "ExternalFiles", external);
    if (external == 0)
      return files;
    // Beside the file itself, also when fileName is a link to it.
    const std::filesystem::path folder = FolderOfFileBehind(fileName);
    HDF5Handle mesh(OpenGroup(file, "/Results/Mesh"));
    const hsize_t count = GetGroupInfo(mesh).nlinks;
    for (hsize_t i = 0; i < count; ++i) {
      const std::string group = GetObjNameByIdx(mesh, i);
      if (group.rfind("MultiStep_", 0) != 0)
        continue;
      HDF5Handle sequenceStep(OpenGroup(mesh, group));
      AddStepFiles(sequenceStep, folder, files);
    }
  } catch (const std::exception&) {
    // What was found so far; the reader gives the file's own error.
  }
  return files;
}

} // namespace Tessaron
