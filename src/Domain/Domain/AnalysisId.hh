#ifndef TESSARON_DOMAIN_DOMAIN_ANALYSISID_HH
#define TESSARON_DOMAIN_DOMAIN_ANALYSISID_HH

#include <string>

namespace Tessaron {

//! Where an analysis stands: sequence step, time or frequency, coupling and
//! nonlinear iteration, adjoint run, excitation. A number counts as set when
//! it is 0 or more, a string when it is not empty.
struct AnalysisId {
  int iter = -1;
  int step = -1;
  int coupleIter = -1;
  std::string label;
  double freq = -1.0;
  double time = -1.0;
  std::string excite;
  bool adjoint = false;

  //! A short text of the set fields, "step:3_time:0.5" for people; for a
  //! file name ("step_3") with "_" in place of ":", without time and
  //! frequency and with the strings made file-name safe. With nothing set
  //! the analysis driver's wave vector, when it has one, is written instead.
  std::string ToString(bool forFileName) const;
};

} // namespace Tessaron

#endif
