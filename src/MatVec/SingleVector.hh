#ifndef TESSARON_MATVEC_SINGLEVECTOR_HH
#define TESSARON_MATVEC_SINGLEVECTOR_HH

#include "MatVec/BaseVector.hh"

namespace Tessaron {

//! A vector of one contiguous block; Vector<T> is its implementation. The
//! operations here take single-vector operands; those of a scalar kind that
//! an entry type does not support keep the refusing default bodies.
class SingleVector : public BaseVector {
public:
  using BaseVector::Add;
  using BaseVector::Axpy;
  using BaseVector::Inner;

  virtual void Add(const Complex& a, const SingleVector& x, const Complex& b, const SingleVector& y);
  virtual void Add(const Complex& a, const SingleVector& x);
  virtual void Add(Double a, const SingleVector& x, Double b, const SingleVector& y);
  virtual void Add(Double a, const SingleVector& x);
  virtual void Add(const SingleVector& x);
  virtual void Axpy(const Complex& a, const SingleVector& x);
  virtual void Axpy(Double a, const SingleVector& x);
  //! The entry of largest magnitude with its sign.
  virtual Double SignedMax() const = 0;
  virtual SingleVector& operator=(const SingleVector& x) = 0;
  virtual void Inner(const SingleVector& x, Complex& result) const;
  virtual void Inner(const SingleVector& x, Double& result) const;
  virtual Double NormL2Squared() const = 0;

protected:
  SingleVector() = default;
  SingleVector(const SingleVector&) = default;
};

} // namespace Tessaron

#endif
