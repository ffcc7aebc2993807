/*
 * Checks a container holding one slot for each program thread, sized from the global numThreads
 * when it is constructed. Slot lookups go through GetIndex, where -1 stands for the calling
 * thread's own number. An index out of range first raises a warning and then throws, and the event
 * log records both in sequence so that the tests can compare the order as well as the text.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <mutex>
#include <string>
#include <vector>

#include "Utils/ThreadLocalStorage.hh"

using namespace Tessaron;

namespace {

// Records warnings and errors in the order in which they happen.
class EventLog {
public:
  // The handler captures this, so it must be removed before the log goes away; the destructor does
  // that.
  EventLog() {
    Exception::SetWarningHandler([this](Exception& e) { Add("warning: " + e.GetMsg()); });
  }
  ~EventLog() { Exception::SetWarningHandler(nullptr); }
  // Locked because threads of a parallel region may add events at the same time.
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Copies without taking the lock, so call it only when no other thread can still add events.
  std::vector<std::string> Events() const { return events_; }

private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

const std::string kError =
    "error: ThreadLocalStorage: thread index out of bounds - see warning above for details";

// Restores the global in the destructor, so the old count returns even when a test leaves early.
struct ThreadCountGuard {
  UInt saved = numThreads;
  ~ThreadCountGuard() { numThreads = saved; }
};

} // namespace

TEST(ThreadLocalStorage, OneSlotForTheProgramsThreadCount) {
  EXPECT_EQ(numThreads, 1u);
  ThreadLocalStorage<UInt> counts;
  ThreadLocalStorage<StdVector<UInt>> buffers;
  EXPECT_EQ(counts.GetNumSlots(), 1u);
  EXPECT_EQ(counts.GetSlots().GetSize(), 1u);
  EXPECT_EQ(counts[0], 0u) << "slots are value-initialised";
  EXPECT_EQ(buffers.Mine().GetSize(), 0u);

  EXPECT_EQ(counts.GetIndex(-1), 0u);
  EXPECT_EQ(counts.GetIndex(0), 0u);
  UInt inRegion = 99;
#pragma omp parallel num_threads(1)
  inRegion = counts.GetIndex(-1);
  EXPECT_EQ(inRegion, 0u);

  counts.Mine() = 5;
  EXPECT_EQ(counts[0], 5u);
}

TEST(ThreadLocalStorage, SecondThreadOfTwoIsOutOfBounds) {
  ThreadLocalStorage<double> slots;
  EventLog log;
  int threads = 0;
  UInt masterIndex = 99;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    threads = omp_get_num_threads();
    // The single construct ends with a barrier, so threads is set before either branch runs.
    if (omp_get_thread_num() == 0) {
      masterIndex = slots.GetIndex(-1);
    } else {
      // OpenMP requires an exception to be caught inside the region by the thread that threw it.
      try {
        slots.GetIndex(-1);
        log.Add("no error");
      } catch (const Exception& e) {
        log.Add("error: " + e.GetMsg());
      }
    }
  }
  // The runtime may grant fewer threads than requested, and then nobody asks for index 1.
  if (threads != 2)
    GTEST_SKIP() << "the OpenMP runtime gave " << threads << " threads";
  EXPECT_EQ(masterIndex, 0u);
  EXPECT_EQ(log.Events(),
            (std::vector<std::string>{
                "warning: ThreadLocalStorage: thread index 1 out of bounds (numSlots_=1, "
                "container size=1, omp_get_thread_num()=1)",
                kError}));
}

TEST(ThreadLocalStorage, OutOfBoundsOutsideAParallelRegion) {
  struct Case { UInt threads; int index; std::string warning; };
  const std::vector<Case> cases = {
      {1, 3, "thread index 3 out of bounds (numSlots_=1, container size=1, omp_get_thread_num()=0)"},
      {0, -1, "thread index 0 out of bounds (numSlots_=0, container size=0, omp_get_thread_num()=0)"},
      {0, 0, "thread index 0 out of bounds (numSlots_=0, container size=0, omp_get_thread_num()=0)"},
  };
  ThreadCountGuard guard;
  for (const Case& c : cases) {
    // Has to be set before the storage is constructed, as the slot count is taken there.
    numThreads = c.threads;
    ThreadLocalStorage<std::string> slots;
    EXPECT_EQ(slots.GetSlots().GetSize(), c.threads);
    EventLog log;
    try {
      slots.GetIndex(c.index);
      log.Add("no error");
    } catch (const Exception& e) {
      log.Add("error: " + e.GetMsg());
      EXPECT_EQ(e.GetFile(), "Utils/ThreadLocalStorage.hh");
    }
    EXPECT_EQ(log.Events(),
              (std::vector<std::string>{"warning: ThreadLocalStorage: " + c.warning, kError}));
  }
}

TEST(ThreadLocalStorage, IndexCheckedAgainstBothSlotCountAndSize) {
  EventLog log;
  // The arguments are index, slot count and container size. Index 1 passes only if it is below
  // both, so (1, 2, 1) and (1, 1, 2) throw.
  EXPECT_EQ((ThreadLocalStorage<int>::GetIndex(1, 2, 2)), 1u);
  EXPECT_THROW((ThreadLocalStorage<int>::GetIndex(1, 2, 1)), Exception);
  EXPECT_THROW((ThreadLocalStorage<int>::GetIndex(1, 1, 2)), Exception);
  ASSERT_EQ(log.Events().size(), 2u);
  EXPECT_EQ(log.Events()[0],
            "warning: ThreadLocalStorage: thread index 1 out of bounds (numSlots_=2, "
            "container size=1, omp_get_thread_num()=0)");
}
