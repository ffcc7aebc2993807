#ifndef TESSARON_UTILS_THREADLOCALSTORAGE_HH
#define TESSARON_UTILS_THREADLOCALSTORAGE_HH

#include <omp.h>

#include <algorithm>

#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The program's own thread count: the number of slots of every
//! ThreadLocalStorage. It is 1 and nothing changes it.
extern UInt numThreads;

//! The slot count of per-thread evaluation state that any OpenMP thread of a
//! later parallel region may use: numThreads, or the OpenMP team size when
//! that is larger. Asked outside parallel regions, when the state is made.
inline UInt NumEvaluationSlots() {
  return std::max<UInt>(numThreads, static_cast<UInt>(omp_get_max_threads()));
}

//! One slot of T per thread of numThreads, found by the OpenMP thread number,
//! so that code inside parallel loops keeps per-thread buffers without locks.
//! The slots are made before the parallel region and not resized during it.
template <class T>
class ThreadLocalStorage {
public:
  //! numThreads value-initialised slots.
  ThreadLocalStorage() : ThreadLocalStorage(numThreads) {}
  //! numSlots value-initialised slots.
  explicit ThreadLocalStorage(UInt numSlots) : numSlots_(numSlots), slots_(numSlots) {}

  //! The slot index of a thread; a negative threadIndex stands for the
  //! calling thread. An index beyond the slots is reported as a warning and
  //! then raised as an error.
  UInt GetIndex(int threadIndex = -1) const {
    return GetIndex(threadIndex, numSlots_, slots_.GetSize());
  }

  //! The same check against a given slot count and slot vector size.
  static UInt GetIndex(int threadIndex, UInt numSlots, UInt size);

  //! The calling thread's slot (or that of threadIndex).
  T& Mine(int threadIndex = -1) { return slots_[GetIndex(threadIndex)]; }
  const T& Mine(int threadIndex = -1) const { return slots_[GetIndex(threadIndex)]; }

  //! Slot by index, as GetIndex returns it; unchecked.
  T& operator[](UInt slot) { return slots_[slot]; }
  const T& operator[](UInt slot) const { return slots_[slot]; }

  UInt GetNumSlots() const { return numSlots_; }
  StdVector<T>& GetSlots() { return slots_; }
  const StdVector<T>& GetSlots() const { return slots_; }

private:
  UInt numSlots_;
  StdVector<T> slots_;
};

template <class T>
UInt ThreadLocalStorage<T>::GetIndex(int threadIndex, UInt numSlots, UInt size) {
  const UInt index =
      static_cast<UInt>(threadIndex < 0 ? omp_get_thread_num() : threadIndex);
  if (index < numSlots && index < size)
    return index;
  RaiseWarning("ThreadLocalStorage: thread index " << index << " out of bounds "
               << "(numSlots_=" << numSlots << ", container size=" << size
               << ", omp_get_thread_num()=" << omp_get_thread_num() << ")");
  RaiseError("ThreadLocalStorage: thread index out of bounds - see warning above for details");
}

} // namespace Tessaron

#endif
