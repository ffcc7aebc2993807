/*
 * Creates single-block matrices behind the StdMatrix interface, either new from an entry type, a
 * storage type and sizes, or as a copy of an existing matrix. New ones go through a switch on the
 * storage type to OfEntryType, except the band matrix, which comes from an installed function
 * pointer. Copies are found by trying the concrete classes in turn.
 */
#include "MatVec/GenerateStdMatrixObject.hh"

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Diag_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/VBR_Matrix.hh"

namespace Tessaron {

namespace {

// The null is a constant initialiser, set before any dynamic initialisation runs, so it cannot
// overwrite a maker installed during static initialisation.
BandMatrixMaker bandMatrixMaker = nullptr;

// The arguments must match a constructor of M for both entry types: three sizes for the compressed
// formats, one for Diag_Matrix.
template <template <class> class M, class... Args>
StdMatrix* OfEntryType(MatrixEntryType entryType, Args... args) {
  if (entryType == DOUBLE)
    return new M<Double>(args...);
  if (entryType == COMPLEX)
    return new M<Complex>(args...);
  return nullptr;
}

//! A copy when src is exactly an M; errors of a refused copy are dropped.
template <class M>
StdMatrix* TryCopy(const StdMatrix& src) {
  const auto* m = dynamic_cast<const M*>(&src);
  if (m == nullptr)
    return nullptr;
  // When the constructor throws, the new expression releases the memory itself, so returning null
  // leaks nothing.
  try {
    return new M(*m);
  } catch (const Exception&) {
    return nullptr;
  }
}

} // namespace

StdMatrix* GenerateStdMatrixObject(MatrixEntryType entryType, MatrixStorageType storageType,
                                   UInt nrows, UInt ncols, UInt nnz) {
  switch (static_cast<int>(storageType)) {
  case SPARSE_SYM:
    return OfEntryType<SCRS_Matrix>(entryType, nrows, ncols, nnz);
  case SPARSE_NON_SYM:
    return OfEntryType<CRS_Matrix>(entryType, nrows, ncols, nnz);
  case LAPACK_GB_MATRIX:
    // An unsupported entry type raises here, whereas the other formats return null for it.
    if (entryType != DOUBLE && entryType != COMPLEX)
      RaiseError("Unable to generate LapackGBMatrix");
    if (nrows != ncols)
      RaiseError("Request for a non-square LapackGBMatrix");
    if (bandMatrixMaker == nullptr)
      RaiseError("GenerateStdMatrixObject: the band matrix (lapackGBMatrix) comes with the solver "
                 "library, which this program does not link");
    return bandMatrixMaker(entryType, nrows);
  // ncols and nnz are ignored: a request for 4 x 7 gives a 4 x 4 matrix.
  case DIAG:
    return OfEntryType<Diag_Matrix>(entryType, nrows);
  case VARIABLE_BLOCK_ROW:
    return OfEntryType<VBR_Matrix>(entryType, nrows, ncols, nnz);
  default:
    RaiseError("GenerateStdMatrixObject: Request for unknown MatrixStorageType");
  }
}

void SetBandMatrixMaker(BandMatrixMaker maker) { bandMatrixMaker = maker; }

StdMatrix* GenerateStdMatrixObject(const StdMatrix& src) {
  const MatrixStorageType storage = src.GetStorageType();
  const MatrixEntryType entry = src.GetEntryType();
  // Null means a different class or a refused copy, and the loop goes on in both cases. A
  // Diag_Matrix<Double> fails six casts, is refused at the seventh attempt, fails the eighth and
  // so ends in the error below.
  for (auto attempt : {&TryCopy<CRS_Matrix<Double>>, &TryCopy<CRS_Matrix<Complex>>,
                       &TryCopy<SCRS_Matrix<Double>>, &TryCopy<SCRS_Matrix<Complex>>,
                       &TryCopy<VBR_Matrix<Double>>, &TryCopy<VBR_Matrix<Complex>>,
                       &TryCopy<Diag_Matrix<Double>>, &TryCopy<Diag_Matrix<Complex>>})
    if (StdMatrix* copy = attempt(src))
      return copy;
  RaiseError("GenerateStdMatrixObject: Failed to generate StdMatrix by copying an StdMatrix of "
             "type ( sType = "
             << MatrixStorageTypeEnum.ToString(storage) << " , eType = "
             << MatrixEntryTypeEnum.ToString(entry));
}

} // namespace Tessaron
