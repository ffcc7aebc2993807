#ifndef TESSARON_MATVEC_BASEMATRIX_HH
#define TESSARON_MATVEC_BASEMATRIX_HH

#include <string>

#include "MatVec/VectorTypes.hh"

namespace Tessaron {

class BaseVector;

//! The abstract matrix: sizes, zeroing, text and file output, products on
//! BaseVector, scaling, residual, type queries and memory. Single-block
//! matrices derive through StdMatrix, block matrices directly. Operands are
//! narrowed to the concrete class of the same entry type by the lower levels.
class BaseMatrix {
public:
  virtual ~BaseMatrix() {}

  virtual UInt GetNumRows() const = 0;
  virtual UInt GetNumCols() const = 0;
  //! Every stored value becomes zero; the pattern stays.
  virtual void Init() = 0;
  //! Plain-text listing of the stored entries.
  virtual std::string Print(char colSep = ' ', char rowSep = '\n') const = 0;
  virtual void Export(const std::string& baseName, MatrixOutputFormat format,
                      const std::string& comment = "") const = 0;
  //! this += factor * mat
  virtual void Add(Double factor, const BaseMatrix& mat) = 0;
  //! y = A x
  virtual void Mult(const BaseVector& x, BaseVector& y) const = 0;
  //! y = A^T x
  virtual void MultT(const BaseVector& x, BaseVector& y) const = 0;
  //! y += A x
  virtual void MultAdd(const BaseVector& x, BaseVector& y) const = 0;
  //! y += A^T x
  virtual void MultTAdd(const BaseVector& x, BaseVector& y) const = 0;
  //! y -= A x
  virtual void MultSub(const BaseVector& x, BaseVector& y) const = 0;
  //! Every stored value times factor; refused unless a class supplies it.
  virtual void Scale(const Complex& factor);
  virtual void Scale(Double factor);
  //! r = b - A x
  virtual void CompRes(BaseVector& r, const BaseVector& x, const BaseVector& b) const = 0;
  //! The largest magnitude on the diagonal.
  virtual Double GetMaxDiag() const = 0;
  virtual MatrixStructureType GetStructureType() const = 0;
  virtual MatrixStorageType GetStorageType() const = 0;
  virtual MatrixEntryType GetEntryType() const = 0;
  //! Bytes held by values and own pattern arrays.
  virtual Double GetMemoryUsage() const = 0;

protected:
  BaseMatrix() = default;
  BaseMatrix(const BaseMatrix&) = default;
};

} // namespace Tessaron

#endif
