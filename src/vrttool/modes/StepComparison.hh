#ifndef TESSARON_VRTTOOL_MODES_STEPCOMPARISON_HH
#define TESSARON_VRTTOOL_MODES_STEPCOMPARISON_HH

#include <string>

#include "vrttool/modes/ModeIO.hh"

namespace Tessaron {

//! The step-by-step comparison of testFile against refFile (mesh results,
//! or history results with history set): returns the largest difference,
//! NaN when either file holds a value that is not a number. normed 1
//! divides by the largest reference amplitude; a non-empty diffFile
//! receives the differences on the mesh of the file under test.
//! worstResult names the result of the largest real difference.
double CompareResultFiles(const ModeIO& io, const std::string& refFile,
                          const std::string& testFile, const std::string& diffFile, int normed,
                          bool history, std::string& worstResult);

} // namespace Tessaron

#endif
