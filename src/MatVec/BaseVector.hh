#ifndef TESSARON_MATVEC_BASEVECTOR_HH
#define TESSARON_MATVEC_BASEVECTOR_HH

#include <string>

#include "MatVec/VectorTypes.hh"

namespace Tessaron {

//! The abstract vector seen by matrices, solvers and the algebraic system:
//! one contiguous vector or a vector of blocks, real or complex entries.
//! Operands are narrowed to the concrete class of the same entry type.
class BaseVector {
public:
  virtual ~BaseVector() {}

  //! Number of entries (of a block vector: the number of blocks).
  virtual UInt GetSize() const = 0;
  virtual void Resize(UInt n) = 0;
  //! Every entry set to zero.
  virtual void Init() = 0;
  virtual std::string ToString(ToStringFormat format = ToStringFormat(2),
                               const std::string& separator = "",
                               int precision = -1) const = 0;
  virtual MatrixEntryType GetEntryType() const = 0;
  virtual void Export(const std::string& baseName, MatrixOutputFormat format) const = 0;
  virtual void Import(const std::string& baseName, bool checkSize);

  //! this = a*x + b*y
  virtual void Add(const Complex& a, const BaseVector& x, const Complex& b, const BaseVector& y) = 0;
  virtual void Add(Double a, const BaseVector& x, Double b, const BaseVector& y) = 0;
  //! this += a*x
  virtual void Add(const Complex& a, const BaseVector& x) = 0;
  virtual void Add(Double a, const BaseVector& x) = 0;
  //! this += x
  virtual void Add(const BaseVector& x) = 0;
  //! this = a*this + x
  virtual void Axpy(const Complex& a, const BaseVector& x) = 0;
  virtual void Axpy(Double a, const BaseVector& x) = 0;
  //! result = sum this[i] * conj(x[i])
  virtual void Inner(const BaseVector& x, Complex& result) const = 0;
  virtual void Inner(const BaseVector& x, Double& result) const = 0;
  virtual Double NormL2() const = 0;

  virtual BaseVector& operator=(const BaseVector& x);

  virtual void ScalarDiv(const Complex& a) = 0;
  virtual void ScalarDiv(Double a) = 0;
  virtual void ScalarMult(const Complex& a) = 0;
  virtual void ScalarMult(Double a) = 0;

  virtual void SetEntry(UInt i, const Complex& v);
  virtual void SetEntry(UInt i, Double v);
  virtual void AddToEntry(UInt i, const Complex& v);
  virtual void AddToEntry(UInt i, Double v);
  //! Entry i += v, safe against concurrent adders into the same vector.
  virtual void AddToEntryAtomic(UInt i, const Complex& v);
  virtual void AddToEntryAtomic(UInt i, Double v);
  virtual void GetEntry(UInt i, Complex& v) const;
  virtual void GetEntry(UInt i, Double& v) const;

protected:
  BaseVector() = default;
  BaseVector(const BaseVector&) = default;
};

} // namespace Tessaron

#endif
