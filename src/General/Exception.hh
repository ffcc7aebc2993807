#ifndef TESSARON_GENERAL_EXCEPTION_HH
#define TESSARON_GENERAL_EXCEPTION_HH

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace Tessaron {

//! Whether an Exception is built as an error or as a warning. Not stored.
enum ExceptionKind { EXCEPTION_ERROR = 0, EXCEPTION_WARNING = 1 };

//! The one error type of the system; warnings are Exceptions built with the
//! warning kind and handed to the warning hook instead of being thrown.
class Exception : public std::exception {
public:
  using Handler = std::function<void(Exception&)>;

  Exception(const std::string& message, const char* file, int line,
            ExceptionKind kind = EXCEPTION_ERROR);
  Exception(const Exception* cause, const char* file, int line,
            const char* message, ExceptionKind kind = EXCEPTION_ERROR);
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  virtual ~Exception() noexcept;

  virtual const char* what() const noexcept override { return text_.c_str(); }

  std::string GetMsg() const { return message_; }
  std::string GetFile() const { return file_; }
  int GetLine() const { return line_; }
  //! The nested exception, or null.
  const Exception* GetCause() const { return cause_.get(); }

  static void SetWarningHandler(Handler handler);
  static void SetErrorHandler(Handler handler);

  //! When set, every error prints its text on standard error and aborts
  //! the process where it is built, so a debugger stops at the raising site.
  static bool forceSegFault;

private:
  void BuildMessage(const Exception* cause, ExceptionKind kind);

  std::string text_;
  std::string message_;
  std::string file_;
  int line_ = 0;
  std::unique_ptr<Exception> cause_;

  static Handler warningHandler;
  static Handler errorHandler;
};

//! The global lock under which error and warning texts are composed. It is
//! recursive: composing one message may raise or warn again.
std::recursive_mutex& GetExceptionMutex();

} // namespace Tessaron

// Located error: composed under the global lock, thrown by value.
#define RaiseError(STR)                                                        \
  do {                                                                         \
    std::lock_guard<std::recursive_mutex> vrtExLock_(                          \
        ::Tessaron::GetExceptionMutex());                                      \
    std::ostringstream vrtExMsg_;                                              \
    vrtExMsg_ << STR;                                                          \
    ::Tessaron::Exception vrtEx_(vrtExMsg_.str(), __FILE__, __LINE__);         \
    throw vrtEx_;                                                              \
  } while (false)

// Located error that carries the caught exception CAUSE (a reference or
// pointer-like object) as its nested exception.
#define RaiseErrorWithCause(CAUSE, STR)                                        \
  do {                                                                         \
    std::lock_guard<std::recursive_mutex> vrtExLock_(                          \
        ::Tessaron::GetExceptionMutex());                                      \
    std::ostringstream vrtExMsg_;                                              \
    vrtExMsg_ << STR;                                                          \
    ::Tessaron::Exception vrtEx_(&(CAUSE), __FILE__, __LINE__,                 \
                                 vrtExMsg_.str().c_str());                     \
    throw vrtEx_;                                                              \
  } while (false)

// Located warning: handed to the warning hook, never thrown.
#define RaiseWarning(STR)                                                      \
  do {                                                                         \
    std::lock_guard<std::recursive_mutex> vrtExLock_(                          \
        ::Tessaron::GetExceptionMutex());                                      \
    std::ostringstream vrtExMsg_;                                              \
    vrtExMsg_ << STR;                                                          \
    ::Tessaron::Exception vrtEx_(vrtExMsg_.str(), __FILE__, __LINE__,          \
                                 ::Tessaron::EXCEPTION_WARNING);               \
  } while (false)

// Plain error: no file, no line, no lock; its text is the message alone.
#define RaisePlainError(STR)                                                   \
  do {                                                                         \
    std::ostringstream vrtExMsg_;                                              \
    vrtExMsg_ << STR;                                                          \
    throw ::Tessaron::Exception(vrtExMsg_.str(), "NO_FILENAME", 0);            \
  } while (false)

#endif
