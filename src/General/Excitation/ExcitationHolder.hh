#ifndef TESSARON_GENERAL_EXCITATION_EXCITATIONHOLDER_HH
#define TESSARON_GENERAL_EXCITATION_EXCITATIONHOLDER_HH

#include <memory>

#include "General/Excitation/Excitation.hh"
#include "General/Excitation/ExcitationEntry.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! The environment's excitation records and its one excitation. The global
//! holder is built during static initialisation with exactly one record that
//! points to the holder's excitation; currentExcitationEntry points to it.
class ExcitationHolder {
public:
  ExcitationHolder();
  //! Destroys the excitation, then the records (the excitation pointers of
  //! the records are never followed); clears currentExcitationEntry when it
  //! points into these records.
  ~ExcitationHolder();
  ExcitationHolder(const ExcitationHolder&) = delete;
  ExcitationHolder& operator=(const ExcitationHolder&) = delete;

  StdVector<ExcitationEntry>& GetRecords() { return records_; }
  const StdVector<ExcitationEntry>& GetRecords() const { return records_; }
  Excitation* GetExcitation() const { return excitation_.get(); }
  bool GetFlag() const { return flag_; }

private:
  // Declaration order gives the destruction order: excitation first.
  StdVector<ExcitationEntry> records_;
  std::unique_ptr<Excitation> excitation_;
  bool flag_ = false;
};

//! The first record of the global holder (null before start-up and after exit).
extern ExcitationEntry* currentExcitationEntry;

//! The global holder of the environment.
extern ExcitationHolder excitationHolder;

} // namespace Tessaron

#endif
