#ifndef TESSARON_TESTS_TESTSUPPORT_HH
#define TESSARON_TESTS_TESTSUPPORT_HH

#include <filesystem>
#include <string>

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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

} // namespace Tessaron::Test

#endif
