/*
 * Moves arrays between the tests and Python as bare float64 bytes, and runs the script that turns
 * the input files into reference files. Shapes are not recorded, so both sides have to agree on
 * them.
 */
#include "NumpyReference.hh"

#include <fstream>
#include <stdexcept>

namespace Tessaron::Test {

void WriteDoubles(const std::string& path, const double* data, std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(count * sizeof(double)));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

void WriteComplex(const std::string& path, const std::complex<double>* data, std::size_t count) {
  // The standard lays out std::complex<double> as real part, then imaginary part, hence twice the
  // count.
  WriteDoubles(path, reinterpret_cast<const double*>(data), 2 * count);
}

std::vector<double> ReadDoubles(const std::string& path) {
  const std::string bytes = ReadFile(path);
  // Only whole values are kept: 20 bytes give two.
  std::vector<double> values(bytes.size() / sizeof(double));
  std::copy(bytes.data(), bytes.data() + values.size() * sizeof(double),
            reinterpret_cast<char*>(values.data()));
  return values;
}

std::vector<std::complex<double>> ReadComplex(const std::string& path) {
  const std::vector<double> raw = ReadDoubles(path);
  std::vector<std::complex<double>> values(raw.size() / 2);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = {raw[2 * i], raw[2 * i + 1]};
  return values;
}

int RunReference(const TempDir& dir, const std::string& script, std::string* log) {
  WriteFile(dir.File("ref.py"), script);
  // Standard error joins the output, so a Python traceback ends up in the log.
  return RunCommand(Python() + " '" + dir.File("ref.py") + "' '" + dir.Path().string() + "' 2>&1",
                    log);
}

} // namespace Tessaron::Test
