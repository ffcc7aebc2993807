#ifndef TESSARON_TESTS_MATVEC_NUMPYREFERENCE_HH
#define TESSARON_TESTS_MATVEC_NUMPYREFERENCE_HH

// Exchange of raw arrays with a numpy reference script run by the test.

#include <complex>
#include <string>
#include <vector>

#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! Little-endian float64 values (a complex value is two of them).
void WriteDoubles(const std::string& path, const double* data, std::size_t count);
void WriteComplex(const std::string& path, const std::complex<double>* data, std::size_t count);
std::vector<double> ReadDoubles(const std::string& path);
std::vector<std::complex<double>> ReadComplex(const std::string& path);

//! Writes script into dir as ref.py and runs it with Debian's python3 and
//! the folder as its argument; returns the exit status, output in *log.
int RunReference(const TempDir& dir, const std::string& script, std::string* log);

} // namespace Tessaron::Test

#endif
