/*
 * Gives tests their surroundings: temporary folders, fixture paths, shell commands, whole-file
 * reads and writes, and paths that are no regular file. State of the process (environment
 * variables, the OpenMP thread count) is changed in a constructor and put back in the destructor,
 * so nested guards must end in reverse order.
 */
#include "support/TestSupport.hh"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>

#include <omp.h>

namespace Tessaron::Test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrttest-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string DataFile(const std::string& relative) {
  const char* root = std::getenv("VRT_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + relative;
}

std::string Python() {
  const char* python = std::getenv("VRT_PYTHON");
  return python ? python : "/usr/bin/python3";
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  std::array<char, 4096> buffer;
  std::string text;
  size_t n;
  // Reads to the end of the output before pclose waits; a command with much output would otherwise
  // stall on a full pipe.
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    text.append(buffer.data(), n);
  int status = pclose(pipe);
  if (output)
    *output = text;
  // A command ended by a signal has no exit status and gives -1, as does a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer from getenv. The name is
  // kept as a bare pointer and must outlive the object.
  if (const char* old = std::getenv(name))
    old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::vector<NonRegularPath> MakeNonRegularPaths(const TempDir& dir, const std::string& ext) {
  std::vector<NonRegularPath> paths = {{dir.File("folder" + ext), "is a folder"},
                                       {dir.File("pipe" + ext), "is a named pipe"},
                                       {dir.File("zero" + ext), "is a device"}};
  std::filesystem::create_directory(paths[0].path);
  if (mkfifo(paths[1].path.c_str(), 0600) != 0)
    throw std::runtime_error("cannot create the named pipe " + paths[1].path);
  std::filesystem::create_symlink("/dev/zero", paths[2].path);
  return paths;
}

ScopedThreadCount::ScopedThreadCount(int threads) : old_(omp_get_max_threads()) {
  omp_set_num_threads(threads);
}

ScopedThreadCount::~ScopedThreadCount() { omp_set_num_threads(old_); }

} // namespace Tessaron::Test
