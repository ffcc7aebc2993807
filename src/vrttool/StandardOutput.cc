#include "vrttool/StandardOutput.hh"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace Tessaron {

namespace {

//! Hands every character to C's stdout at once (as std::cout's own
//! synchronised buffer does) and keeps the reason of the first failure.
class RecordingStdoutBuffer : public std::streambuf {
public:
  int error = 0;
  bool failed = false;

  void Fail() {
    if (!failed)
      error = errno;
    failed = true;
  }

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    errno = 0;
    if (std::fputc(traits_type::to_char_type(c), stdout) == EOF) {
      Fail();
      return traits_type::eof();
    }
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    if (written != static_cast<std::size_t>(count))
      Fail();
    return static_cast<std::streamsize>(written);
  }

  int sync() override {
    errno = 0;
    if (std::fflush(stdout) == EOF) {
      Fail();
      return -1;
    }
    return 0;
  }
};

//! Never destroyed: std::cout is flushed once more when the program ends.
RecordingStdoutBuffer& Recorder() {
  static RecordingStdoutBuffer* recorder = new RecordingStdoutBuffer;
  return *recorder;
}

} // namespace

void RecordStandardOutputFailures() {
  std::cout.flush();
  std::cout.rdbuf(&Recorder());
}

std::string StandardOutputFailure() {
  RecordingStdoutBuffer& recorder = Recorder();
  std::cout.flush();
  errno = 0;
  if (std::fflush(stdout) == EOF)
    recorder.Fail();
  if (!recorder.failed && !std::cout.fail() && !std::ferror(stdout))
    return "";
  if (recorder.failed && recorder.error != 0)
    return std::strerror(recorder.error);
  return "a write to standard output failed";
}

} // namespace Tessaron
