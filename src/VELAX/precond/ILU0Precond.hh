#ifndef TESSARON_VELAX_PRECOND_ILU0PRECOND_HH
#define TESSARON_VELAX_PRECOND_ILU0PRECOND_HH

#include <string>
#include <vector>

#include "MatVec/CRS_Matrix.hh"
#include "VELAX/precond/BNPrecond.hh"

namespace Tessaron {

//! Incomplete LU without fill, ILU(0): unit lower L and upper U on exactly
//! the pattern of A, kept as F = L + U - I in a copy of that pattern with
//! the rows in ascending column order (rows of another sub-format are sorted
//! in the copy). Every row needs a stored, non-zero, finite pivot; the
//! factor file is written when the setting saveFacFile is present.
template <class T>
class ILU0Precond : public BNPrecond<ILU0Precond<T>, CRS_Matrix<T>, T> {
public:
  ILU0Precond(BaseMatrix& sysMat, BasePrecond::ParamPtr xml, BasePrecond::ParamPtr info);

  void Setup(CRS_Matrix<T>& A);
  //! z = (LU)^-1 r; r and z may be the same vector.
  void Apply(const CRS_Matrix<T>& A, const Vector<T>& r, Vector<T>& z);
  PrecondType GetPrecondType() const override { return PRECOND_ILU0; }

  //! F = L + U - I in the positions of the copied pattern.
  const std::vector<T>& GetFactorValues() const { return data_; }
  const std::vector<UInt>& GetFactorColumns() const { return colInd_; }

  //! Writes F = L + U - I as a MatrixMarket coordinate file.
  void ExportILUFactorisation(const std::string& fileName) const;

private:
  //! Copies the pattern and values of A, each row in ascending column order.
  void CopySorted(const CRS_Matrix<T>& A);
  //! The diagonal positions; a row without one is refused.
  void FindDiagonals();
  void Factorise();

  std::vector<T> data_;
  std::vector<UInt> rowPtr_;
  std::vector<UInt> colInd_;
  std::vector<UInt> diagPtr_;
  UInt size_ = 0;
  bool logging_ = false;
};

extern template class ILU0Precond<Double>;
extern template class ILU0Precond<Complex>;

} // namespace Tessaron

#endif
