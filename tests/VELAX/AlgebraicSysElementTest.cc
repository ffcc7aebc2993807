// Element input: the scatter of element matrices into free blocks and
// Dirichlet weights, static condensation of one element, right-hand
// sides, Dirichlet values and the multiharmonic forms.

#include <cmath>

#include <gtest/gtest.h>

#include "AlgebraicSysFixtures.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/BaseIDBC_Handler.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Reads one entry of the block (bi, bj), with i and j counted from 0 inside that block. The block
// pointer is used unchecked, so the block must exist: an absent one has a null pointer, as the
// stiffness block (0, 1) further down shows. T has to be given by the caller, since no argument
// determines it.
template <class T>
T Entry(const AlgebraicSys& sys, FEMatrixType type, UInt bi, UInt bj, UInt i, UInt j) {
  T v = T(0.0);
  sys.GetMatrix(type)->GetPointer(bi, bj)->GetMatrixEntry(i, j, v);
  return v;
}

// Reads the weight with which a Dirichlet equation acts on a free row. The column counts the
// Dirichlet equations of the block from 0, so with two free equations, equation 3 is column 0.
Double Weight(const AlgebraicSys& sys, FEMatrixType type, UInt bi, UInt bj, UInt row, UInt col) {
  Double v = 0.0;
  sys.GetIDBCHandler()->GetWeightFixedToFree(type, bi, bj, row, col, v);
  return v;
}

//! E(i, j) = 10 (i + 1) + (j + 1): every entry tells where it came from.
Matrix<Double> Labelled(UInt rows, UInt cols) {
  // The matrix is unsymmetric on purpose of the checks: e(0, 2) is 13 and e(2, 0) is 31, so a
  // scatter that swaps rows and columns gives a different number.
  Matrix<Double> e(rows, cols);
  for (UInt i = 0; i < rows; ++i)
    for (UInt j = 0; j < cols; ++j)
      e(i, j) = 10.0 * (i + 1) + (j + 1);
  return e;
}

//! One function of three equations, the last one Dirichlet, in one block
//! of unsymmetric storage (equation e in row e), created.
std::unique_ptr<AlgebraicSys> ThreeRows(NodePtr& param, NodePtr& info) {
  SysSettings s;
  s.storage = "sparseNonSym";
  auto sys = OneFunction(s, 3, 2, param, info);
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  // The element lists its equations as 1, 3, 2, so the Dirichlet equation sits in the middle of
  // the element matrix and local positions differ from global rows.
  sys->AddElementToGraph(0, StdVector<int>{1, 3, 2}, 0, StdVector<int>{1, 3, 2}, SYSTEM, true);
  sys->FinaliseGraphs();
  sys->CreateLinSys();
  sys->InitMatrix(NO_FE_MATRIX);
  sys->InitRHS();
  return sys;
}

// Local positions 0, 1, 2 belong to equations 1, 3, 2. Equations 1 and 2 are the free rows 0 and
// 1, so e(0, 2) = 13 goes to entry (0, 1), while e(0, 1) = 12 belongs to the Dirichlet column and
// becomes a weight. With counterPart the transpose is added on top: entry (0, 1) becomes 13 + 31 =
// 44, the first diagonal entry 2 * 11 = 22 and the weight of row 0 12 + 21 = 33.
TEST(AlgebraicSysElements, ScatterIntoFreeRowsAndDirichletWeights) {
  const Matrix<Double> e = Labelled(3, 3);
  const StdVector<int> eqns{1, 3, 2};
  for (bool counterPart : {false, true}) {
    NodePtr param, info;
    auto sys = ThreeRows(param, info);
    sys->SetElementMatrix(SYSTEM, e, 0, eqns, 0, eqns, counterPart, false, true);
    const double twice = counterPart ? 2.0 : 1.0;
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 0)), twice * e(0, 0));
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 1, 1)), twice * e(2, 2));
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 1)), e(0, 2) + (counterPart ? e(2, 0) : 0.0));
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 1, 0)), e(2, 0) + (counterPart ? e(0, 2) : 0.0));
    EXPECT_EQ(Weight(*sys, SYSTEM, 0, 0, 0, 0), e(0, 1) + (counterPart ? e(1, 0) : 0.0));
    EXPECT_EQ(Weight(*sys, SYSTEM, 0, 0, 1, 0), e(2, 1) + (counterPart ? e(1, 2) : 0.0));
    // Equation 0 and negative equations.
    sys->InitMatrix(SYSTEM);
    // Equation 0 is skipped and -2 addresses equation 2, so just e(1, 1) = 22 arrives, at entry
    // (1, 1). The matrix has to be reset before this call, because entries add up and the first
    // scatter left values in both places.
    sys->SetElementMatrix(SYSTEM, Labelled(2, 2), 0, StdVector<int>{0, -2}, 0,
                          StdVector<int>{0, -2}, false, false, false);
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 1, 1)), 22.0);
    EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 0)), 0.0);
  }
}

// The length of the row list, the length of the column list and the existence of the matrix are
// each violated in turn, with the other arguments kept valid so that the message identifies the
// check.
TEST(AlgebraicSysElements, RefusalsChangeNothing) {
  NodePtr param, info;
  auto sys = ThreeRows(param, info);
  const Matrix<Double> e = Labelled(3, 3);
  EXPECT_EQ(ErrorOf([&] {
              sys->SetElementMatrix(SYSTEM, e, 0, StdVector<int>{1, 2, 3, 1}, 0,
                                    StdVector<int>{1, 2, 3}, false, false, false);
            }),
            "dummy1 4 : eMat 3");
  EXPECT_EQ(ErrorOf([&] {
              sys->SetElementMatrix(SYSTEM, e, 0, StdVector<int>{1, 2, 3}, 0, StdVector<int>{1, 2},
                                    false, false, false);
            }),
            "dummy2 2 : eMat 3");
  EXPECT_EQ(ErrorOf([&] {
              sys->SetElementMatrix(MASS, e, 0, StdVector<int>{1, 2, 3}, 0, StdVector<int>{1, 2, 3},
                                    false, false, false);
            }),
            "AlgebraicSys::SetElementMatrix: the system has no matrix of type 'mass'");
  // Equations are numbered with the free ones first, so a Dirichlet value is accepted just for
  // numbers above the last free equation, here 3.
  EXPECT_EQ(ErrorOf([&] { sys->SetDirichlet(0, 2, 1.0); }),
            "AlgebraicSys::SetDirichlet: equation 2 of function 0 is no Dirichlet equation (its last "
            "free equation is 2)");
  // The first two refused calls carry e(0, 0) = 11 for this entry. It would no longer be 0 if
  // either had begun to scatter before comparing the sizes.
  EXPECT_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 0)), 0.0);
}

TEST(AlgebraicSysElements, RightHandSides) {
  NodePtr param, info;
  auto sys = ThreeRows(param, info);
  int harmonic = 0;
  // A vector with a single entry is spread over all listed equations, so both free rows receive
  // 2.5.
  sys->SetElementRHS(Vector<Double>(1, 2.5), 0, StdVector<int>{1, 3, 2}, harmonic);
  Vector<Double> two(2);
  two[0] = 1.0;
  two[1] = 7.0;
  // The negative number selects equation 2 without changing the sign of the value: row 1 gains
  // 1.0. The 7.0 belongs to the Dirichlet equation and reaches no free row.
  sys->SetElementRHS(two, 0, StdVector<int>{-2, 3}, harmonic);
  sys->SetNodeRHS(0.25, 0, 1);
  // Neither the Dirichlet equation 3 nor equation 0 has a row in the right-hand side, so both
  // values of 9.0 leave the sums below unchanged.
  sys->SetNodeRHS(9.0, 0, 3);
  sys->SetNodeRHS(9.0, 0, 0);
  Vector<Double> whole(3);
  whole[0] = 100.0;
  whole[1] = 200.0;
  whole[2] = 300.0;
  sys->SetFncRHS(whole, 0);
  Double r0, r1;
  sys->GetRHS()->GetSubVector(0).GetEntry(0, r0);
  sys->GetRHS()->GetSubVector(0).GetEntry(1, r1);
  // All setters add to what is there. Row 0 ends at 102.75 and row 1 at 203.5; the 300.0 given for
  // equation 3 is dropped.
  EXPECT_EQ(r0, 2.5 + 0.25 + 100.0);
  EXPECT_EQ(r1, 2.5 + 1.0 + 200.0);
  EXPECT_EQ(sys->GetRHS()->GetSubVector(0).GetSize(), 2u);
  sys->InitRHS(0);
  sys->GetRHS()->GetSubVector(0).GetEntry(0, r0);
  EXPECT_EQ(r0, 0.0);
}

// The stiffness couplings are registered for u with u and p with p, but not for u with p. The
// stiffness matrix then has no block (0, 1) although the system matrix has one. The weights of p's
// Dirichlet equation must still be stored, or its value would be lost for the rows of u.
TEST(AlgebraicSysElements, AnAbsentBlockStillPassesItsDirichletWeights) {
  SysSettings s;
  s.storage = "sparseSym";
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  sys->Init(2, false);
  sys->RegisterFct("u");
  sys->RegisterFct("p");
  sys->SetFctNumEqns(0, 2, 2);
  sys->SetFctNumEqns(1, 2, 1);
  sys->DefineSBMBlock({{0, {1, 2}}}, false);
  sys->DefineSBMBlock({{1, {1, 2}}}, false);
  sys->FinishRegistration();
  const StdVector<int> eqns{1, 2};
  sys->RegisterFctCoupling(STIFFNESS, true, false, 0, 0);
  sys->RegisterFctCoupling(STIFFNESS, true, false, 1, 1);
  sys->AddElementToGraph(0, eqns, 0, eqns, STIFFNESS, true);
  sys->AddElementToGraph(1, eqns, 1, eqns, STIFFNESS, true);
  sys->AddElementToGraph(0, eqns, 1, eqns, STIFFNESS, false);
  sys->FinaliseGraphs();
  sys->CreateLinSys();
  sys->InitMatrix(NO_FE_MATRIX);
  ASSERT_EQ(sys->GetMatrix(STIFFNESS)->GetPointer(0, 1), nullptr);
  ASSERT_NE(sys->GetMatrix(SYSTEM)->GetPointer(0, 1), nullptr);
  const Matrix<Double> e = Labelled(2, 2);
  sys->SetElementMatrix(STIFFNESS, e, 0, eqns, 1, eqns, false, false, false);
  // Column 1 of the element matrix belongs to the Dirichlet equation 2 of p, which gives the
  // weights 12 and 22. Column 0 is free and has no block to go to; Entry cannot be used to look at
  // it, as it would dereference the null pointer.
  EXPECT_EQ(Weight(*sys, STIFFNESS, 0, 1, 0, 0), e(0, 1));
  EXPECT_EQ(Weight(*sys, STIFFNESS, 0, 1, 1, 0), e(1, 1));
}

// Equations 1 and 2 form the outer block and equation 3 the inner one, which is eliminated while
// the element is assembled. That is why the matrix to be solved has one block row, whereas the
// full matrix still has the blocks (0, 1) and (1, 1).
TEST(AlgebraicSysElements, StaticCondensationOfOneElement) {
  SysSettings s;
  s.condensation = true;
  NodePtr param, info;
  auto sys = NewSys(s, param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 3, 3);
  sys->DefineSBMBlock({{0, {1, 2}}}, false);
  sys->DefineSBMBlock({{0, {3}}}, true);
  sys->FinishRegistration();
  const StdVector<int> eqns{1, 2, 3};
  sys->RegisterFctCoupling(SYSTEM, true, false, 0, 0);
  sys->AddElementToGraph(0, eqns, 0, eqns, SYSTEM, true);
  sys->FinaliseGraphs();
  sys->CreateLinSys();
  sys->InitMatrix(NO_FE_MATRIX);
  EXPECT_EQ(sys->GetPoolPatternIds().size(), 0u) << "no pool under static condensation";
  EXPECT_EQ(sys->GetSysMat()->GetNumRows(), 1u);
  EXPECT_EQ(sys->GetMatrix(SYSTEM)->GetPointer(1, 1)->GetStorageType(), VARIABLE_BLOCK_ROW);
  Matrix<Double> k(3, 3);
  const double values[9] = {4, 1, 1, 1, 3, 0, 1, 0, 2};
  for (UInt i = 0; i < 9; ++i)
    k(i / 3, i % 3) = values[i];
  sys->SetElementMatrix(SYSTEM, k, 0, eqns, 0, eqns, false, false, true);
  // K00 - K01 K11^-1 K10 with K11 = 2 and K01 = (1, 0)^T.
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 0)), 3.5);
  // The second entry of K01 is 0, so the correction vanishes here and the entries 1 and 3 of K00
  // stay as they were; the first diagonal entry alone drops, by 1 * 1 / 2.
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 0, 1)), 1.0);
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 0, 0, 1, 1)), 3.0);
  // The inner block holds the inverse, 1 / 2, and not K11 itself, while the coupling block (0, 1)
  // keeps the uncondensed values 1 and 0.
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 1, 1, 0, 0)), 0.5);
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 0, 1, 0, 0)), 1.0);
  EXPECT_DOUBLE_EQ((Entry<Double>(*sys, SYSTEM, 0, 1, 1, 0)), 0.0);
}

//! A multiharmonic system of five harmonic blocks, all coupled, over one
//! function of three equations (the last Dirichlet), created.
std::unique_ptr<AlgebraicSys> FiveHarmonics(ScopedDomain& scope, NodePtr& param, NodePtr& info) {
  // The harmonic count set on the driver has to agree with the five blocks passed to
  // SetHarmonicBlocks below. A single block is defined by hand; the harmonics make five block rows
  // of it.
  scope.driver.numHarmonics = 5;
  scope.driver.fullCoupling = true;
  auto sys = NewSys(SysSettings(), param, info, true, true);
  sys->GetSolStrategy()->SetHarmonicCoupling(2, true);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, 3, 2);
  sys->DefineSBMBlock({{0, {1, 2, 3}}}, false);
  sys->FinishRegistration();
  sys->SetHarmonicBlocks(StdVector<UInt>{0, 1, 2, 3, 4});
  sys->RegisterFctCoupling(SYSTEM, true, true, 0, 0);
  const StdVector<int> eqns{1, 2, 3};
  sys->AddElementToGraph(0, eqns, 0, eqns, SYSTEM, true);
  WarningsOf([&] { sys->FinaliseGraphs(); });
  sys->CreateLinSys();
  sys->InitMatrix(NO_FE_MATRIX);
  return sys;
}

TEST(AlgebraicSysElements, MultiharmonicMatrixAndDirichletValues) {
  ScopedDomain scope;
  NodePtr param, info;
  auto sys = FiveHarmonics(scope, param, info);
  Matrix<Complex> e(2, 2);
  e(0, 0) = Complex(1, 2);
  e(0, 1) = Complex(3, 4);
  e(1, 0) = Complex(5, 6);
  e(1, 1) = Complex(7, 8);
  // The harmonic blocks are counted row by row: 7 = 1 * 5 + 2 selects block row 1 and block column
  // 2. Block (2, 1), which counting by columns would select, must stay zero.
  sys->SetElementMatrix_MultHarm(SYSTEM, e, 0, StdVector<int>{1, 2}, 0, StdVector<int>{1, 2}, false,
                                 StdVector<UInt>{7});
  for (UInt i = 0; i < 2; ++i)
    for (UInt j = 0; j < 2; ++j) {
      EXPECT_EQ((Entry<Complex>(*sys, SYSTEM, 1, 2, i, j)), e(i, j));
      EXPECT_EQ((Entry<Complex>(*sys, SYSTEM, 2, 1, i, j)), Complex(0.0));
    }
  EXPECT_EQ(ErrorOf([&] {
              sys->SetElementMatrix_MultHarm(SYSTEM, e, 0, StdVector<int>{1, 2}, 1,
                                             StdVector<int>{1, 2}, false, StdVector<UInt>{7});
            }),
            "AlgebraicSys::SetElementMatrix_MultHarm function Id's don't match!");

  int h = 1;
  // Harmonic h is stored in block h + 2, so 1 goes to block 3 and its mirror -1 to block 1. A real
  // amplitude is shared between the two, 2.0 each.
  sys->SetDirichlet_MultHarm(0, 3, 4.0, h);
  Complex v;
  sys->GetIDBCHandler()->GetIDBC(3, 3, v, false);
  EXPECT_EQ(v, Complex(2.0, 0.0));
  sys->GetIDBCHandler()->GetIDBC(1, 3, v, false);
  EXPECT_EQ(v, Complex(2.0, 0.0));
  // The mirrored value is a complex conjugate, whose imaginary part is -0.0. The comparison above
  // cannot see this because -0.0 equals 0.0, hence the look at the sign bit.
  EXPECT_TRUE(std::signbit(v.imag()));
  h = 0;
  // Harmonic 0 is its own mirror, so block 2 takes the full 4.0 instead of a half, again with a
  // negative zero as imaginary part.
  sys->SetDirichlet_MultHarm(0, 3, 4.0, h);
  sys->GetIDBCHandler()->GetIDBC(2, 3, v, false);
  EXPECT_EQ(v, Complex(4.0, 0.0));
  EXPECT_TRUE(std::signbit(v.imag()));
  EXPECT_EQ(ErrorOf([&] { sys->SetNodeRHS(1.0, 0, 1); }),
            "AlgebraicSys::SetNodeRHS cannot handle multiharmonic case yet!");
}

} // namespace
} // namespace Tessaron::Test
