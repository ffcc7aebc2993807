/*
 * Joins the untyped matrix interface to products on vectors of one entry type. A call with
 * SingleVector operands is narrowed by In and Out and then goes to the Vector<T> overload, so a
 * storage class has to implement only the typed forms. GetMaxDiag likewise rests on the storage
 * class, through GetDiagValue, and CheckOperands is for storage classes to call before they touch
 * raw vector data.
 */
#ifndef TESSARON_MATVEC_SPARSEVELAXMATRIX_HH
#define TESSARON_MATVEC_SPARSEVELAXMATRIX_HH

#include <cmath>

#include "MatVec/StdMatrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! Abstract base of the sparse storage classes of entry type T (Double or
//! Complex): adds the non-zero count and the typed operations on Vector<T>,
//! to which the SingleVector forms forward after narrowing their operands.
template <class T>
class SparseVELAXMatrix : public StdMatrix {
public:
  using StdMatrix::CompRes;
  using StdMatrix::Mult;
  using StdMatrix::MultAdd;
  using StdMatrix::MultSub;
  using StdMatrix::MultT;
  using StdMatrix::MultTAdd;
  using StdMatrix::MultTSub;

  //! The largest diagonal magnitude, -1e-70 without rows; NaN never wins.
  Double GetMaxDiag() const override {
    // The start value is below zero, so a diagonal of zeros gives 0 and can be told from a matrix
    // without rows.
    Double m = -1e-70;
    for (UInt i = 0; i < nrows_; ++i) {
      const T d = GetDiagValue(i);
      Double a;
      // The branch is chosen at compile time because a Double has no real() or imag(). For 3 + 4i
      // the magnitude is sqrt(9 + 16) = 5.
      if constexpr (IsComplexV<T>)
        a = std::sqrt(d.real() * d.real() + d.imag() * d.imag());
      else
        a = std::fabs(d);
      if (a > m)
        m = a;
    }
    return m;
  }
  MatrixEntryType GetEntryType() const override { return IsComplexV<T> ? COMPLEX : DOUBLE; }
  UInt GetNnz() const override { return nnz_; }

  void CompRes(SingleVector& r, const SingleVector& x, const SingleVector& b) const override {
    CompRes(Out(r), In(x), In(b));
  }
  // The narrowed operands select the Vector<T> overload; passing x and y on unchanged would call
  // this same function again.
  void Mult(const SingleVector& x, SingleVector& y) const override { Mult(In(x), Out(y)); }
  void MultT(const SingleVector& x, SingleVector& y) const override { MultT(In(x), Out(y)); }
  void MultAdd(const SingleVector& x, SingleVector& y) const override { MultAdd(In(x), Out(y)); }
  void MultTAdd(const SingleVector& x, SingleVector& y) const override { MultTAdd(In(x), Out(y)); }
  void MultSub(const SingleVector& x, SingleVector& y) const override { MultSub(In(x), Out(y)); }
  void MultTSub(const SingleVector& x, SingleVector& y) const override { MultTSub(In(x), Out(y)); }

  virtual void Mult(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual void MultT(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual void MultAdd(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual void MultTAdd(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual void MultSub(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual void CompRes(Vector<T>& r, const Vector<T>& x, const Vector<T>& b) const = 0;
  virtual void MultTSub(const Vector<T>& x, Vector<T>& y) const = 0;
  virtual T GetDiagValue(UInt row) const = 0;
  virtual UInt GetRowSize(UInt row) const = 0;
  // Null means that the storage class does not offer the array, so a caller has to test the
  // pointer before use.
  virtual const UInt* GetRowPointer() const { return nullptr; }
  virtual UInt* GetRowPointer() { return nullptr; }
  virtual const UInt* GetColPointer() const { return nullptr; }
  virtual UInt* GetColPointer() { return nullptr; }
  virtual const T* GetDataPointer() const { return nullptr; }
  virtual T* GetDataPointer() { return nullptr; }
  virtual UInt GetMaxRowSize() const { return 0; }
  virtual std::string Dump() const { return "Dump() not implemented"; }

protected:
  SparseVELAXMatrix() = default;
  SparseVELAXMatrix(UInt nrows, UInt ncols, UInt nnz) : StdMatrix(nrows, ncols), nnz_(nnz) {}
  SparseVELAXMatrix(const SparseVELAXMatrix&) = default;

  //! Refuses operands shorter than a product reads (x) or writes (y).
  void CheckOperands(UInt xSize, UInt ySize, bool transposed) const {
    // A 2 x 3 matrix needs at least 3 values in x and 2 in y, and transposed at least 2 in x and 3
    // in y. Longer vectors pass.
    const UInt needX = transposed ? nrows_ : ncols_;
    const UInt needY = transposed ? ncols_ : nrows_;
    if (xSize < needX || ySize < needY)
      RaiseError("Matrix-vector product: a " << nrows_ << " x " << ncols_
                 << " matrix cannot take vectors of size " << xSize << " and " << ySize);
  }

  UInt nnz_ = 0;

private:
  // The cast to a reference throws std::bad_cast when the vector holds another entry type, such as
  // a Double vector given to a complex matrix.
  static const Vector<T>& In(const SingleVector& v) { return dynamic_cast<const Vector<T>&>(v); }
  static Vector<T>& Out(SingleVector& v) { return dynamic_cast<Vector<T>&>(v); }
};

} // namespace Tessaron

#endif
