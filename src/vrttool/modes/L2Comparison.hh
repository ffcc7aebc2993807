#ifndef TESSARON_VRTTOOL_MODES_L2COMPARISON_HH
#define TESSARON_VRTTOOL_MODES_L2COMPARISON_HH

#include <string>

#include "vrttool/L2DiffResult.hh"
#include "vrttool/modes/ModeIO.hh"

namespace Tessaron {

//! Compares every dataset of testFile with refFile by the L2 norm of the
//! difference (measure 1 relative, 0 absolute) against eps; mesh results,
//! or history results with history set. Eigenmodes are scaled to a common
//! normalisation first. Returns the worst differences with their datasets.
L2DiffResult CompareL2(const ModeIO& io, const std::string& refFile, const std::string& testFile,
                       bool history, int measure, double eps);

} // namespace Tessaron

#endif
