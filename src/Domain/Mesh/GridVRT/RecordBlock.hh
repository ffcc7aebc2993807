#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_RECORDBLOCK_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_RECORDBLOCK_HH

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace Tessaron {

//! A fixed number of records in one allocation: constructed and destroyed
//! in parallel above a size where that pays, freed in one go. Records never
//! move, so pointers to them stay valid for the block's lifetime.
template <class T>
class RecordBlock {
public:
  //! Below this many records the loops stay sequential.
  static constexpr std::ptrdiff_t PARALLEL_MIN = 1 << 15;
  //! Blocks of at least this many bytes lie in huge pages where the system
  //! grants them: a million records then cost a few hundred page faults
  //! instead of some ten thousand.
  static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

  RecordBlock() = default;
  //! count default-constructed records; init(record, index) then runs on
  //! each, from several threads at once (it must touch only its record).
  template <class INIT>
  RecordBlock(std::size_t count, INIT init) : count_(count) {
    data_ = static_cast<T*>(Allocate(count * sizeof(T), huge_));
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count);
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      init(*new (data_ + i) T(), static_cast<std::size_t>(i));
  }
  RecordBlock(RecordBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)),
        huge_(other.huge_) {}
  RecordBlock& operator=(RecordBlock&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
      huge_ = other.huge_;
    }
    return *this;
  }
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;
  ~RecordBlock() { Release(); }

  T* Data() const { return data_; }
  std::size_t Size() const { return count_; }
  //! Whether the record lies in this block.
  bool Holds(const void* record) const {
    const char* p = static_cast<const char*>(record);
    const char* first = reinterpret_cast<const char*>(data_);
    return data_ != nullptr && p >= first && p < first + count_ * sizeof(T);
  }

private:
  static void* Allocate(std::size_t bytes, bool& huge) {
    huge = bytes >= HUGE_PAGE;
    if (!huge)
      return ::operator new(bytes, std::align_val_t(alignof(T)));
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = nullptr;
    if (posix_memalign(&memory, HUGE_PAGE, rounded) != 0)
      throw std::bad_alloc();
    // Only advice: without huge pages the block works the same.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
  }

  void Release() {
    if (data_ == nullptr)
      return;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count_);
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      data_[i].~T();
    if (huge_)
      std::free(data_);
    else
      ::operator delete(data_, std::align_val_t(alignof(T)));
    data_ = nullptr;
    count_ = 0;
  }

  T* data_ = nullptr;
  std::size_t count_ = 0;
  bool huge_ = false;
};

} // namespace Tessaron

#endif
