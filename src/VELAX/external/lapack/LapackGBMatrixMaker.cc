// Installs the band matrix in the matrix factory of the matrix library,
// which builds before this library and so cannot name its classes.

#include "MatVec/GenerateStdMatrixObject.hh"
#include "VELAX/external/lapack/LapackGBMatrix.hh"

namespace Tessaron {
namespace {

//! The factory has checked the entry type and that the matrix is square.
StdMatrix* MakeBandMatrix(MatrixEntryType entryType, UInt n) {
  if (entryType == COMPLEX)
    return new LapackGBMatrix<Complex, Complex>(n, n);
  return new LapackGBMatrix<Double, Double>(n, n);
}

} // namespace
} // namespace Tessaron

//! Set during static initialisation. The link options of vrt_VELAX name this
//! symbol, so every program that links the library keeps this file, although
//! nothing else refers to it.
extern "C" const bool vrtBandMatrixMakerInstalled = (Tessaron::SetBandMatrixMaker(&Tessaron::MakeBandMatrix), true);
