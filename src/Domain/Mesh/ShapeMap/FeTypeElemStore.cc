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
  cleared_ = false;
  return slots_[slot][type];
}

void FeTypeElemStore::SetElem(UInt slot, FEType type, BaseFE* elem) {
  if (slot >= numSlots_ || slot >= slots_.GetSize()) {
    delete elem;
    RaiseError("FeTypeElemStore: slot " << slot << " does not exist (" << slots_.GetSize()
               << " slots)");
  }
  BaseFE*& entry = slots_[slot][type];
  if (entry != elem)
    delete entry;
  entry = elem;
  cleared_ = false;
}

void FeTypeElemStore::DeleteElems() {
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
