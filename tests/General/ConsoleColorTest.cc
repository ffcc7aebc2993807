// Colour manipulators: escape codes reach a terminal only; redirected standard
// streams, files and string streams never receive escape bytes.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "General/ConsoleColor.hh"
#include "General/InfoSections.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;

namespace {

// Restores the colour switch of the process after a test.
struct ColorSwitch {
  explicit ColorSwitch(bool on) : saved(consoleColors) { consoleColors = on; }
  ~ColorSwitch() { consoleColors = saved; }
  bool saved;
};

// Runs write() while the descriptor fd (1 or 2) is replaced by target, then
// puts the original descriptor back.
void WithDescriptor(int fd, int target, const std::function<void()>& write) {
  std::cout.flush();
  std::cerr.flush();
  const int saved = dup(fd);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(target, fd), 0);
  write();
  std::cout.flush();
  std::cerr.flush();
  dup2(saved, fd);
  close(saved);
}

// The warning layout of the tool: a highlighted label, then the message.
void WriteWarning(std::ostream& os) {
  os << "\n " << ColorBrightBlue << "WARNING:" << ColorReset << "\n something happened\n";
}

const char* const warningPlain = "\n WARNING:\n something happened\n";
const char* const warningColoured = "\n \033[94mWARNING:\033[0m\n something happened\n";

// Reads what is available on a pseudo-terminal master without blocking long.
std::string Drain(int master) {
  std::string text;
  char buffer[512];
  for (int tries = 0; tries < 50; ++tries) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EAGAIN && text.empty()) {
      usleep(2000);
      continue;
    }
    break;
  }
  return text;
}

} // namespace

TEST(ConsoleColor, StringStreamsNeverReceiveEscapes) {
  for (bool on : {true, false}) {
    ColorSwitch colors(on);
    std::ostringstream out;
    WriteWarning(out);
    EXPECT_EQ(out.str(), warningPlain);
  }
}

TEST(ConsoleColor, RedirectedStandardStreamsReceiveNoEscapes) {
  Tessaron::Test::TempDir dir;
  ColorSwitch colors(true);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(fd);
    const std::string path = dir.File("stream" + std::to_string(fd) + ".txt");
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    WithDescriptor(fd, file, [&] { WriteWarning(fd == STDOUT_FILENO ? std::cout : std::cerr); });
    close(file);
    const std::string written = Tessaron::Test::ReadFile(path);
    EXPECT_EQ(written, warningPlain);
    EXPECT_EQ(written.find('\033'), std::string::npos);
  }
}

// The positive side: on a terminal the codes are written, and only while
// colours are switched on.
TEST(ConsoleColor, TerminalReceivesCodesOnlyWhenColoursAreOn) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal available";
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  for (bool on : {true, false}) {
    ColorSwitch colors(on);
    WithDescriptor(STDERR_FILENO, terminal, [] { WriteWarning(std::cerr); });
    std::string seen = Drain(master);
    // The terminal turns "\n" into "\r\n"; compare without the carriage returns.
    std::erase(seen, '\r');
    EXPECT_EQ(seen, on ? warningColoured : warningPlain);
  }
  close(terminal);
  close(master);
}

TEST(ConsoleColor, ColoursAreOnAtStartAndStateRemembersTheStartUpRendition) {
  EXPECT_TRUE(consoleColors);
  EXPECT_STREQ(consoleColorState.originalAttributes, "\033[0m");
}

TEST(InfoSections, SectionNames) {
  EXPECT_EQ(infoSectionHeader, "header");
  EXPECT_EQ(infoSectionProcess, "process");
  EXPECT_EQ(infoSectionSummary, "summary");
  EXPECT_EQ(infoSectionWarning, "warning");
  EXPECT_EQ(infoSectionError, "error");
}
