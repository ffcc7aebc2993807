#ifndef TESSARON_FORMS_ASSEMBLY_ELEMENTLOOP_HH
#define TESSARON_FORMS_ASSEMBLY_ELEMENTLOOP_HH

#include <atomic>
#include <mutex>
#include <optional>

#include "General/Exception.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The element range [begin, end) of thread t of numThreads in the
//! deterministic split: contiguous blocks of n / numThreads elements, the
//! last thread up to n.
inline void DeterministicRange(UInt n, UInt numThreads, UInt t, UInt& begin, UInt& end) {
  const UInt block = n / numThreads;
  begin = t * block;
  end = t + 1 == numThreads ? n : (t + 1) * block;
}

//! The shared counter of the dynamic split: hands out consecutive chunks
//! of up to CHUNK element indices until n is reached. Safe to call from
//! several threads.
class DynamicChunks {
public:
  static constexpr UInt CHUNK = 32;

  explicit DynamicChunks(UInt n) : n_(n) {}
  //! The next chunk [begin, end); false when every index is handed out.
  bool Next(UInt& begin, UInt& end) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ >= n_)
      return false;
    begin = next_;
    end = n_ - next_ > CHUNK ? next_ + CHUNK : n_;
    next_ = end;
    return true;
  }

private:
  std::mutex mutex_;
  UInt n_;
  UInt next_ = 0;
};

//! The first error of a parallel element loop. Threads record the error of
//! the element they failed on and skip elements above the lowest failed
//! index; every index below it is still worked on, so the recorded error is
//! the one of the lowest failing element whatever the split and the timing.
class FirstElementError {
public:
  //! Whether the element at index comes after a recorded failure.
  bool Beyond(UInt index) const { return index > lowest_.load(std::memory_order_relaxed); }
  //! Records the exception in flight (call from a catch block).
  void RecordCurrent(UInt index);
  //! Read after the loop.
  bool Failed() const { return error_.has_value(); }
  const Exception& GetError() const { return *error_; }

private:
  std::mutex mutex_;
  std::atomic<UInt> lowest_{UInt(-1)};
  std::optional<Exception> error_;
};

} // namespace Tessaron

#endif
