/*
 * Does arithmetic, assignment and output on a vector split into blocks by passing the work to the
 * single vector at each block index. Arithmetic operands first go through Narrow, and the block
 * helpers then decide what a missing block means: nothing to do, or an error. numBlocks_ bounds
 * the loops and must match the slots in blocks_, which hold null where a block is absent. The
 * destructor frees blocks only when ownsBlocks_ is set, and operations that would replace or drop
 * blocks refuse a weak view.
 */
#include "MatVec/SBM_Vector.hh"

#include <cmath>

#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

namespace {

// Name of an entry type for messages; a type without a name shows its number.
std::string EntryTypeName(MatrixEntryType type) {
  if (MatrixEntryTypeEnum.Has(type))
    return MatrixEntryTypeEnum.ToString(type);
  return std::to_string(static_cast<int>(type));
}

} // namespace

SBM_Vector::SBM_Vector(UInt numBlocks, MatrixEntryType type) : entryType_(type) {
  // Null slots and numBlocks_ come first because the cleanup below walks numBlocks_ slots, and
  // deleting null is harmless where deleting an unset pointer is not.
  blocks_.Resize(numBlocks, nullptr);
  numBlocks_ = numBlocks;
  if (type == MatrixEntryType(0))
    return;
  try {
    for (UInt i = 0; i < numBlocks; ++i)
      blocks_[i] = GenerateVectorObject(type, 0);
  } catch (...) {
    // A constructor that throws never reaches its destructor, so the blocks made so far are freed
    // here.
    DeleteBlocks(0);
    throw;
  }
}

SBM_Vector::SBM_Vector(MatrixEntryType type) : entryType_(type) {}

SBM_Vector::SBM_Vector(const SBM_Vector& src, UInt numBlocks)
    : BaseVector(), ownsBlocks_(false), entryType_(src.entryType_) {
  if (numBlocks > src.numBlocks_)
    RaiseError("A weak copy cannot view " << numBlocks << " blocks of a SBM-vector with "
               << src.numBlocks_ << " blocks");
  blocks_.Resize(numBlocks, nullptr);
  for (UInt i = 0; i < numBlocks; ++i)
    blocks_[i] = src.blocks_[i];
  numBlocks_ = numBlocks;
}

SBM_Vector::~SBM_Vector() {
  if (ownsBlocks_)
    DeleteBlocks(0);
}

// Nulls each slot after the delete, so a later pass cannot free the same block twice. It does not
// look at ownsBlocks_; callers must have made sure that the blocks are theirs.
void SBM_Vector::DeleteBlocks(UInt from) {
  for (UInt i = from; i < numBlocks_; ++i) {
    delete blocks_[i];
    blocks_[i] = nullptr;
  }
}

void SBM_Vector::CheckIndex(UInt i) const {
  if (i >= numBlocks_)
    RaiseError("Sub-vector index " << i << " is out of range for a SBM-vector with "
               << numBlocks_ << " blocks");
}

// Keeps the leading blocks: going from 2 to 4 keeps blocks 0 and 1 and adds 2 and 3, going from 4
// to 2 deletes 2 and 3. Added slots stay null when the entry type is 0. Asking for the current
// size succeeds even on a weak view.
void SBM_Vector::Resize(UInt n) {
  if (n == numBlocks_)
    return;
  if (!ownsBlocks_)
    RaiseError("As this is a weak copy of a SBM-vector, I refuse to change the size");
  const UInt keep = std::min(numBlocks_, n);
  // The tail must go while its pointers are still in blocks_; after the resize they would be lost.
  DeleteBlocks(keep);
  blocks_.Resize(n);
  for (UInt i = keep; i < n; ++i)
    blocks_[i] = nullptr;
  // Set before the new blocks are generated: if one cannot be made, the remaining slots are null
  // and the destructor still works.
  numBlocks_ = n;
  if (entryType_ != MatrixEntryType(0))
    for (UInt i = keep; i < n; ++i)
      blocks_[i] = GenerateVectorObject(entryType_, 0);
}

void SBM_Vector::Init() {
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      blocks_[i]->Init();
}

std::string SBM_Vector::ToString(ToStringFormat format, const std::string& separator,
                                 int precision) const {
  std::string text;
  for (UInt i = 0; i < numBlocks_; ++i) {
    if (!blocks_[i])
      continue;
    text += "sub-Vector #" + std::to_string(i) + "\n--------------\n";
    text += blocks_[i]->ToString(format, separator, precision);
    text += "\n";
  }
  return text;
}

void SBM_Vector::Export(const std::string& baseName, MatrixOutputFormat format) const {
  for (UInt i = 0; i < numBlocks_; ++i) {
    if (!blocks_[i])
      continue;
    const std::string name = numBlocks_ == 1 ? baseName : baseName + "_" + std::to_string(i);
    blocks_[i]->Export(name, format);
  }
}

// ---------------------------------------------------------------------------
// block-wise arithmetic
// ---------------------------------------------------------------------------

const SBM_Vector& SBM_Vector::Narrow(const BaseVector& x) const {
  const SBM_Vector* v = dynamic_cast<const SBM_Vector*>(&x);
  if (!v)
    RaiseError("Invalid cast attempt!");
  // Extra operand blocks are ignored: a vector of 2 blocks accepts an operand of 3, but not the
  // reverse.
  if (v->numBlocks_ < numBlocks_)
    RaiseError("incompatible sizes");
  return *v;
}

// A block missing in the operand leaves this block unchanged. A block missing only here raises an
// error, as there is nothing to write into; the blocks before it have been updated by then.
template <class Op>
void SBM_Vector::ForEachBlock(const BaseVector& x, Op op) {
  const SBM_Vector& v = Narrow(x);
  for (UInt i = 0; i < numBlocks_; ++i) {
    if (blocks_[i] && v.blocks_[i])
      op(*blocks_[i], *v.blocks_[i]);
    else if (!blocks_[i] && v.blocks_[i])
      RaiseError("Is there already a copy constructor for " << "StdMatrix objects?");
  }
}

// Stricter than ForEachBlock: target and both operands need every block. The check runs per block,
// so blocks before a missing one are already changed when it raises.
template <class Op>
void SBM_Vector::ForEachBlockPair(const BaseVector& x, const BaseVector& y, Op op) {
  const SBM_Vector& u = Narrow(x);
  const SBM_Vector& v = Narrow(y);
  for (UInt i = 0; i < numBlocks_; ++i) {
    if (!blocks_[i] || !u.blocks_[i] || !v.blocks_[i])
      RaiseError("Gosh, this will be tricky to implement, or not?");
    op(*blocks_[i], u.GetSubVector(i), v.GetSubVector(i));
  }
}

// An index where either side has no block adds nothing. Each block writes into its own part, so
// the running sum does not depend on how a block's Inner treats its result argument.
template <class R>
void SBM_Vector::BlockInner(const BaseVector& x, R& result) const {
  const SBM_Vector& v = Narrow(x);
  result = R(0);
  for (UInt i = 0; i < numBlocks_; ++i) {
    if (!blocks_[i] || !v.blocks_[i])
      continue;
    R part = R(0);
    blocks_[i]->Inner(static_cast<const SingleVector&>(*v.blocks_[i]), part);
    result += part;
  }
}

void SBM_Vector::Add(const Complex& a, const BaseVector& x, const Complex& b, const BaseVector& y) {
  ForEachBlockPair(x, y, [&](SingleVector& t, const SingleVector& u, const SingleVector& v) {
    t.Add(a, u, b, v);
  });
}

void SBM_Vector::Add(Double a, const BaseVector& x, Double b, const BaseVector& y) {
  ForEachBlockPair(x, y, [&](SingleVector& t, const SingleVector& u, const SingleVector& v) {
    t.Add(a, u, b, v);
  });
}

void SBM_Vector::Add(const Complex& a, const BaseVector& x) {
  ForEachBlock(x, [&](SingleVector& t, const SingleVector& u) { t.Add(a, u); });
}

void SBM_Vector::Add(Double a, const BaseVector& x) {
  ForEachBlock(x, [&](SingleVector& t, const SingleVector& u) { t.Add(a, u); });
}

void SBM_Vector::Add(const BaseVector& x) {
  ForEachBlock(x, [&](SingleVector& t, const SingleVector& u) { t.Add(u); });
}

void SBM_Vector::Axpy(const Complex& a, const BaseVector& x) {
  ForEachBlock(x, [&](SingleVector& t, const SingleVector& u) { t.Axpy(a, u); });
}

void SBM_Vector::Axpy(Double a, const BaseVector& x) {
  ForEachBlock(x, [&](SingleVector& t, const SingleVector& u) { t.Axpy(a, u); });
}

void SBM_Vector::Inner(const BaseVector& x, Complex& result) const { BlockInner(x, result); }

void SBM_Vector::Inner(const BaseVector& x, Double& result) const { BlockInner(x, result); }

// Sums squared block norms and takes one root at the end: blocks of norm 3 and 4 give sqrt(9 + 16)
// = 5.
Double SBM_Vector::NormL2() const {
  Double sum = 0.0;
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      sum += blocks_[i]->NormL2Squared();
  return std::sqrt(sum);
}

void SBM_Vector::ScalarDiv(const Complex& a) {
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      blocks_[i]->ScalarDiv(a);
}

void SBM_Vector::ScalarDiv(Double a) {
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      blocks_[i]->ScalarDiv(a);
}

void SBM_Vector::ScalarMult(const Complex& a) {
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      blocks_[i]->ScalarMult(a);
}

void SBM_Vector::ScalarMult(Double a) {
  for (UInt i = 0; i < numBlocks_; ++i)
    if (blocks_[i])
      blocks_[i]->ScalarMult(a);
}

// ---------------------------------------------------------------------------
// assignment and block access
// ---------------------------------------------------------------------------

BaseVector& SBM_Vector::operator=(const BaseVector& x) {
  // The reference cast throws std::bad_cast when x is not a block vector.
  return operator=(dynamic_cast<const SBM_Vector&>(x));
}

// With equal block counts the values are copied into the existing blocks, so a weak view is
// writable this way and changes the vector it shares them with. With different counts the blocks
// are replaced by copies, which needs ownership, and the entry type is taken over.
SBM_Vector& SBM_Vector::operator=(const SBM_Vector& src) {
  if (this == &src)
    return *this;
  if (src.numBlocks_ == numBlocks_) {
    for (UInt i = 0; i < numBlocks_; ++i) {
      if (!blocks_[i] && !src.blocks_[i])
        continue;
      if (!blocks_[i] || !src.blocks_[i])
        RaiseError("Cannot copy sub-vector " << i << ": it is missing in one of the "
                   << "two SBM-vectors");
      // The choice follows this vector's entry type; a source block of another type fails its cast
      // and throws.
      if (entryType_ == MatrixEntryType(2))
        dynamic_cast<Vector<Double>&>(*blocks_[i]) = dynamic_cast<const Vector<Double>&>(*src.blocks_[i]);
      else if (entryType_ == MatrixEntryType(3))
        dynamic_cast<Vector<Complex>&>(*blocks_[i]) = dynamic_cast<const Vector<Complex>&>(*src.blocks_[i]);
      else
        RaiseError("Can only copy double- and complex " << "valued sub-vectors");
    }
    return *this;
  }
  if (!ownsBlocks_)
    RaiseError("As this is a weak copy of a SBM-vector, I refuse to get overwritten");
  // Copy first, so a failing copy leaves this vector as it was.
  StdVector<SingleVector*> copies(src.numBlocks_);
  try {
    for (UInt i = 0; i < src.numBlocks_; ++i)
      copies[i] = src.blocks_[i] ? GenerateVectorObject(*src.blocks_[i]) : nullptr;
  } catch (...) {
    for (UInt i = 0; i < src.numBlocks_; ++i)
      delete copies[i];
    throw;
  }
  DeleteBlocks(0);
  blocks_ = copies;
  numBlocks_ = src.numBlocks_;
  entryType_ = src.entryType_;
  return *this;
}

SingleVector& SBM_Vector::GetSubVector(UInt i) {
  return const_cast<SingleVector&>(static_cast<const SBM_Vector&>(*this).GetSubVector(i));
}

const SingleVector& SBM_Vector::GetSubVector(UInt i) const {
  if (i >= numBlocks_ || !blocks_[i])
    RaiseError("Cannot return reference to non-existing sub-vector " << "with index " << i);
  return *blocks_[i];
}

const SingleVector* SBM_Vector::GetBlock(UInt i) const {
  CheckIndex(i);
  return blocks_[i];
}

// Null empties the slot and leaves the entry type alone. A vector of type 0 takes the type of the
// first block it gets and from then on refuses blocks of another type.
void SBM_Vector::SetSubVector(SingleVector* v, UInt i) {
  if (!ownsBlocks_)
    RaiseError("As this is a weak copy of a SBM-vector, I refuse to get overwritten");
  CheckIndex(i);
  if (v && entryType_ != MatrixEntryType(0) && entryType_ != v->GetEntryType())
    RaiseError("Can not set sub-vector of type '" << EntryTypeName(v->GetEntryType())
               << "', as the SBM-vector is of type '" << EntryTypeName(entryType_) << "'.");
  // Setting a block to itself must not delete it, or the slot would point to freed memory.
  if (blocks_[i] != v)
    delete blocks_[i];
  blocks_[i] = v;
  if (v)
    entryType_ = v->GetEntryType();
}

} // namespace Tessaron
