/*
 * Builds and runs shell command lines for the external solver and eigensolver, and formats the
 * numbers placed in them. Callers quote each argument with ShellWord, join the words and pass the
 * line to RunShellCommand, which raises unless the program exited by itself. FormatNumbers applies
 * a configured printf format only after CountFloatConversions has accepted it.
 */
#include "VELAX/solver/ExternalCommand.hh"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"

namespace Tessaron {

std::string ShellWord(const std::string& text) {
  // An empty text is not plain, so it comes out as '' and still counts as an argument.
  bool plain = !text.empty();
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_./:=+,-", c))
      plain = false;
  if (plain)
    return text;
  std::string quoted = "'";
  // The text it's becomes 'it'\''s': the quote closes, an escaped quote follows, and quoting opens
  // again.
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string SimulationName() {
  const std::string name = programOptions ? programOptions->GetSimName() : std::string();
  return name.empty() ? std::string("sim") : name;
}

int RunShellCommand(const std::string& command, const std::string& what) {
  // The result is a wait status, not an exit code. A command the shell cannot find comes back as
  // exit code 127, so callers must test the returned value.
  const int status = std::system(command.c_str());
  if (status == -1)
    RaiseError(what << ": the shell could not be started for the command '" << command << "'");
  if (WIFSIGNALED(status))
    RaiseError(what << ": the command '" << command << "' was ended by signal "
                    << WTERMSIG(status));
  if (!WIFEXITED(status))
    RaiseError(what << ": the command '" << command << "' ended abnormally (status " << status
                    << ")");
  return WEXITSTATUS(status);
}

int CountFloatConversions(const std::string& format) {
  int count = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%')
      continue;
    // "%.6f%+.6fj" counts 2, with j as literal text. A '*' width gives -1, since it would consume
    // an argument of its own.
    ++i;
    if (i < format.size() && format[i] == '%')
      continue;
    while (i < format.size() && std::strchr("-+ #0", format[i]))
      ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        ++i;
    }
    if (i < format.size() && format[i] == 'l')
      ++i;
    if (i >= format.size() || !std::strchr("fFeEgGaA", format[i]))
      return -1;
    ++count;
  }
  return count;
}

std::optional<std::string> FormatNumbers(const std::string& format, int numValues, Double a,
                                         Double b, std::size_t maxLength) {
  if ((numValues != 1 && numValues != 2) || CountFloatConversions(format) != numValues)
    return std::nullopt;
  // The extra character holds the terminator.
  std::string buffer(maxLength + 1, '\0');
  // The format was checked above to consume exactly numValues doubles.
  const int n = numValues == 1 ? std::snprintf(buffer.data(), buffer.size(), format.c_str(), a)
                               : std::snprintf(buffer.data(), buffer.size(), format.c_str(), a, b);
  // n is the full length even if the text was cut: 1e12 in "%.6f" needs 20 characters, so a limit
  // of 19 gives nothing.
  if (n < 0 || static_cast<std::size_t>(n) > maxLength)
    return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

} // namespace Tessaron
