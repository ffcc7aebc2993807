/*
 * Checks the vector factory and the block vector by building small vectors, running one operation
 * on them and comparing the text, number or exception message that results. Blocks come from one
 * helper as raw heap pointers, and handing them to a block vector passes on their ownership.
 * Expected failures run inside a lambda, so that the exception becomes a string to compare, with
 * "<no exception>" standing for a call that went through.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "General/Environment.hh"
#include "MatVec/GenerateVectorObject.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/Vector.hh"
#include "support/TestSupport.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

// The entry-type names are registered at run time, once per process.
void RegisterEntryTypeNames() {
  // The comma expression runs the registration for its side effect and yields true; a
  // function-local static is initialised on the first call only, so later calls skip it.
  static const bool done = (InitSolutionTypeEnum(), true);
  (void)done;
}

// The result is an owning raw pointer: either SetSubVector takes it over or the caller wraps or
// deletes it.
Vector<Double>* MakeBlock(std::initializer_list<Double> values) {
  auto* v = new Vector<Double>(static_cast<UInt>(values.size()), 0.0);
  UInt i = 0;
  for (Double x : values)
    (*v)[i++] = x;
  return v;
}

// These codes are the ones whose registered names appear as 'double' and 'complex' in the messages
// below.
const MatrixEntryType DOUBLE_T = MatrixEntryType(2);
const MatrixEntryType COMPLEX_T = MatrixEntryType(3);

} // namespace

TEST(GenerateVectorObject, TypesAndCopies) {
  struct Case {
    int type;
    // What GetEntryType reports afterwards: codes 5 and 6 are accepted but answer as 2 and 3.
    int answer;
  } cases[] = {{2, 2}, {5, 2}, {3, 3}, {6, 3}};
  for (const Case& k : cases) {
    std::unique_ptr<SingleVector> v(GenerateVectorObject(MatrixEntryType(k.type), 4));
    EXPECT_EQ(v->GetEntryType(), MatrixEntryType(k.answer));
    EXPECT_EQ(v->GetSize(), 4u);
    // A zero norm shows that a new vector starts with zeroed entries.
    EXPECT_EQ(v->NormL2(), 0.0);
  }
  // Codes on either side of the accepted pairs are refused with an exception, not with a null
  // pointer.
  for (int bad : {0, 1, 4, 7})
    EXPECT_EQ(MessageOf([&] { GenerateVectorObject(MatrixEntryType(bad), 1); }),
              "GenerateVectorObject: Failed to generate vector object");
  std::unique_ptr<Vector<Double>> src(MakeBlock({1, 2, 3, 4}));
  // This overload copies the values: the later write of 9 to the source must not show up in the
  // copy.
  std::unique_ptr<SingleVector> copy(GenerateVectorObject(*src));
  (*src)[0] = 9;
  EXPECT_EQ(copy->ToString(0, "", -1), "1 2 3 4");
  // The copying overload has the same limit on entry types, so an existing UInt vector cannot be
  // cloned.
  Vector<UInt> u(2, 1u);
  EXPECT_EQ(MessageOf([&] { GenerateVectorObject(u); }),
            "GenerateVectorObject: Failed to generate vector object");
}

TEST(SBM_Vector, ConstructionAndResize) {
  // A block vector with an entry type fills new positions with zero-length blocks of that type, so
  // each index can be dereferenced after Resize.
  SBM_Vector typed(2, DOUBLE_T);
  typed.Resize(4);
  // ASSERT ends the test here, before the loop would index blocks that do not exist.
  ASSERT_EQ(typed.GetSize(), 4u);
  for (UInt i = 0; i < 4; ++i) {
    EXPECT_EQ(typed.GetSubVector(i).GetEntryType(), DOUBLE_T);
    EXPECT_EQ(typed.GetSubVector(i).GetSize(), 0u);
  }
  // Without an entry type there is nothing to create, so the positions stay null.
  SBM_Vector untyped(2, MatrixEntryType(0));
  untyped.Resize(4);
  for (UInt i = 0; i < 4; ++i)
    EXPECT_EQ(untyped.GetBlock(i), nullptr);
  // GetBlock hands out the null pointer, while GetSubVector returns a reference and therefore has
  // to throw.
  EXPECT_EQ(MessageOf([&] { untyped.GetSubVector(1); }),
            "Cannot return reference to non-existing sub-vector with index 1");
  typed.Resize(1);
  EXPECT_EQ(typed.GetSize(), 1u);
}

TEST(SBM_Vector, WeakViewSharesAndNeverDeletes) {
  SBM_Vector owner(3, MatrixEntryType(0));
  for (UInt i = 0; i < 3; ++i)
    owner.SetSubVector(MakeBlock({Double(i), 1}), i);
  {
    // The view covers the first two of the three blocks. It lives in an inner scope so that its
    // destructor has run before the owner's blocks are read again below.
    SBM_Vector view(owner, 2);
    EXPECT_EQ(view.GetSize(), 2u);
    EXPECT_FALSE(view.OwnsBlocks());
    EXPECT_EQ(MessageOf([&] { view.Resize(3); }),
              "As this is a weak copy of a SBM-vector, I refuse to change the size");
    // Only a change of size is refused; asking for the current size passes.
    EXPECT_EQ(MessageOf([&] { view.Resize(2); }), "<no exception>");
    EXPECT_EQ(MessageOf([&] { view.SetSubVector(nullptr, 0); }),
              "As this is a weak copy of a SBM-vector, I refuse to get overwritten");
    // Same block count: values reach the shared blocks.
    SBM_Vector other(2, MatrixEntryType(0));
    other.SetSubVector(MakeBlock({7, 7}), 0);
    other.SetSubVector(MakeBlock({8, 8}), 1);
    // With two blocks on both sides the values are written through the view, so owner's block 0
    // turns from 0 1 into 7 7.
    view = other;
    // Three blocks cannot go into a view of two without changing its block count, so the
    // assignment is refused.
    SBM_Vector three(3, DOUBLE_T);
    EXPECT_EQ(MessageOf([&] { view = three; }),
              "As this is a weak copy of a SBM-vector, I refuse to get overwritten");
    // A view may not ask for more blocks than the owner has, here four of three.
    EXPECT_NE(MessageOf([&] { SBM_Vector tooMany(owner, 4); }), "<no exception>");
  }
  EXPECT_EQ(owner.GetSubVector(0).ToString(0, "", -1), "7 7");
  // Block 2 lies outside the view and keeps its initial values.
  EXPECT_EQ(owner.GetSubVector(2).ToString(0, "", -1), "2 1");
}

TEST(SBM_Vector, SetSubVectorTypesAndTheSameBlock) {
  // Without the registered names the messages below could not spell out 'complex' and 'double'.
  RegisterEntryTypeNames();
  SBM_Vector v(2, DOUBLE_T);
  auto* complexBlock = new Vector<Complex>(1, 0.0);
  EXPECT_EQ(MessageOf([&] { v.SetSubVector(complexBlock, 0); }),
            "Can not set sub-vector of type 'complex', as the SBM-vector is of type 'double'.");
  delete complexBlock; // refused, so still ours

  // An entry type without a name is reported by its number.
  auto* uintBlock = new Vector<UInt>(1, 0u);
  EXPECT_EQ(MessageOf([&] { v.SetSubVector(uintBlock, 0); }),
            "Can not set sub-vector of type '4', as the SBM-vector is of type 'double'.");
  delete uintBlock;

  // Setting the block it already holds keeps it alive.
  SingleVector* block = MakeBlock({1, 2});
  v.SetSubVector(block, 1);
  v.SetSubVector(block, 1);
  EXPECT_EQ(v.GetSubVector(1).ToString(0, "", -1), "1 2");
  std::unique_ptr<SingleVector> outside(MakeBlock({1}));
  // Index 2 is one past the end. The unique_ptr keeps ownership, which is right only because the
  // call is refused.
  EXPECT_NE(MessageOf([&] { v.SetSubVector(outside.get(), 2); }), "<no exception>");
}

TEST(SBM_Vector, BlockwiseArithmetic) {
  SBM_Vector x(2, MatrixEntryType(0)), y(2, MatrixEntryType(0));
  x.SetSubVector(MakeBlock({3, 0}), 0);
  x.SetSubVector(MakeBlock({0, 4}), 1);
  y.SetSubVector(MakeBlock({1, 1}), 0);
  y.SetSubVector(MakeBlock({2, 2}), 1);
  // The norm runs over all blocks: sqrt(9 + 0 + 0 + 16) = 5.
  EXPECT_EQ(x.NormL2(), 5.0);
  Double inner = 0;
  x.Inner(y, inner);
  EXPECT_EQ(inner, 3.0 + 8.0);

  SBM_Vector r(2, MatrixEntryType(0));
  r.SetSubVector(MakeBlock({0, 0}), 0);
  r.SetSubVector(MakeBlock({0, 0}), 1);
  // Starting from zero blocks, r gets 2x - y: 6 - 1 = 5 and 0 - 1 = -1 in block 0, 0 - 2 = -2 and
  // 8 - 2 = 6 in block 1.
  r.Add(2.0, x, -1.0, y);
  EXPECT_EQ(r.ToString(0, "", -1),
            "sub-Vector #0\n--------------\n5 -1\nsub-Vector #1\n--------------\n-2 6\n");
  // The factor scales r itself and not the operand: block 1 becomes 2 * -2 + 2 = -2 and 2 * 6 + 2
  // = 14.
  r.Axpy(2.0, y); // r = 2 r + y
  EXPECT_EQ(r.GetSubVector(1).ToString(0, "", -1), "-2 14");
  r.ScalarMult(0.5);
  EXPECT_EQ(r.GetSubVector(0).ToString(0, "", -1), "5.5 -0.5");

  // A missing operand block leaves this block as it is; a missing own block
  // with a present operand block is refused.
  SBM_Vector partial(2, MatrixEntryType(0));
  partial.SetSubVector(MakeBlock({1, 1}), 0);
  r.Add(partial);
  EXPECT_EQ(r.GetSubVector(1).ToString(0, "", -1), "-1 7");
  EXPECT_EQ(MessageOf([&] { partial.Add(r); }), "Is there already a copy constructor for StdMatrix objects?");
  // The form with two operands does not skip a missing block as the single one does; it throws.
  EXPECT_EQ(MessageOf([&] { r.Add(1.0, partial, 1.0, x); }), "Gosh, this will be tricky to implement, or not?");
  Vector<Double> single(2, 1.0);
  // A plain vector is no block vector, even if its length equals the block count.
  EXPECT_EQ(MessageOf([&] { r.Add(single); }), "Invalid cast attempt!");
  EXPECT_EQ(MessageOf([&] { Double d; r.Inner(single, d); }), "Invalid cast attempt!");
  SBM_Vector shorter(1, DOUBLE_T);
  EXPECT_EQ(MessageOf([&] { r.Add(shorter); }), "incompatible sizes");
  // The casts select the assignment of the base class, where the mismatch surfaces as
  // std::bad_cast.
  EXPECT_THROW(static_cast<BaseVector&>(r) = static_cast<const BaseVector&>(single), std::bad_cast);

  // Single entries are reached through a block; the block vector itself has no access by a flat
  // index.
  EXPECT_EQ(MessageOf([&] { r.SetEntry(0, 1.0); }), "BaseVector::SetEntry: Not over-written by derived class");
  EXPECT_EQ(MessageOf([&] { Complex c; r.GetEntry(0, c); }), "BaseVector::GetEntry: Not over-written by derived class");
  EXPECT_EQ(MessageOf([&] { r.Import("x", true); }), "Class not implemented by derived class");
}

TEST(SBM_Vector, AssignmentWithAnotherBlockCountCopiesBlocks) {
  SBM_Vector src(3, MatrixEntryType(0));
  src.SetSubVector(MakeBlock({1}), 0);
  src.SetSubVector(MakeBlock({2, 2}), 2);
  SBM_Vector dst(1, DOUBLE_T);
  // The block counts differ, so dst takes on three positions and gets its own copies; the gap at
  // position 1 stays a null pointer.
  dst = src;
  ASSERT_EQ(dst.GetSize(), 3u);
  EXPECT_EQ(dst.GetBlock(1), nullptr);
  EXPECT_NE(dst.GetBlock(2), src.GetBlock(2));
  EXPECT_EQ(dst.GetSubVector(2).ToString(0, "", -1), "2 2");
  // Same block count: entries are copied into the existing blocks.
  src.GetSubVector(0).SetEntry(0, 5.0);
  dst = src;
  EXPECT_EQ(dst.GetSubVector(0).ToString(0, "", -1), "5");
}

TEST(SBM_Vector, TextAndExportNameTheBlocks) {
  SBM_Vector v(3, MatrixEntryType(0));
  v.SetSubVector(MakeBlock({1}), 0);
  v.SetSubVector(MakeBlock({2}), 2);
  // The missing block 1 leaves no heading, and block 2 keeps its own number.
  EXPECT_EQ(v.ToString(2, "", -1),
            "sub-Vector #0\n--------------\n[1]\nsub-Vector #2\n--------------\n[2]\n");
  EXPECT_EQ(SBM_Vector(MatrixEntryType(0)).ToString(2, "", -1), "");

  Tessaron::Test::TempDir dir;
  SBM_Vector three(3, DOUBLE_T);
  // Several blocks give one file each with the index appended; a vector of one block uses the bare
  // name.
  three.Export(dir.File("sol"), MatrixOutputFormat(3));
  SBM_Vector one(1, DOUBLE_T);
  one.Export(dir.File("one"), MatrixOutputFormat(3));
  for (const char* name : {"sol_0.vec", "sol_1.vec", "sol_2.vec", "one.vec"})
    EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.File("sol.vec")));
}
