#ifndef TESSARON_TESTS_PARAMHANDLING_PARAMTESTSUPPORT_HH
#define TESSARON_TESTS_PARAMHANDLING_PARAMTESTSUPPORT_HH

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "General/ConsoleColor.hh"
#include "General/Exception.hh"

namespace Tessaron::Test {

//! The message of the Exception that f throws, or "no error".
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "no error";
}

//! The whole Exception that f throws (file and line included).
template <class F>
Exception CaughtBy(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e;
  }
  return Exception("no error", "", 0);
}

//! Collects the messages of the warnings raised while it lives.
class WarningCatcher {
public:
  WarningCatcher() {
    Exception::SetWarningHandler([this](Exception& e) { messages.push_back(e.GetMsg()); });
  }
  ~WarningCatcher() { Exception::SetWarningHandler(nullptr); }
  std::vector<std::string> messages;
};

//! Captures what is written on std::cout or std::cerr while it lives;
//! colours are off meanwhile, so the text holds no escape bytes.
class StreamCapture {
public:
  explicit StreamCapture(std::ostream& stream)
      : stream_(stream), old_(stream.rdbuf(buffer_.rdbuf())), colors_(consoleColors) {
    consoleColors = false;
  }
  ~StreamCapture() {
    stream_.rdbuf(old_);
    consoleColors = colors_;
  }
  std::string Text() const { return buffer_.str(); }

private:
  std::ostream& stream_;
  std::ostringstream buffer_;
  std::streambuf* old_;
  bool colors_;
};

} // namespace Tessaron::Test

#endif
