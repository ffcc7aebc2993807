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
  //! Some dataset could not be compared by that measure (NaN, different
  //! sizes, a zero reference against non-zero test data): the record fails
  //! at every tolerance, whatever number stands for the failure.
  bool absFailed = false;
  bool relFailed = false;

  //! The value of measure 1 (relative) or any other (absolute).
  double Value(int measure) const { return measure == 1 ? maxRelDiff : maxAbsDiff; }
  bool Failed(int measure) const { return measure == 1 ? relFailed : absFailed; }
  //! The record's verdict: a value at most eps passes, one that is not a
  //! number or stands for a failed dataset never does.
  bool Passes(int measure, double eps) const { return !Failed(measure) && eps >= Value(measure); }
};

} // namespace Tessaron

#endif
