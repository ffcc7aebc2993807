#ifndef TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKBASEMATRIX_HH
#define TESSARON_VELAX_EXTERNAL_LAPACK_LAPACKBASEMATRIX_HH

#include "MatVec/StdMatrix.hh"

namespace Tessaron {

//! Abstract base of the matrices kept in a LAPACK layout (band matrices).
//! They are factorised, not multiplied: the product family and the residual
//! refuse, and Print answers a fixed text.
class LapackBaseMatrix : public StdMatrix {
public:
  using StdMatrix::CompRes;
  using StdMatrix::Mult;
  using StdMatrix::MultAdd;
  using StdMatrix::MultSub;
  using StdMatrix::MultT;
  using StdMatrix::MultTAdd;

  std::string Print(char colSep = ' ', char rowSep = '\n') const override;
  void CompRes(SingleVector& r, const SingleVector& x, const SingleVector& b) const override;
  void Mult(const SingleVector& x, SingleVector& y) const override;
  void MultT(const SingleVector& x, SingleVector& y) const override;
  void MultAdd(const SingleVector& x, SingleVector& y) const override;
  void MultTAdd(const SingleVector& x, SingleVector& y) const override;
  void MultSub(const SingleVector& x, SingleVector& y) const override;

protected:
  LapackBaseMatrix(UInt nrows, UInt ncols) : StdMatrix(nrows, ncols) {}
};

} // namespace Tessaron

#endif
