/*
 * Builds the matrices that carry data between two multigrid levels. CreateOperators turns a
 * coarse/fine splitting into interpolations, while the nodal and edge restrictions come from an
 * agglomeration; the edge one also leaves the list of coarse edges. Interpolations and the nodal
 * restriction go through CsrBuilder, which needs exact counts beforehand and rows written in
 * order. CreateOperators clears all four matrices first, so restrictions have to be built after
 * it, and GalerkinComplex needs the edge restriction in place. The free functions at the end
 * produce square coarse matrices.
 */
#include "VELAX/multigrid/transfer.hh"

#include <algorithm>
#include <map>
#include <vector>

#include "General/Exception.hh"
#include "VELAX/multigrid/agglomerate.hh"
#include "VELAX/multigrid/galerkin.hh"
#include "VELAX/multigrid/topology.hh"

namespace Tessaron {

namespace {

//! Compressed-row arrays written row by row straight into the arrays the
//! matrix takes over, for a known number of rows and entries.
class CsrBuilder {
public:
  //! what names the matrix in the messages of a count that does not hold.
  CsrBuilder(UInt rows, UInt entries, const char* what)
      : rowPtr(std::size_t(rows) + 1), colInd(entries), values(entries), numRows(rows),
        numEntries(entries), name(what) {
    rowPtr[0] = 0;
  }
  // The entry belongs to the row that the next EndRow closes. Columns stay in the order they are
  // added; nothing sorts them.
  void Add(UInt col, Double value) {
    if (filled == numEntries)
      RaiseError("AMG: " << name << " holds more entries than its count " << numEntries);
    colInd[filled] = col;
    values[filled++] = value;
  }
  void EndRow() {
    if (row == numRows)
      RaiseError("AMG: " << name << " holds more rows than its count " << numRows);
    // A row closed without any Add comes out empty: two entries followed by two EndRow calls give
    // row pointers 0, 2, 2.
    rowPtr[++row] = filled;
  }
  //! The rows ended so far.
  UInt Rows() const { return row; }

  // Gives the arrays away, so a builder serves for one Build. Rows are checked as well as entries,
  // since a missing EndRow would leave the tail of rowPtr unwritten.
  std::unique_ptr<CRS_Matrix<Double>> Build(UInt cols) {
    if (filled != numEntries || row != numRows)
      RaiseError("AMG: " << name << " holds " << filled << " entries, its count " << numEntries);
    return std::make_unique<CRS_Matrix<Double>>(numRows, cols, rowPtr.Release(), colInd.Release(),
                                                values.Release());
  }

private:
  HeapArray<UInt> rowPtr;
  HeapArray<UInt> colInd;
  HeapArray<Double> values;
  UInt numRows, numEntries;
  const char* name;
  UInt filled = 0, row = 0;
};

//! The equal-weight interpolation: a coarse node copies its coarse value,
//! a fine node takes the mean of the coarse nodes it strongly depends on
//! (none: an empty row). Each scalar entry is repeated on the diagonal of
//! a dofs x dofs block.
std::unique_ptr<CRS_Matrix<Double>> Interpolation(const Topology& topo, UInt dofs) {
  StdVector<UInt> perCoarse;
  // The count is taken over S transposed while the rows below are written from S; CsrBuilder
  // raises an error if the two disagree.
  const UInt nnz = topo.CountInterpolationEntries(perCoarse) * dofs;
  const std::vector<int>& state = topo.GetState();
  const StrengthGraph& S = topo.GetStrong();
  const UInt n = topo.GetNumNodes();
  CsrBuilder P(n * dofs, nnz, "the interpolation");
  for (UInt i = 0; i < n; ++i) {
    const int* list = S.List(i);
    UInt count = 0;
    for (int k = 0; k < S.count[i] && state[i] < 0; ++k)
      count += state[list[k]] >= 0;
    // A fine node with 4 coarse neighbours gives each 0.25. The max avoids a division by zero for
    // a fine node without any, whose w is then not used, and for coarse nodes, where the loop
    // above does not run.
    const Double w = 1.0 / Double(std::max<UInt>(count, 1));
    for (UInt comp = 0; comp < dofs; ++comp) {
      // Unknowns are numbered node by node: with dofs = 3, component 1 of the coarse node numbered
      // 2 is column 7. Components never mix, so all of them get the same weights.
      if (state[i] >= 0)
        P.Add(dofs * UInt(state[i]) + comp, 1.0);
      else
        for (int k = 0; k < S.count[i]; ++k)
          if (state[list[k]] >= 0)
            P.Add(dofs * UInt(state[list[k]]) + comp, w);
      P.EndRow();
    }
  }
  return P.Build(UInt(topo.GetNumCoarse()) * dofs);
}

} // namespace

void TransferOperator::Reset() {
  P.reset();
  R.reset();
  P_aux.reset();
  R_aux.reset();
}

bool TransferOperator::CreateOperators(const StdMatrix& sysMat, const CRS_Matrix<Double>& auxMat,
                                       const Topology* topology, const Agglomerate*,
                                       int interpolationType, int kind) {
  // Operators of an earlier call are gone even when this one returns false.
  Reset();
  switch (interpolationType) {
  case 0:
    break;
  case 1:
    RaiseError("AMG: simple-weighted interpolation not yet implemented");
  case 2:
    RaiseError("AMG: smoothed scaling interpolation not yet implemented");
  case 3:
    RaiseError("AMG: develop interpolation not yet implemented");
  default:
    RaiseError("topology: TransferOperator::CreateOperators: non supported constant "
               << interpolationType << " as interpolation type\n");
  }
  if (kind == 2)
    RaiseError("transfer: edge-version shouldn't be handled here!");
  // Reached with all four matrices empty, so false means that nothing was built.
  if (kind != 0 && kind != 1)
    return false;
  if (topology == nullptr)
    RaiseError("AMG: no coarse/fine splitting for the interpolation");
  if (kind == 0) {
    // Scalar unknowns: one matrix serves as P and P_aux.
    P = Interpolation(*topology, 1);
    return true;
  }
  // With several unknowns per node the auxiliary matrix needs a scalar interpolation of its own
  // beside the block one.
  P_aux = Interpolation(*topology, 1);
  const UInt nodes = auxMat.GetNumRows();
  if (nodes == 0 || sysMat.GetNumRows() % nodes != 0)
    RaiseError("AMG: Ah and Bh have wrong dimension!");
  // 300 system rows over 100 nodes give 3 unknowns per node. P gets its row count from the
  // topology, so that must have been set up for auxMat's nodes for P to fit sysMat.
  P = Interpolation(*topology, sysMat.GetNumRows() / nodes);
  return true;
}

bool TransferOperator::CreateNodalRestriction(const CRS_Matrix<Double>& auxMat,
                                              const Agglomerate& agglomerate) {
  const UInt n = auxMat.GetNumRows();
  const UInt nc = agglomerate.GetNumCoarseNodes();
  const StdVector<int>& state = agglomerate.GetState();
  const StdVector<StdVector<UInt>>& members = agglomerate.GetMembers();
  CsrBuilder r(nc, agglomerate.NumRestrictionEntries(), "the nodal restriction");
  for (UInt k = 0; k < n; ++k) {
    if (state[k] < 0)
      continue;
    const UInt c = UInt(state[k]);
    const StdVector<UInt>& m = members[agglomerate.GetNodeToCoarse()[k]];
    // The builder can only append, so coarse numbers have to appear as 0, 1, 2, ... while k
    // ascends. The check on m[0] ensures that the member list found through node k belongs to the
    // same coarse node.
    if (c != r.Rows() || c >= nc || UInt(state[m[0]]) != c)
      RaiseError("transfer: Coarse-index problem");
    for (UInt member : m)
      r.Add(member, 1.0);
    r.EndRow();
  }
  // Catches coarse nodes that no state names; the check inside the loop cannot see a missing tail.
  if (r.Rows() != nc)
    RaiseError("transfer: Coarse-index problem");
  R_aux = r.Build(n);
  return true;
}

bool TransferOperator::CreateEdgeRestriction(const StdVector<StdVector<UInt>>& edges,
                                             const StdVector<UInt>&,
                                             const Agglomerate& agglomerate) {
  const UInt nfe = edges.GetSize();
  const UInt nce = agglomerate.GetNumCoarseEdges();
  const StdVector<UInt>& nodeToCoarse = agglomerate.GetNodeToCoarse();
  const auto& nodeIndex = agglomerate.GetNodeIndex();
  const StdVector<StdVector<UInt>>& ceIndices = agglomerate.GetCoarseEdgeIndices();
  const StdVector<StdVector<UInt>>& ceNodes = agglomerate.GetCoarseEdgeNodes();
  // Coarse edge of an ordered pair of coarse nodes, with the sign of a fine
  // edge whose (second end, first end) lie in that pair.
  std::map<std::pair<UInt, UInt>, std::pair<UInt, Double>> byPair;
  for (UInt c = 0; c < nce; ++c) {
    // Both orders are entered so that one lookup yields edge and sign. For a coarse edge with
    // indices {4, 7}, a fine edge with its second end in 4 and its first end in 7 gets +1, the
    // reverse one -1.
    byPair[{ceIndices[c][0], ceIndices[c][1]}] = {c, 1.0};
    byPair[{ceIndices[c][1], ceIndices[c][0]}] = {c, -1.0};
  }
  auto coarseOf = [&](UInt e, UInt number) {
    const auto it = nodeIndex.find(number);
    if (it == nodeIndex.end())
      RaiseError("AMG: edge " << e << " names node number " << number
                 << ", which belongs to no row of the auxiliary matrix");
    return nodeToCoarse[it->second];
  };
  coarseEdges.Clear();
  coarseEdges.Resize(nce);
  for (UInt c = 0; c < nce; ++c)
    coarseEdges[c] = StdVector<UInt>{0, 0};
  // This pass records row and sign per fine edge and counts the row sizes; the entries are written
  // later, once the empty rows are known. NO_COARSE marks a fine edge that contributes no entry,
  // and its sign is never read.
  std::vector<UInt> rowOf(nfe, Agglomerate::NO_COARSE);
  std::vector<Double> signOf(nfe, 0.0);
  std::vector<UInt> rowSize(nce + 1, 0);
  for (UInt e = 0; e < nfe; ++e) {
    const UInt second = coarseOf(e, edges[e][1]), first = coarseOf(e, edges[e][0]);
    if (second == Agglomerate::NO_COARSE || first == Agglomerate::NO_COARSE)
      continue; // an end outside the coarse space: no coarse edge
    const auto it = byPair.find({second, first});
    if (it == byPair.end())
      continue; // both ends in one coarse node
    const auto [c, sign] = it->second;
    rowOf[e] = c;
    signOf[e] = sign;
    ++rowSize[c + 1];
    // The last fine edge of a coarse edge sets its orientation.
    if (sign > 0)
      coarseEdges[c] = StdVector<UInt>{ceNodes[c][0], ceNodes[c][1]};
    else
      coarseEdges[c] = StdVector<UInt>{ceNodes[c][1], ceNodes[c][0]};
  }
  // A coarse edge no fine edge maps onto (a coupling of two agglomerates
  // along no edge) would be an empty row of R and a degenerate edge of the
  // next level: it is left out.
  std::vector<UInt> renumber(nce, Agglomerate::NO_COARSE);
  StdVector<StdVector<UInt>> kept;
  for (UInt c = 0; c < nce; ++c)
    if (rowSize[c + 1] > 0) {
      // Numbers are given in ascending order of c, which the prefix sum over rowPtr below relies
      // on.
      renumber[c] = kept.GetSize();
      kept.Push_back(coarseEdges[c]);
    }
  // From here on, position in coarseEdges and row number in R are the same.
  coarseEdges = kept;
  const UInt rows = kept.GetSize();
  StdVector<UInt> rowPtr(rows + 1);
  rowPtr[0] = 0;
  // Row sizes 2, 0, 3, 1 renumber the coarse edges 0, 2, 3 as 0, 1, 2 and give rowPtr 0, 2, 5, 6.
  // Each kept row reads the start that the kept row before it has written.
  for (UInt c = 0; c < nce; ++c)
    if (renumber[c] != Agglomerate::NO_COARSE)
      rowPtr[renumber[c] + 1] = rowPtr[renumber[c]] + rowSize[c + 1];
  StdVector<UInt> colInd(rowPtr[rows]);
  StdVector<Double> values(rowPtr[rows]);
  // Write cursors, one per row, beginning at the row starts. They are a copy because rowPtr itself
  // must stay intact for SetFromCSR. Fine edges are visited in ascending order, so the columns of
  // each row come out sorted.
  std::vector<UInt> next(rowPtr.begin(), rowPtr.end() - 1);
  for (UInt e = 0; e < nfe; ++e)
    if (rowOf[e] != Agglomerate::NO_COARSE) {
      const UInt p = next[renumber[rowOf[e]]]++;
      colInd[p] = e;
      values[p] = signOf[e];
    }
  R = std::make_unique<CRS_Matrix<Double>>(rows, nfe, colInd.GetSize());
  R->SetFromCSR(rowPtr, colInd, values);
  return true;
}

void TransferOperator::GalerkinComplex(const CRS_Matrix<Complex>& A, StdVector<UInt>& rowPtr,
                                       StdVector<UInt>& colInd, StdVector<Complex>& values) const {
  if (!R)
    RaiseError("AMG: no edge restriction for the complex coarse operator");
  const UInt n = A.GetNumRows(), nnz = A.GetNnz();
  const UInt* rp = A.GetRowPointer();
  const UInt* ci = A.GetColPointer();
  const Complex* val = A.GetDataPointer();
  // R is real, so the product of a complex A splits into one product for the real parts and one
  // for the imaginary parts, both on A's own pattern.
  std::vector<Double> re(nnz), im(nnz);
  for (UInt k = 0; k < nnz; ++k) {
    re[k] = val[k].real();
    im[k] = val[k].imag();
  }
  const CRS_Matrix<Double> realPart(n, A.GetNumCols(), nnz, rp, ci, re.data());
  const CRS_Matrix<Double> imagPart(n, A.GetNumCols(), nnz, rp, ci, im.data());
  StdVector<UInt> rp2, ci2;
  StdVector<Double> vr, vi;
  CRS_Matrix<Double> scratch(0, 0, 0);
  scratch.MultTriple_MKL(realPart, *R, rowPtr, colInd, vr, 2, false);
  scratch.MultTriple_MKL(imagPart, *R, rp2, ci2, vi, 2, false);
  // The two results are joined entry by entry under the pattern of the real one; rp2 and ci2 are
  // not consulted. This needs both products to list the same positions in the same order, whatever
  // the values are.
  values.Resize(vr.GetSize());
  for (UInt k = 0; k < vr.GetSize(); ++k)
    values[k] = Complex(vr[k], vi[k]);
}

template <class T>
std::unique_ptr<CRS_Matrix<T>> SquareFromCSR(const StdVector<UInt>& rowPtr,
                                             const StdVector<UInt>& colInd,
                                             const StdVector<T>& values, CRS_SubFormat format) {
  // rowPtr must hold at least its leading 0: an empty one would wrap the unsigned n. The matrix is
  // square, so column indices have to stay below n too.
  const UInt n = rowPtr.GetSize() - 1;
  auto m = std::make_unique<CRS_Matrix<T>>(n, n, colInd.GetSize());
  m->SetFromCSR(rowPtr, colInd, values);
  // The conversion needs the entries in place, hence after SetFromCSR. A matrix that is to go into
  // Topology::Setup must get a format with the diagonal first in every row.
  m->ConvertToSubFormat(format);
  return m;
}

std::unique_ptr<CRS_Matrix<Double>> GalerkinProduct(const CRS_Matrix<Double>& B,
                                                    const CRS_Matrix<Double>& T, int mode,
                                                    CRS_SubFormat format) {
  if (mode != 1 && mode != 2)
    RaiseError("AMG: unknown Galerkin product type " << mode << " (1 or 2)");
  // Held in a named variable because the product is given just its view, which must stay valid
  // until the arrays are computed.
  const OrderedCsr t = OrderedView(T);
  return MatrixFromArrays(GalerkinArrays(OrderedView(B), t.view, mode), format);
}

// The template body is in this source file, so other sources can link only against the types
// instantiated here; a further value type needs its own line.
template std::unique_ptr<CRS_Matrix<Double>> SquareFromCSR(const StdVector<UInt>&,
                                                           const StdVector<UInt>&,
                                                           const StdVector<Double>&, CRS_SubFormat);
template std::unique_ptr<CRS_Matrix<Complex>> SquareFromCSR(const StdVector<UInt>&,
                                                            const StdVector<UInt>&,
                                                            const StdVector<Complex>&,
                                                            CRS_SubFormat);

} // namespace Tessaron
