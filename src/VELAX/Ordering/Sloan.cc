/*
 * Renumbers a graph component by component so that neighbours get close numbers.
 * FindPseudoPeripheral takes the unnumbered node of least degree, improves it to a start and an
 * end node with BuildLevelStructure, and leaves the distances from the end node in the
 * permutation; NumberComponent turns these into priorities and overwrites them with final numbers.
 * Between components the permutation doubles as a marker, 0 meaning not yet numbered. CalcProfiles
 * measures both numberings once the loop is done.
 */
#include "VELAX/Ordering/Sloan.hh"

#include <algorithm>

namespace Tessaron {

namespace {

constexpr std::int64_t W1 = 1;
constexpr std::int64_t W2 = 2;
// Final numbers start at 1, so status_ can hold them beside these three states without a clash.
constexpr std::int64_t INACTIVE = -2;
constexpr std::int64_t PREACTIVE = -1;
constexpr std::int64_t ACTIVE = 0;

} // namespace

void Sloan::Reorder() {
  const UInt n = lists_->GetSize();
  for (Levels* levels : {&startLevels_, &endLevels_}) {
    levels->nodes.assign(std::size_t(n) + 1, 0);
    levels->starts.assign(std::size_t(n) + 2, 0);
  }
  status_.assign(std::size_t(n) + 1, 0);
  priority_.assign(std::size_t(n) + 1, 0);
  mask_.assign(std::size_t(n) + 1, 0);
  stamp_ = 0;
  // Start candidates: smallest degree first, the lower number among equals.
  byDegree_.resize(n);
  for (UInt v = 1; v <= n; ++v)
    byDegree_[v - 1] = v;
  std::stable_sort(byDegree_.begin(), byDegree_.end(),
                   [&](UInt a, UInt b) { return Degree(a) < Degree(b); });
  cursor_ = 0;
  numbered_ = 0;
  while (numbered_ < n) {
    UInt start = 0, count = 0;
    FindPseudoPeripheral(start, count);
    NumberComponent(count, start);
  }
  CalcProfiles();
}

// Searches breadth-first from root. The path 1-2-3 with root 1 gives depth 3, width 1 and starts
// 1, 2, 3, 4. Once a level reaches maxWidth the search stops and the levels are incomplete; a
// limit above the node count rules that out.
void Sloan::BuildLevelStructure(UInt root, UInt maxWidth, Levels& levels) {
  // A node is taken when numbered in an earlier component or stamped by
  // this structure; the stamp spares a copy of the status per structure.
  ++stamp_;
  auto taken = [&](UInt v) { return (*perm_)[v - 1] != 0 || mask_[v] == stamp_; };
  mask_[root] = stamp_;
  levels.nodes[1] = root;
  UInt count = 1, levelBegin = 1, levelEnd = 1;
  levels.width = 1;
  levels.depth = 0;
  while (levels.width < maxWidth) {
    ++levels.depth;
    levels.starts[levels.depth] = levelBegin;
    UInt added = 0;
    for (UInt p = levelBegin; p <= levelEnd; ++p)
      for (UInt nb : (*lists_)[levels.nodes[p] - 1])
        if (!taken(nb)) {
          mask_[nb] = stamp_;
          levels.nodes[++count] = nb;
          ++added;
        }
    levels.width = std::max(levels.width, added);
    if (added == 0)
      break;
    levelBegin = levelEnd + 1;
    levelEnd = count;
  }
  levels.starts[levels.depth + 1] = levels.depth > 0 && levels.width < maxWidth ? count + 1 : levelBegin;
  levels.aborted = levels.width >= maxWidth;
}

void Sloan::FindPseudoPeripheral(UInt& start, UInt& count) {
  const UInt n = lists_->GetSize();
  while ((*perm_)[byDegree_[cursor_] - 1] != 0)
    ++cursor_;
  start = byDegree_[cursor_];
  BuildLevelStructure(start, n + 1, startLevels_);
  UInt depth = startLevels_.depth;
  count = startLevels_.starts[depth + 1] - 1;
  UInt endNode = 0, lastExamined = 0;
  bool restart = true;
  while (restart) {
    restart = false;
    // The last level, by ascending degree (stable), one node per degree.
    std::vector<UInt> last(startLevels_.nodes.begin() + startLevels_.starts[depth],
                           startLevels_.nodes.begin() + startLevels_.starts[depth + 1]);
    for (std::size_t a = 1; a < last.size(); ++a)
      for (std::size_t b = a; b > 0 && Degree(last[b]) < Degree(last[b - 1]); --b)
        std::swap(last[b], last[b - 1]);
    std::vector<UInt> candidates;
    for (UInt v : last)
      if (candidates.empty() || Degree(v) != Degree(candidates.back()))
        candidates.push_back(v);
    // Each accepted end node lowers this limit to its own width, so a later candidate must be
    // strictly narrower to replace it.
    UInt endWidth = count + 1;
    for (UInt v : candidates) {
      BuildLevelStructure(v, endWidth, endLevels_);
      lastExamined = v;
      if (endLevels_.aborted)
        continue;
      if (endLevels_.depth > depth) {
        // A deeper structure makes this candidate the new start. The depth grows with each
        // restart, so the search ends.
        start = v;
        depth = endLevels_.depth;
        std::swap(startLevels_, endLevels_);
        restart = true;
        break;
      }
      endNode = v;
      endWidth = endLevels_.width;
    }
  }
  // endLevels_ holds the last candidate tried, perhaps an aborted one, so the structure of the
  // chosen end node is built again.
  if (lastExamined != endNode)
    BuildLevelStructure(endNode, count + 1, endLevels_);
  // Written only after the component's last search, since BuildLevelStructure would take a nonzero
  // distance for a final number.
  for (UInt l = 1; l <= endLevels_.depth; ++l)
    for (UInt p = endLevels_.starts[l]; p < endLevels_.starts[l + 1]; ++p)
      (*perm_)[endLevels_.nodes[p] - 1] = l - 1;
}

void Sloan::NumberComponent(UInt count, UInt start) {
  // The component is closed under neighbours: status is only read there.
  for (UInt p = 1; p <= count; ++p) {
    const UInt v = endLevels_.nodes[p];
    status_[v] = (*perm_)[v - 1];
    // Distance 4 and degree 3 give 4 - 2 * (3 + 1) = -4.
    priority_[v] = W1 * status_[v] - W2 * (std::int64_t(Degree(v)) + 1);
    status_[v] = INACTIVE;
  }
  std::vector<UInt> queue{start};
  status_[start] = PREACTIVE;
  auto enqueue = [&](UInt v) {
    if (status_[v] == INACTIVE) {
      queue.push_back(v);
      status_[v] = PREACTIVE;
    }
  };
  while (!queue.empty()) {
    std::size_t best = 0;
    for (std::size_t q = 1; q < queue.size(); ++q)
      if (priority_[queue[q]] > priority_[queue[best]])
        best = q;
    const UInt node = queue[best];
    // The last entry fills the gap. Queue order matters only among equal priorities, where the
    // earlier place wins.
    queue[best] = queue.back();
    queue.pop_back();
    const std::vector<UInt>& adj = (*lists_)[node - 1];
    if (status_[node] == PREACTIVE)
      for (UInt nb : adj) {
        priority_[nb] += W2;
        enqueue(nb);
      }
    // The counter runs on across components, so each number from 1 to n is given once.
    status_[node] = ++numbered_;
    for (UInt nb : adj) {
      if (status_[nb] != PREACTIVE)
        continue;
      priority_[nb] += W2;
      status_[nb] = ACTIVE;
      for (UInt nb2 : (*lists_)[nb - 1]) {
        priority_[nb2] += W2;
        enqueue(nb2);
      }
    }
  }
  for (UInt p = 1; p <= count; ++p) {
    const UInt v = endLevels_.nodes[p];
    (*perm_)[v - 1] = static_cast<UInt>(status_[v]);
  }
}

void Sloan::CalcProfiles() {
  const UInt n = lists_->GetSize();
  oldProfile_ = newProfile_ = 0;
  for (UInt i = 1; i <= n; ++i) {
    UInt minOld = n, minNew = n;
    for (UInt nb : (*lists_)[i - 1]) {
      minOld = std::min(minOld, nb);
      minNew = std::min(minNew, (*perm_)[nb - 1]);
    }
    if (i > minOld)
      oldProfile_ += i - minOld;
    const UInt newNumber = (*perm_)[i - 1];
    if (newNumber > minNew)
      newProfile_ += newNumber - minNew;
  }
  // Each node also counts its own diagonal entry: node 5 with smallest neighbour 2 adds 3 + 1 = 4.
  oldProfile_ += n;
  newProfile_ += n;
}

void Sloan::GetReduction(double& oldProfile, double& newProfile) {
  // With at least one node the profile is no less than n, so 0 means not computed yet.
  if (oldProfile_ == 0)
    CalcProfiles();
  oldProfile = double(oldProfile_);
  newProfile = double(newProfile_);
}

} // namespace Tessaron
