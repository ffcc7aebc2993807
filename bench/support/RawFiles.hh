/*
 * Loads a headerless binary file into a typed vector with a single read, and turns a monotonic
 * start time into elapsed seconds.
 */
#ifndef TESSARON_BENCH_SUPPORT_RAWFILES_HH
#define TESSARON_BENCH_SUPPORT_RAWFILES_HH

// Raw arrays that the benchmark scripts write with numpy's tofile, and a
// wall-clock stopwatch.

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tessaron::Bench {

template <class T>
std::vector<T> ReadRaw(const char* path) {
  // Opening at the end makes tellg return the file's size in bytes.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    throw std::runtime_error(std::string("cannot open ") + path);
  const std::streamsize bytes = in.tellg();
  in.seekg(0);
  // Integer division drops an incomplete last element: 20 bytes read as double give 2 values.
  std::vector<T> data(static_cast<std::size_t>(bytes) / sizeof(T));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(T)));
  return data;
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Tessaron::Bench

#endif
