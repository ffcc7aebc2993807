/*
 * Applies a factor to selected rows of a solver's vectors, either while summing a norm or in
 * place. The row lists are sorted and freed of duplicates on construction, and both uses rely on
 * it: the norm walks list and vector side by side, and the in-place scaling would multiply a
 * repeated row twice. A plain vector is treated as block 0, so one map of rows serves both vector
 * kinds.
 */
#include "VELAX/solver/StoppingWeights.hh"

#include <algorithm>
#include <cmath>
#include <complex>

#include "General/Exception.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

namespace {

//! Block b of v: the vector itself when it is no block vector (b = 0 only).
const SingleVector& BlockOf(const BaseVector& v, UInt b) {
  if (const auto* blocks = dynamic_cast<const SBM_Vector*>(&v))
    return blocks->GetSubVector(b);
  if (b != 0)
    RaiseError("StoppingWeights: rows of block " << b << " given for an operand of one block");
  return dynamic_cast<const SingleVector&>(v);
}

SingleVector& BlockOf(BaseVector& v, UInt b) {
  return const_cast<SingleVector&>(BlockOf(static_cast<const BaseVector&>(v), b));
}

//! Sum of |w_i v_i|^2 over one block, rows the sorted weighed rows: one pass
//! in row order, the weighed rows scaled before they are squared.
template <class T>
Double BlockSquares(const Vector<T>& v, const std::vector<UInt>* rows, Double weight) {
  const T* d = v.GetPointer();
  const UInt n = v.GetSize();
  Double sum = 0.0;
  std::size_t k = 0;
  for (UInt i = 0; i < n; ++i) {
    // k moves only on a match, so an unsorted list would stall at its first row out of order. With
    // weight 0.1, row 1 listed and v = (3, 20) the sum is 9 + 4 = 13.
    if (k < rows->size() && (*rows)[k] == i) {
      // Scaling first avoids overflow: 1e160 squared is infinite, but weighed by 1e-12 it adds
      // 1e296.
      sum += std::norm(weight * d[i]);
      ++k;
    } else {
      sum += std::norm(d[i]);
    }
  }
  return sum;
}

Double Squares(const SingleVector& v, const std::vector<UInt>* rows, Double weight) {
  // The plain norm needs no concrete entry type, so only a non-empty list can lead to the refusal
  // below.
  if (rows == nullptr || rows->empty())
    return v.NormL2Squared();
  if (const auto* d = dynamic_cast<const Vector<Double>*>(&v))
    return BlockSquares(*d, rows, weight);
  if (const auto* c = dynamic_cast<const Vector<Complex>*>(&v))
    return BlockSquares(*c, rows, weight);
  RaiseError("StoppingWeights: a vector of entry type '"
             << MatrixEntryTypeEnum.ToString(v.GetEntryType()) << "' has no weighed norm");
}

} // namespace

StoppingWeights::StoppingWeights(std::map<UInt, std::vector<UInt>> rows, Double weight)
    : rows_(std::move(rows)), weight_(weight) {
  for (auto& [block, list] : rows_) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

Double StoppingWeights::Norm(const BaseVector& v) const {
  const auto* blocks = dynamic_cast<const SBM_Vector*>(&v);
  const UInt numBlocks = blocks ? blocks->GetSize() : 1;
  Double sum = 0.0;
  for (UInt b = 0; b < numBlocks; ++b) {
    if (blocks && blocks->GetBlock(b) == nullptr)
      continue;
    const auto it = rows_.find(b);
    sum += Squares(BlockOf(v, b), it == rows_.end() ? nullptr : &it->second, weight_);
  }
  // The root is taken once, over the squares of all blocks.
  return std::sqrt(sum);
}

void StoppingWeights::Weigh(BaseVector& v) const {
  for (const auto& [b, list] : rows_) {
    if (list.empty())
      continue;
    SingleVector& block = BlockOf(v, b);
    const bool real = block.GetEntryType() == DOUBLE;
    for (UInt i : list) {
      if (i >= block.GetSize())
        RaiseError("StoppingWeights: row " << i << " of block " << b << " lies outside its "
                   << block.GetSize() << " rows");
      if (real) {
        Double x;
        block.GetEntry(i, x);
        block.SetEntry(i, weight_ * x);
      } else {
        Complex x;
        block.GetEntry(i, x);
        block.SetEntry(i, weight_ * x);
      }
    }
  }
}

} // namespace Tessaron
