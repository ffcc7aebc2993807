#ifndef TESSARON_DOMAIN_MESH_SHAPEMAP_FETYPEELEMSTORE_HH
#define TESSARON_DOMAIN_MESH_SHAPEMAP_FETYPEELEMSTORE_HH

#include <map>

#include "General/ElementTypes.hh"
#include "Utils/ThreadLocalStorage.hh"

namespace Tessaron {

class BaseFE;

//! Reference elements per thread: one map from element type to element per
//! slot of the program's thread count, so that code in parallel loops uses
//! elements (and their point caches) of its own. The store owns the
//! elements it holds.
class FeTypeElemStore {
public:
  using ElemMap = std::map<FEType, BaseFE*>;

  //! numThreads empty slots; cleared.
  FeTypeElemStore();
  //! Deletes the elements unless the store is cleared.
  ~FeTypeElemStore();
  FeTypeElemStore(const FeTypeElemStore&) = delete;
  FeTypeElemStore& operator=(const FeTypeElemStore&) = delete;

  //! The calling thread's element of the type; null when its slot has none
  //! (an empty entry is added then). A thread without a slot is refused.
  BaseFE* GetElem(FEType type);

  //! Takes ownership of elem as the element of the type in the given slot
  //! (an element already there is deleted).
  void SetElem(UInt slot, FEType type, BaseFE* elem);

  //! Fills every slot with its own clone of each element of master (an
  //! element already in a slot for that type is deleted). Refused inside a
  //! parallel team: the other threads would read slots while they change.
  void CloneFrom(const ElemMap& master);

  //! Deletes every element of every slot and drops the slots; only the
  //! OpenMP master thread does the work.
  void DeleteElems();

  UInt GetNumSlots() const { return numSlots_; }
  bool IsCleared() const { return cleared_; }

private:
  UInt numSlots_;
  StdVector<ElemMap> slots_;
  bool cleared_ = true;
};

} // namespace Tessaron

#endif
