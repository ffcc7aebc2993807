// Element data of a GridVRT before and after its element records exist:
// the flat arrays the readers fill, and the records made from them on the
// first request for one.

#include <algorithm>

#include "Domain/Mesh/GridVRT/GridVRT.hh"

namespace Tessaron {

const Elem* GridVRT::FlatView::Record(std::size_t i, Elem& scratch) const {
  scratch.elemNum = static_cast<UInt>(Index(i)) + 1;
  scratch.type = Type(i);
  scratch.regionId = Region(i);
  const UInt n = Size(i);
  scratch.connect.Assign(n > 0 ? const_cast<UInt*>(Row(i)) : nullptr, n, false);
  return &scratch;
}

GridVRT::FlatView GridVRT::MakeFlatView(const UInt* nums) const {
  FlatView view{flatTypes_.begin(), flatRegions_.begin(), flatRows_.begin(), nums, {}};
  const std::vector<const ElemShape*> shapeOf = ShapesByTypeCode();
  for (int t = 0; t < MAX_TYPE_CODE; ++t)
    view.numNodesOf[t] = shapeOf[t] == nullptr ? 0 : shapeOf[t]->numNodes;
  return view;
}

UInt GridVRT::FlatRowSize(UInt index) const {
  const auto shape = Elem::shapes.find(flatTypes_[index]);
  return shape == Elem::shapes.end() ? 0 : shape->second.numNodes;
}

void GridVRT::AddFlatElems(UInt count) {
  // The new entries are set in parallel: their pages are fresh memory,
  // whose first write costs more than the write itself.
  const UInt first = numElems_;
  const UInt total = first + count;
  flatTypes_.Resize(total);
  flatRegions_.Resize(total);
  flatRows_.Resize(total);
  FEType* types = flatTypes_.begin();
  RegionIdType* regions = flatRegions_.begin();
  const UInt** rows = flatRows_.begin();
  const std::ptrdiff_t n = total;
#pragma omp parallel for schedule(static) if (count >= PARALLEL_MIN_ELEMS)
  for (std::ptrdiff_t i = first; i < n; ++i) {
    types[i] = ET_UNDEF;
    regions[i] = NO_REGION;
    rows[i] = nullptr;
  }
}

UInt GridVRT::VolListSize(int pos) const {
  if (HasElemRecords())
    return volRegionElems_[pos].GetSize();
  return volNumsAll_ ? numElems_ : volRegionNums_[pos].GetSize();
}

void GridVRT::MakeElemRecordsOnce() const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  if (recordsMade_.load(std::memory_order_relaxed))
    return;
  // The records are a cache of the element data: a const grid keeps its
  // data, the flat arrays stay readable until the grid changes next.
  GridVRT* self = const_cast<GridVRT*>(this);
  const UInt count = numElems_;
  if (count > 0) {
    const FlatView view = MakeFlatView();
    RecordBlock<Elem> block(count, [&view](Elem& elem, std::size_t i) {
      view.Record(i, elem);
      elem.DeferExtended();
    });
    self->elems_.Resize(count);
    Elem* records = block.Data();
    Elem** target = self->elems_.begin();
    const std::ptrdiff_t n = count;
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      target[i] = records + i;
    self->elemBlocks_.push_back(std::move(block));
  }
  // Volume lists kept as element numbers become lists of records; the
  // single list of every element views the element array.
  for (UInt k = 0; k < volRegionNums_.GetSize(); ++k) {
    StdVector<Elem*>& list = self->volRegionElems_[k];
    if (volNumsAll_) {
      self->elems_.ShrinkToFit();
      list.Clear();
      list.Assign(self->elems_.begin(), count, false);
      self->volListViewsElems_ = true;
      continue;
    }
    const StdVector<UInt>& nums = volRegionNums_[k];
    list.Resize(nums.GetSize());
    Elem** entries = list.begin();
    Elem* const* all = elems_.begin();
    const UInt* numbers = nums.begin();
    const std::ptrdiff_t n = nums.GetSize();
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_ELEMS)
    for (std::ptrdiff_t i = 0; i < n; ++i)
      entries[i] = all[numbers[i] - 1];
  }
  recordsMade_.store(true, std::memory_order_release);
}

void GridVRT::DropFlatElems() {
  if (!HasElemRecords())
    return;
  flatTypes_.Clear();
  flatRegions_.Clear();
  flatRows_.Clear();
  volRegionNums_.Clear();
  volNumsAll_ = false;
}

} // namespace Tessaron
