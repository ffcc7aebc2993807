#ifndef TESSARON_MATVEC_VECTOR_HH
#define TESSARON_MATVEC_VECTOR_HH

#include <ostream>
#include <string>
#include <type_traits>

#include <boost/container/small_vector.hpp>

#include "MatVec/SingleVector.hh"

//! Expression-template base of the dense vector: lets vector formulas be
//! written lazily and evaluated entry by entry on assignment.
template <class T, class V>
class Dim1 {
public:
  virtual ~Dim1() {}
};

namespace Tessaron {

template <class T> inline constexpr bool IsDoubleV = std::is_same_v<T, Double>;
template <class T> inline constexpr bool IsFloatingV = IsDoubleV<T> || IsComplexV<T>;

template <class T> class Vector;
template <class T> class Matrix;

//! Dense vector of UInt, Double or Complex entries. Up to three entries
//! live inside the object; longer vectors move to the heap. The data pointer
//! normally points into the storage; after Replace in adopt mode it views an
//! array of the caller that the vector never frees.
template <class T>
class Vector : public SingleVector, public ::Dim1<T, Vector<T>> {
public:
  using value_type = T;
  //! Room for three entries inside the object. The container rounds its
  //! inline room down to its own alignment, so four-byte entries ask for four.
  using Storage = boost::container::small_vector<T, (sizeof(T) < 8 ? 4 : 3)>;

  Vector() = default;
  //! n entries, each equal to value.
  explicit Vector(UInt n, const T& value = T());
  Vector(const Vector& other);
  ~Vector() override = default;

  Vector& operator=(const Vector& other);
  BaseVector& operator=(const BaseVector& x) override;
  SingleVector& operator=(const SingleVector& x) override;
  //! Evaluates a vector expression: Resize to its size, then entry by entry.
  template <class E>
    requires(!std::is_base_of_v<BaseVector, E> && requires(const E& e) { e.IsVectorExpression(); })
  Vector& operator=(const E& expr);

  // --- size and storage -------------------------------------------------
  UInt GetSize() const override { return size_; }
  void Resize(UInt n) override;
  void Resize(UInt n, const T& value);
  void Init() override;
  void Init(const T& value);
  //! Size 0; without keepCapacity the heap array is given back as well.
  void Clear(bool keepCapacity);
  //! mode 1 copies n entries; any other mode views the array without owning it.
  void Replace(T* array, UInt n, int mode);
  void Assign(const T* array, UInt n);
  //! New vector whose entry k is entry indices[k] of this one.
  Vector<T> Gather(const StdVector<UInt>& indices) const;
  //! The same as Gather.
  Vector<T> GetSubVector(const StdVector<UInt>& indices) const { return Gather(indices); }
  //! Capacity of the storage (3 while the entries are inline).
  UInt GetCapacity() const { return static_cast<UInt>(storage_.capacity()); }

  // --- entry access -----------------------------------------------------
  T& operator[](UInt i) { return data_[i]; }
  const T& operator[](UInt i) const { return data_[i]; }
  T* GetPointer() { return data_; }
  const T* GetPointer() const { return data_; }

  using SingleVector::SetEntry;
  using SingleVector::GetEntry;
  using SingleVector::AddToEntry;
  using SingleVector::AddToEntryAtomic;
  void SetEntry(UInt i, const Complex& v) override;
  void SetEntry(UInt i, Double v) override;
  void AddToEntry(UInt i, const Complex& v) override;
  void AddToEntry(UInt i, Double v) override;
  void AddToEntryAtomic(UInt i, const Complex& v) override;
  void AddToEntryAtomic(UInt i, Double v) override;
  void GetEntry(UInt i, Complex& v) const override;
  void GetEntry(UInt i, Double& v) const override;

  // --- parts of complex vectors -------------------------------------------
  Vector<Double> GetPart(ComplexPart part) const requires IsComplexV<T>;
  void GetPart(Vector<Double>& out, ComplexPart part) const requires IsComplexV<T> {
    out = GetPart(part);
  }
  void SetPart(ComplexPart part, const Vector<Double>& v, bool zeroOther) requires IsComplexV<T>;
  Vector<Complex> Conj() const requires IsComplexV<T>;

  // --- interface answers ----------------------------------------------------
  MatrixEntryType GetEntryType() const override;
  std::string ToString(ToStringFormat format = ToStringFormat(2), const std::string& separator = "",
                       int precision = -1) const override;
  void Export(const std::string& baseName, MatrixOutputFormat format) const override;
  void Import(const std::string& baseName, bool checkSize) override;

  // --- linear updates -------------------------------------------------------
  void Add(const Complex& a, const BaseVector& x, const Complex& b, const BaseVector& y) override;
  void Add(Double a, const BaseVector& x, Double b, const BaseVector& y) override;
  void Add(const Complex& a, const BaseVector& x) override;
  void Add(Double a, const BaseVector& x) override;
  void Add(const BaseVector& x) override;
  void Axpy(const Complex& a, const BaseVector& x) override;
  void Axpy(Double a, const BaseVector& x) override;
  void Add(const Complex& a, const SingleVector& x, const Complex& b, const SingleVector& y) override;
  void Add(const Complex& a, const SingleVector& x) override;
  void Add(Double a, const SingleVector& x, Double b, const SingleVector& y) override;
  void Add(Double a, const SingleVector& x) override;
  void Add(const SingleVector& x) override;
  void Axpy(const Complex& a, const SingleVector& x) override;
  void Axpy(Double a, const SingleVector& x) override;

  void ScalarDiv(const Complex& a) override;
  void ScalarDiv(Double a) override;
  void ScalarMult(const Complex& a) override;
  void ScalarMult(Double a) override;
  Vector& operator*=(const Complex& a) requires IsComplexV<T>;
  //! Divides by the Euclidean norm and returns it.
  Double Normalize() requires IsFloatingV<T>;

  // --- products and norms ---------------------------------------------------
  void Inner(const BaseVector& x, Complex& result) const override;
  void Inner(const BaseVector& x, Double& result) const override;
  void Inner(const SingleVector& x, Complex& result) const override;
  void Inner(const SingleVector& x, Double& result) const override;
  //! sum this[i] * conj(x[i])
  T Inner(const Vector<T>& x) const requires IsFloatingV<T>;
  //! sum this[i] * x[i], without conjugation.
  Complex InnerNoConj(const Vector<Complex>& x) const requires IsComplexV<T>;
  Double NormL2() const override;
  Double NormL2Squared() const override;
  Double Distance(const Vector<Double>& other) const requires IsDoubleV<T>;
  void CrossProduct(const Vector<Double>& b, Vector<Double>& result) const requires IsDoubleV<T>;
  bool IsParallel(const Vector<Double>& b) const requires IsDoubleV<T>;
  //! Modal assurance criterion |x^H y|^2 / (|x|^2 |y|^2).
  Double MAC(const Vector<Complex>& other) const requires IsComplexV<T>;

  // --- extremes and statistics ----------------------------------------------
  Double SignedMax() const override;
  Complex MaxAbs(UInt& index) const requires IsComplexV<T>;
  void MaxAbs(Complex& value, UInt& index) const requires IsComplexV<T> { value = MaxAbs(index); }
  Complex Max() const requires IsComplexV<T>;
  Complex Min() const requires IsComplexV<T>;
  void MinMax(T& min, T& max) const requires IsFloatingV<T>;
  T Avg() const requires IsFloatingV<T>;
  UInt GetNnz() const requires IsFloatingV<T>;
  bool ContainsNaN() const requires IsFloatingV<T>;
  //! The names the result comparison uses for GetNnz and Avg.
  UInt CountNonZeros() const requires IsFloatingV<T> { return GetNnz(); }
  T Mean() const requires IsFloatingV<T> { return Avg(); }

  //! this = m * u, resized to the rows of m.
  template <class M>
  void AssignProduct(const M& m, const Vector<T>& u) {
    *this = m * u;
  }

private:
  //! Narrows an operand to this class and checks that its size fits.
  const Vector<T>& Narrow(const SingleVector& x) const;
  void CheckSameSize(UInt otherSize) const;
  void PointAtStorage();

  UInt size_ = 0;
  Storage storage_;
  T* data_ = nullptr;
};

//! Writes the bracketed list form ("[" entries joined by ", " "]").
template <class T>
std::ostream& operator<<(std::ostream& out, const Vector<T>& v) {
  return out << v.ToString(ToStringFormat(2), "", -1);
}

extern template class Vector<UInt>;
extern template class Vector<Double>;
extern template class Vector<Complex>;

} // namespace Tessaron

#include "MatVec/VectorExpressions.hh"

namespace Tessaron {

template <class T>
template <class E>
  requires(!std::is_base_of_v<BaseVector, E> && requires(const E& e) { e.IsVectorExpression(); })
Vector<T>& Vector<T>::operator=(const E& expr) {
  const UInt n = expr.GetSize();
  Resize(n);
  for (UInt i = 0; i < n; ++i)
    data_[i] = expr[i];
  return *this;
}

} // namespace Tessaron

#endif
