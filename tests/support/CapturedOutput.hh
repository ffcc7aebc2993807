#ifndef TESSARON_TESTS_SUPPORT_CAPTUREDOUTPUT_HH
#define TESSARON_TESTS_SUPPORT_CAPTUREDOUTPUT_HH

#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace Tessaron::Test {

//! Standard output of f. The capture ends also when f throws; what was
//! captured then goes to standard error, next to the failure.
inline std::string CapturedStdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    std::cerr << testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

} // namespace Tessaron::Test

#endif
