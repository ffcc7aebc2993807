/*
 * Keeps a separate set of reference elements for each thread slot and owns them through raw
 * pointers. SetElem and CloneFrom fill the slots, GetElem hands a thread the pointer in its own
 * slot, and DeleteElems, which the destructor also uses, frees them.
 */
#include "Domain/Mesh/ShapeMap/FeTypeElemStore.hh"

#include <omp.h>

#include "FeBasis/Elements/BaseFE.hh"

namespace Tessaron {

FeTypeElemStore::FeTypeElemStore() : numSlots_(numThreads), slots_(numThreads) {}

FeTypeElemStore::~FeTypeElemStore() {
  if (!cleared_)
    DeleteElems();
}

BaseFE* FeTypeElemStore::GetElem(FEType type) {
  const UInt slot = ThreadLocalStorage<ElemMap>::GetIndex(-1, numSlots_, slots_.GetSize());
  // Threads of a parallel loop read the flag at once; it is written only
  // while the store holds no copies, so a filled store is only read here.
  if (cleared_)
    cleared_ = false;
  return slots_[slot][type];
}

void FeTypeElemStore::SetElem(UInt slot, FEType type, BaseFE* elem) {
  if (slot >= numSlots_ || slot >= slots_.GetSize()) {
    // Ownership passed with the call, so a refused element is freed here too.
    delete elem;
    RaiseError("FeTypeElemStore: slot " << slot << " does not exist (" << slots_.GetSize()
               << " slots)");
  }
  BaseFE*& entry = slots_[slot][type];
  // Setting the pointer that is already stored must not delete it.
  if (entry != elem)
    delete entry;
  entry = elem;
  cleared_ = false;
}

void FeTypeElemStore::CloneFrom(const ElemMap& master) {
  if (omp_get_num_threads() > 1)
    RaiseError("FeTypeElemStore::CloneFrom is called inside a parallel region of " << omp_get_num_threads()
               << " threads; the per-thread copies are made before the parallel loops");
  // DeleteElems drops the slots, so they are made again before filling.
  slots_.Resize(numSlots_);
  for (UInt i = 0; i < numSlots_; ++i)
    for (const auto& [type, elem] : master) {
      if (elem == nullptr)
        continue;
      BaseFE*& entry = slots_[i][type];
      delete entry;
      entry = elem->Clone();
    }
  cleared_ = false;
}

void FeTypeElemStore::DeleteElems() {
  // The thread number is also 0 outside a parallel region, so serial callers pass this test.
  if (omp_get_thread_num() != 0)
    return;
  for (UInt i = 0; i < numSlots_ && i < slots_.GetSize(); ++i) {
    for (auto& entry : slots_[i])
      delete entry.second;
    slots_[i].clear();
  }
  slots_.Clear();
  cleared_ = true;
}

} // namespace Tessaron
