#ifndef TESSARON_PARAMHANDLING_INFOFILESTATE_HH
#define TESSARON_PARAMHANDLING_INFOFILESTATE_HH

#include <string>

#include "Utils/StdVector.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

//! State of a root that is written again and again as an info file: its file
//! name, and the throttle that spaces unforced writes out (at least the
//! larger of 2 s and 20 times the last write's duration apart).
class InfoFileState {
public:
  std::string fileName;
  bool throttle = false;
  //! Each write stores numWrites and numRejects in the tree.
  bool writeCounters = false;
  //! Time since the last write began; not running before the first write.
  Timer timer{"", false, false};
  UInt numWrites = 0;
  UInt numRejects = 0;
  double lastWriteDuration = 0.0;
};

} // namespace Tessaron

#endif
