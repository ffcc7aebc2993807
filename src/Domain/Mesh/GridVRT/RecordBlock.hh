#ifndef TESSARON_DOMAIN_MESH_GRIDVRT_RECORDBLOCK_HH
#define TESSARON_DOMAIN_MESH_GRIDVRT_RECORDBLOCK_HH

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

namespace Tessaron {

//! A fixed number of records in one allocation: constructed and destroyed
//! in parallel above a size where that pays, freed in one go. Records never
//! move, so pointers to them stay valid for the block's lifetime.
template <class T>
class RecordBlock {
public:
  //! Below this many records the loops stay sequential.
  static constexpr std::ptrdiff_t PARALLEL_MIN = 1 << 15;

  RecordBlock() = default;
  //! count default-constructed records; init(record, index) then runs on
  //! each, from several threads at once (it must touch only its record and
  //! what belongs to that index alone).
  template <class INIT>
  RecordBlock(std::size_t count, INIT init) : count_(count) {
    data_ = static_cast<T*>(Allocate(count * sizeof(T)));
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count);
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      init(*new (data_ + i) T(), static_cast<std::size_t>(i));
  }
  RecordBlock(RecordBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  RecordBlock& operator=(RecordBlock&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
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
  void Release() {
    if (data_ == nullptr)
      return;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count_);
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      data_[i].T::~T(); // every record is a T: no virtual dispatch
    Free(data_, count_ * sizeof(T));
    data_ = nullptr;
    count_ = 0;
  }

  //! Blocks from this size on get pages of their own, which a forked child
  //! does not share: the file checks fork while a grid is in memory, and
  //! shared pages would make every later write to a record (its destructor
  //! at the latest) a copy-on-write fault. Smaller blocks come from the heap,
  //! so that many of them do not use up the process's mappings. Under the
  //! address sanitizer every block comes from the heap: its leak check does
  //! not look for pointers in mappings of our own.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t OWN_PAGES_MIN_BYTES = ~std::size_t(0);
#else
  static constexpr std::size_t OWN_PAGES_MIN_BYTES = std::size_t(1) << 20;
#endif

  static void* Allocate(std::size_t bytes) {
    if (bytes < OWN_PAGES_MIN_BYTES)
      return ::operator new(bytes, std::align_val_t(alignof(T)));
    // Plain pages: asking for huge ones made the first touch stall on
    // memory compaction whenever the system had few free huge pages.
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
      throw std::bad_alloc();
    // A child sees zeros there instead of sharing the pages; the children
    // never read grids. Without the advice the block still works.
    madvise(pages, bytes, MADV_WIPEONFORK);
    return pages;
  }

  static void Free(void* data, std::size_t bytes) {
    if (bytes < OWN_PAGES_MIN_BYTES)
      ::operator delete(data, std::align_val_t(alignof(T)));
    else
      munmap(data, bytes);
  }

  T* data_ = nullptr;
  std::size_t count_ = 0;
};

} // namespace Tessaron

#endif
