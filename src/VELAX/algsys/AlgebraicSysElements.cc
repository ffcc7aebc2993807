// Element input: element matrices (with static condensation), element and
// function right-hand sides, nodal loads and Dirichlet values. The element
// matrix calls run from several threads at once: each works in its own
// slot of the per-thread buffers and adds into the matrices atomically.

#include <cmath>
#include <cstdlib>

#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"

namespace Tessaron {

namespace {

// Written as a negated comparison so that NaN counts as non-zero and is passed on instead of being
// dropped silently.
bool IsNonZero(Double v) { return !(v == 0.0); }
bool IsNonZero(const Complex& v) { return IsNonZero(v.real()) || IsNonZero(v.imag()); }

const BaseDriver& Driver() {
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  if (!driver)
    RaiseError("A multiharmonic system needs an analysis driver, but the domain has none");
  return *driver;
}

} // namespace

void AlgebraicSys::CheckElementSize(UInt numRows, UInt numCols, UInt numRowEqns, UInt numColEqns) {
  if (numRows != numRowEqns)
    RaiseError("dummy1 " << numRowEqns << " : eMat " << numRows);
  if (numCols != numColEqns)
    RaiseError("dummy2 " << numColEqns << " : eMat " << numCols);
}

// Splits the equations of an element by block into free and Dirichlet ones. Each pair of lists
// runs in parallel: the position in the element matrix and the zero-based index in the matrix or
// the handler.
void AlgebraicSys::ClassifyEntries(const StdVector<UInt>& blockBuf, const StdVector<UInt>& indexBuf,
                                   BlockLists& freePos, BlockLists& freeIdx, BlockLists& fixedPos,
                                   BlockLists& fixedIdx) {
  for (UInt k = 0; k < blockBuf.GetSize(); ++k) {
    const UInt b = blockBuf[k], r = indexBuf[k];
    // Row indices start at 1, and 0 means that the entry has no equation.
    if (r == 0)
      continue;
    const UInt last = LastFree(b);
    // Within a block the free rows come first and the Dirichlet rows follow. With last = 10, row
    // 10 becomes free index 9 and row 11 becomes Dirichlet index 0.
    if (r > last) {
      fixedIdx[b].Push_back(r - last - 1);
      fixedPos[b].Push_back(k);
    } else {
      freeIdx[b].Push_back(r - 1);
      freePos[b].Push_back(k);
    }
  }
}

// Expects the block and index buffers of the slot to be filled already. The lists are reused from
// element to element, so they must be emptied first or entries of the previous element would be
// scattered again.
void AlgebraicSys::ClassifyElement(UInt slot) {
  for (auto* lists : {&freeRowPos, &freeRowIdx, &fixedRowPos, &fixedRowIdx, &freeColPos,
                      &freeColIdx, &fixedColPos, &fixedColIdx})
    for (StdVector<UInt>& list : (*lists)[slot])
      list.Clear(true);
  ClassifyEntries(rowBlockBuf[slot], rowIndexBuf[slot], freeRowPos[slot], freeRowIdx[slot],
                  fixedRowPos[slot], fixedRowIdx[slot]);
  ClassifyEntries(colBlockBuf[slot], colIndexBuf[slot], freeColPos[slot], freeColIdx[slot],
                  fixedColPos[slot], fixedColIdx[slot]);
}

// Adds the part of an element that belongs to one block pair. i and j name the target block, while
// li and lj name the lists to read. They agree in the ordinary case, but in the harmonic case
// lists 0 serve every target block.
template <class T>
void AlgebraicSys::ScatterBlockPair(FEMatrixType type, const SBM_Matrix& target,
                                    const Matrix<T>& elemMat, UInt i, UInt j, UInt li, UInt lj,
                                    UInt slot, bool setCounterPart) {
  const StdVector<UInt>& rPos = freeRowPos[slot][li];
  const StdVector<UInt>& rIdx = freeRowIdx[slot][li];
  const StdVector<UInt>& cPos = freeColPos[slot][lj];
  const StdVector<UInt>& cIdx = freeColIdx[slot][lj];
  const StdVector<UInt>& frPos = fixedRowPos[slot][li];
  const StdVector<UInt>& frIdx = fixedRowIdx[slot][li];
  const StdVector<UInt>& fcPos = fixedColPos[slot][lj];
  const StdVector<UInt>& fcIdx = fixedColIdx[slot][lj];
  StdMatrix* a = target.GetPointer(i, j);
  const UInt nr = rIdx.GetSize(), nc = cIdx.GetSize();
  // The pointer is null for blocks that were not created, such as those below the diagonal with
  // symmetric couplings. The size tests also keep &rIdx[0] and &cIdx[0] from indexing empty lists.
  if (a && nr > 0 && nc > 0) {
    // The block of the free rows and columns, added as one block so that
    // the matrix finds the positions row by row.
    StdVector<T>& block = BlockValues(slot, T());
    block.Resize(nr * nc);
    for (UInt p = 0; p < nr; ++p)
      for (UInt q = 0; q < nc; ++q)
        block[p * nc + q] = elemMat(rPos[p], cPos[q]);
    a->AddToMatrixBlock(nr, &rIdx[0], nc, &cIdx[0], &block[0], false);
    // The counterpart is added only where rows and columns lie in the same block.
    if (i == j && setCounterPart)
      a->AddToMatrixBlock(nr, &rIdx[0], nc, &cIdx[0], &block[0], true);
  }
  // The free-row, Dirichlet-column couplings go to the handler whether the
  // block is present or not.
  for (UInt p = 0; p < rIdx.GetSize(); ++p)
    for (UInt q = 0; q < fcIdx.GetSize(); ++q)
      idbcHandler->AddWeightFixedToFree(type, i, j, rIdx[p], fcIdx[q], elemMat(rPos[p], fcPos[q]));
  // For the counterpart the roles swap: Dirichlet rows of the element act as columns, so the free
  // column index comes first while the value is still read at (row, column).
  if (i == j && setCounterPart)
    for (UInt p = 0; p < frIdx.GetSize(); ++p)
      for (UInt q = 0; q < cIdx.GetSize(); ++q)
        idbcHandler->AddWeightFixedToFree(type, j, i, cIdx[q], frIdx[p], elemMat(frPos[p], cPos[q]));
}

// Eliminates the unknowns of the last block from the element matrix. The remaining blocks become
// K_ij - K_il * inv(K_ll) * K_lj, and the last diagonal block is replaced by its inverse. With
// single numbers K_ij = 5, K_il = K_lj = 2 and K_ll = 4, the inverse is 0.25 and the result 5 - 2
// * 0.25 * 2 = 4.
template <class T>
void AlgebraicSys::CondenseElement(Matrix<T>& elemMat, UInt slot) {
  const UInt n = numBlocks, l = n - 1;
  const BlockLists& rows = freeRowPos[slot];
  const BlockLists& cols = freeColPos[slot];
  // The blocks are copied out first, so writing results back into elemMat cannot disturb later
  // products.
  StdVector<StdVector<Matrix<T>>> k(n);
  for (UInt i = 0; i < n; ++i) {
    k[i].Resize(n);
    for (UInt j = 0; j < n; ++j)
      elemMat.ExtractSubMatrix(k[i][j], rows[i], cols[j]);
  }
  Matrix<T>& inner = k[l][l];
  inner.InvertLapack();
  elemMat.InsertSubMatrix(inner, rows[l], cols[l]);
  // Both loops stop before l, which leaves the coupling blocks K_il and K_lj in the element matrix
  // at their original values.
  for (UInt i = 0; i < l; ++i)
    for (UInt j = 0; j < l; ++j) {
      Matrix<T> t(inner.GetNumRows(), k[l][j].GetNumCols());
      inner.MultBlas(k[l][j], t, false, false, T(1.0), T(0.0));
      // The factors -1 and 1 subtract the product from the block already held in k[i][j].
      k[i][l].MultBlas(t, k[i][j], false, false, T(-1.0), T(1.0));
      elemMat.InsertSubMatrix(k[i][j], rows[i], cols[j]);
    }
}

// Maps the equations to blocks and rows, sorts them into free and Dirichlet ones, condenses if
// required and then scatters every block pair. The mapping has to come before the classification,
// which reads the buffers it fills.
template <class T>
void AlgebraicSys::SetElementMatrixImpl(FEMatrixType type, const Matrix<T>& elemMat, UInt rowFct,
                                        const StdVector<int>& rowEqns, UInt colFct,
                                        const StdVector<int>& colEqns, bool setCounterPart,
                                        bool skipCondensation, bool sameEqns) {
  CheckElementSize(elemMat.GetNumRows(), elemMat.GetNumCols(), rowEqns.GetSize(),
                   colEqns.GetSize());
  const SBM_Matrix* target = GetMatrix(type);
  if (!target)
    RaiseError("AlgebraicSys::SetElementMatrix: the system has no matrix of type '"
               << FEMatrixTypeEnum.ToString(type) << "'");
  // Each thread gets its own slot, and all scratch lists of this call are indexed by it, so
  // concurrent calls do not overwrite each other's work.
  const UInt slot = freeRowPos.GetIndex(-1);
  StdVector<UInt>& rowBlocks = rowBlockBuf[slot];
  StdVector<UInt>& rowIdx = rowIndexBuf[slot];
  StdVector<UInt>& colBlocks = colBlockBuf[slot];
  StdVector<UInt>& colIdx = colIndexBuf[slot];
  MapEqnsToSBMIndices(rowFct, rowEqns, rowBlocks, rowIdx);
  // With sameEqns the row mapping is reused for the columns, and colFct and colEqns no longer
  // influence where entries go, so the caller must pass identical equations.
  if (sameEqns) {
    colBlocks = rowBlocks;
    colIdx = rowIdx;
  } else {
    MapEqnsToSBMIndices(colFct, colEqns, colBlocks, colIdx);
  }
  ClassifyElement(slot);

  const Matrix<T>* scattered = &elemMat;
  Matrix<T> condensed;
  // An element without free unknowns in the last block has nothing to eliminate, and the inversion
  // would get an empty matrix. The condensation works on a copy because the caller's matrix is
  // const.
  if (staticCondensation && !skipCondensation && freeRowPos[slot][numBlocks - 1].GetSize() > 0) {
    condensed = elemMat;
    CondenseElement(condensed, slot);
    scattered = &condensed;
  }
  for (UInt i = 0; i < numBlocks; ++i)
    for (UInt j = 0; j < numBlocks; ++j)
      ScatterBlockPair(type, *target, *scattered, i, j, i, j, slot, setCounterPart);
}

void AlgebraicSys::SetElementMatrix(FEMatrixType type, const Matrix<Double>& elemMat, UInt rowFct,
                                    const StdVector<int>& rowEqns, UInt colFct,
                                    const StdVector<int>& colEqns, bool setCounterPart,
                                    bool skipCondensation, bool sameEqns) {
  SetElementMatrixImpl(type, elemMat, rowFct, rowEqns, colFct, colEqns, setCounterPart,
                       skipCondensation, sameEqns);
}

void AlgebraicSys::SetElementMatrix(FEMatrixType type, const Matrix<Complex>& elemMat, UInt rowFct,
                                    const StdVector<int>& rowEqns, UInt colFct,
                                    const StdVector<int>& colEqns, bool setCounterPart,
                                    bool skipCondensation, bool sameEqns) {
  SetElementMatrixImpl(type, elemMat, rowFct, rowEqns, colFct, colEqns, setCounterPart,
                       skipCondensation, sameEqns);
}

// Adds one element matrix to several harmonic blocks. Each code packs a block pair as row * h +
// column: with h = 5, code 13 means row 13 / 5 = 2 and column 13 % 5 = 3.
void AlgebraicSys::SetElementMatrix_MultHarm(FEMatrixType type, const Matrix<Complex>& elemMat,
                                             UInt rowFct, const StdVector<int>& rowEqns,
                                             UInt colFct, const StdVector<int>& colEqns,
                                             bool setCounterPart,
                                             const StdVector<UInt>& harmCouplings) {
  if (rowFct != colFct)
    RaiseError("AlgebraicSys::SetElementMatrix_MultHarm function Id's don't match!");
  const UInt h = Driver().GetNumHarmonicBlocks();
  CheckElementSize(elemMat.GetNumRows(), elemMat.GetNumCols(), rowEqns.GetSize(),
                   colEqns.GetSize());
  SBM_Matrix* target = GetMatrix(type);
  if (!target)
    RaiseError("AlgebraicSys::SetElementMatrix_MultHarm: the system has no matrix of type '"
               << FEMatrixTypeEnum.ToString(type) << "'");
  // All codes are checked before anything is added, so a bad code leaves the matrix unchanged. The
  // test h == 0 stands first to avoid a division by zero.
  for (UInt code : harmCouplings)
    if (h == 0 || code / h >= target->GetNumRows() || code % h >= target->GetNumCols())
      RaiseError("AlgebraicSys::SetElementMatrix_MultHarm: harmonic coupling code " << code
                 << " addresses no block of the " << h << " harmonic blocks");
  const UInt slot = freeRowPos.GetIndex(-1);
  MapEqnsToHarmonicRows(rowFct, rowEqns, rowBlockBuf[slot], rowIndexBuf[slot]);
  MapEqnsToHarmonicRows(colFct, colEqns, colBlockBuf[slot], colIndexBuf[slot]);
  ClassifyElement(slot);
  // The element is classified once, and the same lists are used for all couplings because the
  // harmonic blocks share one numbering.
  for (UInt code : harmCouplings)
    ScatterBlockPair(type, *target, elemMat, code / h, code % h, 0, 0, slot, setCounterPart);
}

template <class T>
void AlgebraicSys::SetElementRHSImpl(const Vector<T>& elemVec, UInt fct, const StdVector<int>& eqns,
                                     int harmonic) {
  const UInt slot = rowBlockBuf.GetIndex(-1);
  StdVector<UInt>& blockBuf = rowBlockBuf[slot];
  StdVector<UInt>& rowBuf = rowIndexBuf[slot];
  MapEqnsToSBMIndices(fct, eqns, blockBuf, rowBuf);
  const bool oneValue = elemVec.GetSize() == 1;
  if (!oneValue && elemVec.GetSize() < eqns.GetSize())
    RaiseError("AlgebraicSys::SetElementRHS: element vector of " << elemVec.GetSize()
               << " entries for " << eqns.GetSize() << " equations");
  if (!isMultHarm) {
    for (UInt k = 0; k < blockBuf.GetSize(); ++k) {
      const UInt b = blockBuf[k], r = rowBuf[k];
      SingleVector& target = rhs->GetSubVector(b);
      // Rows without an equation and Dirichlet rows take no load. In this branch a vector with a
      // single entry gives that value to every equation, and the atomic addition lets several
      // threads load the same row.
      if (r != 0 && r <= LastFree(b))
        target.AddToEntryAtomic(r - 1, elemVec[oneValue ? 0 : k]);
    }
    return;
  }
  const BaseDriver& driver = Driver();
  // A real signal has conjugate coefficients at +n and -n, so each side gets half the amplitude: 4
  // + 2i adds 2 + 1i to the plus block and 2 - 1i to the minus block. For harmonic 0 both are the
  // same block, and a real load of 6 arrives as 3 + 3.
  SingleVector& plus = rhs->GetSubVector(driver.GetHarmonicBlock(harmonic));
  SingleVector& minus = rhs->GetSubVector(driver.GetHarmonicBlock(-harmonic));
  if (plus.GetEntryType() != COMPLEX || minus.GetEntryType() != COMPLEX)
    RaiseError("This error when filling the multiharm rhs should not happen");
  for (UInt k = 0; k < blockBuf.GetSize(); ++k) {
    const UInt b = blockBuf[k], r = rowBuf[k];
    const Complex v = Complex(elemVec[k]) * 0.5;
    if (r != 0 && r <= LastFree(b) && IsNonZero(elemVec[k])) {
      plus.AddToEntry(r - 1, v);
      minus.AddToEntry(r - 1, std::conj(v));
    }
  }
}

// The harmonic is handed on by value, so the caller's variable is not changed, and it matters only
// for a multiharmonic system.
void AlgebraicSys::SetElementRHS(const Vector<Double>& elemVec, UInt fct,
                                 const StdVector<int>& eqns, int& harmonic) {
  SetElementRHSImpl(elemVec, fct, eqns, harmonic);
}

void AlgebraicSys::SetElementRHS(const Vector<Complex>& elemVec, UInt fct,
                                 const StdVector<int>& eqns, int& harmonic) {
  SetElementRHSImpl(elemVec, fct, eqns, harmonic);
}

// Adds a vector ordered by the function's own equations: entry k goes to the k-th pair of block
// and row. A longer vector is accepted and its surplus ignored, while a shorter one raises an
// error before anything is added.
template <class T>
void AlgebraicSys::SetFncRHSImpl(const Vector<T>& vec, UInt fct) {
  if (isMultHarm)
    RaiseError("AlgebraicSys::SetFncRHS cannot handle multiharmonic case yet!");
  StdVector<UInt> blockOf, rowOf;
  GetFctSBMIndices(fct, blockOf, rowOf);
  if (vec.GetSize() < rowOf.GetSize())
    RaiseError("AlgebraicSys::SetFncRHS: vector of " << vec.GetSize() << " entries for the "
               << rowOf.GetSize() << " equations of function " << fct);
  for (UInt k = 0; k < rowOf.GetSize(); ++k) {
    const UInt b = blockOf[k], r = rowOf[k];
    if (r != 0 && r <= LastFree(b))
      rhs->GetSubVector(b).AddToEntry(r - 1, vec[k]);
  }
}

void AlgebraicSys::SetFncRHS(const Vector<Double>& vec, UInt fct) { SetFncRHSImpl(vec, fct); }
void AlgebraicSys::SetFncRHS(const Vector<Complex>& vec, UInt fct) { SetFncRHSImpl(vec, fct); }

// Adds to the existing entry, so repeated loads on one equation sum up. A load on a Dirichlet
// equation or on no equation is ignored without an error.
template <class T>
void AlgebraicSys::SetNodeRHSImpl(const T& value, UInt fct, int eqn) {
  if (isMultHarm)
    RaiseError("AlgebraicSys::SetNodeRHS cannot handle multiharmonic case yet!");
  CheckFct(fct, "SetNodeRHS");
  UInt b, r;
  MapEqn(fct, eqn, b, r);
  if (r != 0 && r <= LastFree(b))
    rhs->GetSubVector(b).AddToEntry(r - 1, value);
}

void AlgebraicSys::SetNodeRHS(Double value, UInt fct, int eqn) { SetNodeRHSImpl(value, fct, eqn); }
void AlgebraicSys::SetNodeRHS(const Complex& value, UInt fct, int eqn) {
  SetNodeRHSImpl(value, fct, eqn);
}

// Equation 0 means that there is nothing to prescribe. In contrast to the load methods, which skip
// equations of the wrong kind, a free equation raises an error here.
template <class T>
void AlgebraicSys::SetDirichletImpl(UInt fct, int eqn, const T& value) {
  if (eqn == 0)
    return;
  CheckFct(fct, "SetDirichlet");
  // The equation number may be negative. Its sign is dropped for the comparison with the last free
  // equation, while MapEqn receives the signed number.
  const UInt e = UInt(std::abs(eqn));
  UInt b, r;
  MapEqn(fct, eqn, b, r);
  if (e <= fctLastFreeEqn[fct] || r == 0)
    RaiseError("AlgebraicSys::SetDirichlet: equation " << e << " of function " << fct
               << " is no Dirichlet equation (its last free equation is "
               << fctLastFreeEqn[fct] << ")");
  // The row goes to the handler as mapped, counted from 1 and including the free rows, whereas
  // AddWeightFixedToFree takes zero-based Dirichlet indices.
  idbcHandler->SetIDBC(b, r, value);
}

void AlgebraicSys::SetDirichlet(UInt fct, int eqn, const Double& value) {
  SetDirichletImpl(fct, eqn, value);
}
void AlgebraicSys::SetDirichlet(UInt fct, int eqn, const Complex& value) {
  SetDirichletImpl(fct, eqn, value);
}

// Sets the value for a harmonic and its conjugate for the opposite one. The block found by MapEqn
// is not used, since the harmonic alone decides the block.
template <class T>
void AlgebraicSys::SetDirichletMultHarmImpl(UInt fct, int eqn, const T& value, int harmonic) {
  if (eqn == 0)
    return;
  CheckFct(fct, "SetDirichlet_MultHarm");
  UInt b, r;
  MapEqn(fct, eqn, b, r);
  // Harmonic 0 keeps the full value because here values are set and not added up, unlike the two
  // half loads in SetElementRHSImpl.
  const Complex v = harmonic != 0 ? Complex(value) * 0.5 : Complex(value);
  // Harmonic 0 sits in the middle block. With 5 blocks m is 2, so harmonic 1 addresses blocks 3
  // and 1.
  const int m = int(Driver().GetNumHarmonicBlocks() / 2);
  // Testing both signs also bounds the upper index, because if neither is negative, neither
  // exceeds 2 * m. With m = 2, harmonic 3 fails as 2 - 3 = -1, before the cast to UInt could wrap
  // it.
  if (m + harmonic < 0 || m - harmonic < 0)
    RaiseError("AlgebraicSys::SetDirichlet_MultHarm: harmonic " << harmonic
               << " lies outside the " << 2 * m + 1 << " harmonic blocks");
  idbcHandler->SetIDBC(UInt(m + harmonic), r, v);
  idbcHandler->SetIDBC(UInt(m - harmonic), r, std::conj(v));
}

void AlgebraicSys::SetDirichlet_MultHarm(UInt fct, int eqn, const Double& value, int& harmonic) {
  SetDirichletMultHarmImpl(fct, eqn, value, harmonic);
}
void AlgebraicSys::SetDirichlet_MultHarm(UInt fct, int eqn, const Complex& value, int& harmonic) {
  SetDirichletMultHarmImpl(fct, eqn, value, harmonic);
}

} // namespace Tessaron
