/*
 * Checks the printed form of a warning, first by writing one to a string stream, then by raising
 * one through the handler installed in Exception and capturing standard error.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "General/Exception.hh"
#include "vrttool/WarningCallback.hh"

namespace Tessaron::Test {
namespace {

TEST(WarningCallback, Text) {
  const Exception warning("Number of nodes 801 exceeds soft limit 800.", "vrttool/Diff.cc", 42,
                          EXCEPTION_WARNING);
  std::ostringstream out;
  WriteWarning(warning, out);
  // A string stream never receives colour codes.
  EXPECT_EQ(out.str(), "\n WARNING:\n Number of nodes 801 exceeds soft limit 800.\n"
                       "\n(vrttool/Diff.cc, Line 42)\n\n");
}

TEST(WarningCallback, InstalledHookPrintsOnStandardError) {
  Exception::SetWarningHandler(WarningCallback);
  testing::internal::CaptureStderr();
  RaiseWarning("checked " << 3 << " files");
  const std::string text = testing::internal::GetCapturedStderr();
  // The handler is shared by the whole process, so it is removed before the checks.
  Exception::SetWarningHandler(nullptr);
  // The place of the call is left open; only the text before it is fixed.
  EXPECT_EQ(text.rfind("\n WARNING:\n checked 3 files\n\n(", 0), 0u) << text;
  EXPECT_NE(text.find(", Line "), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace Tessaron::Test
