/*
 * Builds the global holder with one record linked to its excitation, and publishes that record's
 * address until the holder is destroyed.
 */
#include "General/Excitation/ExcitationHolder.hh"

namespace Tessaron {

// Constant-initialised, so it is null before any constructor runs.
ExcitationEntry* currentExcitationEntry = nullptr;

ExcitationHolder::ExcitationHolder() : excitation_(std::make_unique<Excitation>()) {
  records_.Resize(1);
  currentExcitationEntry = &records_[0];
  records_[0].excitation = excitation_.get();
}

ExcitationHolder::~ExcitationHolder() {
  excitation_.reset();
  // The pointer may by now refer to another holder's record, which must stay.
  const bool pointsHere = records_.GetSize() > 0 && currentExcitationEntry >= records_.begin() &&
                          currentExcitationEntry < records_.end();
  if (pointsHere)
    currentExcitationEntry = nullptr;
}

ExcitationHolder excitationHolder;

} // namespace Tessaron
