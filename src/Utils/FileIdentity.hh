#ifndef TESSARON_UTILS_FILEIDENTITY_HH
#define TESSARON_UTILS_FILEIDENTITY_HH

#include <filesystem>
#include <string>

namespace Tessaron {

//! Where a name leads, as the system will follow it once the folders that a
//! writer makes for it exist: `existing`, the longest prefix of its absolute
//! form that exists, with every link and ".." in it resolved; `rest`, what
//! follows, applied lexically ("new/../in.vrt" is "in.vrt" once new/ is
//! made as a folder). `existing` is empty when the name cannot be resolved.
struct ResolvedName {
  std::filesystem::path existing;
  std::filesystem::path rest;
};

ResolvedName ResolveName(const std::string& name);

//! Whether two names are, or will be once written, one file: the files
//! themselves (device and inode) where they exist, else the same name below
//! one folder (device and inode of the nearest existing folder), however
//! spelled: relative or absolute, ".." after a folder still to be made,
//! symbolic and hard links, bind mounts. Empty names are no file.
bool SameFileOrPath(const std::string& a, const std::string& b);

//! The folder of the file that `name` leads to, every symbolic link
//! followed (files that a file names beside itself lie there, not beside a
//! link to it); the absolute folder of the name as spelled when it does not
//! lead to an existing file.
std::filesystem::path FolderOfFileBehind(const std::string& name);

} // namespace Tessaron

#endif
