#ifndef TESSARON_VRTTOOL_L2DIFFRESULT_HH
#define TESSARON_VRTTOOL_L2DIFFRESULT_HH

#include <string>

namespace Tessaron {

//! The worst absolute and the worst relative L2 difference of a comparison,
//! each with the label of the dataset where it occurred.
struct L2DiffResult {
  double maxAbsDiff = 0.0;
  std::string maxAbsDiffAt;
  double maxRelDiff = 0.0;
  std::string maxRelDiffAt;
};

} // namespace Tessaron

#endif
