/*
 * Tests a timer that counts nested starts but runs as one interval from the outermost Start to the
 * matching Stop. The cases cover ids, parents, nesting rules, restart, measured times, and the
 * text and XML output. Measured times are mostly checked against bounds, since a sleep may last
 * longer than asked, while counters and formatted strings are compared exactly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cctype>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "General/Exception.hh"
#include "Utils/Timer.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;

namespace {

// Takes a plain function pointer, which the lambdas in the callers convert to because they capture
// nothing. Besides returning the message, it checks the file name stored in the exception.
std::string ErrorOf(void (*f)(Timer&), Timer& t) {
  try {
    f(t);
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetFile(), "NO_FILENAME");
    return e.GetMsg();
  }
  return "no error";
}

} // namespace

// Runs in a fresh process (death tests re-execute the binary for this test
// alone), where no timer was created before.
TEST(TimerDeathTest, FirstTimerOfTheProcessHasIdZero) {
  // The ids are compared inside the child process, and the exit code carries the verdict out: 0 if
  // they are 0 and 1, otherwise 1.
  EXPECT_EXIT(
      {
        Timer first;
        Timer second("b");
        std::exit(first.GetId() == 0 && second.GetId() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Timer, ConsecutiveIdsAndConstructors) {
  Timer a("a");
  Timer b;
  // Holds as long as no other timer is constructed between a and b.
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ(a.GetLabel(), "a");
  EXPECT_EQ(a.GetParentId(), -1);
  EXPECT_FALSE(a.IsSub());
  EXPECT_FALSE(a.IsRunning());

  // The second argument marks a sub timer even without a parent; the third starts it at once,
  // which already counts as one call at depth 1.
  Timer running("r", true, true);
  EXPECT_TRUE(running.IsSub());
  EXPECT_EQ(running.GetDepth(), 1);
  EXPECT_EQ(running.GetCalls(), 1);
  EXPECT_EQ(running.GetMaxDepth(), 1);

  struct Case { Timer timer; int parent; bool sub; };
  auto parent = std::make_shared<Timer>("parent");
  // A null parent passed to the constructor leaves the timer a top-level one, in contrast to
  // SetParent, which marks it as sub even for null.
  const Case cases[] = {
      {Timer(std::shared_ptr<Timer>()), -1, false},
      {Timer(static_cast<const Timer*>(nullptr)), -1, false},
      {Timer(parent), parent->GetId(), true},
      {Timer(parent.get()), parent->GetId(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.timer.GetParentId(), c.parent);
    EXPECT_EQ(c.timer.IsSub(), c.sub);
    EXPECT_EQ(c.timer.GetLabel(), "");
    EXPECT_GT(c.timer.GetId(), parent->GetId());
  }
}

// Start returns true only when it sets an idle timer running, and Stop only when it brings the
// depth back to 0. Inner calls just change the depth and, for Start, the call count.
TEST(Timer, NestedStartAndStopSampleOnce) {
  Timer t("nested");
  EXPECT_TRUE(t.Start());
  EXPECT_FALSE(t.Start());
  EXPECT_EQ(t.GetDepth(), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(t.Stop());
  EXPECT_TRUE(t.IsRunning());
  // Read at depth 1, while the timer still runs, so the later total can't be smaller.
  const double innerStop = t.GetWallTime();
  EXPECT_TRUE(t.Stop());
  EXPECT_FALSE(t.IsRunning());
  // Both starts count as calls, although they form a single timed interval.
  EXPECT_EQ(t.GetCalls(), 2);
  EXPECT_EQ(t.GetMaxDepth(), 2);
  const double total = t.GetWallTime();
  EXPECT_GE(total, innerStop);
  EXPECT_GE(total, 0.015);
  // Idle: the totals stand still.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(t.GetWallTime(), total);
  // A second run adds to the totals.
  EXPECT_TRUE(t.Start());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(t.Stop());
  EXPECT_GT(t.GetWallTime(), total);
  EXPECT_EQ(t.GetCalls(), 3);
}

TEST(Timer, StopOfIdleTimerWithNestingAllowedChangesNothing) {
  Timer t;
  EXPECT_FALSE(t.Stop());
  EXPECT_EQ(t.GetWallTime(), 0.0);
  EXPECT_EQ(t.GetCPUTime(), 0.0);
  EXPECT_EQ(t.GetCalls(), 0);
}

TEST(Timer, NestingOff) {
  Timer t("phase");
  t.SetNestingAllowed(false);
  // With nesting off, a surplus Stop throws instead of returning false. Its message carries no
  // label, while the one for a surplus Start names the timer.
  EXPECT_EQ(ErrorOf([](Timer& x) { x.Stop(); }, t),
            "attempt to stop not running timer with nesting off");
  EXPECT_TRUE(t.Start());
  EXPECT_EQ(ErrorOf([](Timer& x) { x.Start(); }, t),
            "attempt to start already running timer phase with nesting off");
  // The refused Start changed neither the call count nor the depth.
  EXPECT_EQ(t.GetCalls(), 1);
  EXPECT_EQ(t.GetDepth(), 1);
  EXPECT_TRUE(t.Stop());
  EXPECT_EQ(ErrorOf([](Timer& x) { x.Stop(); }, t),
            "attempt to stop not running timer with nesting off");
}

TEST(Timer, Restart) {
  Timer t("r");
  t.Start();
  t.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Returns false because the timer was running; the idle one below gives true. Depth and calls
  // fall from 2 to 1, but the maximum depth of 2 is kept.
  EXPECT_FALSE(t.Restart());
  EXPECT_EQ(t.GetDepth(), 1);
  EXPECT_EQ(t.GetCalls(), 1);
  EXPECT_EQ(t.GetMaxDepth(), 2);
  EXPECT_LT(t.GetWallTime(), 0.01 + 5.0) << "totals cleared";
  // One Stop is enough now, since the restart dropped the nested level.
  EXPECT_TRUE(t.Stop());

  Timer idle;
  EXPECT_TRUE(idle.Restart());
  EXPECT_TRUE(idle.IsRunning());
}

TEST(Timer, WallAndCpuTimeArePlausible) {
  Timer sleeper;
  sleeper.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sleeper.Stop();
  EXPECT_GE(sleeper.GetWallTime(), 0.05);
  EXPECT_LT(sleeper.GetWallTime(), 60.0);
  EXPECT_GE(sleeper.GetCPUTime(), 0.0);

  // Busy until the process clock has advanced by 50 ms (or 20 s have passed).
  Timer busy;
  busy.Start();
  // std::clock counts processor time rather than elapsed time, so the loop does real work for 50
  // ms however busy the machine is.
  const std::clock_t begin = std::clock();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // volatile keeps the compiler from removing the otherwise pointless loop.
  volatile double sink = 0.0;
  while (std::clock() - begin < CLOCKS_PER_SEC / 20 &&
         std::chrono::steady_clock::now() < deadline)
    sink = sink + 1.0;
  const double running = busy.GetCPUTime();
  busy.Stop();
  EXPECT_GE(running, 0.05);
  EXPECT_GE(busy.GetCPUTime(), running);
  EXPECT_GT(busy.GetWallTime(), 0.0);
}

TEST(Timer, SecondsToString) {
  // Hours and minutes are split off and the remaining seconds get four significant digits:
  // 12345.678 is 3 * 3600 + 25 * 60 + 45.678, shown as "3h 25m 45.68s". Zero minutes are left out,
  // as in "2h 0s", and negative values are not split.
  const std::vector<std::pair<double, std::string>> cases = {
      {3725.5, "1h 2m 5.5s"}, {59.2, "59.2s"},     {60, "1m 0s"},
      {0.123456, "0.1235s"},  {0, "0s"},           {7200, "2h 0s"},
      {12345.678, "3h 25m 45.68s"}, {-5.25, "-5.25s"},
      {1e-7, "1e-07s"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(Timer::SecondsToString(seconds), text) << seconds;
  // NaN and huge values are not split into hours either; the number is printed with the unit
  // behind it.
  EXPECT_EQ(Timer::SecondsToString(std::numeric_limits<double>::quiet_NaN()), "nans");
  EXPECT_EQ(Timer::SecondsToString(1e300), "1e+300s");
}

TEST(Timer, TimeStampFormatsLocalTime) {
  const std::string stamp = Timer::TimeStamp("%d %b %Y %H:%M:%S");
  ASSERT_EQ(stamp.size(), 20u) << stamp; // e.g. "05 Mar 2026 14:07:09"
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(stamp[3]))) << stamp;
  EXPECT_EQ(stamp.substr(11, 1) + stamp.substr(14, 1) + stamp.substr(17, 1), " ::") << stamp;
  // Against the C library's own conversion of the same second (retried when
  // the second changes in between). The second comes from the same clock as
  // the stamp's: time() reads a coarser clock that can lag a few milliseconds
  // behind, so near a second boundary every retry would see the old second.
  std::string expected, actual;
  // The empty expected string forces the first pass; after that the loop goes on only while the
  // two texts differ.
  for (int attempt = 0; attempt < 5 && (expected.empty() || actual != expected); ++attempt) {
    const std::time_t t0 = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    actual = Timer::TimeStamp("%Y-%m-%d %H:%M:%S");
    std::tm tm{};
    localtime_r(&t0, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    expected = buffer;
  }
  EXPECT_EQ(actual, expected);

  // The conversion follows the local time zone.
  const char* savedTz = std::getenv("TZ");
  // Copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved = savedTz ? savedTz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(Timer::TimeStamp("%z"), "+0000");
  // POSIX zone strings count hours west of UTC as positive, so -5:30 means an offset of +0530.
  setenv("TZ", "<+0530>-5:30", 1);
  tzset();
  EXPECT_EQ(Timer::TimeStamp("%z"), "+0530");
  // A variable that was unset must be removed again, not set to an empty value.
  if (savedTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(Timer::TimeStamp(""), "");
}

TEST(Timer, XmlElement) {
  Timer idle;
  const std::string id = std::to_string(idle.GetId());
  // An idle timer without label or parent has no label, sub or parent attribute at all.
  EXPECT_EQ(idle.WriteXmlAttributes("timer"),
            "<timer id=\"" + id + "\" wall-clock=\"0s\" wall=\"0\" cpu=\"0\" calls=\"0\"/>");

  auto parent = std::make_shared<Timer>("outer");
  Timer sub(parent);
  // A plain number replaces the id taken from the parent object, so the output names 7.
  sub.SetParent(7);
  const std::string text = sub.WriteXmlAttributes("t");
  EXPECT_EQ(text, "<t id=\"" + std::to_string(sub.GetId()) +
                      "\" wall-clock=\"0s\" wall=\"0\" cpu=\"0\" calls=\"0\" sub=\"true\" parent=\"7\"/>");

  // Started by the constructor, so its times vary from run to run. Only the parts around them are
  // compared: the escaped head, the attribute names and the closing call count.
  Timer labelled("read <mesh> & \"map\"", false, true);
  labelled.Stop();
  const std::string element = labelled.WriteXmlAttributes("timer");
  const std::string head = "<timer id=\"" + std::to_string(labelled.GetId()) +
                           "\" label=\"read &lt;mesh&gt; &amp; &quot;map&quot;\" wall-clock=\"";
  EXPECT_EQ(element.substr(0, head.size()), head) << element;
  EXPECT_NE(element.find("s\" wall=\""), std::string::npos) << element;
  EXPECT_NE(element.find("\" cpu=\""), std::string::npos) << element;
  EXPECT_TRUE(element.ends_with("\" calls=\"1\"/>")) << element;

  // Python's XML parser reads the element back with the label intact.
  Tessaron::Test::TempDir dir;
  const std::string file = dir.File("timer.xml");
  Tessaron::Test::WriteFile(file, element);
  std::string label;
  // Uses write rather than print, so that no newline is added to the captured label.
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() +
                                 " -c \"import sys, xml.etree.ElementTree as E; "
                                 "sys.stdout.write(E.parse(sys.argv[1]).getroot().get('label'))\" " +
                                 file,
                             &label),
            0);
  EXPECT_EQ(label, "read <mesh> & \"map\"");
}

TEST(Timer, SetParent) {
  auto parent = std::make_shared<Timer>();
  Timer t;
  t.SetParent(std::shared_ptr<Timer>());
  EXPECT_TRUE(t.IsSub());
  EXPECT_EQ(t.GetParentId(), -1);
  t.SetParent(parent);
  EXPECT_EQ(t.GetParentId(), parent->GetId());
}
