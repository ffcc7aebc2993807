#ifndef TESSARON_TESTS_VRTTOOL_WVT_WVTTESTSUPPORT_HH
#define TESSARON_TESTS_VRTTOOL_WVT_WVTTESTSUPPORT_HH

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.hh"

namespace Tessaron::Test {

inline const std::string WVT_SCRIPTS = VRT_WVT_SCRIPTS;

//! Makes a folder the current one for the life of the object.
class ScopedCurrentDir {
public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDir() { std::filesystem::current_path(old_); }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
  std::filesystem::path old_;
};

//! The folder of the files make_wvt_fixtures.py builds, made once per test
//! program (the folder lives until the program ends, and is removed then).
inline std::string WvtFixture(const std::string& name) {
  static TempDir dir;
  static const bool built = [] {
    const std::string command =
        Python() + " " + WVT_SCRIPTS + "/make_wvt_fixtures.py " + dir.Path().string();
    if (RunCommand(command) != 0)
      ADD_FAILURE() << "fixtures not built: " << command;
    return true;
  }();
  (void)built;
  return dir.File(name);
}

//! Runs check_mat.py on a MATLAB file; "" when every check holds, else its
//! report.
inline std::string CheckMat(const std::string& file, const std::string& values) {
  std::string output;
  const std::string command =
      Python() + " " + WVT_SCRIPTS + "/check_mat.py '" + file + "' " + values + " 2>&1";
  return RunCommand(command, &output) == 0 ? "" : command + "\n" + output;
}

} // namespace Tessaron::Test

#endif
