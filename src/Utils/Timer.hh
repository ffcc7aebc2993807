#ifndef TESSARON_UTILS_TIMER_HH
#define TESSARON_UTILS_TIMER_HH

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace Tessaron {

//! Processor and wall-clock time of a named phase. Starting a running timer
//! nests: only the outermost Start and Stop take time samples, so a phase
//! that calls itself is counted once. Every timer has a process-wide id and
//! may name a parent timer, which shows timers as a tree in the run
//! information. Shared through std::shared_ptr and stored in parameter trees.
//! A timer is not synchronised: one thread starts and stops it.
class Timer {
public:
  explicit Timer(const std::string& label = "", bool sub = false, bool start = false);
  //! An unlabelled sub-timer of parent (a plain timer when parent is null).
  explicit Timer(const std::shared_ptr<Timer>& parent);
  explicit Timer(const Timer* parent);

  //! True when this start took the time samples (the outermost one).
  bool Start();
  //! True when this stop ended the outermost run and added it to the totals.
  bool Stop();
  //! Running at depth 1 with one call and cleared totals; true when the
  //! timer was idle before.
  bool Restart();

  //! Processor seconds, the running part included.
  double GetCPUTime() const;
  //! Wall-clock seconds, the running part included.
  double GetWallTime() const;

  void SetParent(const std::shared_ptr<Timer>& parent);
  void SetParent(int parentId);
  //! With nesting off, starting a running or stopping an idle timer is an error.
  void SetNestingAllowed(bool allowed) { nestingAllowed_ = allowed; }

  int GetId() const { return id_; }
  int GetParentId() const { return parentId_; }
  bool IsSub() const { return sub_; }
  int GetCalls() const { return calls_; }
  int GetDepth() const { return depth_; }
  int GetMaxDepth() const { return maxDepth_; }
  bool IsRunning() const { return depth_ > 0; }
  const std::string& GetLabel() const { return label_; }

  //! The current local time in a strftime-style format.
  static std::string TimeStamp(const std::string& format);
  //! Duration text such as "1h 2m 5.5s", "59.2s", "1m 0s", "0.1235s".
  static std::string SecondsToString(double seconds);
  //! The timer as one empty XML element <tag id=".." label=".." .../>.
  std::string WriteXmlAttributes(const std::string& tag) const;

private:
  static std::int64_t SteadyNanoseconds();
  void TakeSamples();

  int id_;
  int parentId_ = -1;
  bool sub_ = false;
  int calls_ = 0;
  int depth_ = 0;
  bool nestingAllowed_ = true;
  int maxDepth_ = 0;
  std::clock_t startTicks_ = 0;
  std::clock_t ticks_ = 0;
  std::int64_t startWall_ = 0;
  double wallSeconds_ = 0.0;
  std::string label_;
};

//! Runs the timer for the life of the object: stopped however the scope
//! is left, an exception included.
class ScopedTimer {
public:
  explicit ScopedTimer(Timer& timer) : timer_(timer) { timer_.Start(); }
  ~ScopedTimer() { timer_.Stop(); }
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
  Timer& timer_;
};

} // namespace Tessaron

#endif
