#ifndef TESSARON_VELAX_PRECOND_JACPRECOND_HH
#define TESSARON_VELAX_PRECOND_JACPRECOND_HH

#include <memory>
#include <vector>

#include "MatVec/Matrix.hh"
#include "VELAX/precond/BNPrecond.hh"

namespace Tessaron {

//! Point Jacobi, M = diag(A): z_i = r_i / a_ii through stored reciprocals.
//! Parallel over the rows above a size threshold. A zero diagonal keeps its
//! infinite reciprocal (as the method defines it) but warns once, naming the
//! first such row.
template <class Matrix, class T>
class JacPrecond : public BNPrecond<JacPrecond<Matrix, T>, Matrix, T> {
public:
  JacPrecond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(Matrix& A);
  void Apply(const Matrix& A, const Vector<T>& r, Vector<T>& z);
  //! The target (a StdMatrix) becomes diag(1 / a_ii).
  void Export(BaseMatrix& target) override;
  PrecondType GetPrecondType() const override { return PRECOND_JACOBI; }

private:
  std::vector<T> invDiag_;
  UInt size_ = 0;
};

//! Block Jacobi over the diagonal blocks the matrix defines: every block is
//! inverted densely with LAPACK, the apply is one dense product per block.
//! Rows that no block covers (every row of a matrix without block
//! information, such as one on a pooled pattern) are preconditioned point
//! by point, 1 / a_ii. Only real entries; the complex instance refuses
//! every operation.
template <class Matrix, class T>
class BlockJacPrecond : public BNPrecond<BlockJacPrecond<Matrix, T>, Matrix, T> {
public:
  BlockJacPrecond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(Matrix& A);
  void Apply(const Matrix& A, const Vector<T>& r, Vector<T>& z);
  //! Writes the inverted blocks into a variable-block-row target.
  void Export(BaseMatrix& target) override;
  PrecondType GetPrecondType() const override { return PRECOND_BLOCK_JACOBI; }

  UInt GetNumBlocks() const { return numBlocks_; }
  const Tessaron::Matrix<T>& GetInvBlock(UInt b) const { return invBlocks_[b]; }
  //! Rows after the last diagonal block, preconditioned point by point.
  UInt GetNumPointRows() const { return UInt(pointInv_.size()); }

private:
  //! The point-Jacobi inverses of the rows after the blocks.
  void SetupPointRows(const Matrix& A);

  UInt numBlocks_ = 0;
  StdVector<Tessaron::Matrix<T>> invBlocks_;
  //! Row of the first point row: the rows the blocks cover.
  UInt pointFrom_ = 0;
  //! 1 / a_ii of the rows that no diagonal block covers (all rows of a
  //! matrix without block information): such rows act as point Jacobi,
  //! not as zero.
  std::vector<Double> pointInv_;
};

} // namespace Tessaron

#endif
