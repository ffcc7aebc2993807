/*
 * Two preconditioners invert the diagonal of a matrix once in Setup and afterwards just multiply
 * by the stored result in Apply. The point variant keeps one reciprocal per row, while the block
 * variant keeps dense inverses and falls back to reciprocals for the rows behind the last block.
 * Apply does not look at the matrix it is given, so changed matrix values take effect after
 * another Setup. Export writes the stored inverses into a matrix supplied by the caller.
 */
#include "VELAX/precond/JacPrecond.hh"

#include <cmath>

#include "MatVec/CRS_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/Diag_Matrix.hh"
#include "MatVec/VBR_Matrix.hh"
#include "Utils/NumericLibraries.hh"

extern "C" {
// Fortran routines: arguments go by pointer and matrices are read column by column. The last
// parameter of dgemv_ is the hidden length of the string trans.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy, std::size_t);
}

namespace Tessaron {

namespace {

VRT_LAZY_FUNCTION(LapackLibrary, dgetrf_);
VRT_LAZY_FUNCTION(LapackLibrary, dgetri_);
VRT_LAZY_FUNCTION(LapackLibrary, dgemv_);

// Below this many rows the Jacobi loops run on one thread.
constexpr UInt JACOBI_PARALLEL_MIN = 1u << 15;

template <class T> bool IsZero(const T& v) { return v == T(0.0); }

} // namespace

template <class Matrix, class T>
JacPrecond<Matrix, T>::JacPrecond(BaseMatrix& sysMat, BasePrecond::ParamPtr xmlNode,
                                  BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "jacobi");
  size_ = sysMat.GetNumRows();
  invDiag_.assign(size_, T(0.0));
}

template <class Matrix, class T>
void JacPrecond<Matrix, T>::Setup(Matrix& A) {
  if (A.GetNumRows() != size_)
    RaiseError("Jacobi preconditioner built for " << size_ << " rows cannot be set up with a matrix of "
               << A.GetNumRows() << " rows");
  // The counter is signed because older OpenMP versions accept no unsigned loop variable.
  // Iterations write different elements, so they need no synchronisation.
  const long long n = size_;
  T* inv = invDiag_.data();
#pragma omp parallel for schedule(static) if (size_ >= JACOBI_PARALLEL_MIN)
  for (long long i = 0; i < n; ++i)
    inv[i] = T(1.0) / A.GetDiagValue(UInt(i));
  // A separate serial pass, so that the warning comes once and names the lowest zero row whatever
  // the thread order above.
  for (UInt i = 0; i < size_; ++i)
    if (IsZero(A.GetDiagValue(i))) {
      RaiseWarning("Jacobi preconditioner: the diagonal entry of row " << i
                   << " is zero; its reciprocal is infinite");
      break;
    }
}

template <class Matrix, class T>
void JacPrecond<Matrix, T>::Apply(const Matrix&, const Vector<T>& r, Vector<T>& z) {
  // Longer vectors are accepted; their entries from size_ on stay untouched.
  if (r.GetSize() < size_ || z.GetSize() < size_)
    RaiseError("Jacobi preconditioner of " << size_ << " rows cannot apply to vectors of size "
               << r.GetSize() << " and " << z.GetSize());
  const long long n = size_;
  const T* inv = invDiag_.data();
  const T* rr = r.GetPointer();
  T* zz = z.GetPointer();
#pragma omp parallel for schedule(static) if (size_ >= JACOBI_PARALLEL_MIN)
  for (long long i = 0; i < n; ++i)
    zz[i] = inv[i] * rr[i];
}

template <class Matrix, class T>
void JacPrecond<Matrix, T>::Export(BaseMatrix& target) {
  // The reference cast throws std::bad_cast when target is no StdMatrix.
  StdMatrix& out = dynamic_cast<StdMatrix&>(target);
  out.Init();
  for (UInt i = 0; i < size_; ++i)
    out.SetDiagEntry(i, invDiag_[i]);
}

template <class Matrix, class T>
BlockJacPrecond<Matrix, T>::BlockJacPrecond(BaseMatrix&, BasePrecond::ParamPtr xmlNode,
                                            BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "blockJacobi");
}

template <class Matrix, class T>
void BlockJacPrecond<Matrix, T>::Setup(Matrix& A) {
  // The branch is chosen at compile time: the LAPACK calls take double pointers and would not
  // compile for complex entries.
  if constexpr (IsComplexV<T>) {
    (void)A;
    RaiseError("Not imeplemented for the general case");
  } else {
    UInt rowBlocks = 0, colBlocks = 0, product = 0;
    A.GetDiagBlockInfo(rowBlocks, colBlocks, product);
    numBlocks_ = rowBlocks;
    invBlocks_.Resize(numBlocks_);
    if (colBlocks != rowBlocks)
      RaiseError("Block Jacobi preconditioner only works with square matrices");
    for (UInt b = 0; b < numBlocks_; ++b) {
      A.GetDiagBlock(b, invBlocks_[b]);
      const int n = int(invBlocks_[b].GetNumRows());
      // An empty block has nothing to invert, and LAPACK demands a leading dimension of at least
      // 1.
      if (n == 0)
        continue;
      std::vector<int> pivots(n + 1);
      int info = 0;
      // Factors the block in place. A positive info reports an exactly zero pivot, so a singular
      // block ends the set-up here.
      dgetrf_(&n, &n, invBlocks_[b].GetPointer(), &n, pivots.data(), &info);
      if (info != 0)
        RaiseError("Error during LU-factorization of block #" << b << ". Error value is " << info);
      // dgetri_ needs a workspace of at least n; n * n satisfies this for n >= 1, e.g. 9 for a
      // block of 3 rows.
      const int lwork = n * n;
      std::vector<double> work(lwork);
      // Overwrites the factors with the inverse. The storage order does not matter here, as the
      // inverse of a transpose is the transpose of the inverse.
      dgetri_(&n, invBlocks_[b].GetPointer(), &n, pivots.data(), work.data(), &lwork, &info);
      if (info != 0)
        RaiseError("Error during inversion of block #" << b << ". Error value is " << info);
    }
    // Has to follow the loop, because the covered rows are counted from the sizes of the blocks
    // filled there.
    SetupPointRows(A);
  }
}

template <class Matrix, class T>
void BlockJacPrecond<Matrix, T>::SetupPointRows(const Matrix& A) {
  // Blocks are taken to lie back to back from row 0. Blocks of 3 and 2 rows in a matrix of 7 give
  // covered = 5, and rows 5 and 6 become point rows.
  UInt covered = 0;
  for (UInt b = 0; b < numBlocks_; ++b)
    covered += invBlocks_[b].GetNumRows();
  const UInt n = A.GetNumRows();
  // The minimum keeps the unsigned n - pointFrom_ from wrapping when the blocks cover more than n
  // rows.
  pointFrom_ = std::min(covered, n);
  pointInv_.assign(n - pointFrom_, 0.0);
  for (UInt i = pointFrom_; i < n; ++i) {
    // std::real lets this member compile for the complex instance too, although Setup calls it for
    // real entries alone.
    const Double d = Double(std::real(A.GetDiagValue(i)));
    // Unlike the point variant, which stores an infinite reciprocal, a zero is refused here.
    if (d == 0.0)
      RaiseError("Block Jacobi preconditioner: row " << i << " lies in no diagonal block of the "
                 << "matrix (which defines " << numBlocks_ << " blocks over " << covered
                 << " rows) and its diagonal entry is zero, so it has no point-Jacobi inverse either");
    pointInv_[i - pointFrom_] = 1.0 / d;
  }
}

template <class Matrix, class T>
void BlockJacPrecond<Matrix, T>::Apply(const Matrix&, const Vector<T>& r, Vector<T>& z) {
  if constexpr (IsComplexV<T>) {
    (void)r;
    (void)z;
    RaiseError("Not implemented for the general case");
  } else {
    UInt covered = 0;
    for (UInt b = 0; b < numBlocks_; ++b)
      covered += invBlocks_[b].GetNumRows();
    covered += UInt(pointInv_.size());
    if (r.GetSize() < covered || z.GetSize() < covered)
      RaiseError("Block Jacobi preconditioner of " << covered << " rows cannot apply to vectors of size "
                 << r.GetSize() << " and " << z.GetSize());
    // Zeroes z before r is read, so r and z must be different vectors.
    z.Init();
    UInt offset = 0;
    const double one = 1.0, zero = 0.0;
    const int inc = 1;
    for (UInt b = 0; b < numBlocks_; ++b) {
      const int n = int(invBlocks_[b].GetNumRows());
      // "T" multiplies by the transpose of what Fortran sees column by column, which is the block
      // itself when it is stored row by row. beta = 0 overwrites this part of z.
      if (n > 0)
        dgemv_("T", &n, &n, &one, invBlocks_[b].GetPointer(), &n, r.GetPointer() + offset, &inc,
               &zero, z.GetPointer() + offset, &inc, 1);
      // Advances in the same block order that Setup used, so that block and vector segment stay
      // matched.
      offset += UInt(n);
    }
    const Double* rp = r.GetPointer();
    Double* zp = z.GetPointer();
    for (std::size_t k = 0; k < pointInv_.size(); ++k)
      zp[pointFrom_ + k] = pointInv_[k] * rp[pointFrom_ + k];
  }
}

template <class Matrix, class T>
void BlockJacPrecond<Matrix, T>::Export(BaseMatrix& target) {
  if constexpr (IsComplexV<T>) {
    (void)target;
    RaiseError("Not implemeneted for the general case");
  } else {
    StdMatrix& out = dynamic_cast<StdMatrix&>(target);
    if (out.GetStorageType() != VARIABLE_BLOCK_ROW)
      RaiseError("Block Jacobi preconditioner can only be exported into a variableBlockRow matrix");
    out.Init();
    for (UInt b = 0; b < numBlocks_; ++b)
      out.SetDiagBlock(b, invBlocks_[b]);
    // The point rows go in as single diagonal entries after the blocks, at the same offset
    // pointFrom_ as in Apply.
    for (std::size_t k = 0; k < pointInv_.size(); ++k)
      out.SetDiagEntry(pointFrom_ + UInt(k), pointInv_[k]);
  }
}

// The member definitions live in this source file, so a further matrix format needs its own line
// here or its use fails to link.
template class JacPrecond<CRS_Matrix<Double>, Double>;
template class JacPrecond<CRS_Matrix<Complex>, Complex>;
template class JacPrecond<SCRS_Matrix<Double>, Double>;
template class JacPrecond<SCRS_Matrix<Complex>, Complex>;
template class BlockJacPrecond<SCRS_Matrix<Double>, Double>;
template class BlockJacPrecond<SCRS_Matrix<Complex>, Complex>;
template class JacPrecond<Diag_Matrix<Double>, Double>;
template class JacPrecond<Diag_Matrix<Complex>, Complex>;
template class BlockJacPrecond<VBR_Matrix<Double>, Double>;
template class BlockJacPrecond<VBR_Matrix<Complex>, Complex>;

} // namespace Tessaron
