#ifndef TESSARON_VELAX_SOLVER_EXTERNALCOMMAND_HH
#define TESSARON_VELAX_SOLVER_EXTERNALCOMMAND_HH

#include <memory>
#include <optional>
#include <string>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "MatVec/opdefs.hh"
#include "Utils/StdVector.hh"

//! What the external-process solver and eigensolver share: composing a
//! command line for the shell, running it, and formatting numbers with a
//! configured printf format that is checked before it is applied.

namespace Tessaron {

//! text as one shell word: unchanged when it is made only of letters, digits
//! and "_./:=+,-", else single-quoted (an inner quote as '\''), so a file
//! name or argument runs no second command.
std::string ShellWord(const std::string& text);

//! The prefix of generated exchange file names: the simulation name of the
//! program options, "sim" when the run has none.
std::string SimulationName();

//! The redirection that discards a program's standard output.
inline constexpr const char* DISCARD_OUTPUT = " > /dev/null";

//! Runs command through the shell and waits for it; returns the program's
//! exit code. A shell that cannot be started or a program ended by a signal
//! is an error naming what (the "External Solver", ...) ran the command.
int RunShellCommand(const std::string& command, const std::string& what);

//! The number of floating conversions (%f %e %g %a, upper case too, with
//! flags, width and precision, optionally "l") of format; -1 when it holds
//! any other conversion ("%%" is literal text).
int CountFloatConversions(const std::string& format);

//! format applied to the first numValues of a, b (1 or 2), when format holds
//! exactly numValues floating conversions and the text fits maxLength
//! characters; nothing otherwise.
std::optional<std::string> FormatNumbers(const std::string& format, int numValues, Double a,
                                         Double b, std::size_t maxLength);

//! Reads the children of xml's "arguments" in document order: an "arg" tag
//! appends its text (kept in argStrings, reserved first so that argList may
//! point into it); any other tag goes to readTag, which appends its argument
//! and returns true, or returns false for a tag it does not know.
template <class F>
void ReadArgumentTags(const std::shared_ptr<ParamNode>& xml, StdVector<std::string>& argStrings,
                      StdVector<const std::string*>& argList, F&& readTag) {
  if (!xml->Has("arguments"))
    return;
  std::shared_ptr<ParamNode> arguments = xml->Get("arguments");
  argStrings.Reserve(arguments->Count("arg"));
  argList.Reserve(arguments->GetNumChildren());
  for (const std::shared_ptr<ParamNode>& tag : arguments->GetChildren()) {
    if (tag->GetName() == "arg")
      argList.Push_back(argStrings.Push_back(tag->As<std::string>(), true));
    else if (!readTag(tag))
      RaiseError("argument tag '" << tag->GetName() << "' not implemented!");
  }
}

} // namespace Tessaron

#endif
