/*
 * Groups the edges of a level by the node they meet at and corrects the solution group by group
 * with inverted dense blocks. SetupPatches builds the groups, Setup cuts each group's block out of
 * the matrix and stores its inverse, and Smooth applies the inverses to fresh residuals. The
 * patches have to exist before Setup, and the inverses belong to the matrix values Setup saw.
 * Smooth uses a work vector of the object, so calls on one smoother must not overlap.
 */
#include "VELAX/multigrid/AFWsmoother.hh"

#include <algorithm>
#include <unordered_map>

#include "General/Exception.hh"
#include "MatVec/Matrix.hh"

namespace Tessaron {

template <class T>
void AFWSmoother<T>::SetupPatches(const CRS_Matrix<Double>& auxMat,
                                  const StdVector<StdVector<UInt>>& edges,
                                  const StdVector<UInt>& nodeNumbers) {
  numEdges = int(edges.GetSize());
  numPatches = int(auxMat.GetNumRows());
  if (nodeNumbers.GetSize() != UInt(numPatches))
    RaiseError("AMG: " << nodeNumbers.GetSize() << " node numbers for an auxiliary matrix of "
               << numPatches << " rows");
  // Edges are entered in ascending order, so each patch lists its rows in ascending order too. A
  // node without edges gets an empty patch.
  std::unordered_map<UInt, StdVector<UInt>> byNode;
  for (UInt e = 0; e < edges.GetSize(); ++e)
    for (UInt end = 0; end < edges[e].GetSize(); ++end)
      byNode[edges[e][end]].Push_back(e);
  patches.Clear();
  patches.Resize(numPatches);
  for (int i = 0; i < numPatches; ++i) {
    const auto it = byNode.find(nodeNumbers[i]);
    if (it != byNode.end())
      patches[i] = it->second;
  }
}

template <class T>
bool AFWSmoother<T>::Setup(const StdMatrix& A) {
  const CRS_Matrix<T>& crs = SmootherMatrix<T>(A);
  if (crs.GetSubFormat() != LEX_DIAG_FIRST)
    RaiseError("AFW-Smoother: system matrix expected to be LEX_DIAG_FIRST");
  const SmootherRows<T> a = RowsOf<T>(A);
  const UInt rows = a.n;
  blockStart.assign(std::size_t(numPatches) + 1, 0);
  std::size_t maxSize = 0;
  for (int i = 0; i < numPatches; ++i) {
    const std::size_t d = patches[i].GetSize();
    // Running sum of squared patch sizes: patches of 3 and 2 edges give the starts 0, 9 and 13,
    // the last being the total length.
    blockStart[i + 1] = blockStart[i] + d * d;
    maxSize = std::max(maxSize, d);
  }
  invLocal.assign(blockStart[numPatches], T(0.0));
  residual.assign(maxSize, T(0.0));
  Matrix<T> block;
  for (int i = 0; i < numPatches; ++i) {
    const StdVector<UInt>& e = patches[i];
    const UInt d = e.GetSize();
    block.Resize(d, d);
    for (UInt k = 0; k < d; ++k) {
      if (e[k] >= rows)
        RaiseError("AFW-Smoother: edge " << e[k] << " is no row of the " << rows
                   << " rows of the system matrix");
      bool hasDiag = false;
      for (UInt p = a.rowPtr[e[k]]; p < a.rowPtr[e[k] + 1]; ++p)
        if (a.colInd[p] == e[k]) {
          block(k, k) = a.val[p];
          hasDiag = true;
          break;
        }
      if (!hasDiag)
        RaiseError("AFW-Smoother: the row of edge " << e[k] << " stores no diagonal entry");
      // Only the pairs with l > k are looked up, then mirrored; the entry at (e[l], e[k]) is never
      // read.
      for (UInt l = k + 1; l < d; ++l) {
        T v(0.0);
        crs.TryGetMatrixEntry(e[k], e[l], v);
        block(k, l) = block(l, k) = v;
      }
    }
    block.InvertLapack();
    std::copy(block.GetPointer(), block.GetPointer() + std::size_t(d) * d,
              invLocal.begin() + blockStart[i]);
  }
  this->isSetup = true;
  return true;
}

template <class T>
void AFWSmoother<T>::Smooth(const StdMatrix& A, const Vector<T>& rhs, Vector<T>& sol, int,
                            bool forceSetup) {
  if (!this->Prepare(A, forceSetup))
    return;
  const SmootherRows<T> a = RowsOf<T>(A);
  const T* b = rhs.GetPointer();
  T* x = sol.GetPointer();
  T* r = residual.data();
  for (int i = 0; i < numPatches; ++i) {
    const UInt* e = patches[i].GetPointer();
    const UInt d = patches[i].GetSize();
    for (UInt k = 0; k < d; ++k) {
      // Full row residual, including columns outside the patch, taken with the corrections of
      // earlier patches already in x.
      T s = b[e[k]];
      for (UInt p = a.rowPtr[e[k]]; p < a.rowPtr[e[k] + 1]; ++p)
        s -= a.val[p] * x[a.colInd[p]];
      r[k] = s;
    }
    // All residuals of the patch come from the sol before its correction.
    const T* inv = invLocal.data() + blockStart[i];
    // Adds the inverse block times the residual. With one edge, diagonal 4, b = 8 and x = 1 the
    // residual is 4, the correction 1, and x = 2 solves the row.
    for (UInt k = 0; k < d; ++k) {
      T c(0.0);
      for (UInt l = 0; l < d; ++l)
        c += inv[std::size_t(k) * d + l] * r[l];
      x[e[k]] += c;
    }
  }
}

template <class T>
void AFWSmoother<T>::Reset() {
  // With no patches counted, Setup would build no blocks, so SetupPatches has to run again before
  // the next Setup.
  numEdges = 0;
  numPatches = 0;
  this->isSetup = false;
}

template class AFWSmoother<Double>;
template class AFWSmoother<Complex>;

} // namespace Tessaron
