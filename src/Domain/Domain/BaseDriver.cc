/*
 * Raises an error for each query that a plain driver cannot answer.
 */
#include "Domain/Domain/BaseDriver.hh"

#include "General/Exception.hh"

namespace Tessaron {

// A driver whose HasWaveVector returns true must override this as well, since AnalysisId::ToString
// calls it on that answer.
const Vector<double>& BaseDriver::GetWaveVector() const {
  RaiseError("The analysis driver has no wave vector");
}

UInt BaseDriver::GetNumHarmonicBlocks() const {
  RaiseError("The analysis driver runs no multiharmonic analysis: it has no harmonic blocks");
}

UInt BaseDriver::GetHarmonicBlock(int harmonic) const {
  RaiseError("The analysis driver runs no multiharmonic analysis: it has no block of harmonic "
             << harmonic);
}

bool BaseDriver::IsFullHarmonicCoupling() const {
  RaiseError("The analysis driver runs no multiharmonic analysis: it has no harmonic coupling");
}

} // namespace Tessaron
