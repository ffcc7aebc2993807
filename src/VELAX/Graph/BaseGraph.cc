/*
 * Collects row/column couplings in one hash set per row and turns them once into compressed row
 * arrays. FinaliseAssembly drives the whole path: sets become lists, lists are sorted and counted,
 * a permutation is obtained and checked, columns and rows are renumbered, and the result is copied
 * into rowPtr_ and colInd_. Two flags guard the phases: setsConverted_ ends the collecting, and
 * finalised_ marks the compressed arrays as ready for GetBandWith. Timings and row statistics go
 * to the info node along the way.
 */
#include "VELAX/Graph/BaseGraph.hh"

#include <algorithm>
#include <cstdio>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/SparseCounts.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

//! The node `graph` below the last sequenceStep of the run information
//! (inserted when missing); a detached node when there is no domain.
std::shared_ptr<ParamNode> GraphInfoNode() {
  // The detached fallback lets a graph without a domain write its timers and statistics as usual;
  // they simply hang below no run information.
  std::shared_ptr<ParamNode> root = domain ? domain->GetInfoRoot() : nullptr;
  if (!root) {
    auto detached = std::make_shared<ParamNode>(ParamNode::INSERT);
    detached->SetName("graph");
    return detached;
  }
  ParamNode::List steps = root->GetList("sequenceStep");
  std::shared_ptr<ParamNode> step = steps.GetSize() > 0 ? steps[steps.GetSize() - 1]
                                                        : root->Get("sequenceStep", ParamNode::INSERT);
  return step->Get("VELAX", ParamNode::INSERT)->Get("graph", ParamNode::INSERT);
}

} // namespace

BaseGraph::BaseGraph(UInt numRows, UInt numCols, UInt estimatedRowSize) {
  // Later steps rely on at least one row, for example SortRows, which divides by numRows_ to get
  // the mean.
  if (numRows == 0 || numCols == 0)
    RaiseError("Refusing to generate a graph for a " << numRows << " x " << numCols << " matrix!");
  numRows_ = numRowsCopy_ = numRows;
  numCols_ = numCols;
  estimatedRowSize_ = estimatedRowSize;
  rows_.Resize(numRows);
  rowSets_.Resize(numRows);
  infoNode_ = GraphInfoNode();
  std::shared_ptr<ParamNode> timerNode = infoNode_->Get("timer", ParamNode::INSERT);
  // Read before AsTimer is called on the node, so that it tells whether an earlier graph already
  // left a value there.
  const bool fresh = !timerNode->HasValue();
  Timer* running = domain ? domain->GetRunningTimer() : nullptr;
  timer_ = timerNode->AsTimer(running);
  if (fresh && running == nullptr)
    timer_->SetParent(-1);
  timer_->Start();
}

// Records the full product of both lists: rows {0, 2} with columns {1, 3} give (0,1), (0,3), (2,1)
// and (2,3). Columns are all checked before a set is touched, whereas rows are checked one by one,
// so a bad row raises after the rows before it have been recorded.
void BaseGraph::AddCouplings(const std::vector<UInt>& rows, const std::vector<UInt>& cols) {
  if (setsConverted_)
    RaiseError("BaseGraph::AddCouplings: the graph no longer takes couplings");
  for (UInt c : cols)
    if (c >= numCols_)
      RaiseError("BaseGraph::AddCouplings: column " << c << " is outside the " << numRows_
                 << " x " << numCols_ << " graph");
  for (UInt r : rows) {
    if (r >= numRows_)
      RaiseError("BaseGraph::AddCouplings: row " << r << " is outside the " << numRows_ << " x "
                 << numCols_ << " graph");
    ColumnSet& set = rowSets_[r];
    // Space is reserved at the first coupling of a row, so rows that never couple cost no table
    // and a changed estimate still applies to rows that are empty.
    if (set.IsEmpty())
      set.Reserve(estimatedRowSize_);
    for (UInt c : cols)
      set.Insert(c);
  }
}

// The two graphs are not owned. They must outlive this one, because the block range getters follow
// the pointers.
void BaseGraph::SetDiagGraphs(BaseGraph* rowDiagGraph, BaseGraph* colDiagGraph) {
  if (rowDiagGraph == nullptr || colDiagGraph == nullptr)
    RaiseError("row/colDiagGraph object is not set.");
  if (rowDiagGraph->numRows_ != numRows_)
    RaiseError("Node mismatch: Row diagonal graph has " << rowDiagGraph->numRows_
               << " nodes, own graph has " << numRows_);
  rowDiagGraph_ = rowDiagGraph;
  colDiagGraph_ = colDiagGraph;
}

// ---------------------------------------------------------------------------
// finalisation steps
// ---------------------------------------------------------------------------

void BaseGraph::ConvertSetsToLists() {
  std::shared_ptr<Timer> timer = infoNode_->Get("finalize/timer", ParamNode::INSERT)->AsTimer(timer_.get());
  timer->Start();
  // A repeated call only touches the timer, since the sets are gone after the first conversion.
  if (!setsConverted_) {
    const long n = numRows_;
    std::vector<UInt>* rows = rows_.GetPointer();
    const ColumnSet* sets = rowSets_.GetPointer();
#pragma omp parallel for schedule(static) num_threads(numThreads)
    // Each iteration writes its own list and reads its own set, so the threads need no lock. The
    // columns arrive in set order and stay unsorted until SortRows.
    for (long i = 0; i < n; ++i) {
      rows[i].reserve(sets[i].GetSize());
      sets[i].ForEach([&](UInt c) { rows[i].push_back(c); });
    }
    rowSets_.Clear(false);
    setsConverted_ = true;
  }
  timer->Stop();
}

void BaseGraph::SortRows() {
  std::shared_ptr<Timer> timer = infoNode_->Get("sort/timer", ParamNode::INSERT)->AsTimer(timer_.get());
  timer->Start();
  std::uint64_t sum = 0;
  UInt shortest = numRows_ > 0 ? rows_[0].size() : 0, longest = 0;
  for (UInt i = 0; i < numRows_; ++i) {
    std::vector<UInt>& row = rows_[i];
    std::sort(row.begin(), row.end());
    sum += row.size();
    shortest = std::min<UInt>(shortest, row.size());
    longest = std::max<UInt>(longest, row.size());
  }
  timer->Stop();
  const double mean = double(sum) / numRows_;
  infoNode_->Get("nnz", ParamNode::INSERT)->SetValue(std::uint64_t(sum));
  std::shared_ptr<ParamNode> rowsNode = infoNode_->Get("rows", ParamNode::INSERT);
  rowsNode->Get("number", ParamNode::INSERT)->SetValue(numRows_);
  rowsNode->Get("min", ParamNode::INSERT)->SetValue(shortest);
  rowsNode->Get("max", ParamNode::INSERT)->SetValue(longest);
  rowsNode->Get("mean", ParamNode::INSERT)->SetValue(mean);
  rowsNode->Get("estimated_row_size", ParamNode::INSERT)->SetValue(estimatedRowSize_);
  // Adding 0.99 before truncation nearly rounds the mean up: a mean of 12.3 gives 13, so an
  // estimate of 12 warns and 13 does not. Graphs of up to 50000 rows never warn.
  if (numRows_ > 50000 && estimatedRowSize_ < static_cast<UInt>(mean + 0.99)) {
    char meanText[64];
    std::snprintf(meanText, sizeof(meanText), "%f", mean);
    rowsNode->SetWarning("Estimated row size " + std::to_string(estimatedRowSize_) + " smaller mean " +
                         meanText + " raw size." +
                         " Possibly increase in solutionStrategy/standard/matrix@estimated_row_size"
                         " to avoid re-hashing.");
  }
}

// Sums in 64 bits so that the total cannot wrap before CheckedCount sees it. BuildCSR sizes
// colInd_ by the result, so this has to run first.
void BaseGraph::CountEntries() {
  std::uint64_t sum = 0;
  for (UInt i = 0; i < rows_.GetSize(); ++i)
    sum += rows_[i].size();
  nnz_ = CheckedCount(sum, "BaseGraph: number of entries");
}

// Row i occupies colInd_[rowPtr_[i]] up to, but not including, colInd_[rowPtr_[i + 1]]. Rows {0,
// 2}, {1} and {} give rowPtr_ 0, 2, 3, 3 and colInd_ 0, 2, 1; an empty row repeats the offset.
void BaseGraph::BuildCSR() {
  if (rowPtr_ == nullptr)
    rowPtr_ = new UInt[std::size_t(numRows_) + 1];
  if (colInd_ == nullptr)
    colInd_ = new UInt[nnz_];
  std::uint64_t pos = 0;
  rowPtr_[0] = 0;
  for (UInt i = 0; i < numRows_; ++i) {
    const std::vector<UInt>& row = rows_[i];
    // Tested before the copy, which would otherwise write past the end of colInd_.
    if (pos + row.size() > nnz_)
      RaiseError("BaseGraph::BuildCSR: the rows hold more than the " << nnz_ << " counted entries");
    std::copy(row.begin(), row.end(), colInd_ + pos);
    pos += row.size();
    rowPtr_[i + 1] = static_cast<UInt>(pos);
  }
}

// With n entries, all in 1..n and none repeated, every number is taken exactly once. For n = 3,
// {2, 3, 1} passes, while {2, 2, 1} is refused at index 1 because 2 is already taken.
void BaseGraph::CheckPermutation(const Permutation& perm, UInt n, const char* what) {
  if (perm.GetSize() != n)
    RaiseError("Graph finalisation: the " << what << " permutation has " << perm.GetSize()
               << " entries for " << n << " indices");
  std::vector<bool> seen(n, false);
  for (UInt i = 0; i < n; ++i) {
    const UInt p = perm[i];
    if (p < 1 || p > n || seen[p - 1])
      RaiseError("Graph finalisation: the " << what << " permutation gives index " << i
                 << " the number " << p << ", which is not a free number in 1.." << n);
    seen[p - 1] = true;
  }
}

// Swaps the lists instead of copying their contents. With perm {3, 1, 2}, old row 0 lands at 2,
// row 1 at 0 and row 2 at 1. The permutation must have passed CheckPermutation, or a row could be
// overwritten.
void BaseGraph::MoveRows(const Permutation& perm) {
  StdVector<std::vector<UInt>> moved(numRows_);
  for (UInt i = 0; i < numRows_; ++i)
    moved[perm[i] - 1].swap(rows_[i]);
  for (UInt i = 0; i < numRows_; ++i)
    rows_[i].swap(moved[i]);
}

// Runs last, since BuildCSR reads the lists; from here on the compressed arrays are the only copy
// of the pattern.
void BaseGraph::ReleaseRowLists() {
  rows_.Clear(false);
  finalised_ = true;
}

void BaseGraph::FinaliseAssembly(ReorderingType type, bool external, Permutation* perm,
                                 const Permutation* colPerm) {
  if (finalised_)
    RaiseError("BaseGraph::FinaliseAssembly: the graph is already finalised");
  ConvertSetsToLists();
  reorderingType_ = type;
  SortRows();
  CountEntries();
  if (perm == nullptr)
    RaiseError("BaseGraph::FinaliseAssembly: I was told to do a '" << ReorderingTypeEnum.ToString(type)
               << "' reordering, but you provided a NULL pointer for storing the permutation "
               << "array!Who you think you are? I'm mortally offended! ;-)");
  // Unless a separate column permutation is given, rows and columns share perm. The two size
  // checks below then let only square graphs through.
  const Permutation* columns = perm;
  if (external) {
    if (subBlocks_ != nullptr)
      RaiseError("Can not reorder the graph according to externally provided vector, as there are "
                 << "sub-blocks defined!");
    if (colPerm != nullptr)
      columns = colPerm;
  } else {
    // Sub-blocks dictate the numbering themselves, so they cannot be combined with a reordering
    // type.
    if (subBlocks_ != nullptr && type != NO_REORDERING)
      RaiseError("Can not reorder the graph, as there are sub-blocks defined!");
    perm->Resize(numRows_);
    if (type != NO_REORDERING) {
      Reorder(type, *perm);
    } else if (subBlocks_ != nullptr) {
      ReorderForBlocks(*perm);
    } else {
      for (UInt i = 0; i < numRows_; ++i)
        (*perm)[i] = i + 1;
    }
  }
  CheckPermutation(*perm, numRows_, "row");
  CheckPermutation(*columns, numCols_, "column");
  // Permutation entries are 1-based while stored columns are 0-based, hence the minus one. With
  // {3, 1, 2}, columns {0, 2} become {2, 1}.
  for (UInt i = 0; i < numRows_; ++i)
    for (UInt& c : rows_[i])
      c = (*columns)[c] - 1;
  MoveRows(*perm);
  // Renumbering breaks the ascending order made by SortRows. GetBandWith takes the first and last
  // entry of a row as its extremes, so the order must be restored before the copy.
  for (UInt i = 0; i < numRows_; ++i)
    std::sort(rows_[i].begin(), rows_[i].end());
  BuildCSR();
  ReleaseRowLists();
}

void BaseGraph::Reorder(ReorderingType type, Permutation& perm) {
  infoNode_->Get("reorder/type", ParamNode::INSERT)->SetValue(ReorderingTypeEnum.ToString(type));
  std::shared_ptr<Timer> timer = infoNode_->Get("reorder/timer", ParamNode::INSERT)->AsTimer(timer_.get());
  timer->Start();
  try {
    if (type != METIS && type != SLOAN)
      RaiseError("Request for unknown re-ordering type");
    if (numRows_ != numCols_)
      RaiseError("BaseGraph::Reorder: a " << numRows_ << " x " << numCols_
                 << " graph cannot be reordered; a reordering needs a square graph");
    if (type == METIS)
      ReorderMetis(perm);
    else
      ReorderSloan(perm);
  } catch (...) {
    // Stops the timer on the error path too, then passes the exception on unchanged.
    timer->Stop();
    throw;
  }
  timer->Stop();
}

// Numbers the nodes in the order the blocks list them. Blocks {2, 0}, {} and {1} give perm {2, 3,
// 1} and the ranges (0, 1) and (2, 2); an empty block adds no range, so range positions can differ
// from block positions.
void BaseGraph::ReorderForBlocks(Permutation& perm) {
  if (finalised_)
    RaiseError("Can not reorder an already finalised graph.");
  if (rowDiagGraph_ != nullptr || colDiagGraph_ != nullptr)
    RaiseError("This graph object seems to be a coupling graph. Thus, no internal reordering "
               << "according to blocks can be performed ");
  perm.Resize(numRows_);
  perm.Init(0);
  UInt counter = 0;
  std::vector<bool> used(numRows_, false);
  const StdVector<StdVector<UInt>>& blocks = *subBlocks_;
  for (UInt b = 0; b < blocks.GetSize(); ++b) {
    const StdVector<UInt>& list = blocks[b];
    if (list.GetSize() == 0)
      continue;
    const UInt first = counter;
    for (UInt s : list) {
      if (s >= numRows_)
        RaiseError("BaseGraph::ReorderForBlocks: index " << s << " of block " << b
                   << " is not below the " << numRows_ << " nodes of the graph");
      if (used[s])
        RaiseError("Index " << s << " was already used in a block.");
      used[s] = true;
      ++counter;
      perm[s] = counter;
    }
    blockRanges_.Push_back(BlockRange(first, counter - 1));
  }
  // Duplicates were refused above, so a counter equal to numRows_ proves that every node belongs
  // to a block.
  if (counter != numRows_)
    RaiseError("BaseGraph::ReorderForBlocks: Graph has " << numRows_
               << " nodes but there was only a block definition for " << counter
               << " nodes! In case blocks are defined,all nodes have to be referenced.");
}

// ---------------------------------------------------------------------------
// band
// ---------------------------------------------------------------------------

void BaseGraph::GetBandWith(UInt& lower, UInt& upper, UInt& average) {
  if (!finalised_)
    RaiseError("BaseGraph::GetBandWith: the graph is not finalised yet");
  ConvertSetsToLists();
  // For a rectangular graph the three output arguments keep the values the caller passed in.
  if (numCols_ != numRows_) {
    RaiseWarning("GetBandWith() produces wrong results for rectangular matrices.");
    return;
  }
  // Two zero bands stand for "not computed yet"; otherwise the stored values are reused. A purely
  // diagonal graph is scanned on each call, with the same result.
  if (bandLower_ == 0 && bandUpper_ == 0) {
    std::uint64_t bandSum = 0;
    for (UInt i = 0; i < numRows_; ++i) {
      UInt low = 0, up = 0;
      const UInt size = rowPtr_[i + 1] - rowPtr_[i];
      if (size > 0) {
        const UInt first = colInd_[rowPtr_[i]], last = colInd_[rowPtr_[i + 1] - 1];
        if (size >= 2 && first < i)
          low = i - first;
        if (last > i)
          up = last - i;
      }
      bandLower_ = std::max(bandLower_, low);
      bandUpper_ = std::max(bandUpper_, up);
      bandSum += std::uint64_t(low) + up + 1;
    }
    // The mean counts the diagonal and is truncated: a tridiagonal graph of 4 rows has widths 2,
    // 3, 3 and 2, so 10 / 4 = 2.5 is stored as 2.
    bandSumOrAverage_ = static_cast<UInt>(double(bandSum) / numRows_);
  }
  lower = bandLower_;
  upper = bandUpper_;
  average = bandSumOrAverage_;
}

} // namespace Tessaron
