#ifndef TESSARON_VRTTOOL_TOOLMAIN_HH
#define TESSARON_VRTTOOL_TOOLMAIN_HH

#include <memory>
#include <ostream>
#include <string>

namespace Tessaron {

class ParamNode;

//! The whole program: start-up registrations, options, banner, mode
//! dispatch, run-information file and the report of every error. Returns
//! the process's exit code (-1 after a reported error).
int ToolMain(int argc, char** argv);

//! Writes the run-information tree as an XML file, through a temporary
//! beside it that is renamed onto the name: a failed write leaves an
//! earlier file as it was, and a link of that name is replaced, never
//! written through. A file that cannot be written is an error naming the
//! system's reason.
void WriteRunInformation(const std::shared_ptr<ParamNode>& info, const std::string& fileName);

//! The banner printed before a mode runs.
void PrintBanner(std::ostream& out);

//! The run-information file of a run: mode, "_", the file-name part of
//! file1 and ".info.xml", a plain name in the current folder (a "/" in the
//! mode becomes "_").
std::string InfoFileName(const std::string& mode, const std::string& file1);

} // namespace Tessaron

#endif
