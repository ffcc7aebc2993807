#ifndef TESSARON_TESTS_TESTSUPPORT_HH
#define TESSARON_TESTS_TESTSUPPORT_HH

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tessaron::Test {

//! A fresh temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

//! Path of a committed fixture below tests/data.
std::string DataFile(const std::string& relative);

//! Debian's python3 (the one that sees numpy, scipy and h5py).
std::string Python();

//! Runs a shell command, returns its exit status; output goes to the given file
//! when one is named.
int RunCommand(const std::string& command, std::string* output = nullptr);

//! Sets (or, with null, unsets) an environment variable for the life of
//! the object and restores it afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

//! Sets the OpenMP thread count of later parallel regions for the life of
//! the object and restores the former count afterwards.
class ScopedThreadCount {
public:
  explicit ScopedThreadCount(int threads);
  ~ScopedThreadCount();
  ScopedThreadCount(const ScopedThreadCount&) = delete;
  ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;

private:
  int old_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

//! A path that is no regular file, and the words the file check uses for it.
struct NonRegularPath {
  std::string path;
  std::string kind;
};
//! Creates a folder, a named pipe and a link to /dev/zero in dir, named
//! folder<ext>, pipe<ext> and zero<ext>: the paths a reader must refuse
//! before it opens them (a pipe blocks, /dev/zero never ends).
std::vector<NonRegularPath> MakeNonRegularPaths(const TempDir& dir, const std::string& ext);

} // namespace Tessaron::Test

#endif
