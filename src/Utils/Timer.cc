/*
 * Measures CPU and wall time over start/stop pairs that may nest, and writes the totals as text or
 * as an XML element. Only the outermost Start takes clock samples and only the Stop that brings
 * depth_ back to 0 adds the span since them; inner pairs just move the counters. The getters add
 * the span still running, without ending it. Timers refer to their parent by id.
 */
#include "Utils/Timer.hh"

#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "General/Exception.hh"
#include "Utils/XmlEscape.hh"

namespace Tessaron {

namespace {

// Atomic, so that timers made on several threads get distinct ids. The first id is 0, hence a
// parent id of 0 is valid.
std::atomic<int> timerIdCounter{0};

} // namespace

Timer::Timer(const std::string& label, bool sub, bool start)
    : id_(timerIdCounter.fetch_add(1)), sub_(sub), label_(label) {
  if (start)
    Start();
}

Timer::Timer(const std::shared_ptr<Timer>& parent) : Timer(parent.get()) {}

Timer::Timer(const Timer* parent) : id_(timerIdCounter.fetch_add(1)) {
  if (parent != nullptr) {
    parentId_ = parent->id_;
    sub_ = true;
  }
}

// The steady clock never runs backwards, so a change of the system time cannot distort a span.
std::int64_t Timer::SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Timer::TakeSamples() {
  startTicks_ = std::clock();
  startWall_ = SteadyNanoseconds();
}

// True only when this call began the measurement. Start, Start, Stop, Stop counts two calls but
// adds one span.
bool Timer::Start() {
  if (depth_ > 0 && !nestingAllowed_)
    RaisePlainError("attempt to start already running timer " << label_ << " with nesting off");
  ++calls_;
  ++depth_;
  if (depth_ > maxDepth_)
    maxDepth_ = depth_;
  if (depth_ > 1)
    return false;
  TakeSamples();
  return true;
}

bool Timer::Stop() {
  if (depth_ == 0) {
    if (!nestingAllowed_)
      RaisePlainError("attempt to stop not running timer with nesting off");
    // Nothing runs: adding the time since old samples again would count it twice.
    return false;
  }
  --depth_;
  if (depth_ > 0)
    return false;
  // std::clock counts the processor time of the whole process, so with several busy threads the
  // CPU time can exceed the wall time.
  ticks_ += std::clock() - startTicks_;
  wallSeconds_ += static_cast<double>(SteadyNanoseconds() - startWall_) / 1e9;
  return true;
}

// Drops the former totals and any open nesting levels: a single Stop ends the new measurement,
// however deep the timer was before.
bool Timer::Restart() {
  const bool wasIdle = depth_ == 0;
  depth_ = 1;
  calls_ = 1;
  ticks_ = 0;
  wallSeconds_ = 0.0;
  TakeSamples();
  return wasIdle;
}

double Timer::GetCPUTime() const {
  std::clock_t ticks = ticks_;
  if (depth_ > 0)
    ticks += std::clock() - startTicks_;
  return static_cast<double>(ticks) / CLOCKS_PER_SEC;
}

double Timer::GetWallTime() const {
  if (depth_ == 0)
    return wallSeconds_;
  return wallSeconds_ + static_cast<double>(SteadyNanoseconds() - startWall_) / 1e9;
}

// A null parent keeps the present parentId_ but still marks the timer as sub.
void Timer::SetParent(const std::shared_ptr<Timer>& parent) {
  if (parent)
    parentId_ = parent->id_;
  sub_ = true;
}

void Timer::SetParent(int parentId) {
  parentId_ = parentId;
  sub_ = true;
}

std::string Timer::TimeStamp(const std::string& format) {
  const std::time_t now = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
  // localtime_r fills this local buffer instead of the static one that localtime shares between
  // threads.
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr)
    RaisePlainError("localtime_s failed in Timer::TimeStamp");
  std::ostringstream out;
  out << std::put_time(&local, format.c_str());
  return out.str();
}

std::string Timer::SecondsToString(double seconds) {
  std::ostringstream out;
  // Hours are counted in a long long; beyond its range (or for nan/inf)
  // only the seconds are written.
  if (std::isfinite(seconds) && std::fabs(seconds) < 1e15) {
    // 3725.5 gives h = 1 with 125.5 left, then m = 2 with 5.5 left: "1h 2m 5.5s". Zero parts are
    // left out, so 3605 gives "1h 5s".
    const long long h = static_cast<long long>(seconds / 3600);
    seconds -= 3600.0 * static_cast<double>(h);
    const long long m = static_cast<long long>(seconds / 60);
    seconds -= 60.0 * static_cast<double>(m);
    if (h > 0)
      out << h << "h ";
    if (m > 0)
      out << m << "m ";
  }
  out << std::setprecision(4) << seconds << "s";
  return out.str();
}

std::string Timer::WriteXmlAttributes(const std::string& tag) const {
  std::ostringstream out;
  out << "<" << tag << " id=\"" << id_ << "\"";
  if (!label_.empty())
    out << " label=\"" << EscapeXmlAttribute(label_) << "\"";
  out << " wall-clock=\"" << SecondsToString(GetWallTime()) << "\"";
  // On a running timer each getter reads the clock anew, so this value can be slightly later than
  // the one above.
  out << " wall=\"" << GetWallTime() << "\"";
  out << " cpu=\"" << GetCPUTime() << "\"";
  out << " calls=\"" << calls_ << "\"";
  // max_nesting is written only with detailed program options, which this
  // program does not have.
  if (sub_)
    out << " sub=\"true\"";
  if (parentId_ >= 0)
    out << " parent=\"" << parentId_ << "\"";
  out << "/>";
  return out.str();
}

} // namespace Tessaron
