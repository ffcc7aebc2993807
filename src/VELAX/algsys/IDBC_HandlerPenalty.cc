/*
 * Imposes Dirichlet values by penalty: the rows stay in the system, and a huge diagonal with a
 * matching right-hand side pulls each one to its value. SetIDBC registers a row when first named
 * and stores its value. AdaptSystemMatrix then derives the penalty from the assembled diagonal,
 * and AddIDBCToRHS multiplies the stored values by that same penalty. The matrix must be adapted
 * before the right-hand side is set, since the penalty starts at zero. Rows arrive 1-based, while
 * positions in the value vectors and matrix indices are 0-based.
 */
#include "VELAX/algsys/IDBC_HandlerPenalty.hh"

#include <cmath>

#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Matrix.hh"

namespace Tessaron {

namespace {

Double Magnitude(const Double& v) { return std::fabs(v); }
Double Magnitude(const Complex& v) { return std::sqrt(v.real() * v.real() + v.imag() * v.imag()); }

} // namespace

template <class T>
IDBC_HandlerPenalty<T>::IDBC_HandlerPenalty(StdVector<UInt> blockNumFixed)
    : entryType_(IsComplexV<T> ? COMPLEX : DOUBLE), blockNumFixed_(blockNumFixed) {
  const UInt n = blockNumFixed.GetSize();
  idbcValues_ = std::make_unique<SBM_Vector>(n, NO_ENTRY_TYPE);
  oldIdbcValues_ = std::make_unique<SBM_Vector>(n, NO_ENTRY_TYPE);
  for (UInt b = 0; b < n; ++b)
    if (blockNumFixed[b] != 0) {
      // A block without Dirichlet equations gets no value vector; AddIDBCToRHS and SetIDBCInSol
      // test for that gap.
      idbcValues_->SetSubVector(GenerateVectorObject(entryType_, blockNumFixed[b]), b);
      oldIdbcValues_->SetSubVector(GenerateVectorObject(entryType_, blockNumFixed[b]), b);
    }
}

template <class T>
IDBC_HandlerPenalty<T>::~IDBC_HandlerPenalty() = default;

template <class T>
void IDBC_HandlerPenalty<T>::SetIDBC(UInt sbmBlock, UInt row, const T& value) {
  std::map<UInt, UInt>& positions = fixedPositions_[sbmBlock];
  auto it = positions.find(row);
  if (it == positions.end()) {
    // The value vector of the block has room for its Dirichlet equations only.
    const UInt room = sbmBlock < blockNumFixed_.GetSize() ? blockNumFixed_[sbmBlock] : 0;
    if (positions.size() >= room)
      RaiseError("IDBC_HandlerPenalty::SetIDBC: sbmBlock #" << sbmBlock << " has " << room
                 << " Dirichlet equations, row " << row << " would be one more");
    // The new position is the current length of the row list, which keeps fixedEqns_,
    // fixedPositions_ and the value vectors in step. Rows 7, 3, 7 get positions 0, 1, 0: the
    // repeated row only overwrites its value and takes no room.
    StdVector<UInt>& rows = fixedEqns_[sbmBlock];
    it = positions.emplace(row, rows.GetSize()).first;
    rows.Push_back(row);
  }
  idbcValues_->GetSubVector(sbmBlock).SetEntry(it->second, value);
}

template <class T>
T IDBC_HandlerPenalty<T>::ValueAt(UInt b, UInt j, bool deltaIDBC) const {
  T v, old;
  idbcValues_->GetSubVector(b).GetEntry(j, v);
  if (deltaIDBC) {
    oldIdbcValues_->GetSubVector(b).GetEntry(j, old);
    v -= old;
  }
  return v;
}

template <class T>
void IDBC_HandlerPenalty<T>::GetIDBC(UInt sbmBlock, UInt row, T& value, bool deltaIDBC) const {
  const auto block = fixedPositions_.find(sbmBlock);
  if (block != fixedPositions_.end()) {
    const auto it = block->second.find(row);
    if (it != block->second.end()) {
      value = ValueAt(sbmBlock, it->second, deltaIDBC);
      return;
    }
  }
  RaiseError("Index " << row << " in sbmBlock #" << sbmBlock << " is no Dirichlet entry");
}

template <class T>
void IDBC_HandlerPenalty<T>::UpdateOldIDBC() {
  // Add accumulates, so the old values are cleared first to make this a plain copy.
  oldIdbcValues_->Init();
  oldIdbcValues_->Add(*idbcValues_);
}

template <class T>
void IDBC_HandlerPenalty<T>::ResetIDBC() {
  // Only the values go to zero; the registered rows, their positions and the penalty stay.
  idbcValues_->Init();
  oldIdbcValues_->Init();
}

template <class T>
void IDBC_HandlerPenalty<T>::AdaptSystemMatrix(SBM_Matrix& sysMat) {
  // The largest diagonal magnitude, leaving out Dirichlet rows that already
  // hold the penalty: a repeated call keeps the penalty instead of raising
  // it by 1e12 each time.
  Double maxDiag = 0.0;
  const UInt n = std::min(sysMat.GetNumRows(), sysMat.GetNumCols());
  for (UInt i = 0; i < n; ++i) {
    const StdMatrix* block = sysMat.GetPointer(i, i);
    if (block == nullptr)
      continue;
    const auto positions = fixedPositions_.find(i);
    for (UInt r = 0; r < block->GetNumRows(); ++r) {
      T d;
      block->GetDiagEntry(r, d);
      const Double a = Magnitude(d);
      // The exact comparison works because the previous call wrote this very number. With free
      // diagonals 2 and 4 and a Dirichlet diagonal 3, the first call sets 4e12; the second skips
      // that entry, finds 4 again and arrives at the same 4e12.
      const bool penalised = penaltyValue_ != 0.0 && a == penaltyValue_ &&
                             positions != fixedPositions_.end() && positions->second.count(r + 1);
      if (!penalised && a > maxDiag)
        maxDiag = a;
    }
  }
  penaltyValue_ = maxDiag * IDBC_PENALTY_FACTOR;
  for (UInt i = 0; i < sysMat.GetNumRows(); ++i) {
    const auto rows = fixedEqns_.find(i);
    StdMatrix* block = i < sysMat.GetNumCols() ? sysMat.GetPointer(i, i) : nullptr;
    if (rows == fixedEqns_.end() || block == nullptr)
      continue;
    for (UInt r : rows->second)
      block->SetDiagEntry(r - 1, T(penaltyValue_));
  }
}

template <class T>
void IDBC_HandlerPenalty<T>::AddIDBCToRHS(SBM_Vector& rhs, bool deltaIDBC) {
  for (UInt b = 0; b < rhs.GetSize(); ++b) {
    const auto rows = fixedEqns_.find(b);
    if (rows == fixedEqns_.end() || rows->second.GetSize() == 0 || rhs.GetBlock(b) == nullptr ||
        b >= idbcValues_->GetSize() || idbcValues_->GetBlock(b) == nullptr)
      continue;
    // Entries are assigned, not added, so whatever was assembled into a Dirichlet row is replaced.
    // With penalty 4e12 and value 0.5 the entry becomes 2e12.
    SingleVector& target = rhs.GetSubVector(b);
    for (UInt j = 0; j < rows->second.GetSize(); ++j)
      target.SetEntry(rows->second[j] - 1, T(penaltyValue_) * ValueAt(b, j, deltaIDBC));
  }
}

// Writes the values without the penalty, so the solution holds them exactly and not just to the
// accuracy of the solve.
template <class T>
void IDBC_HandlerPenalty<T>::SetIDBCInSol(SBM_Vector& sol, bool deltaIDBC) {
  for (UInt b = 0; b < sol.GetSize(); ++b) {
    const auto rows = fixedEqns_.find(b);
    if (rows == fixedEqns_.end() || b >= idbcValues_->GetSize() ||
        idbcValues_->GetBlock(b) == nullptr)
      continue;
    SingleVector& target = sol.GetSubVector(b);
    for (UInt j = 0; j < rows->second.GetSize(); ++j)
      target.SetEntry(rows->second[j] - 1, ValueAt(b, j, deltaIDBC));
  }
}

template <class T>
void IDBC_HandlerPenalty<T>::PrintIDBCVector() {
  RaiseError("Not implemented here");
}

template class IDBC_HandlerPenalty<Double>;
template class IDBC_HandlerPenalty<Complex>;

} // namespace Tessaron
