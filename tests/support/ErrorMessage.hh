#ifndef TESSARON_TESTS_ERRORMESSAGE_HH
#define TESSARON_TESTS_ERRORMESSAGE_HH

#include <string>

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

} // namespace Tessaron::Test

#endif
