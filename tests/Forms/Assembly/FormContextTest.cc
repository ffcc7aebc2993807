// The form contexts: their entries, equations, the equality of their
// equations and the pass flag of linear contexts.

#include <gtest/gtest.h>

#include "AssemblyFixtures.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

// Entries count from 1. The constructor makes entry 1 from the matrix type it is given, with
// factor 1.0, and its algebraic matrix stays NO_FE_MATRIX until it is set.
TEST(BiLinFormContext, OneEntryAndItsBounds) {
  Problem p(2, 1);
  BiLinFormContext ctx(new LabelForm<double>, MASS);
  EXPECT_EQ(ctx.GetNumEntries(), 1u);
  EXPECT_EQ(ctx.GetFeMatrixType(1), MASS);
  EXPECT_EQ(ctx.GetAlgebraicMatrixType(1), NO_FE_MATRIX);
  EXPECT_EQ(ctx.GetFactor(1), 1.0);
  ctx.SetAlgebraicMatrixType(SYSTEM, 1);
  EXPECT_EQ(ctx.GetAlgebraicMatrixType(1), SYSTEM);
  // With one entry, 0 and 2 are the nearest indices on either side of the valid range, so both
  // ends of the check are covered.
  for (UInt i : {0u, 2u})
    EXPECT_EQ(ErrorOf([&] { ctx.SetAlgebraicMatrixType(SYSTEM, i); }),
              "BiLinFormContext::SetAlgebraicMatrixType: index " + std::to_string(i) +
                  " out of bounds (valid range: 1-1)");
  EXPECT_EQ(ErrorOf([&] { ctx.GetFactor(2); }), "BiLinFormContext::GetFactor: index 2 out of bounds (valid range: 1-1)");
}

TEST(BiLinFormContext, FactorsFollowTheParser) {
  Problem p(1, 1);
  MathParser& mp = *p.scope.dom.GetMathParser();
  BiLinFormContext ctx(new LabelForm<double>, STIFFNESS);
  ctx.AddEntry(MASS, "2*f");
  ctx.AddEntry(DAMPING, "2*x");
  // f gets its value only after "2*f" was added, so a factor is evaluated when it is asked for: 2
  // * 3.0 = 6.0. Nothing registers x here, so entry 3 is only asked for its dependence, not its
  // value.
  mp.RegisterVariable(MathParser::GLOBAL, "f", 3.0);
  EXPECT_EQ(ctx.GetNumEntries(), 3u);
  EXPECT_EQ(ctx.GetFactor(2), 6.0);
  EXPECT_FALSE(ctx.IsFactorTimeFreqDependent(1));
  EXPECT_TRUE(ctx.IsFactorTimeFreqDependent(2));
  EXPECT_FALSE(ctx.IsFactorTimeFreqDependent(3));
  // Replacing the expression must also renew the dependence flag: entry 1 was independent above
  // and depends on t afterwards, with 0.5 + 1 = 1.5 as its factor.
  ctx.SetFactor(1, "t + 1");
  mp.RegisterVariable(MathParser::GLOBAL, "t", 0.5);
  EXPECT_EQ(ctx.GetFactor(1), 1.5);
  EXPECT_TRUE(ctx.IsFactorTimeFreqDependent(1));
}

TEST(BiLinFormContext, NeedsTheDomainParser) {
  // Only the startup tables are set up here. A Problem would bring a domain with its parser, and
  // the constructor would then have no reason to throw.
  InitStartupTables();
  EXPECT_EQ(ErrorOf([] { BiLinFormContext ctx(new LabelForm<double>, SYSTEM); }),
            "BiLinFormContext for form 'LabelForm': there is no simulation domain, so no expression parser for the "
            "matrix factors");
}

TEST(BiLinFormContext, SameEquationsNeedOneResultAndOneList) {
  Problem p(2, 2);
  // A separate list object stands in for the columns below. Sharing the function is not enough for
  // HasSameEqns: both sides must also hold the same list.
  auto equalList = DomainList(*p.grid);
  BiLinFormContext same(new LabelForm<double>, SYSTEM), copied(new LabelForm<double>, SYSTEM);
  same.SetEntities(p.list, p.list);
  same.SetFeFunctions(p.fn, p.fn);
  copied.SetEntities(p.list, equalList);
  copied.SetFeFunctions(p.fn, p.fn);
  EXPECT_TRUE(same.HasSameEqns());
  EXPECT_FALSE(copied.HasSameEqns());
}

TEST(BiLinFormContext, EquationsOfBothFunctionsAndExpiredFunctions) {
  Problem p(2, 1);
  auto second = std::make_shared<NamedElemList>(*p.grid, "second", std::vector<UInt>{2});
  auto ctx = std::make_unique<BiLinFormContext>(new LabelForm<double>, SYSTEM);
  ctx->SetEntities(p.list, second);
  // The id differs from the initial -1 of both outputs, so the checks below show that GetEqns
  // wrote them. Both read 4 because one function serves rows and columns.
  p.fn->SetFctId(4);
  ctx->SetFeFunctions(p.fn, p.fn);
  StdVector<int> rows, cols;
  int rowId = -1, colId = -1;
  ctx->GetEqns(p.list->GetIterator(), second->GetIterator(), rows, cols, rowId, colId);
  const StdVector<int> first = p.ElemEqns(1), secondEqns = p.ElemEqns(2);
  EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), std::vector<int>(first.begin(), first.end()));
  EXPECT_EQ(std::vector<int>(cols.begin(), cols.end()), std::vector<int>(secondEqns.begin(), secondEqns.end()));
  EXPECT_EQ(rowId, 4);
  EXPECT_EQ(colId, 4);

  BiLinFormContext gone(new LabelForm<double>, SYSTEM);
  gone.SetEntities(p.list, p.list);
  {
    // The function lives only in this block. The context does not keep it alive, so GetEqns must
    // report it instead of using it; the row function is reported first, though both are gone.
    auto temporary = LinkFunction<double>(p.space, *p.grid, 1, {p.list});
    gone.SetFeFunctions(temporary, temporary);
  }
  EXPECT_EQ(ErrorOf([&] { gone.GetEqns(p.list->GetIterator(), p.list->GetIterator(), rows, cols, rowId, colId); }),
            "BiLinFormContext for form 'LabelForm': the row function is not set or no longer exists");
}

TEST(LinearFormContext, PassFlagByKindAndEquations) {
  Problem p(2, 1);
  LinearFormContext ctx(new LabelRhs);
  ctx.SetEntities(p.list);
  ctx.SetFeFunction(p.fn);
  EXPECT_FALSE(ctx.GetPassFlag());
  ctx.GetIntegrator()->SetMarked();
  EXPECT_TRUE(ctx.GetPassFlag());
  // The integrator stays marked from here on, so the kind alone changes the result: 1 gives false
  // despite the mark and 2 gives true. Kind 3 is accepted by the setter and rejected only when the
  // flag is read.
  ctx.SetTypeOfLinearForm(1);
  EXPECT_FALSE(ctx.GetPassFlag());
  ctx.SetTypeOfLinearForm(2);
  EXPECT_TRUE(ctx.GetPassFlag());
  ctx.SetTypeOfLinearForm(3);
  EXPECT_EQ(ErrorOf([&] { ctx.GetPassFlag(); }), "WRONG type_of_linear_form chosen");

  EntityIterator it = p.list->GetIterator();
  // One step moves the iterator to the second element, hence the comparison with ElemEqns(2). The
  // rejected kind 3 is still set and does not hinder GetEqns.
  ++it;
  StdVector<int> eqns;
  int id = -1;
  ctx.GetEqns(it, eqns, id);
  const StdVector<int> expected = p.ElemEqns(2);
  EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), std::vector<int>(expected.begin(), expected.end()));
  EXPECT_EQ(id, 0);
}

} // namespace
} // namespace Tessaron::Test
