#ifndef TESSARON_VRTTOOL_MODES_FILEMODES_HH
#define TESSARON_VRTTOOL_MODES_FILEMODES_HH

#include <string>

#include "vrttool/modes/ModeIO.hh"

namespace Tessaron {

//! Copies the mesh and the mesh results of inFile into outFile, sequence
//! step by sequence step. A result that cannot be read at a step is
//! reported and skipped; the run then fails after the rest was written. A
//! write that fails fails the whole output, which is not put in place.
//! History results, which are not copied, are named in a warning.
void ConvertFile(const ModeIO& io, const std::string& inFile, const std::string& outFile);

//! Writes inFile's mesh and results to outFile with every value of a result
//! replaced by the mean of its values on its entity list at that step.
//! Refuses a coordinate selection, inputs without results and complex
//! results (exit code 1).
void AverageFile(const ModeIO& io, const std::string& inFile, const std::string& outFile);

} // namespace Tessaron

#endif
