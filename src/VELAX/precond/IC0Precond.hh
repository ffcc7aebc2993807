#ifndef TESSARON_VELAX_PRECOND_IC0PRECOND_HH
#define TESSARON_VELAX_PRECOND_IC0PRECOND_HH

#include <vector>

#include "MatVec/SCRS_Matrix.hh"
#include "VELAX/precond/BNPrecond.hh"
#include "VELAX/utils/math/ColumnIndex.hh"

namespace Tessaron {

//! Incomplete Cholesky without fill, IC(0): A ~ U^T U with U upper
//! triangular on exactly the stored triangle of A. Complex matrices are
//! complex symmetric (plain transpose, principal square roots).
//!
//! A breakdown (a pivot that is not positive, zero for complex) restarts the
//! factorisation with the diagonal of A scaled by 2, 4, 6, ...; it warns at
//! the first restart and gives up with an error naming the row after
//! MAX_RESTARTS of them. Non-finite pivots or factor entries are errors.
template <class T>
class IC0Precond : public BNPrecond<IC0Precond<T>, SCRS_Matrix<T>, T> {
public:
  static constexpr int MAX_RESTARTS = 10;

  IC0Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(SCRS_Matrix<T>& A);
  //! z = (U^T U)^-1 r; r and z may be the same vector.
  void Apply(const SCRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_IC0; }

  //! The factor in the layout of the stored triangle (diagonal first).
  const std::vector<T>& GetFactorValues() const { return data_; }

private:
  //! Checks the row order and indexes the strict upper triangle by columns:
  //! for every column j the entries of the rows k < j holding it.
  void BuildColumnLists();
  //! One attempt with the diagonal scaled by diagScale; returns the row of a
  //! breakdown, or size_ when every pivot was fine.
  UInt Attempt(const T* values, Double diagScale);

  UInt size_ = 0;
  std::vector<T> data_;
  std::vector<UInt> colInd_;
  std::vector<UInt> rowPtr_;
  ColumnIndex upper_;
  std::vector<T> work_;
};

extern template class IC0Precond<Double>;
extern template class IC0Precond<Complex>;

} // namespace Tessaron

#endif
