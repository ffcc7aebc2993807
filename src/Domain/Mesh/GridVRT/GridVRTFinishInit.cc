// Completion of a filled GridVRT: region classification, surface elements
// with their volume neighbours, and the neighbour queries built on them.

#include <algorithm>
#include <atomic>
#include <bit>
#include <map>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! Elements gathered per region, ordered by region id, and the distinct
//! node counts of the regions.
template <class ELEMPTR>
struct RegionGather {
  std::map<RegionIdType, StdVector<ELEMPTR>> elems;
  //! Per node number: the stamp of the last region that counted it. Sized
  //! to the grid's nodes; a larger number (the grid refuses those when
  //! elements are set) only makes it grow.
  std::vector<UInt> marks;
  UInt numNodes = 0;
  UInt stamp = 0;

  explicit RegionGather(UInt gridNodes) : numNodes(gridNodes) {}

  //! The list of the region last added to: neighbouring elements mostly
  //! share their region.
  StdVector<ELEMPTR>* lastList = nullptr;
  RegionIdType lastRegion = 0;

  void Add(ELEMPTR elem) {
    if (lastList == nullptr || elem->regionId != lastRegion) {
      lastList = &elems[elem->regionId];
      lastRegion = elem->regionId;
    }
    lastList->Push_back(elem);
  }

  //! One pass over the region's connectivity: a node counts when first met.
  //! In parallel for large regions, the marks set atomically: exactly one
  //! thread finds a node's old stamp, so the count does not depend on timing.
  UInt NumDistinctNodes(const StdVector<ELEMPTR>& regionElems) {
    return NumDistinctNodes(GridVRT::RecordView<ELEMPTR>{regionElems.begin()},
                            regionElems.GetSize());
  }

  //! The same for the n elements of a view of records or flat arrays.
  template <class VIEW>
  UInt NumDistinctNodes(const VIEW& view, std::ptrdiff_t n) {
    if (marks.empty())
      marks.assign(static_cast<std::size_t>(numNodes) + 1, 0);
    const UInt current = ++stamp;
    const std::size_t size = marks.size();
    UInt* markData = marks.data();
    UInt count = 0;
    bool outside = false;
#pragma omp parallel for schedule(static) reduction(+ : count) reduction(|| : outside) if (n >= PARALLEL_MIN)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      const UInt* row = view.Row(i);
      const UInt rowSize = view.Size(i);
      for (UInt k = 0; k < rowSize; ++k) {
        const UInt node = row[k];
        if (node >= size) {
          outside = true;
          continue;
        }
        std::atomic_ref<UInt> mark(markData[node]);
        if (mark.load(std::memory_order_relaxed) != current &&
            mark.exchange(current, std::memory_order_relaxed) != current)
          ++count;
      }
    }
    return outside ? NumDistinctNodesInOrder(view, n) : count;
  }

  //! The same count element by element; the marks grow for node numbers
  //! beyond the grid's (the grid refuses those when elements are set).
  template <class VIEW>
  UInt NumDistinctNodesInOrder(const VIEW& view, std::ptrdiff_t n) {
    ++stamp;
    UInt count = 0;
    for (std::ptrdiff_t i = 0; i < n; ++i)
      for (UInt k = 0; k < view.Size(i); ++k) {
        const UInt node = view.Row(i)[k];
        if (node >= marks.size())
          marks.resize(static_cast<std::size_t>(node) + 1, 0);
        if (marks[node] != stamp) {
          marks[node] = stamp;
          ++count;
        }
      }
    return count;
  }

  //! Regions below this many elements are counted sequentially.
  static constexpr std::ptrdiff_t PARALLEL_MIN = 1 << 14;
};

} // namespace

template <class VIEW>
bool GridVRT::TallyElems(const VIEW& view, RegionIdType designRegion,
                         const StdVector<unsigned char>& designFlags,
                         std::vector<ElemTally>& tallies) const {
  const UInt numRegions = regionData_.GetSize();
  const std::size_t chunks = ElemWalkChunks(numElems_, numRegions);
  tallies.assign(chunks, ElemTally());
  const std::vector<const ElemShape*> shapeOf = ShapesByTypeCode();
  const bool design = designRegion != NO_REGION;
  const int gridDim = static_cast<int>(dim_);
  // The tables are made here: nothing allocates inside the parallel loop.
  for (std::size_t c = 0; c < chunks; ++c) {
    tallies[c].begin = std::size_t(numElems_) * c / chunks;
    tallies[c].end = std::size_t(numElems_) * (c + 1) / chunks;
    tallies[c].volumes.assign(numRegions, 0);
    tallies[c].dims.assign(numRegions, 0);
  }
  const std::ptrdiff_t numChunks = static_cast<std::ptrdiff_t>(chunks);
#pragma omp parallel for schedule(static, 1) if (numChunks > 1)
  for (std::ptrdiff_t c = 0; c < numChunks; ++c) {
    ElemTally& tally = tallies[c];
    for (std::size_t i = tally.begin; i < tally.end; ++i) {
      const int type = view.Type(i);
      RegionIdType region = view.Region(i);
      if (region < NO_REGION || region >= static_cast<RegionIdType>(numRegions) || type < 0 ||
          type >= MAX_TYPE_CODE || shapeOf[type] == nullptr || shapeOf[type]->dim > 7) {
        tally.plain = false;
        break;
      }
      if (design && designFlags[i + 1])
        region = designRegion;
      const ElemShape& shape = *shapeOf[type];
      tally.maxNodes = std::max(tally.maxNodes, shape.numNodes);
      if (region != NO_REGION)
        tally.dims[region] |= static_cast<unsigned char>(1u << shape.dim);
      if (gridDim - static_cast<int>(shape.dim) == 1)
        ++tally.candidates;
      else if (region != NO_REGION)
        ++tally.volumes[region];
    }
  }
  for (const ElemTally& tally : tallies)
    if (!tally.plain)
      return false;
  // A region with elements of more than one dimension is left to the
  // sequential walk: it decides by element order whether that is refused.
  for (UInt r = 0; r < numRegions; ++r) {
    unsigned dims = 0;
    for (const ElemTally& tally : tallies)
      dims |= tally.dims[r];
    if (std::popcount(dims) > 1)
      return false;
  }
  return true;
}

void GridVRT::MergeTallies(std::vector<ElemTally>& tallies, std::vector<UInt>& volumeCounts) {
  // In chunk order: each chunk's counts become the positions of its first
  // entries, so that the lists keep element order.
  volumeCounts.assign(regionData_.GetSize(), 0);
  UInt candidates = 0;
  for (ElemTally& tally : tallies) {
    for (UInt r = 0; r < volumeCounts.size(); ++r) {
      const UInt count = tally.volumes[r];
      tally.volumes[r] = volumeCounts[r];
      volumeCounts[r] += count;
    }
    tally.firstCandidate = candidates;
    candidates += tally.candidates;
    maxNodesPerElem_ = std::max(maxNodesPerElem_, tally.maxNodes);
  }
}

void GridVRT::FillRegionLists(std::vector<ElemTally>& tallies,
                              const std::vector<UInt>& volumeCounts, RegionIdType designRegion,
                              const StdVector<unsigned char>& designFlags,
                              StdVector<Elem*>& candidates) {
  const UInt numRegions = regionData_.GetSize();
  std::vector<Elem**> listOf(numRegions, nullptr);
  for (UInt r = 0; r < numRegions; ++r)
    if (volumeCounts[r] > 0) {
      StdVector<Elem*>& list = volRegionElems_[regionData_[r].listIndex];
      list.Resize(volumeCounts[r]);
      listOf[r] = list.begin();
    }
  candidates.Resize(tallies.back().firstCandidate + tallies.back().candidates);
  const std::vector<const ElemShape*> shapeOf = ShapesByTypeCode();
  const bool design = designRegion != NO_REGION;
  const int gridDim = static_cast<int>(dim_);
  Elem* const* elems = elems_.begin();
  Elem** candidateList = candidates.begin();
  const std::ptrdiff_t numChunks = static_cast<std::ptrdiff_t>(tallies.size());
#pragma omp parallel for schedule(static, 1) if (numChunks > 1)
  for (std::ptrdiff_t c = 0; c < numChunks; ++c) {
    ElemTally& tally = tallies[c];
    // The chunk's list positions advance in place.
    UInt* next = tally.volumes.data();
    UInt nextCandidate = tally.firstCandidate;
    for (std::size_t i = tally.begin; i < tally.end; ++i) {
      Elem* elem = elems[i];
      if (design && designFlags[elem->elemNum])
        elem->regionId = designRegion;
      const RegionIdType region = elem->regionId;
      if (gridDim - static_cast<int>(shapeOf[elem->type]->dim) == 1)
        candidateList[nextCandidate++] = elem;
      else if (region != NO_REGION)
        listOf[region][next[region]++] = elem;
    }
  }
}

UInt GridVRT::SetUpVolumeLists(const std::vector<UInt>& volumeCounts) {
  const UInt numLists = static_cast<UInt>(
      std::count_if(volumeCounts.begin(), volumeCounts.end(), [](UInt n) { return n > 0; }));
  volRegionElems_.Resize(numLists);
  UInt next = 0;
  for (UInt r = 0; r < volumeCounts.size(); ++r) {
    if (volumeCounts[r] == 0)
      continue;
    RegionData& data = regionData_[r];
    data.type = 1;
    data.listIndex = static_cast<int>(next);
    volRegionIds_.Push_back(static_cast<RegionIdType>(r));
    volRegionElems_[next++].Clear(); // an entry kept from an earlier completion
  }
  return numLists;
}

bool GridVRT::ClassifyFlatElems(RegionIdType designRegion) {
  if (HasElemRecords() || designRegion != NO_REGION)
    return false;
  std::vector<ElemTally> tallies;
  const StdVector<unsigned char> noFlags;
  if (!TallyElems(MakeFlatView(), NO_REGION, noFlags, tallies))
    return false;
  // Surface elements get records with their volume neighbours (and the
  // warnings of that search) in the walk over records.
  for (const ElemTally& tally : tallies)
    if (tally.candidates > 0)
      return false;
  std::vector<UInt> volumeCounts;
  MergeTallies(tallies, volumeCounts);
  const UInt numLists = SetUpVolumeLists(volumeCounts);
  volRegionNums_.Resize(numLists);
  // A single volume region of every element needs no list of numbers.
  volNumsAll_ = numLists == 1 && numElems_ > 0 &&
                std::count(volumeCounts.begin(), volumeCounts.end(), numElems_) == 1;
  if (!volNumsAll_) {
    // The lists in element order, chunks in parallel at their positions.
    std::vector<UInt*> listOf(volumeCounts.size(), nullptr);
    for (UInt r = 0; r < volumeCounts.size(); ++r)
      if (volumeCounts[r] > 0) {
        StdVector<UInt>& list = volRegionNums_[regionData_[r].listIndex];
        list.Resize(volumeCounts[r]);
        listOf[r] = list.begin();
      }
    const RegionIdType* regions = flatRegions_.begin();
    const std::ptrdiff_t numChunks = static_cast<std::ptrdiff_t>(tallies.size());
#pragma omp parallel for schedule(static, 1) if (numChunks > 1)
    for (std::ptrdiff_t c = 0; c < numChunks; ++c) {
      ElemTally& tally = tallies[c];
      UInt* next = tally.volumes.data();
      for (std::size_t i = tally.begin; i < tally.end; ++i)
        if (regions[i] != NO_REGION)
          listOf[regions[i]][next[regions[i]]++] = static_cast<UInt>(i) + 1;
    }
  }
  LeaveVolRegionNodes(numLists);
  return true;
}

void GridVRT::LeaveVolRegionNodes(UInt numLists) {
  numVolRegionNodes_.Resize(numLists, NODES_NOT_COUNTED);
  regionNodesPending_.store(numLists > 0, std::memory_order_release);
}

void GridVRT::CountVolRegionNodes() const {
  std::lock_guard<std::mutex> lock(regionNodesMutex_);
  if (!regionNodesPending_.load(std::memory_order_acquire))
    return;
  // Cached answers of a const question: the counts change from unknown to known.
  GridVRT* self = const_cast<GridVRT*>(this);
  RegionGather<Elem*> volumes(numNodes_);
  for (UInt k = 0; k < numVolRegionNodes_.GetSize(); ++k)
    if (numVolRegionNodes_[k] == NODES_NOT_COUNTED)
      VisitVolList(static_cast<int>(k), [&](const auto& view, std::ptrdiff_t n) {
        self->numVolRegionNodes_[k] = volumes.NumDistinctNodes(view, n);
      });
  regionNodesPending_.store(false, std::memory_order_release);
}

void GridVRT::ClassifyElemsInOrder(RegionIdType designRegion,
                                   const StdVector<unsigned char>& designFlags,
                                   std::vector<UInt>& volumeCounts, StdVector<Elem*>& candidates) {
  // Dimension per region (the first element's), surface candidates and the
  // number of volume elements per region.
  std::map<RegionIdType, UInt> regionDims;
  volumeCounts.assign(regionData_.GetSize(), 0);
  // Lookups of the type and region last met, kept across elements.
  const ElemShape* shapeOfType = nullptr;
  FEType lastType = ET_UNDEF;
  UInt* dimOfRegion = nullptr;
  RegionIdType lastRegion = NO_REGION;
  for (UInt i = 0; i < numElems_; ++i) {
    Elem* elem = elems_[i];
    // SetElemRegion does not check: a region id must name a registered region.
    if (elem->regionId < NO_REGION || elem->regionId >= static_cast<RegionIdType>(regionData_.GetSize()))
      RaiseError("Element #" << elem->elemNum << " has the region id " << elem->regionId
                 << ", but the grid has " << regionData_.GetSize() << " regions");
    if (shapeOfType == nullptr || elem->type != lastType) {
      shapeOfType = &Elem::shapes[elem->type];
      lastType = elem->type;
    }
    const ElemShape& shape = *shapeOfType;
    maxNodesPerElem_ = std::max(maxNodesPerElem_, shape.numNodes);
    if (designRegion != NO_REGION && designFlags[elem->elemNum])
      elem->regionId = designRegion;
    if (dimOfRegion == nullptr || elem->regionId != lastRegion) {
      dimOfRegion = &regionDims[elem->regionId];
      lastRegion = elem->regionId;
    }
    UInt& regionDim = *dimOfRegion;
    if (regionDim == 0)
      regionDim = shape.dim;
    else if (elem->regionId != NO_REGION && shape.dim != regionDim)
      RaiseError("Elements with different dimensions have been encountered in region '"
                 << regionEnum_.ToString(elem->regionId)
                 << "'!\nThe error occurred while examining element " << elem->elemNum
                 << ".\nPlease check your mesh file!");
    if (static_cast<int>(dim_) - static_cast<int>(shape.dim) == 1)
      candidates.Push_back(elem);
    else if (elem->regionId != NO_REGION)
      ++volumeCounts[elem->regionId];
  }
}

void GridVRT::FillRegionListsInOrder(UInt numLists) {
  const ElemShape* shapeOfType = nullptr;
  FEType lastType = ET_UNDEF;
  for (UInt i = 0; i < numElems_ && numLists > 0; ++i) {
    Elem* elem = elems_[i];
    if (elem->regionId == NO_REGION)
      continue;
    if (shapeOfType == nullptr || elem->type != lastType) {
      shapeOfType = &Elem::shapes[elem->type];
      lastType = elem->type;
    }
    if (static_cast<int>(dim_) - static_cast<int>(shapeOfType->dim) != 1)
      volRegionElems_[regionData_[elem->regionId].listIndex].Push_back(elem);
  }
}

void GridVRT::ResolveRegularity() const {
  if (!regularityPending_)
    return;
  // Cached answers of a const question: the flags change from unknown to known.
  GridVRT* self = const_cast<GridVRT*>(this);
#pragma omp critical(gridRegularity)
  if (regularityPending_) {
    for (UInt i = 0; i < regionData_.GetSize(); ++i)
      if (!regionData_[i].regular)
        self->regionData_[i].regular = self->CheckRegularRegion(regionData_[i].id);
    regularityPending_ = false;
  }
}

void GridVRT::FinishInit() {
  ResolveRegularity();
  finishInitTimer_->Start();
  volListViewsElems_ = false;
  volRegionIds_.Clear(true);
  surfRegionIds_.Clear(true);
  volRegionElems_.Clear(true);
  surfRegionElems_.Clear(true);
  volRegionNums_.Clear();
  volNumsAll_ = false;
  numVolRegionNodes_.Clear(true);
  regionNodesPending_.store(false, std::memory_order_release);
  numSurfRegionNodes_.Clear(true);
  maxNodesPerElem_ = 0;

  StdVector<unsigned char> designFlags;
  const RegionIdType designRegion = ReadDesignRegions(designFlags);

  // Without records the flat arrays are classified where they can be;
  // anything else takes the walk over the records.
  if (!ClassifyFlatElems(designRegion)) {
    MakeElemRecords();
    DropFlatElems();
    ClassifyElemRecords(designRegion, designFlags);
  }

  if (regionData_.GetSize() > 0 &&
      regionData_.GetSize() != volRegionElems_.GetSize() + surfRegionElems_.GetSize())
    for (const RegionData& data : regionData_)
      if (FindVolRegion(data.id) < 0 && FindSurfRegion(data.id) < 0)
        RaiseError("Region has neither volume nor surface elements: " << data.name);

  // The regular-grid check runs on first use (most callers never ask); a
  // reader may have flagged a region regular already.
  regularityPending_ = true;

  initialized_ = true;
  if (repairsOrientation_)
    ReorientElems(NO_REGION);
  ReadSurfRegionList();
  ReadUserDefinedEntities();

  coordValues_.shrink_to_fit();
  offsetValues_.shrink_to_fit();
  elems_.ShrinkToFit();
  DropFlatElems();
  finishInitTimer_->Stop();

  // Only a simulation domain reports the grid and publishes the element
  // counts of a regular grid.
  if (domain != nullptr && info_) {
    WriteInfo(info_->Get("header", ParamNode::INSERT)->Get("domain", ParamNode::INSERT));
    const StdVector<UInt> counts = GetNumElemsPerDim();
    if (counts.GetSize() > 0) {
      MathParser* parser = domain->GetMathParser();
      parser->RegisterVariable(MathParser::GLOBAL, "nx", static_cast<double>(counts[0]));
      parser->RegisterVariable(MathParser::GLOBAL, "ny", static_cast<double>(counts[1]));
      parser->RegisterVariable(MathParser::GLOBAL, "nz", static_cast<double>(counts[2]));
    }
  }
}

void GridVRT::ClassifyElemRecords(RegionIdType designRegion,
                                  const StdVector<unsigned char>& designFlags) {
  // Region ids checked, designed elements moved to the design region,
  // surface candidates and the number of volume elements per region: in
  // parallel when every element is plain, else by the sequential walk that
  // raises the refusals.
  std::vector<UInt> volumeCounts;
  StdVector<Elem*> candidates;
  std::vector<ElemTally> tallies;
  const bool plain = TallyElems(RecordView<Elem*>{elems_.begin()}, designRegion, designFlags, tallies);
  if (plain)
    MergeTallies(tallies, volumeCounts);
  else
    ClassifyElemsInOrder(designRegion, designFlags, volumeCounts, candidates);

  // The volume lists in ascending region id, each with room for exactly its
  // elements, filled in place by a second walk: no list grows or is copied.
  const UInt numLists = SetUpVolumeLists(volumeCounts);
  // A single volume region of every element, in element order, is the
  // element array itself: its list views that array instead of a copy.
  const bool oneVolume = plain && designRegion == NO_REGION && numLists == 1 &&
                         std::count(volumeCounts.begin(), volumeCounts.end(), numElems_) == 1 &&
                         elems_.GetSize() == numElems_ && numElems_ > 0;
  if (!oneVolume)
    for (UInt r = 0; r < volumeCounts.size(); ++r)
      if (volumeCounts[r] > 0)
        volRegionElems_[regionData_[r].listIndex].Reserve(volumeCounts[r]);
  if (oneVolume) {
    elems_.ShrinkToFit();
    volRegionElems_[0].Clear();
    volRegionElems_[0].Assign(elems_.begin(), numElems_, false);
    volListViewsElems_ = true;
  } else if (plain) {
    FillRegionLists(tallies, volumeCounts, designRegion, designFlags, candidates);
  } else {
    FillRegionListsInOrder(numLists);
  }
  LeaveVolRegionNodes(numLists);

  StdVector<SurfElem*> surfElems;
  MapSurfElemsToVolElems(candidates, surfElems);
  RegionGather<SurfElem*> surfaces(numNodes_);
  for (SurfElem* elem : surfElems) {
    elems_[elem->elemNum - 1] = elem;
    if (elem->regionId != NO_REGION)
      surfaces.Add(elem);
  }
  for (auto& entry : surfaces.elems) {
    RegionData& data = regionData_[entry.first];
    entry.second.ShrinkToFit();
    data.type = 2;
    data.listIndex = static_cast<int>(surfRegionIds_.GetSize());
    surfRegionElems_.Push_back(entry.second);
    surfRegionIds_.Push_back(entry.first);
    numSurfRegionNodes_.Push_back(surfaces.NumDistinctNodes(entry.second));
  }
}

void GridVRT::MapSurfElemsToVolElems(const StdVector<Elem*>& candidates,
                                     StdVector<SurfElem*>& surfElems) {
  surfElems.Resize(candidates.GetSize());
  // Without surface candidates the volume index has no use.
  if (candidates.GetSize() == 0)
    return;
  // Volume elements per node (index node − 1), in region list order.
  std::vector<std::vector<UInt>> elemsOfNode(numNodes_);
  for (const auto& list : volRegionElems_)
    for (const Elem* elem : list)
      for (UInt node : elem->connect)
        elemsOfNode[node - 1].push_back(elem->elemNum);

  // One block of surface records; each starts with an empty extension
  // record and views the candidate's connectivity when the candidate is a
  // block record (those live as long as the grid).
  RecordBlock<SurfElem> block(candidates.GetSize(), [](SurfElem&, std::size_t) {});
  for (UInt i = 0; i < candidates.GetSize(); ++i) {
    Elem* old = candidates[i];
    SurfElem* surf = block.Data() + i;
    surf->elemNum = old->elemNum;
    surf->type = old->type;
    surf->regionId = old->regionId;
    if (InRecordBlock(old) && old->connect.GetSize() > 0)
      surf->connect.Assign(old->connect.GetPointer(), old->connect.GetSize(), false);
    else
      surf->connect = old->connect;
    surf->DeferExtended();
    // The candidate's own record, if any, is no longer needed.
    old->DeferExtended();
    surfElems[i] = surf;
    ReleaseElem(old);
  }
  surfBlocks_.push_back(std::move(block));

  for (SurfElem* surf : surfElems) {
    const UInt n = surf->connect.GetSize();
    if (n == 0)
      continue;
    UInt found = 0;
    for (UInt candidate : elemsOfNode[surf->connect[0] - 1]) {
      bool shared = true;
      for (UInt k = 1; k < n && shared; ++k) {
        const auto& list = elemsOfNode[surf->connect[k] - 1];
        shared = std::find(list.begin(), list.end(), candidate) != list.end();
      }
      if (!shared)
        continue;
      surf->volElems[found == 0 ? 0 : 1] = elems_[candidate - 1];
      ++found;
    }
    if (found > 2)
      RaiseWarning("Found " << found << " volume elements for surface element no. "
                   << surf->elemNum);
  }
}

void GridVRT::MapElemNeighbours() {
  MakeElemRecords();
  if (numElems_ == 0 || elems_[0]->Extended()->neighbours)
    return;
  MakeExtendedRecords();
  std::vector<std::vector<Elem*>> elemsOfNode(static_cast<std::size_t>(numNodes_) + 1);
  for (const auto& list : volRegionElems_)
    for (Elem* elem : list)
      for (UInt node : elem->connect)
        elemsOfNode[node].push_back(elem);

  for (const auto& list : volRegionElems_)
    for (Elem* elem : list) {
      auto pairs = std::make_unique<StdVector<std::pair<Elem*, UInt>>>();
      for (UInt node : elem->connect)
        for (Elem* other : elemsOfNode[node]) {
          if (other == elem)
            continue;
          auto it = std::find_if(pairs->begin(), pairs->end(),
                                 [other](const auto& pair) { return pair.first == other; });
          if (it != pairs->end())
            ++it->second;
          else
            pairs->Push_back(std::make_pair(other, 1u));
        }
      elem->ExtendedForUpdate().neighbours = std::move(pairs);
    }
}

void GridVRT::GetSurfElemsNextToElem(UInt elemNum, StdVector<SurfElem*>& surfElems,
                                     RegionIdType surfRegion) const {
  surfElems.Clear(true);
  MakeElemRecords();
  const int pos = FindSurfRegion(surfRegion);
  if (pos < 0)
    RaiseError("GridVRT: The surface region with id '" << surfRegion
               << "' was not found in the grid!");
  for (SurfElem* surf : surfRegionElems_[pos]) {
    if (surf->volElems[0] && surf->volElems[0]->elemNum == elemNum)
      surfElems.Push_back(surf);
    if (surf->volElems[1] && surf->volElems[1]->elemNum == elemNum)
      surfElems.Push_back(surf);
  }
}

} // namespace Tessaron
