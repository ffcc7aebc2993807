/*
 * Splits the nodes of an auxiliary matrix into coarse and fine ones by how strongly its rows
 * couple. Setup comes first: it fills the strength graph, its transpose and the node states, and
 * keeps pointers into the matrix's arrays, which must stay alive for the calls that follow. Split
 * then picks coarse nodes through NextCandidate, which searches around the last one picked, and
 * turns their undecided dependents fine. In the finished states a value of 0 or more is a coarse
 * number and a negative one marks a fine node.
 */
#include "VELAX/multigrid/topology.hh"

#include <cmath>

#include "General/Exception.hh"

namespace Tessaron {

int Topology::Setup(const CRS_Matrix<Double>& B, double alpha, double strongDiagRatio,
                    double forceFineRatio) {
  const int n = int(B.GetNumRows());
  const UInt* rp = B.GetRowPointer();
  const UInt* ci = B.GetColPointer();
  const Double* val = B.GetDataPointer();
  numNodes_ = n;
  numCoarse_ = 0;
  state_.assign(n, UNDECIDED);
  strong_ = StrengthGraph();
  strongT_ = StrengthGraph();
  strong_.numRows = strongT_.numRows = n;
  if (n == 0 || rp == nullptr || rp[n] == 0) {
    // No stored entry: empty graphs, nothing to split.
    strong_.rowStart.assign(n + 1, 0);
    strong_.count.assign(n, 0);
    strongT_ = strong_;
    rowStart_ = rp;
    columns_ = ci;
    startNode_ = 0;
    return 0;
  }
  // S lies in B's row slots (a subset of every row). The first entry of
  // every row is read as its diagonal, so it must be one.
  strong_.rowStart.assign(rp, rp + n + 1);
  strong_.count.assign(n, 0);
  strong_.cols.assign(rp[n], 0);
  std::vector<UInt> depCount(n, 0);
  for (int i = 0; i < n; ++i) {
    const UInt lo = rp[i], hi = rp[i + 1];
    if (lo == hi)
      RaiseError("topology: auxMat is singular");
    if (ci[lo] != UInt(i))
      RaiseError("AMG: the auxiliary matrix must store the diagonal first in every row (LEX_DIAG_FIRST),"
                 " but row " << i << " starts with column " << ci[lo]);
    const Double d = val[lo];
    Double sum = 0.0, m = 0.0;
    for (UInt k = lo + 1; k < hi; ++k) {
      const Double a = std::fabs(val[k]);
      sum += a;
      if (a > m)
        m = a;
    }
    // A row whose off-diagonal sum is small against its diagonal depends on nobody: its S list
    // stays empty and it adds to no depCount. FORCED_FINE lasts until the last loop of Setup,
    // which turns it into FINE.
    if (sum < d * forceFineRatio) {
      state_[i] = FORCED_FINE;
      continue;
    }
    int* list = strong_.cols.data() + lo;
    for (UInt k = lo; k < hi; ++k) {
      const Double a = std::fabs(val[k]);
      const int j = int(ci[k]);
      // With d = 4, strongDiagRatio = 0.01, alpha = 0.25 and off-diagonals -1 and -0.2, m is 1: 1
      // > 0.25 makes the first strong, 0.2 fails. The strict comparison also keeps stored zeros
      // out when m is 0.
      if (a >= d * strongDiagRatio && a > m * alpha && j != i) {
        list[strong_.count[i]++] = j;
        ++depCount[j];
      }
    }
  }
  // S transposed in storage of its own (B need not be structurally
  // symmetric); lists in ascending order of the depending node.
  strongT_.rowStart.assign(n + 1, 0);
  for (int j = 0; j < n; ++j)
    strongT_.rowStart[j + 1] = strongT_.rowStart[j] + depCount[j];
  strongT_.count.assign(n, 0);
  strongT_.cols.assign(strongT_.rowStart[n], 0);
  for (int i = 0; i < n; ++i) {
    const int* list = strong_.List(i);
    for (int k = 0; k < strong_.count[i]; ++k) {
      const int j = list[k];
      // count doubles as the write cursor of slot j: it runs from 0 to depCount[j] and so fills
      // the slot exactly.
      strongT_.cols[strongT_.rowStart[j] + strongT_.count[j]++] = i;
    }
  }
  // Start at the node with the most dependents; weakly coupled and
  // isolated nodes become fine and nobody interpolates through them.
  startNode_ = 0;
  int best = 0;
  for (int i = 0; i < n; ++i) {
    const UInt rowSize = rp[i + 1] - rp[i];
    // This looks at count before it is cleared below, so a node that turns FINE here can still be
    // startNode_; NextCandidate therefore tests its state before handing it out.
    if (strongT_.count[i] > best && rowSize > 0) {
      best = strongT_.count[i];
      startNode_ = i;
    }
    if (state_[i] == FORCED_FINE || rowSize == 1) {
      strongT_.count[i] = 0;
      state_[i] = FINE;
    }
  }
  rowStart_ = rp;
  columns_ = ci;
  return startNode_;
}

int Topology::NextCandidate(int last, int maxCoarseDepend) {
  // While the start node is undecided it is handed out once and last is ignored.
  if (startNode_ >= 0 && IsUndecided(startNode_)) {
    const int s = startNode_;
    startNode_ = -1;
    return s;
  }
  int best = 0, result = -1;
  const int* deps = strongT_.List(last);
  for (int a = 0; a < strongT_.count[last]; ++a) {
    const int j = deps[a];
    for (UInt k = rowStart_[j]; k < rowStart_[j + 1]; ++k) {
      const int u = int(columns_[k]);
      if (!IsUndecided(u))
        continue;
      const int* uDeps = strongT_.List(u);
      // Dependents that are already FINE count twice: 4 dependents, 3 of them FINE, measure 7. A
      // node without dependents measures 0, never beats best and is left to the scan in Split.
      int measure = strongT_.count[u];
      for (int b = 0; b < strongT_.count[u]; ++b)
        if (state_[uDeps[b]] == FINE)
          ++measure;
      // Ties keep the node found first; reaching maxCoarseDepend ends the search early, so the
      // result need not be the largest measure around.
      if (measure > best) {
        best = measure;
        result = u;
        if (measure >= maxCoarseDepend)
          return u;
      }
    }
  }
  return result;
}

int Topology::Split(int maxCoarseDepend, int gamma) {
  const int n = numNodes_;
  int nc = 0, scan = 0;
  int d = n > 0 ? NextCandidate(0, maxCoarseDepend) : -1;
  for (;;) {
    while (d >= 0) {
      state_[d] = nc++;
      const int* deps = strongT_.List(d);
      for (int a = 0; a < strongT_.count[d]; ++a)
        if (IsUndecided(deps[a]))
          state_[deps[a]] = FINE;
      d = NextCandidate(d, maxCoarseDepend);
    }
    // Picks up nodes the local search did not reach. No state ever returns to UNDECIDED, so scan
    // never has to move back and all scans together pass the nodes once.
    while (scan < n && !IsUndecided(scan))
      ++scan;
    if (scan == n)
      break;
    d = scan;
  }
  // Promotes fine nodes that hang on a single coarse node although they have several strong
  // neighbours, if their row of B holds at least gamma such nodes. The row includes node i itself,
  // so gamma = 2 asks for one more. States change in place: a promotion can give a later node its
  // second coarse connection and so disqualify it.
  if (gamma >= 0) {
    auto qualifies = [&](int j) {
      return state_[j] == FINE && NumCoarseConnections(j) == 1 && strong_.count[j] > 1;
    };
    for (int i = 0; i < n; ++i) {
      if (!qualifies(i))
        continue;
      int k = 0;
      for (UInt p = rowStart_[i]; p < rowStart_[i + 1] && k < gamma; ++p)
        if (qualifies(int(columns_[p])))
          ++k;
      if (k >= gamma)
        state_[i] = nc++;
    }
  }
  numCoarse_ = nc;
  return nc;
}

int Topology::NumCoarseConnections(int i) const {
  if (state_[i] >= 0)
    return 1;
  int c = 0;
  const int* list = strong_.List(i);
  for (int k = 0; k < strong_.count[i]; ++k)
    if (state_[list[k]] >= 0)
      ++c;
  return c;
}

UInt Topology::CountInterpolationEntries(StdVector<UInt>& perCoarse) const {
  perCoarse.Resize(numNodes_);
  perCoarse.Init(0);
  UInt total = 0;
  for (int i = 0; i < numNodes_; ++i) {
    if (state_[i] < 0)
      continue;
    // The 1 is the coarse node's own row; coarse dependents are skipped because they copy their
    // own value. Nodes whose transposed count Setup cleared have an empty S list, so Split's gamma
    // step cannot promote them and this count agrees with one taken over S.
    UInt c = 1;
    const int* deps = strongT_.List(i);
    for (int a = 0; a < strongT_.count[i]; ++a)
      if (state_[deps[a]] < 0)
        ++c;
    perCoarse[state_[i]] = c;
    total += c;
  }
  return total;
}

} // namespace Tessaron
