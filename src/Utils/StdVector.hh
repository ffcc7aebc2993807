#ifndef TESSARON_UTILS_STDVECTOR_HH
#define TESSARON_UTILS_STDVECTOR_HH

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "General/Exception.hh"
#include "Utils/FreshPages.hh"

namespace Tessaron {

//! Sizes, counts and indices throughout the system: unsigned 32-bit.
using UInt = unsigned int;

//! Format code of the text conversions of StdVector, Vector and Matrix:
//! 0 entries joined by a separator, 1 and 2 bracketed lists, 3 size
//! information, 4 non-zero entries only (refused by StdVector).
using ToStringFormat = int;
inline constexpr ToStringFormat TS_NONZEROS = 4;

template <class T> class StdVector;

//! Returned by the list assignment `v = a, b, c`: each comma appends.
template <class T>
class StdVectorInserter {
public:
  explicit StdVectorInserter(StdVector<T>& vec) : vec_(vec) {}
  StdVectorInserter& operator,(const T& value) {
    vec_.Push_back(value);
    return *this;
  }

private:
  StdVector<T>& vec_;
};

//! The system's growable array. Sizes are 32-bit; Resize allocates exactly
//! what is asked and never shrinks the storage; Push_back doubles the
//! capacity unless growth is forbidden; a vector can wrap an array that it
//! does not own (never freed by the vector).
template <class T>
class StdVector {
public:
  static constexpr UInt UNSET = std::numeric_limits<UInt>::max();

  StdVector() = default;
  //! n value-initialised entries (0, null, empty).
  explicit StdVector(UInt n);
  //! n copies of value.
  StdVector(UInt n, const T& value);
  StdVector(std::initializer_list<T> values);
  //! Copies of the values of [first, last).
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  StdVector(It first, It last);
  //! The copy always owns its storage, also when the source wraps an array.
  StdVector(const StdVector& other);
  StdVector(StdVector&& other) noexcept;
  ~StdVector() { ReleaseStorage(); }

  //! Reallocates only when the capacity is below the source's size.
  StdVector& operator=(const StdVector& other);
  //! List assignment: empties the vector (letting go of its storage) and
  //! appends value; the returned inserter appends each further comma value.
  StdVectorInserter<T> operator=(const T& value);

  UInt GetSize() const { return size_; }
  UInt GetCapacity() const { return capacity_; }
  //! The data pointer; an error when the vector never got storage.
  T* GetPointer();
  const T* GetPointer() const;

  //! Unchecked element access; the caller keeps the index below the size.
  T& operator[](UInt i) { return data_[i]; }
  const T& operator[](UInt i) const { return data_[i]; }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  //! Appends a copy of value and returns a pointer to the new last entry.
  //! A full vector doubles its capacity (1 when empty) unless fixedCapacity.
  //! Pointers to entries are invalid after a growth.
  T* Push_back(const T& value, bool fixedCapacity = false);
  //! The growth path of Push_back: capacity 2 x size (1 when empty), then append.
  T* GrowAndPush_back(const T& value);

  //! Size n; the first min(old size, n) entries stay.
  void Resize(UInt n);
  //! Size n, every entry set to value; on growth the old entries are dropped.
  void Resize(UInt n, T value);
  //! Storage for at least n entries, keeping them; the size is unchanged.
  void Reserve(UInt n);
  //! Sets every entry in [0, size) to value.
  void Init(const T& value);
  //! copy false: wraps data (not owned, never freed); copy true: owns a copy.
  void Assign(T* data, UInt n, bool copy);
  //! Size 0; without keepCapacity owned storage is freed as well.
  void Clear(bool keepCapacity = false);
  //! Removes entry pos; other entries keep their order.
  void Erase(UInt pos);
  //! Storage of exactly size entries.
  void ShrinkToFit();

  //! Index of the first entry equal to value; when there is none UNSET
  //! with noThrow, else an error.
  UInt Find(const T& value, bool noThrow = false) const;

  //! Text in the format code (see ToStringFormat); an empty separator means
  //! ", " for format 2 and " " otherwise. useSubRange prints the sub-range
  //! window instead of the whole vector.
  std::string ToString(ToStringFormat format = 0, const std::string& separator = "",
                       bool useSubRange = false) const;
  //! The same text for count entries of an outside array.
  static std::string ToString(UInt count, const T* data, ToStringFormat format = 0,
                              const std::string& separator = "");
  //! Entries joined by the separator and one blank: "a, b, c".
  std::string Serialize(char separator) const;

private:
  static T* Allocate(UInt n);
  static void CopyEntries(T* dst, const T* src, UInt n);
  static void MoveEntries(T* dst, T* src, UInt n);
  //! Moves owned entries to dst; entries of a wrapped array are copied, so
  //! the caller's array keeps its values.
  void TransferEntries(T* dst, UInt from, UInt n);
  static UInt CheckedCount(std::size_t n);
  //! Frees owned storage; the vector is then empty without data.
  void ReleaseStorage();
  //! Replaces the storage by an owned array of newCapacity entries holding
  //! the first keep entries.
  void Reallocate(UInt newCapacity, UInt keep);

  UInt subFirst_ = UNSET;
  UInt subLength_ = UNSET;
  bool flag_ = false;
  UInt size_ = 0;
  UInt capacity_ = 0;
  T* data_ = nullptr;
  bool external_ = false;
};

// ---------------------------------------------------------------------------

template <class T>
T* StdVector<T>::Allocate(UInt n) {
  // Default-constructed entries; a byte size that overflows throws
  // std::bad_array_new_length, an allocation failure.
  return n == 0 ? nullptr : new T[n];
}

template <class T>
void StdVector<T>::CopyEntries(T* dst, const T* src, UInt n) {
  if (n == 0 || dst == src)
    return;
  if constexpr (std::is_trivially_copyable_v<T>)
    std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * n);
  else
    for (UInt i = 0; i < n; ++i)
      dst[i] = src[i];
}

template <class T>
void StdVector<T>::MoveEntries(T* dst, T* src, UInt n) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    CopyEntries(dst, src, n);
  } else {
    for (UInt i = 0; i < n; ++i)
      dst[i] = std::move_if_noexcept(src[i]);
  }
}

template <class T>
void StdVector<T>::TransferEntries(T* dst, UInt from, UInt n) {
  if (external_)
    CopyEntries(dst, data_ + from, n);
  else
    MoveEntries(dst, data_ + from, n);
}

template <class T>
UInt StdVector<T>::CheckedCount(std::size_t n) {
  if (n > std::numeric_limits<UInt>::max())
    RaiseError("StdVector: " << n << " entries exceed the 32-bit size range");
  return static_cast<UInt>(n);
}

template <class T>
void StdVector<T>::ReleaseStorage() {
  if (!external_)
    delete[] data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  external_ = false;
}

template <class T>
void StdVector<T>::Reallocate(UInt newCapacity, UInt keep) {
  T* fresh = Allocate(newCapacity);
  try {
    TransferEntries(fresh, 0, keep);
  } catch (...) {
    delete[] fresh;
    throw;
  }
  ReleaseStorage();
  data_ = fresh;
  capacity_ = newCapacity;
  size_ = keep;
}

template <class T>
StdVector<T>::StdVector(UInt n) : size_(n), capacity_(n) {
  if constexpr (std::is_trivial_v<T>) {
    data_ = Allocate(n);
    ZeroFill(data_, sizeof(T) * std::size_t(n));
  } else {
    data_ = n == 0 ? nullptr : new T[n]();
  }
}

template <class T>
StdVector<T>::StdVector(UInt n, const T& value) : StdVector(n) {
  Init(value);
}

template <class T>
StdVector<T>::StdVector(std::initializer_list<T> values)
    : StdVector(values.begin(), values.end()) {}

template <class T>
template <class It, class>
StdVector<T>::StdVector(It first, It last) {
  const UInt n = CheckedCount(static_cast<std::size_t>(std::distance(first, last)));
  data_ = Allocate(n);
  capacity_ = n;
  size_ = n;
  for (UInt i = 0; i < n; ++i, ++first)
    data_[i] = *first;
}

template <class T>
StdVector<T>::StdVector(const StdVector& other) {
  data_ = Allocate(other.size_);
  capacity_ = other.size_;
  size_ = other.size_;
  CopyEntries(data_, other.data_, size_);
}

template <class T>
StdVector<T>::StdVector(StdVector&& other) noexcept
    : size_(other.size_), capacity_(other.capacity_), data_(other.data_),
      external_(other.external_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.capacity_ = 0;
  other.external_ = false;
}

template <class T>
StdVector<T>& StdVector<T>::operator=(const StdVector& other) {
  if (this == &other)
    return *this;
  if (capacity_ < other.size_) {
    // Allocate before freeing: other may be an entry of this vector.
    T* fresh = Allocate(other.size_);
    try {
      CopyEntries(fresh, other.data_, other.size_);
    } catch (...) {
      delete[] fresh;
      throw;
    }
    ReleaseStorage();
    data_ = fresh;
    capacity_ = other.size_;
  } else {
    CopyEntries(data_, other.data_, other.size_);
  }
  size_ = other.size_;
  return *this;
}

template <class T>
StdVectorInserter<T> StdVector<T>::operator=(const T& value) {
  T copy(value); // value may live in the storage given up here
  ReleaseStorage();
  Push_back(copy);
  return StdVectorInserter<T>(*this);
}

template <class T>
T* StdVector<T>::GetPointer() {
  if (data_ == nullptr)
    RaiseError("Vector: undefined Vector");
  return data_;
}

template <class T>
const T* StdVector<T>::GetPointer() const {
  if (data_ == nullptr)
    RaiseError("Vector: undefined Vector");
  return data_;
}

template <class T>
T* StdVector<T>::Push_back(const T& value, bool fixedCapacity) {
  if (size_ < capacity_) {
    data_[size_] = value;
    return &data_[size_++];
  }
  if (fixedCapacity)
    RaiseError("Capacity " << capacity_
               << " for Push_back() too small but data expansion not allowed");
  return GrowAndPush_back(value);
}

template <class T>
T* StdVector<T>::GrowAndPush_back(const T& value) {
  if (size_ > std::numeric_limits<UInt>::max() / 2)
    RaiseError("StdVector: doubling the capacity of " << size_
               << " entries exceeds the 32-bit size range");
  const UInt newCapacity = size_ == 0 ? 1 : 2 * size_;
  T* fresh = Allocate(newCapacity);
  try {
    // value first: it may be an entry of the old storage.
    fresh[size_] = value;
    TransferEntries(fresh, 0, size_);
  } catch (...) {
    delete[] fresh;
    throw;
  }
  const UInt oldSize = size_;
  ReleaseStorage();
  data_ = fresh;
  capacity_ = newCapacity;
  size_ = oldSize + 1;
  return &data_[oldSize];
}

template <class T>
void StdVector<T>::Resize(UInt n) {
  if (capacity_ < n) {
    if constexpr (std::is_trivial_v<T>) {
      if (size_ == 0) {
        // Nothing to keep: the caller fills the whole array, often from one
        // thread (a file read), so its pages are mapped here in parallel.
        ReleaseStorage();
        data_ = Allocate(n);
        capacity_ = n;
        TouchPagesForWrite(data_, sizeof(T) * std::size_t(n));
      }
    }
    if (capacity_ < n)
      Reallocate(n, size_);
  }
  size_ = n;
}

template <class T>
void StdVector<T>::Resize(UInt n, T value) {
  if (capacity_ < n) {
    T* fresh = Allocate(n);
    ReleaseStorage();
    data_ = fresh;
    capacity_ = n;
  }
  size_ = n;
  Init(value);
}

template <class T>
void StdVector<T>::Reserve(UInt n) {
  if (capacity_ < n)
    Reallocate(n, size_);
}

template <class T>
void StdVector<T>::Init(const T& value) {
  if (size_ == 0)
    return;
  if constexpr (std::is_trivially_copyable_v<T>) {
    static const T zero{};
    if (std::memcmp(static_cast<const void*>(&value), static_cast<const void*>(&zero),
                    sizeof(T)) == 0) {
      ZeroFill(static_cast<void*>(data_), sizeof(T) * std::size_t(size_));
      return;
    }
  }
  const T copy(value); // value may be one of the entries
  for (UInt i = 0; i < size_; ++i)
    data_[i] = copy;
}

template <class T>
void StdVector<T>::Assign(T* data, UInt n, bool copy) {
  if (data == nullptr && n > 0)
    RaiseError("StdVector::Assign: no data for " << n << " entries");
  if (!copy) {
    ReleaseStorage();
    data_ = data;
    size_ = n;
    capacity_ = n;
    external_ = data != nullptr;
    return;
  }
  if (external_) {
    // Forget the wrapped array; it stays the caller's.
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    external_ = false;
  }
  if (capacity_ < n) {
    T* fresh = Allocate(n);
    try {
      CopyEntries(fresh, data, n);
    } catch (...) {
      delete[] fresh;
      throw;
    }
    ReleaseStorage();
    data_ = fresh;
    capacity_ = n;
  } else {
    CopyEntries(data_, data, n);
  }
  size_ = n;
}

template <class T>
void StdVector<T>::Clear(bool keepCapacity) {
  if (keepCapacity)
    size_ = 0;
  else
    ReleaseStorage();
}

template <class T>
void StdVector<T>::Erase(UInt pos) {
  if (pos >= size_)
    RaiseError("StdVector::Erase: index " << pos << " is not below the size " << size_);
  if (pos + 1 == size_) {
    --size_;
    return;
  }
  const UInt newSize = size_ - 1;
  T* fresh = Allocate(newSize);
  try {
    TransferEntries(fresh, 0, pos);
    TransferEntries(fresh + pos, pos + 1, newSize - pos);
  } catch (...) {
    delete[] fresh;
    throw;
  }
  ReleaseStorage();
  data_ = fresh;
  capacity_ = newSize;
  size_ = newSize;
}

template <class T>
void StdVector<T>::ShrinkToFit() {
  if (capacity_ == size_)
    return;
  if (size_ == 0) {
    ReleaseStorage();
    return;
  }
  Reallocate(size_, size_);
}

template <class T>
UInt StdVector<T>::Find(const T& value, bool noThrow) const {
  for (UInt i = 0; i < size_; ++i)
    if (data_[i] == value)
      return i;
  if (!noThrow)
    RaiseError("cannot find " << value << " in vector of size " << size_);
  return UNSET;
}

template <class T>
std::string StdVector<T>::ToString(ToStringFormat format, const std::string& separator,
                                   bool useSubRange) const {
  if (!useSubRange)
    return ToString(size_, data_, format, separator);
  // The window must lie inside the entries; an unset window lies nowhere.
  if (subFirst_ == UNSET || subLength_ == UNSET || subFirst_ > size_ ||
      subLength_ > size_ - subFirst_)
    RaiseError("StdVector::ToString: the sub-range does not lie within the "
               << size_ << " entries");
  return ToString(subLength_, data_ + subFirst_, format, separator);
}

template <class T>
std::string StdVector<T>::ToString(UInt count, const T* data, ToStringFormat format,
                                   const std::string& separator) {
  if (format == TS_NONZEROS)
    RaisePlainError("TS_NONZEROS is no valid format for StdVector::ToString()");
  const std::string sep = !separator.empty() ? separator : (format == 2 ? ", " : " ");
  std::ostringstream out;
  auto entries = [&]() {
    for (UInt i = 0; i < count; ++i) {
      if (i > 0)
        out << sep;
      out << data[i];
    }
  };
  switch (format) {
  case 0:
    entries();
    break;
  case 1:
  case 2:
    out << "[";
    entries();
    out << "]";
    break;
  case 3:
    out << " size=" << count;
    break;
  default:
    break;
  }
  return out.str();
}

template <class T>
std::string StdVector<T>::Serialize(char separator) const {
  std::ostringstream out;
  for (UInt i = 0; i < size_; ++i) {
    out << data_[i];
    if (i + 1 < size_)
      out << separator << ' ';
  }
  return out.str();
}

} // namespace Tessaron

#endif
