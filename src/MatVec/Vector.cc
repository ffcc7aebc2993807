/*
 * Stores dense vectors of unsigned, real or complex entries and computes with them, whether they
 * are reached by their own type or through the abstract base vectors. Entries are reached through
 * data_, which points either into the vector's own storage_ or at an array adopted by Replace;
 * Resize, Clear and Replace keep data_, size_ and storage_ in step. Calls on a base reference are
 * cast down to SingleVector and then to the same entry type before a loop runs. A scalar kind that
 * does not match the entry type is passed to the base class or refused. NormL2Squared, Inner,
 * Distance and Avg hand their terms to ReduceSum, while Axpy runs on OpenMP threads.
 */
#include "MatVec/Vector.hh"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>

#include "MatVec/AtomicAdd.hh"
#include "MatVec/BlockedSum.hh"
#include "Utils/FreshPages.hh"

namespace Tessaron {

// ---------------------------------------------------------------------------
// construction, sizing, storage
// ---------------------------------------------------------------------------

template <class T>
Vector<T>::Vector(UInt n, const T& value) : SingleVector(), ::Dim1<T, Vector<T>>() {
  // Resize looks at size_, data_ and storage_ to decide what to do, so the members must already
  // describe an empty vector when the body starts.
  Resize(n);
  for (UInt i = 0; i < n; ++i)
    data_[i] = value;
}

// The storage copies itself (inline or on the heap); the data pointer is
// re-pointed at the copy, never taken over from the source.
template <class T>
Vector<T>::Vector(const Vector& other) : SingleVector(), ::Dim1<T, Vector<T>>() {
  Resize(other.size_);
  for (UInt i = 0; i < size_; ++i)
    data_[i] = other.data_[i];
}

// When both sizes agree, Resize returns at once and the entries are written where data_ already
// points. A vector that has adopted an array of that size therefore stays adopted, and the copy
// lands in that array.
template <class T>
Vector<T>& Vector<T>::operator=(const Vector& other) {
  if (this == &other)
    return *this;
  Resize(other.size_);
  for (UInt i = 0; i < size_; ++i)
    data_[i] = other.data_[i];
  return *this;
}

// The cast selects the SingleVector overload, which in turn selects the copy assignment above. A
// source of another entry type ends in std::bad_cast before anything here has changed.
template <class T>
BaseVector& Vector<T>::operator=(const BaseVector& x) {
  return operator=(dynamic_cast<const SingleVector&>(x));
}

template <class T>
SingleVector& Vector<T>::operator=(const SingleVector& x) {
  return operator=(dynamic_cast<const Vector<T>&>(x));
}

// Has to follow each change of storage_, because growing can move the heap array and the inline
// room lies inside the object itself. Empty storage must yield a null data_: Resize takes a
// non-null pointer beside empty storage as the sign of an adopted array.
template <class T>
void Vector<T>::PointAtStorage() {
  data_ = storage_.empty() ? nullptr : storage_.data();
  size_ = static_cast<UInt>(storage_.size());
}

// Changes the size and keeps the leading entries that fit. Pointers taken from the vector earlier
// may be stale afterwards, since the entries can move to another place.
template <class T>
void Vector<T>::Resize(UInt n) {
  // With an unchanged size nothing moves, so an adopted array also remains in use.
  if (n == size_)
    return;
  const bool adopting = !storage_.empty() ? false : (data_ != nullptr);
  if (adopting) {
    // Leave the adopted array: carry its leading entries into own storage.
    const T* adopted = data_;
    // Only entries present in both sizes are carried over: going from 5 to 3 copies 3, and going
    // from 3 to 5 also copies 3.
    const UInt keep = std::min(size_, n);
    storage_.resize(n);
    for (UInt i = 0; i < keep; ++i)
      storage_[i] = adopted[i];
  } else if (storage_.empty()) {
    // Neither own entries nor an adopted array exist on this path, so there is nothing to carry
    // over.
    ResizeWithFreshPages(storage_, n);
  } else {
    storage_.resize(n);
  }
  PointAtStorage();
}

template <class T>
void Vector<T>::Resize(UInt n, const T& value) {
  Resize(n);
  Init(value);
}

template <class T>
void Vector<T>::Init() {
  for (UInt i = 0; i < size_; ++i)
    data_[i] = T();
}

template <class T>
void Vector<T>::Init(const T& value) {
  for (UInt i = 0; i < size_; ++i)
    data_[i] = value;
}

// Leaves a vector of size 0. With keepCapacity the storage is only emptied and its room can serve
// a later Resize; otherwise the storage object is replaced by a new one.
template <class T>
void Vector<T>::Clear(bool keepCapacity) {
  if (keepCapacity) {
    storage_.clear();
  } else {
    // A fresh storage is the empty inline room; the old heap array goes.
    std::destroy_at(&storage_);
    // Must directly follow the destruction, because until then storage_ is no living object and
    // neither PointAtStorage nor the destructor may touch it.
    std::construct_at(&storage_);
  }
  // Needed for an adopted array too: storage_ is empty then, so data_ becomes null and size_ 0,
  // and the vector lets go of the foreign array.
  PointAtStorage();
}

// Mode 1 copies the n entries into this vector. With another mode the vector works directly on the
// given array, which must hold n entries and stay alive for as long as data_ points at it.
template <class T>
void Vector<T>::Replace(T* array, UInt n, int mode) {
  if (mode == 1) {
    Resize(n);
    for (UInt i = 0; i < n; ++i)
      data_[i] = array[i];
    return;
  }
  // Emptying the storage marks the vector as adopting. If entries were left in it, the next Resize
  // would resize them and point data_ back at them, losing the contents of the adopted array.
  storage_.clear();
  data_ = array;
  size_ = n;
}

template <class T>
void Vector<T>::Assign(const T* array, UInt n) {
  Resize(n);
  for (UInt i = 0; i < n; ++i)
    data_[i] = array[i];
}

// Picks entries by position, in the order of the indices and with repeats allowed: the indices 2,
// 0, 2 on the entries 10, 20, 30 give 30, 10, 30. Each index has to be below size_.
template <class T>
Vector<T> Vector<T>::Gather(const StdVector<UInt>& indices) const {
  const UInt n = indices.GetSize();
  Vector<T> result;
  result.Resize(n);
  for (UInt k = 0; k < n; ++k)
    result.data_[k] = data_[indices[k]];
  return result;
}

// ---------------------------------------------------------------------------
// entry access: each entry type answers its own scalar kind, the other
// kind keeps the refusing default of BaseVector
// ---------------------------------------------------------------------------

template <class T>
void Vector<T>::SetEntry(UInt i, const Complex& v) {
  // The choice is made at compile time, so the assignment is not even compiled for entry types
  // that cannot take a Complex. The other accessors rely on the same selection.
  if constexpr (IsComplexV<T>)
    data_[i] = v;
  else
    BaseVector::SetEntry(i, v);
}

template <class T>
void Vector<T>::SetEntry(UInt i, Double v) {
  if constexpr (IsDoubleV<T>)
    data_[i] = v;
  else
    BaseVector::SetEntry(i, v);
}

template <class T>
void Vector<T>::AddToEntry(UInt i, const Complex& v) {
  if constexpr (IsComplexV<T>)
    data_[i] += v;
  else
    BaseVector::AddToEntry(i, v);
}

template <class T>
void Vector<T>::AddToEntry(UInt i, Double v) {
  if constexpr (IsDoubleV<T>)
    data_[i] += v;
  else
    BaseVector::AddToEntry(i, v);
}

template <class T>
void Vector<T>::AddToEntryAtomic(UInt i, const Complex& v) {
  if constexpr (IsComplexV<T>) {
    AtomicAdd(data_[i], v);
  } else {
    BaseVector::AddToEntryAtomic(i, v);
  }
}

template <class T>
void Vector<T>::AddToEntryAtomic(UInt i, Double v) {
  if constexpr (IsDoubleV<T>)
    AtomicAdd(data_[i], v);
  else
    BaseVector::AddToEntryAtomic(i, v);
}

template <class T>
void Vector<T>::GetEntry(UInt i, Complex& v) const {
  if constexpr (IsComplexV<T>)
    v = data_[i];
  else
    BaseVector::GetEntry(i, v);
}

template <class T>
void Vector<T>::GetEntry(UInt i, Double& v) const {
  if constexpr (IsDoubleV<T>)
    v = data_[i];
  else
    BaseVector::GetEntry(i, v);
}

// ---------------------------------------------------------------------------
// parts of complex vectors
// ---------------------------------------------------------------------------

template <class T>
Vector<Double> Vector<T>::GetPart(ComplexPart part) const requires IsComplexV<T> {
  Vector<Double> result(size_, 0.0);
  // Value 1 selects the real parts and value 2 the imaginary parts; for the entry 3+4i they give 3
  // and 4.
  if (part == ComplexPart(1)) {
    for (UInt i = 0; i < size_; ++i)
      result[i] = data_[i].real();
  } else if (part == ComplexPart(2)) {
    for (UInt i = 0; i < size_; ++i)
      result[i] = data_[i].imag();
  } else {
    RaiseError("Vector<Complex>::GetPart: Only possible for REAL or IMAG part!");
  }
  return result;
}

// Overwrites one part of each entry; zeroOther decides whether the other part is cleared or kept.
// Setting the real part of 3+4i to 7 gives 7+4i, or 7+0i with zeroOther.
template <class T>
void Vector<T>::SetPart(ComplexPart part, const Vector<Double>& v, bool zeroOther)
  requires IsComplexV<T>
{
  if (v.GetSize() != size_)
    RaiseError("Vector<Complex>::SetPart: Dimension of vectors do not match!");
  if (part == ComplexPart(1)) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] = Complex(v[i], zeroOther ? 0.0 : data_[i].imag());
  } else if (part == ComplexPart(2)) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] = Complex(zeroOther ? 0.0 : data_[i].real(), v[i]);
  } else {
    RaiseError("Vector<Complex>::SetPart: Only possible for REAL or IMAG part!");
  }
}

template <class T>
Vector<Complex> Vector<T>::Conj() const requires IsComplexV<T> {
  Vector<Complex> result;
  result.Resize(size_);
  for (UInt i = 0; i < size_; ++i)
    result[i] = std::conj(data_[i]);
  return result;
}

// ---------------------------------------------------------------------------
// entry type and text
// ---------------------------------------------------------------------------

template <class T>
MatrixEntryType Vector<T>::GetEntryType() const {
  if constexpr (IsDoubleV<T>)
    return MatrixEntryType(2);
  else if constexpr (IsComplexV<T>)
    return MatrixEntryType(3);
  else
    return MatrixEntryType(4);
}

namespace {

// A NaN counts as non-zero, since it compares unequal to 0, while a negative zero counts as zero.
template <class T> bool IsNonZero(const T& v) {
  if constexpr (IsComplexV<T>)
    return std::abs(v) != 0.0;
  else
    return v != T(0);
}

template <class T> void WriteEntry(std::ostream& out, const T& v, char imagUnit) {
  if constexpr (IsComplexV<T>)
    out << v.real() << "+" << v.imag() << imagUnit;
  else
    out << v;
}

} // namespace

template <class T>
std::string Vector<T>::ToString(ToStringFormat format, const std::string& separator,
                                int precision) const {
  // An empty separator asks for the default, which is a blank for format 0 and a comma with a
  // blank for the others.
  const std::string sep = !separator.empty() ? separator : (format == 0 ? " " : ", ");
  std::ostringstream out;
  // A precision of 0 or less leaves the stream's default number format in place.
  if (precision > 0)
    out << std::scientific << std::setprecision(precision);
  switch (format) {
  case 0:
  case 1:
  case 2: {
    const char unit = format == 2 ? 'j' : 'i';
    if (format != 0)
      out << "[";
    for (UInt i = 0; i < size_; ++i) {
      if (i > 0)
        out << sep;
      WriteEntry(out, data_[i], unit);
    }
    if (format != 0)
      out << "]";
    break;
  }
  // Returns a text of its own, so separator and precision have no influence here. The entries 0,
  // 5, 0, 7 give "size=4 nnz=2".
  case 3: {
    UInt nnz = 0;
    for (UInt i = 0; i < size_; ++i)
      nnz += IsNonZero(data_[i]) ? 1 : 0;
    std::ostringstream summary;
    summary << "size=" << size_ << " nnz=" << nnz;
    return summary.str();
  }
  case 4:
    for (UInt i = 0; i < size_; ++i) {
      if (!IsNonZero(data_[i]))
        continue;
      out << i << ":" << data_[i];
      if (i + 1 != size_)
        out << sep;
    }
    break;
  default:
    return "";
  }
  return out.str();
}

// ---------------------------------------------------------------------------
// linear updates
// ---------------------------------------------------------------------------

template <class T>
void Vector<T>::CheckSameSize(UInt otherSize) const {
  if (otherSize != size_)
    RaiseError("incompatible sizes");
}

// Gives access to the entries of x once both type and size fit. A different entry type throws
// std::bad_cast and a different size is refused, so callers can index both arrays up to size_
// without further tests.
template <class T>
const Vector<T>& Vector<T>::Narrow(const SingleVector& x) const {
  const Vector<T>& v = dynamic_cast<const Vector<T>&>(x);
  CheckSameSize(v.size_);
  return v;
}

template <class T>
void Vector<T>::Add(const Complex& a, const BaseVector& x, const Complex& b, const BaseVector& y) {
  Add(a, dynamic_cast<const SingleVector&>(x), b, dynamic_cast<const SingleVector&>(y));
}

template <class T>
void Vector<T>::Add(Double a, const BaseVector& x, Double b, const BaseVector& y) {
  Add(a, dynamic_cast<const SingleVector&>(x), b, dynamic_cast<const SingleVector&>(y));
}

template <class T>
void Vector<T>::Add(const Complex& a, const BaseVector& x) {
  Add(a, dynamic_cast<const SingleVector&>(x));
}

template <class T>
void Vector<T>::Add(Double a, const BaseVector& x) {
  Add(a, dynamic_cast<const SingleVector&>(x));
}

template <class T>
void Vector<T>::Add(const BaseVector& x) {
  Add(dynamic_cast<const SingleVector&>(x));
}

template <class T>
void Vector<T>::Axpy(const Complex& a, const BaseVector& x) {
  Axpy(a, dynamic_cast<const SingleVector&>(x));
}

template <class T>
void Vector<T>::Axpy(Double a, const BaseVector& x) {
  Axpy(a, dynamic_cast<const SingleVector&>(x));
}

// Both operands are checked before the first write, so a mismatch leaves this vector as it was.
// Either operand may be this vector itself, because entry i is computed from the entries i alone.
template <class T>
void Vector<T>::Add(const Complex& a, const SingleVector& x, const Complex& b, const SingleVector& y) {
  if constexpr (IsComplexV<T>) {
    const T* xd = Narrow(x).data_;
    const T* yd = Narrow(y).data_;
    for (UInt i = 0; i < size_; ++i)
      data_[i] = a * xd[i] + b * yd[i];
  } else {
    SingleVector::Add(a, x, b, y);
  }
}

template <class T>
void Vector<T>::Add(const Complex& a, const SingleVector& x) {
  if constexpr (IsComplexV<T>) {
    const T* xd = Narrow(x).data_;
    for (UInt i = 0; i < size_; ++i)
      data_[i] += a * xd[i];
  } else {
    SingleVector::Add(a, x);
  }
}

template <class T>
void Vector<T>::Add(Double a, const SingleVector& x, Double b, const SingleVector& y) {
  if constexpr (IsDoubleV<T>) {
    const T* xd = Narrow(x).data_;
    const T* yd = Narrow(y).data_;
    for (UInt i = 0; i < size_; ++i)
      data_[i] = a * xd[i] + b * yd[i];
  } else {
    SingleVector::Add(a, x, b, y);
  }
}

template <class T>
void Vector<T>::Add(Double a, const SingleVector& x) {
  if constexpr (IsDoubleV<T>) {
    const T* xd = Narrow(x).data_;
    for (UInt i = 0; i < size_; ++i)
      data_[i] += a * xd[i];
  } else {
    SingleVector::Add(a, x);
  }
}

// Takes no factor and so works for unsigned entries as well, where sums wrap around on overflow.
template <class T>
void Vector<T>::Add(const SingleVector& x) {
  const T* xd = Narrow(x).data_;
  for (UInt i = 0; i < size_; ++i)
    data_[i] += xd[i];
}

namespace {

// this = a*this + x on all OpenMP threads, static schedule.
template <class T, class S> void ParallelAxpy(T* data, const T* x, S a, UInt n) {
  // The signed 64-bit counter holds every UInt value and also suits OpenMP implementations that
  // accept only signed loop variables. Each thread writes its own range of entries, so no locking
  // is needed.
  const long long count = n;
#pragma omp parallel for schedule(static)
  for (long long i = 0; i < count; ++i)
    data[i] = data[i] * a + x[i];
}

} // namespace

// The factor scales this vector, not x, unlike in Add. With the entry 2, a = 3 and x = 5, Axpy
// gives 2*3 + 5 = 11, where Add(a, x) gives 2 + 3*5 = 17.
template <class T>
void Vector<T>::Axpy(const Complex& a, const SingleVector& x) {
  if constexpr (IsComplexV<T>)
    ParallelAxpy(data_, Narrow(x).data_, a, size_);
  else
    SingleVector::Axpy(a, x);
}

template <class T>
void Vector<T>::Axpy(Double a, const SingleVector& x) {
  // Narrow runs while the arguments are evaluated, before the threads start; an exception thrown
  // inside the parallel loop could not leave it.
  if constexpr (IsDoubleV<T>)
    ParallelAxpy(data_, Narrow(x).data_, a, size_);
  else
    SingleVector::Axpy(a, x);
}

namespace {

// The factor an unsigned vector is scaled with: truncated toward zero and
// taken modulo 2^32. Factors without an integer value are refused.
UInt IntegerFactor(Double a) {
  // Converting an infinity or a NaN to an integer is undefined, so both have to stop here.
  if (!std::isfinite(a))
    RaiseError("The factor " << a << " has no integer value for an unsigned vector");
  // The remainder lies strictly between -2^32 and 2^32, which keeps the following cast to long
  // long defined even for a factor such as 1e300.
  const Double t = std::fmod(std::trunc(a), 4294967296.0);
  // The mask maps negative values to their residue modulo 2^32: -1.5 is truncated to -1 and
  // becomes 4294967295. Multiplying an unsigned entry by that is the same as negating it modulo
  // 2^32.
  return static_cast<UInt>(static_cast<long long>(t) & 0xffffffffLL);
}

} // namespace

template <class T>
void Vector<T>::ScalarDiv(const Complex& a) {
  if constexpr (IsComplexV<T>) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] /= a;
  } else {
    // The refusal comes with the first entry: an empty vector accepts.
    if (size_ > 0)
      RefuseComplexDivision();
  }
}

template <class T>
void Vector<T>::ScalarDiv(Double a) {
  if constexpr (IsComplexV<T>) {
    const Complex c(a, 0.0);
    for (UInt i = 0; i < size_; ++i)
      data_[i] /= c;
  } else if constexpr (IsDoubleV<T>) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] /= a;
  } else {
    const UInt f = IntegerFactor(a);
    // Tests the converted factor, not a itself: 0.9 and -0.5 truncate to 0, and 4294967296 is 0
    // modulo 2^32. An integer division by any of these would be undefined.
    if (f == 0)
      RaiseError("Division by zero: the factor " << a << " truncates to 0");
    for (UInt i = 0; i < size_; ++i)
      data_[i] /= f;
  }
}

template <class T>
void Vector<T>::ScalarMult(const Complex& a) {
  if constexpr (IsComplexV<T>) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] *= a;
  } else {
    if (size_ > 0)
      RefuseComplexMultiplication();
  }
}

template <class T>
void Vector<T>::ScalarMult(Double a) {
  if constexpr (IsComplexV<T>) {
    // The factor becomes a complex number with imaginary part 0, so the loop uses the full complex
    // product. Scaling the two parts separately could give different results for infinite entries.
    const Complex c(a, 0.0);
    for (UInt i = 0; i < size_; ++i)
      data_[i] *= c;
  } else if constexpr (IsDoubleV<T>) {
    for (UInt i = 0; i < size_; ++i)
      data_[i] *= a;
  } else {
    const UInt f = IntegerFactor(a);
    for (UInt i = 0; i < size_; ++i)
      data_[i] *= f;
  }
}

template <class T>
Vector<T>& Vector<T>::operator*=(const Complex& a) requires IsComplexV<T> {
  ScalarMult(a);
  return *this;
}

// Returns the norm from before the scaling, so that callers can undo it: the entries 3, 4 become
// 0.6, 0.8 and the result is 5.
template <class T>
Double Vector<T>::Normalize() requires IsFloatingV<T> {
  const Double n = NormL2();
  ScalarDiv(n);
  return n;
}

// ---------------------------------------------------------------------------
// products and norms
// ---------------------------------------------------------------------------

template <class T>
void Vector<T>::Inner(const BaseVector& x, Complex& result) const {
  Inner(dynamic_cast<const SingleVector&>(x), result);
}

template <class T>
void Vector<T>::Inner(const BaseVector& x, Double& result) const {
  Inner(dynamic_cast<const SingleVector&>(x), result);
}

template <class T>
void Vector<T>::Inner(const SingleVector& x, Complex& result) const {
  if constexpr (IsComplexV<T>)
    result = Inner(Narrow(x));
  else
    SingleVector::Inner(x, result);
}

template <class T>
void Vector<T>::Inner(const SingleVector& x, Double& result) const {
  if constexpr (IsDoubleV<T>)
    result = Inner(Narrow(x));
  else
    SingleVector::Inner(x, result);
}

// The complex product conjugates the argument, not this vector, so swapping the two conjugates the
// result: 1+2i with 3+4i gives 11+2i. InnerNoConj gives -5+10i for the same pair.
template <class T>
T Vector<T>::Inner(const Vector<T>& x) const requires IsFloatingV<T> {
  CheckSameSize(x.size_);
  const T* a = data_;
  const T* b = x.data_;
  if constexpr (IsComplexV<T>)
    return ReduceSum<T>(size_, [a, b](UInt i) { return a[i] * std::conj(b[i]); });
  else
    return ReduceSum<T>(size_, [a, b](UInt i) { return a[i] * b[i]; });
}

template <class T>
Complex Vector<T>::InnerNoConj(const Vector<Complex>& x) const requires IsComplexV<T> {
  // The sums below start from the product of the entries 0, so at least one entry must exist.
  if (size_ == 0)
    RaiseError("empty vector");
  CheckSameSize(x.GetSize());
  const Complex* xd = x.GetPointer();
  Double re = data_[0].real() * xd[0].real() - data_[0].imag() * xd[0].imag();
  Double im = data_[0].real() * xd[0].imag() + data_[0].imag() * xd[0].real();
  for (UInt i = 1; i < size_; ++i) {
    re += data_[i].real() * xd[i].real() - data_[i].imag() * xd[i].imag();
    im += data_[i].real() * xd[i].imag() + data_[i].imag() * xd[i].real();
  }
  return Complex(re, im);
}

template <class T>
Double Vector<T>::NormL2Squared() const {
  const T* a = data_;
  if constexpr (IsComplexV<T>)
    return ReduceSum<Double>(size_, [a](UInt i) {
      // Adds the squares of both parts directly, which spares the square root inside the modulus.
      return a[i].real() * a[i].real() + a[i].imag() * a[i].imag();
    });
  else
    return ReduceSum<Double>(size_, [a](UInt i) {
      // Converting before multiplying keeps large unsigned entries right: 65536 squared is 2^32,
      // which would wrap to 0 in 32-bit arithmetic.
      return static_cast<Double>(a[i]) * static_cast<Double>(a[i]);
    });
}

template <class T>
Double Vector<T>::NormL2() const {
  return std::sqrt(NormL2Squared());
}

template <class T>
Double Vector<T>::Distance(const Vector<Double>& other) const requires IsDoubleV<T> {
  CheckSameSize(other.GetSize());
  const Double* a = data_;
  const Double* b = other.GetPointer();
  return std::sqrt(ReduceSum<Double>(size_, [a, b](UInt i) {
    const Double d = a[i] - b[i];
    return d * d;
  }));
}

template <class T>
void Vector<T>::CrossProduct(const Vector<Double>& b, Vector<Double>& result) const
  requires IsDoubleV<T>
{
  if (size_ != 3 || b.GetSize() != 3)
    RaiseError("CrossProduct can only be calculated for vector of size 3!");
  // Read the operands first, so that result may also be an operand.
  const Double t0 = data_[0], t1 = data_[1], t2 = data_[2];
  const Double b0 = b[0], b1 = b[1], b2 = b[2];
  // If result is also an operand it already has size 3, so Resize leaves it in place; any other
  // vector gets its size here.
  result.Resize(3);
  result[0] = t1 * b2 - t2 * b1;
  result[1] = t2 * b0 - t0 * b2;
  result[2] = t0 * b1 - t1 * b0;
}

// The norm of the cross product is the product of both lengths and the sine of the angle. Opposite
// directions and a zero vector therefore count as parallel, and the fixed bound applies to that
// whole product rather than to the angle alone. Both vectors need size 3, as CrossProduct demands.
template <class T>
bool Vector<T>::IsParallel(const Vector<Double>& b) const requires IsDoubleV<T> {
  Vector<Double> cross;
  CrossProduct(b, cross);
  return cross.NormL2() < 1e-12;
}

namespace {

//! A power of two near the largest part (real or imaginary) of the finite
//! values among n complex values, 1 when there is none or it is 0: divided
//! by it, every such value has parts below 2 in size, so that its squared
//! modulus neither overflows, also where the modulus itself exceeds the
//! largest double, nor underflows for values far below 1. Dividing by a
//! power of two changes no digit of a value.
Double UnitScale(const Complex* values, UInt n) {
  Double largest = 0.0;
  for (UInt i = 0; i < n; ++i) {
    const Double re = std::abs(values[i].real()), im = std::abs(values[i].imag());
    // A value with an infinite or NaN part is skipped whole. An infinity taken as the largest part
    // would make the scale useless for the finite values.
    if (std::isfinite(re) && std::isfinite(im))
      largest = std::max(largest, std::max(re, im));
  }
  // For a largest part of 6, ilogb gives 2 and the scale is 4, so that 6 becomes 1.5. The test for
  // 0 is needed because zero has no binary exponent.
  return largest > 0.0 ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
}

} // namespace

template <class T>
Double Vector<T>::MAC(const Vector<Complex>& other) const requires IsComplexV<T> {
  CheckSameSize(other.GetSize());
  // The MAC does not change when either vector is scaled: each is divided
  // by the power of two of its largest part first, so that the sums of
  // products and squares neither overflow nor underflow for entries far
  // from 1.
  const Double xScale = UnitScale(data_, size_);
  const Double yScale = UnitScale(other.GetPointer(), size_);
  Complex cross = 0.0;
  Double xx = 0.0, yy = 0.0;
  for (UInt i = 0; i < size_; ++i) {
    const Complex x = data_[i] / xScale;
    const Complex y = other[i] / yScale;
    // Which of the two factors is conjugated does not matter here, as only the squared modulus of
    // the sum is used.
    cross += std::conj(x) * y;
    xx += std::norm(x);
    yy += std::norm(y);
  }
  // The result lies between 0 for orthogonal vectors and 1 for multiples of each other, up to
  // rounding. For the single entries 3 and 4i the scales are 2 and 4, leaving 1.5 and i; cross is
  // 1.5i and the quotient 2.25 / (2.25 * 1) = 1. An empty or all-zero vector leads to 0/0, a NaN.
  return std::norm(cross) / (xx * yy);
}

// ---------------------------------------------------------------------------
// extremes and statistics
// ---------------------------------------------------------------------------

template <class T>
Double Vector<T>::SignedMax() const {
  // Finds the entry whose real part is largest in size and returns that part with its sign: 1, -5,
  // 3 gives -5. Imaginary parts play no role, and among equal sizes the first entry wins because
  // the comparison is strict.
  if constexpr (IsFloatingV<T>) {
    if (size_ == 0)
      RaiseError("empty vector");
    Double best = 0.0;
    UInt index = 0;
    for (UInt i = 0; i < size_; ++i) {
      const Double m = std::abs(std::real(data_[i]));
      if (m > best) {
        best = m;
        index = i;
      }
    }
    return std::real(data_[index]);
  } else {
    RaiseError("Vector<TPYE>::SignedMax only defined for TYPE=/Double");
  }
}

template <class T>
Complex Vector<T>::MaxAbs(UInt& index) const requires IsComplexV<T> {
  if (size_ == 0)
    RaiseError("empty vector");
  Complex result = data_[0];
  Double best = 0.0;
  for (UInt i = 0; i < size_; ++i) {
    // hypot avoids squaring the parts into overflow, so 3e200+4e200i has the modulus 5e200 instead
    // of infinity.
    const Double m = std::hypot(data_[i].real(), data_[i].imag());
    if (m > best) {
      best = m;
      index = i;
      result = data_[i];
    }
  }
  return result;
}

// Real and imaginary parts are maximised independently, so the result need not be an entry of the
// vector: 1+5i and 3+2i give 3+5i. Min works the same way and gives 1+2i.
template <class T>
Complex Vector<T>::Max() const requires IsComplexV<T> {
  if (size_ == 0)
    RaiseError("empty vector");
  Double re = data_[0].real(), im = data_[0].imag();
  for (UInt i = 1; i < size_; ++i) {
    if (data_[i].real() > re)
      re = data_[i].real();
    if (data_[i].imag() > im)
      im = data_[i].imag();
  }
  return Complex(re, im);
}

template <class T>
Complex Vector<T>::Min() const requires IsComplexV<T> {
  if (size_ == 0)
    RaiseError("empty vector");
  Double re = data_[0].real(), im = data_[0].imag();
  for (UInt i = 1; i < size_; ++i) {
    if (data_[i].real() < re)
      re = data_[i].real();
    if (data_[i].imag() < im)
      im = data_[i].imag();
  }
  return Complex(re, im);
}

template <class T>
void Vector<T>::MinMax(T& min, T& max) const requires IsFloatingV<T> {
  if (size_ == 0)
    RaiseError("empty vector");
  if constexpr (IsComplexV<T>) {
    min = Min();
    max = Max();
  } else {
    // Starting from the first entry rather than from 0 gives correct bounds when the entries share
    // one sign: for -4 and -2 the maximum is -2.
    Double lo = data_[0], hi = data_[0];
    for (UInt i = 1; i < size_; ++i) {
      if (data_[i] < lo)
        lo = data_[i];
      if (data_[i] > hi)
        hi = data_[i];
    }
    min = lo;
    max = hi;
  }
}

template <class T>
T Vector<T>::Avg() const requires IsFloatingV<T> {
  const T* a = data_;
  const T sum = ReduceSum<T>(size_, [a](UInt i) { return a[i]; });
  // An empty vector gives 0 * inf: NaN in every part.
  return sum * (1.0 / static_cast<Double>(size_));
}

// A complex entry counts once if either part differs from zero, so 0+2i adds 1, not 2. A NaN
// counts as well.
template <class T>
UInt Vector<T>::GetNnz() const requires IsFloatingV<T> {
  UInt nnz = 0;
  for (UInt i = 0; i < size_; ++i) {
    if constexpr (IsComplexV<T>)
      nnz += (data_[i].real() != 0.0 || data_[i].imag() != 0.0) ? 1 : 0;
    else
      nnz += data_[i] != 0.0 ? 1 : 0;
  }
  return nnz;
}

// Stops at the first NaN in either part; infinities are not reported.
template <class T>
bool Vector<T>::ContainsNaN() const requires IsFloatingV<T> {
  for (UInt i = 0; i < size_; ++i) {
    if constexpr (IsComplexV<T>) {
      if (std::isnan(data_[i].real()) || std::isnan(data_[i].imag()))
        return true;
    } else if (std::isnan(data_[i])) {
      return true;
    }
  }
  return false;
}

// The member bodies are defined here and not in the header, so another entry type needs its own
// line. Members whose requires clause does not hold for a type are left out of its instantiation,
// as Conj is for Double.
template class Vector<UInt>;
template class Vector<Double>;
template class Vector<Complex>;

} // namespace Tessaron
