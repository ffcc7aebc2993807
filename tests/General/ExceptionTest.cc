/*
 * Pins down the text, the cause chain and the warning route of Exception. Errors are thrown and
 * carry file, line and an optional cause, while warnings go to a handler shared by the whole
 * process. Tests that change this handler in the main process use a guard to clear it. The death
 * tests set forceSegFault in a child process, so the switch does not leak into other tests.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "General/Exception.hh"

using namespace Tessaron;

namespace {

// Handlers here capture locals of the test by reference; one left installed would touch dead
// variables at the next warning.
struct HandlerGuard {
  ~HandlerGuard() { Exception::SetWarningHandler(nullptr); }
};

} // namespace

TEST(Exception, TextVariants) {
  struct Case { std::string file; int line; std::string text; };
  const std::vector<Case> cases = {
      {"NO_FILENAME", 0, "\nm"},
      {"", 12, "\nm at line 12\n"},
      {"F.cc", 0, "\nm\n\nIn file 'F.cc'"},
      {"F.cc", 7, "\nm\n\nIn file 'F.cc' at line 7\n"},
      {"NO_FILENAMEx", 3, "\nm\n\nIn file 'NO_FILENAMEx' at line 3\n"},
      {"no_filename", 0, "\nm\n\nIn file 'no_filename'"},
  };
  for (const Case& c : cases) {
    Exception e("m", c.file.c_str(), c.line);
    EXPECT_EQ(e.what(), c.text) << c.file << ":" << c.line;
    EXPECT_EQ(e.GetMsg(), "m");
    EXPECT_EQ(e.GetFile(), c.file);
    EXPECT_EQ(e.GetLine(), c.line);
  }
}

TEST(Exception, NestedCausesAreCopiedInOrder) {
  int l1 = 0, l2 = 0, l3 = 0;
  try {
    try {
      try {
        // __LINE__ + 1 has to name the line of the raise, so nothing may be inserted between the
        // two statements.
        l1 = __LINE__ + 1;
        RaiseError("M" << 1);
      } catch (const Exception& inner) {
        l2 = __LINE__ + 1;
        RaiseErrorWithCause(inner, "N");
      }
    } catch (const Exception& middle) {
      l3 = __LINE__ + 1;
      RaiseErrorWithCause(middle, "O\nline two");
    }
  } catch (const Exception& outer) {
    const std::string file = "'" + outer.GetFile() + "'";
    // The expected text grows from the inside out: t1 belongs to M1, t2 is N followed by t1, and
    // t3 is O followed by t2.
    const std::string t1 = "\nM1\n\nIn file " + file + " at line " + std::to_string(l1) + "\n";
    const std::string t2 = "\nN\n\nIn file " + file + " at line " + std::to_string(l2) + "\n" + t1;
    const std::string t3 =
        "\nO\nline two\n\nIn file " + file + " at line " + std::to_string(l3) + "\n" + t2;
    EXPECT_EQ(outer.what(), t3);
    Exception copy(outer);
    EXPECT_EQ(copy.what(), t3);
    // The inner and middle exceptions are gone once their handlers are left, so the chain must own
    // its causes.
    ASSERT_NE(copy.GetCause(), nullptr);
    ASSERT_NE(copy.GetCause()->GetCause(), nullptr);
    EXPECT_EQ(copy.GetCause()->GetCause()->what(), t1);
    return;
  }
  FAIL() << "nothing was thrown";
}

TEST(Exception, PlainErrorHasMessageOnly) {
  try {
    RaisePlainError("plain " << 42);
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "\nplain 42");
    EXPECT_EQ(e.GetFile(), "NO_FILENAME");
    EXPECT_EQ(e.GetLine(), 0);
    return;
  }
  FAIL();
}

TEST(Exception, WarningReachesHookAndIsNotThrown) {
  HandlerGuard guard;
  std::vector<std::string> seen;
  Exception::SetWarningHandler([&](Exception& w) { seen.push_back(w.GetMsg()); });
  EXPECT_NO_THROW(RaiseWarning("careful " << 1.5));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "careful 1.5");
  // Copies call no hook.
  Exception w("x", "f", 1, EXCEPTION_WARNING);
  // Constructing an exception with EXCEPTION_WARNING calls the handler by itself, without a Raise
  // macro, hence the count of 2.
  ASSERT_EQ(seen.size(), 2u);
  Exception copy(w);
  EXPECT_EQ(seen.size(), 2u);
  // An empty handler switches warnings off.
  Exception::SetWarningHandler(nullptr);
  RaiseWarning("nobody listens");
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Exception, HookMayRaiseUnderTheLock) {
  HandlerGuard guard;
  int inner = 0;
  // The first call sees inner at 0 and raises again from within the handler; the second sees 1 and
  // stops, which leaves 2. A lock held around the handler must admit the same thread twice, or
  // this would hang.
  Exception::SetWarningHandler([&](Exception&) {
    if (inner++ == 0)
      RaiseWarning("nested warning");
  });
  RaiseWarning("outer");
  EXPECT_EQ(inner, 2);
}

TEST(ExceptionDeathTest, ForceSegFaultEndsInsideCatchAll) {
  EXPECT_DEATH(
      {
        Exception::forceSegFault = true;
        try {
          // A thrown error would be swallowed by the catch-all and end in exit code 0, which
          // EXPECT_DEATH rejects.
          RaiseError("fatal at site");
        } catch (...) {
        }
        std::exit(0);
      },
      "fatal at site");
}

TEST(ExceptionDeathTest, ForceSegFaultLeavesWarningsAlone) {
  // Exit code 3 is reached only if the warning returns normally, and the handler's output on
  // stderr shows that it ran.
  EXPECT_EXIT(
      {
        Exception::forceSegFault = true;
        Exception::SetWarningHandler([](Exception& w) { std::cerr << "W:" << w.GetMsg(); });
        RaiseWarning("only a warning");
        std::exit(3);
      },
      testing::ExitedWithCode(3), "W:only a warning");
}
