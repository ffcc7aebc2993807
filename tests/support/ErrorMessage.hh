#ifndef TESSARON_TESTS_ERRORMESSAGE_HH
#define TESSARON_TESTS_ERRORMESSAGE_HH

#include <functional>
#include <string>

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

} // namespace Tessaron::Test

#endif
