#ifndef TESSARON_BENCH_MATVEC_MATRIXMARKETFILE_HH
#define TESSARON_BENCH_MATVEC_MATRIXMARKETFILE_HH

// MatrixMarket coordinate files (real or complex, general or symmetric) read
// into entry lists for the sparse benchmarks.

#include <string>
#include <vector>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! The entries of one coordinate file, indices 0-based. A symmetric file
//! holds one triangle; complex files fill imag.
struct MatrixMarketEntries {
  bool isComplex = false;
  bool symmetric = false;
  UInt rows = 0;
  UInt cols = 0;
  std::vector<UInt> row;
  std::vector<UInt> col;
  std::vector<Double> real;
  std::vector<Double> imag;
};

//! Reads a coordinate file. Sizes and indices are read as 64-bit numbers and
//! checked, and the announced number of data lines must be present before
//! anything is allocated; every error names the file and the line.
MatrixMarketEntries ReadMatrixMarket(const std::string& fileName);

} // namespace Tessaron

#endif
