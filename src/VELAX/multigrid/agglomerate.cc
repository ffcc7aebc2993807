/*
 * Groups the rows of an auxiliary matrix into agglomerates, each becoming one coarse node, and
 * derives the coarse edges between them. Fill comes first and supplies the edges and node numbers,
 * Setup then forms the agglomerates, and CreateCoarseEdges needs both that result and the coarse
 * matrix, whose row c stands for agglomerate c. The array state carries the work: it marks rows
 * during seeding and afterwards holds the coarse number of each surviving seed, which the edge
 * step reads back.
 */
#include "VELAX/multigrid/agglomerate.hh"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

// Values of state during seeding. At the end of Setup the seeds' 0 gives way to coarse numbers
// from 0 up, so a value of at least 0 means a seed throughout and -1 a plain member.
constexpr int UNDECIDED = -3;
constexpr int SEED = 0;
constexpr int MEMBER = -1;

//! Row i's off-diagonal columns, then those of its neighbours, then those
//! of the neighbours appended from the position given by the count of the
//! second ring on; every column once (i itself may occur).
StdVector<StdVector<UInt>> Neighbourhoods(const CRS_Matrix<Double>& B) {
  const UInt n = B.GetNumRows();
  const UInt* rp = B.GetRowPointer();
  const UInt* ci = B.GetColPointer();
  StdVector<StdVector<UInt>> hood(n);
  // mark[j] holds the last row that listed j, so nothing has to be cleared between rows; the start
  // value is no row index.
  std::vector<UInt> mark(n, UInt(-1));
  for (UInt i = 0; i < n; ++i) {
    StdVector<UInt>& list = hood[i];
    auto append = [&](UInt j) {
      if (mark[j] != i) {
        mark[j] = i;
        list.Push_back(j);
      }
    };
    // The diagonal is stored first in each row, so starting one further skips it.
    for (UInt k = rp[i] + 1; k < rp[i + 1]; ++k)
      append(ci[k]);
    const UInt b = list.GetSize();
    for (UInt p = 0; p < b; ++p) {
      const UInt r = list[p];
      for (UInt k = rp[r] + 1; k < rp[r + 1]; ++k)
        append(ci[k]);
    }
    const UInt e = list.GetSize();
    // The window holds b entries, as many as the first ring. With b = 2 and e = 5 it covers
    // positions 3 and 4; with b = 4 and e = 6 it starts at 2, where the first-ring rows are
    // expanded again without adding anything.
    const UInt a = e - b; // the window starts at the count of the second ring
    for (UInt p = a; p < e; ++p) {
      const UInt r = list[p];
      for (UInt k = rp[r] + 1; k < rp[r + 1]; ++k)
        append(ci[k]);
    }
  }
  return hood;
}

} // namespace

void Agglomerate::Fill(const StdVector<StdVector<UInt>>& levelEdges,
                       const StdVector<UInt>& levelNodeNumbers) {
  edges = levelEdges;
  nodeNumbers = levelNodeNumbers;
  // Maps a node number back to its row; SortCoarseEdges needs this to find the seed behind a
  // coarse node number.
  nodeIndex.clear();
  for (UInt i = 0; i < nodeNumbers.GetSize(); ++i)
    nodeIndex[nodeNumbers[i]] = i;
  for (UInt e = 0; e < edges.GetSize(); ++e) {
    if (edges[e].GetSize() != 2)
      RaiseError("AMG: edge " << e << " has " << edges[e].GetSize() << " node numbers, not 2");
    for (UInt end = 0; end < 2; ++end)
      if (nodeIndex.find(edges[e][end]) == nodeIndex.end())
        RaiseError("AMG: edge " << e << " names node number " << edges[e][end]
                   << ", which belongs to no row of the auxiliary matrix");
  }
}

int Agglomerate::Setup(const CRS_Matrix<Double>& B) {
  if (B.GetSubFormat() != LEX_DIAG_FIRST)
    RaiseError("AMG: Agglomerate needs Auxiliary auxMat to be LEX_DIAG_FIRST");
  const UInt n = B.GetNumRows();
  if (nodeNumbers.GetSize() != n)
    RaiseError("AMG: " << nodeNumbers.GetSize() << " node numbers for an auxiliary matrix of "
               << n << " rows");
  const StdVector<StdVector<UInt>> hood = Neighbourhoods(B);

  // Seeding: the lowest undecided row and its undecided neighbourhood.
  state.Resize(n);
  state.Init(UNDECIDED);
  nodeToCoarse.Resize(n);
  nodeToCoarse.Init(0);
  StdVector<StdVector<UInt>> groups;
  std::vector<char> isSmall;
  std::vector<UInt> small;
  UInt remaining = n, scan = 0;
  while (remaining > 0) {
    // Decided rows never become undecided again, so scan only moves forward, and remaining > 0
    // guarantees that it finds a row.
    while (state[scan] != UNDECIDED)
      ++scan;
    const UInt s = scan;
    const UInt g = groups.GetSize();
    state[s] = SEED;
    nodeToCoarse[s] = g;
    --remaining;
    StdVector<UInt> group;
    // The seed stays at position 0 of its group; the dissolving, the renumbering and the check in
    // CreateCoarseEdges all read it there.
    group.Push_back(s);
    for (UInt u : hood[s])
      if (state[u] == UNDECIDED) {
        group.Push_back(u);
        state[u] = MEMBER;
        nodeToCoarse[u] = g;
        --remaining;
      }
    const bool tooSmall = int(group.GetSize()) < minNumNodes;
    groups.Push_back(group);
    isSmall.push_back(tooSmall);
    if (tooSmall)
      small.push_back(g);
  }

  // Dissolving the small agglomerates: every member moves to a neighbouring
  // agglomerate of a good size, else to the least overfull neighbour's.
  auto excess = [&](UInt x) {
    // Sizes up to the maximum all give -1 and tie. With a maximum of 8, size 10 gives 2, while 8
    // and 5 both give -1.
    const int size = int(groups[x].GetSize());
    return size > maxNumNodes ? size - maxNumNodes : -1;
  };
  for (UInt s : small) {
    // The seed loses its rank, so the renumbering below gives this agglomerate no coarse number.
    state[groups[s][0]] = MEMBER;
    // A copy, because the fallback target can be this very agglomerate, and the loop must not run
    // over a list that grows.
    const StdVector<UInt> dissolving = groups[s];
    for (UInt v : dissolving) {
      const StdVector<UInt>& nv = hood[v];
      if (nv.GetSize() == 0)
        continue; // an isolated node keeps its agglomerate
      // The starting target is taken whatever its size and may itself be small; only a later
      // neighbour's agglomerate is required not to be.
      UInt target = nodeToCoarse[nv[0]];
      bool taken = false;
      for (UInt w : nv) {
        const UInt h = nodeToCoarse[w];
        const int z = int(groups[h].GetSize());
        // Both bounds are strict: with limits 3 and 6 only sizes 4 and 5 accept the node here. The
        // first match wins, in the order of the neighbourhood list.
        if (minNumNodes < z && z < maxNumNodes && !isSmall[h]) {
          groups[h].Push_back(v);
          nodeToCoarse[v] = h;
          taken = true;
          break;
        }
        if (excess(h) < excess(target) && !isSmall[h])
          target = h;
      }
      if (!taken) {
        groups[target].Push_back(v);
        nodeToCoarse[v] = target;
      }
    }
  }

  // Surviving seeds are numbered in ascending row order, the order in
  // which their agglomerates were created.
  seeds.Clear();
  int c = 0;
  for (UInt k = 0; k < n; ++k)
    if (state[k] >= 0) {
      // If rows 0, 4 and 7 were seeds and the agglomerate of 4 was dissolved, row 0 becomes 0 and
      // row 7 becomes 1.
      state[k] = c++;
      seeds.Push_back(k);
    }
  numCoarseNodes = c;
  members.Clear();
  members.Resize(c);
  // Runs after the renumbering, since the seed's state now gives the position in members.
  for (UInt g = 0; g < groups.GetSize(); ++g)
    if (!isSmall[g])
      members[state[groups[g][0]]] = groups[g];

  // Every row belongs to the surviving agglomerate that lists it; a row no
  // survivor lists joins the one of its first neighbour, else lies in none.
  nodeToCoarse.Init(NO_COARSE);
  for (UInt cn = 0; cn < UInt(c); ++cn)
    for (UInt k : members[cn])
      nodeToCoarse[k] = cn;
  // All joins are found before any is applied, so a row cannot join through a row that was itself
  // only just placed, and the result does not depend on the row order.
  std::vector<UInt> joins(n, NO_COARSE);
  for (UInt k = 0; k < n; ++k)
    if (nodeToCoarse[k] == NO_COARSE && hood[k].GetSize() > 0)
      joins[k] = nodeToCoarse[hood[k][0]];
  for (UInt k = 0; k < n; ++k)
    if (joins[k] != NO_COARSE) {
      members[joins[k]].Push_back(k);
      nodeToCoarse[k] = joins[k];
    }

  coarseNodeNumbers.Resize(c);
  // A coarse node takes over the node number of its seed, which keeps numbers unique across levels
  // as long as the fine ones are.
  for (int cn = 0; cn < c; ++cn)
    coarseNodeNumbers[cn] = nodeNumbers[seeds[cn]];
  numFineNodes = int(n);
  return numCoarseNodes;
}

UInt Agglomerate::GetRealNodeNumOfCIndex(UInt c) const {
  if (c == NO_COARSE || c >= coarseNodeNumbers.GetSize())
    RaiseError("GetRealNodeNumOfCIndex: agglomerate error");
  return coarseNodeNumbers[c];
}

UInt Agglomerate::CreateCoarseEdges(const CRS_Matrix<Double>& coarseB) {
  if (coarseB.GetSubFormat() != LEX_DIAG_FIRST)
    RaiseError("coarse auxiliary matrix is not stored as LEX_DIAG_FIRST...Implementation error");
  if (coarseB.GetNumRows() != UInt(numCoarseNodes))
    RaiseError("AMG: a coarse auxiliary matrix of " << coarseB.GetNumRows() << " rows for "
               << numCoarseNodes << " coarse nodes");
  coarseEdgeNodes.Clear();
  coarseEdgeIndices.Clear();
  const UInt* rp = coarseB.GetRowPointer();
  const UInt* ci = coarseB.GetColPointer();
  for (UInt c = 0; c < UInt(numCoarseNodes); ++c) {
    const StdVector<UInt>& m = members[nodeToCoarse[seeds[c]]];
    if (m[0] != seeds[c])
      RaiseError("agglomerate-error in prolongation operator");
    // Each stored off-diagonal entry of the coarse matrix yields a candidate edge, with the
    // smaller node number first so that both directions give the same pair.
    for (UInt k = rp[c] + 1; k < rp[c + 1]; ++k) {
      const UInt d = ci[k];
      if (nodeToCoarse[seeds[d]] == c)
        continue; // both ends in one agglomerate
      const UInt a = GetRealNodeNumOfCIndex(c), b = GetRealNodeNumOfCIndex(d);
      coarseEdgeNodes.Push_back(StdVector<UInt>{std::min(a, b), std::max(a, b)});
      coarseEdgeIndices.Push_back(StdVector<UInt>{c, d});
    }
  }
  SortCoarseEdges();
  numCoarseEdges = int(coarseEdgeNodes.GetSize());
  return UInt(numCoarseEdges);
}

// Orders the edges by their larger node number, drops repeats and rebuilds the index pairs. The
// pairs (1,5), (1,3), (1,5), (3,5) become (1,3), (1,5), (3,5). The sort is stable, so edges with
// the same larger number stay in the order they were found.
void Agglomerate::SortCoarseEdges() {
  std::vector<std::pair<UInt, UInt>> pairs;
  pairs.reserve(coarseEdgeNodes.GetSize());
  for (const StdVector<UInt>& p : coarseEdgeNodes)
    pairs.emplace_back(std::min(p[0], p[1]), std::max(p[0], p[1]));
  auto bySecond = [](const auto& x, const auto& y) { return x.second < y.second; };
  std::stable_sort(pairs.begin(), pairs.end(), bySecond);
  // Every coupling is met from both of its rows: keep first occurrences.
  struct PairHash {
    std::size_t operator()(const std::pair<UInt, UInt>& p) const {
      return std::hash<unsigned long long>()((static_cast<unsigned long long>(p.first) << 32) | p.second);
    }
  };
  std::unordered_set<std::pair<UInt, UInt>, PairHash> seen;
  std::vector<std::pair<UInt, UInt>> kept;
  for (const auto& p : pairs)
    if (seen.insert(p).second)
      kept.push_back(p);
  coarseEdgeNodes.Clear();
  coarseEdgeIndices.Clear();
  // Goes from node number to fine row to coarse number. Only a seed's number can be resolved,
  // because other rows carry -1 in state.
  auto coarseOf = [&](UInt number) {
    const auto it = nodeIndex.find(number);
    if (it == nodeIndex.end())
      RaiseError("AMG: coarse edge node number " << number << " belongs to no row");
    const int cn = state[it->second];
    if (cn == -1)
      RaiseError("Coarse Edge Error");
    return UInt(cn);
  };
  // Index pairs follow the order of the node numbers, so the first index belongs to the smaller
  // number and need not be the smaller index.
  for (const auto& [x, y] : kept) {
    coarseEdgeNodes.Push_back(StdVector<UInt>{x, y});
    coarseEdgeIndices.Push_back(StdVector<UInt>{coarseOf(x), coarseOf(y)});
  }
}

// Counts one entry per member of each agglomerate: sizes 3 and 4 give 7. Rows that lie in no
// agglomerate add nothing.
UInt Agglomerate::NumRestrictionEntries() const {
  if (numCoarseNodes < 1)
    return 0;
  UInt total = 0;
  for (int c = 0; c < numCoarseNodes; ++c) {
    if (members[c].GetSize() == 0)
      RaiseError("Empty agglomerate, decrease minNumNodes");
    total += members[c].GetSize();
  }
  return total;
}

} // namespace Tessaron
