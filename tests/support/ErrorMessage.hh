#ifndef TESSARON_TESTS_ERRORMESSAGE_HH
#define TESSARON_TESTS_ERRORMESSAGE_HH

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "General/Exception.hh"

namespace Tessaron::Test {

//! The bare message of the Exception that f raises, or "<no exception>".
template <class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "<no exception>";
}

//! The bare message of the Exception that fn raises; fails the test when it
//! raises none.
inline std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Exception& ex) {
    return ex.GetMsg();
  }
  ADD_FAILURE() << "no Exception raised";
  return std::string();
}

//! The messages of the warnings that fn raises, in order; fn's own errors
//! pass through once the warning handler is restored.
inline std::vector<std::string> WarningsOf(const std::function<void()>& fn) {
  std::vector<std::string> warnings;
  Exception::SetWarningHandler([&](Exception& e) { warnings.push_back(e.GetMsg()); });
  try {
    fn();
  } catch (...) {
    Exception::SetWarningHandler(nullptr);
    throw;
  }
  Exception::SetWarningHandler(nullptr);
  return warnings;
}

} // namespace Tessaron::Test

#endif
