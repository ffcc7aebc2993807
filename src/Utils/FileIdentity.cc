#include "Utils/FileIdentity.hh"

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace Tessaron {

namespace fs = std::filesystem;

namespace {

//! The path with every link and "." or ".." resolved by the system; empty
//! when it cannot be.
fs::path RealPath(const fs::path& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                        &std::free);
  return real ? fs::path(real.get()) : fs::path();
}

bool Exists(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

//! Splits an absolute path at its first component that does not exist.
ResolvedName SplitAtFirstMissing(const fs::path& absolute) {
  ResolvedName split{absolute.root_path(), {}};
  for (const fs::path& part : absolute.relative_path()) {
    if (split.rest.empty() && Exists(split.existing / part))
      split.existing /= part;
    else
      split.rest /= part;
  }
  return split;
}

} // namespace

ResolvedName ResolveName(const std::string& name) {
  std::error_code ec;
  if (name.empty())
    return {};
  fs::path path = fs::absolute(name, ec);
  if (ec)
    return {};
  // The rest, made lexically normal, may name existing files again
  // ("new/../in.vrt"), or climb above the existing part ("new/../../x"):
  // split again until it stays the same.
  while (true) {
    ResolvedName split = SplitAtFirstMissing(path);
    fs::path rest = split.rest.lexically_normal();
    if (rest == ".")
      rest.clear();
    if (rest == split.rest) {
      split.existing = RealPath(split.existing);
      return split;
    }
    path = split.existing / rest;
  }
}

bool SameFileOrPath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty())
    return false;
  const ResolvedName ra = ResolveName(a);
  const ResolvedName rb = ResolveName(b);
  if (ra.existing.empty() || rb.existing.empty() || ra.rest != rb.rest)
    return false;
  struct stat sa {}, sb {};
  if (stat(ra.existing.c_str(), &sa) != 0 || stat(rb.existing.c_str(), &sb) != 0)
    return ra.existing == rb.existing;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

fs::path FolderOfFileBehind(const std::string& name) {
  const fs::path real = RealPath(name);
  if (!real.empty())
    return real.parent_path();
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  return (ec ? fs::path(name) : absolute).lexically_normal().parent_path();
}

} // namespace Tessaron
