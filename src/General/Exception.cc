/*
 * Composes the full text of an error or warning once, while the object is constructed, and runs
 * the matching static hook from there, before the object can be thrown. Both message-taking
 * constructors end in BuildMessage; copying bypasses it, so copies made by a throw or by nesting
 * do not trigger a hook or the abort again.
 */
#include "General/Exception.hh"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Tessaron {

bool Exception::forceSegFault = false;
Exception::Handler Exception::warningHandler;
Exception::Handler Exception::errorHandler;

// A local static is constructed on the first call, so errors raised during static initialisation
// already find the mutex.
std::recursive_mutex& GetExceptionMutex() {
  static std::recursive_mutex exceptionMutex;
  return exceptionMutex;
}

Exception::Exception(const std::string& message, const char* file, int line,
                     ExceptionKind kind)
    : message_(message), file_(file ? file : ""), line_(line) {
  BuildMessage(nullptr, kind);
}

Exception::Exception(const Exception* cause, const char* file, int line,
                     const char* message, ExceptionKind kind)
    : message_(message ? message : ""), file_(file ? file : ""), line_(line) {
  BuildMessage(cause, kind);
}

// Each copy owns a clone of the whole cause chain, since copying a cause copies its own cause in
// turn.
Exception::Exception(const Exception& other)
    : std::exception(other), text_(other.text_), message_(other.message_),
      file_(other.file_), line_(other.line_),
      cause_(other.cause_ ? std::make_unique<Exception>(*other.cause_) : nullptr) {}

Exception& Exception::operator=(const Exception& other) {
  if (this != &other) {
    text_ = other.text_;
    message_ = other.message_;
    file_ = other.file_;
    line_ = other.line_;
    cause_ = other.cause_ ? std::make_unique<Exception>(*other.cause_) : nullptr;
  }
  return *this;
}

Exception::~Exception() noexcept = default;

void Exception::SetWarningHandler(Handler handler) { warningHandler.swap(handler); }

void Exception::SetErrorHandler(Handler handler) { errorHandler.swap(handler); }

void Exception::BuildMessage(const Exception* cause, ExceptionKind kind) {
  if (cause)
    cause_ = std::make_unique<Exception>(*cause);

  std::ostringstream out;
  out << "\n" << message_;
  if (!file_.empty() && file_ != "NO_FILENAME")
    out << "\n\nIn file '" << file_ << "'";
  if (line_ != 0)
    out << " at line " << line_ << "\n";
  // The cause's text already includes its own causes, so one level is enough.
  if (cause_)
    out << cause_->text_;
  text_ = out.str();

  if (kind == EXCEPTION_ERROR) {
    if (errorHandler)
      errorHandler(*this);
    if (forceSegFault) {
      std::cerr << text_ << std::endl;
      std::cerr.flush();
      std::abort();
    }
  } else if (kind == EXCEPTION_WARNING) {
    if (warningHandler)
      warningHandler(*this);
  }
}

} // namespace Tessaron
