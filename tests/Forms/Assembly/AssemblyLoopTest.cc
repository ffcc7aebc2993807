// The element loops of the driver: the work split, results independent of
// threads and scheduling, list pairs, entries and factors, reassembly,
// errors from inside the parallel regions, complex systems, the serial
// path of static condensation, the exemplary matrix and the right-hand side.

#include <gtest/gtest.h>

#include "AssemblyFixtures.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Forms/Assembly/ElementLoop.hh"
#include "Utils/Timer.hh"
#include "support/CapturedOutput.hh"
#include "support/DetailedRun.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Dense = std::vector<std::vector<double>>;

// The dynamic split hands out ranges of 32, so 70 items give 32, 32 and a last range of 6. The
// deterministic split gives a thread the rounded-down share and the last thread the rest: 5 items
// on 2 threads become 2 and 3. With 2 items on 4 threads the share is 0, and thread 3 takes both.
TEST(AssemblyWorkSplit, ChunksAndDeterministicBlocks) {
  DynamicChunks chunks(70);
  std::vector<std::pair<UInt, UInt>> taken;
  UInt begin = 0, end = 0;
  // Next returning false ends the loop, so the list compared below also shows that no empty range
  // follows the last one.
  while (chunks.Next(begin, end))
    taken.emplace_back(begin, end);
  EXPECT_EQ(taken, (std::vector<std::pair<UInt, UInt>>{{0, 32}, {32, 64}, {64, 70}}));
  DeterministicRange(5, 2, 0, begin, end);
  EXPECT_EQ(std::make_pair(begin, end), std::make_pair(0u, 2u));
  DeterministicRange(5, 2, 1, begin, end);
  EXPECT_EQ(std::make_pair(begin, end), std::make_pair(2u, 5u));
  DeterministicRange(2, 4, 3, begin, end);
  EXPECT_EQ(std::make_pair(begin, end), std::make_pair(0u, 2u));
}

//! The system matrix of a labelled form on a 6 × 5 grid with 2 dofs.
Dense LabelledSystem(UInt threads, const std::string& scheduling, int* clones = nullptr) {
  Problem p(6, 5, 2, threads);
  SysSettings s;
  p.Build(s, BasePDEEnums::STATIC, false, scheduling);
  auto* form = new LabelForm<double>;
  // The counter is shared by the form and its copies. Holding it here keeps the count readable
  // without going through the form once the driver has it.
  auto counter = form->clones;
  p.driver->AddBiLinearForm(p.Context(form, STIFFNESS));
  p.Create();
  p.driver->AssembleMatrices(false);
  // Exact comparison works for any order of summation because PairValue yields small multiples of
  // 0.25, which doubles add without rounding. Entry (0, 1) of the pair (1, 1), for example, is 100
  // + 1 + 0.25 * 2 = 101.5.
  EXPECT_EQ(p.Dense(SYSTEM), PairReference(p, AllElems(30), AllElems(30)));
  if (clones)
    *clones = *counter;
  return p.Dense(SYSTEM);
}

TEST(AssemblyLoop, SameMatricesWhateverThreadsAndScheduling) {
  int clones = 0;
  const Dense one = LabelledSystem(1, "", &clones);
  // A single thread works on a clone too, not on the registered form itself.
  EXPECT_EQ(clones, 1);
  for (const char* scheduling : {"deterministic", "dynamic"}) {
    SCOPED_TRACE(scheduling);
    EXPECT_EQ(LabelledSystem(4, scheduling, &clones), one);
    EXPECT_EQ(clones, 4); // one clone per thread, not per element
  }
}

TEST(AssemblyLoop, OneElementPairsWithEveryElementOfTheOtherList) {
  Problem p(4, 1);
  SysSettings s;
  p.Build(s);
  auto one = std::make_shared<NamedElemList>(*p.grid, "one", std::vector<UInt>{1});
  // Element 1 supplies the rows of all four steps and the list supplies the columns. The pair (1,
  // 3) enters 100 + 3 + 1 = 104 at its position (0, 0), whereas swapped roles would give 300 + 1 +
  // 1 = 302.
  auto* ctx = p.Context(new LabelForm<double>, STIFFNESS, one, p.list);
  p.driver->AddBiLinearForm(ctx);
  p.Create();
  p.driver->AssembleMatrices(false);
  EXPECT_EQ(p.Dense(SYSTEM), PairReference(p, {1}, AllElems(4)));
}

TEST(AssemblyLoop, EntriesAndFactors) {
  Problem p(3, 2);
  SysSettings s;
  // A transient analysis keeps stiffness and mass apart, so the two scaled results can be read
  // separately.
  p.Build(s, BasePDEEnums::TRANSIENT);
  BiLinFormContext* ctx = p.Context(new LabelForm<double>, STIFFNESS);
  // Index 1 addresses the entry made by the constructor, here STIFFNESS. AddEntry then sends the
  // same form to a second matrix with a factor of its own: the first diagonal value of element 1
  // is 102, which arrives as 306 in the stiffness and as 51 in the mass.
  ctx->SetFactor(1, "3");
  ctx->AddEntry(MASS, "0.5");
  p.driver->AddBiLinearForm(ctx);
  p.Create();
  p.driver->AssembleMatrices(false);
  EXPECT_EQ(p.Dense(STIFFNESS), PairReference(p, AllElems(6), AllElems(6), 3.0));
  EXPECT_EQ(p.Dense(MASS), PairReference(p, AllElems(6), AllElems(6), 0.5));
}

TEST(AssemblyLoop, ReassemblyOnlyWhereNeeded) {
  for (bool solDependent : {false, true}) {
    SCOPED_TRACE(solDependent);
    Problem p(3, 2);
    SysSettings s;
    p.Build(s);
    auto* form = new LabelForm<double>;
    form->solDependent = solDependent;
    p.driver->AddBiLinearForm(p.Context(form, STIFFNESS));
    p.Create();
    p.driver->AssembleMatrices(false);
    EXPECT_TRUE(p.driver->HasAssembled());
    // HasAssembled describes the latest call, so after this second one it is true just for the
    // form that depends on the solution.
    p.driver->AssembleMatrices(false);
    // A renewed matrix is zeroed first, an unchanged one kept: never doubled.
    EXPECT_EQ(p.driver->HasAssembled(), solDependent);
    EXPECT_EQ(p.Dense(SYSTEM), PairReference(p, AllElems(6), AllElems(6)));
  }
}

TEST(AssemblyLoop, PassFlagSelectsTheForms) {
  Problem p(2, 2);
  SysSettings s;
  p.Build(s);
  auto* form = new LabelForm<double>;
  // The form now belongs to the pass with flag true. The first call below must leave it out, and
  // the second must enter it once.
  form->SetAssemblySelect(true);
  p.driver->AddBiLinearForm(p.Context(form, STIFFNESS));
  p.Create();
  p.driver->AssembleMatrices(false);
  EXPECT_FALSE(p.driver->HasAssembled());
  p.driver->AssembleMatrices(true);
  EXPECT_TRUE(p.driver->HasAssembled());
  EXPECT_EQ(p.Dense(SYSTEM), PairReference(p, AllElems(4), AllElems(4)));
}

TEST(AssemblyLoop, TheLowestFailingElementIsReportedWithItsCause) {
  for (const char* scheduling : {"deterministic", "dynamic"}) {
    SCOPED_TRACE(scheduling);
    Problem p(10, 8, 1, 4);
    SysSettings s;
    p.Build(s, BasePDEEnums::STATIC, false, scheduling);
    auto* form = new LabelForm<double>;
    // The numbers are unsorted and far apart so that different threads fail. In even shares of 80
    // elements on 4 threads, element 41 is the first of the third share and can fail before
    // element 3 is reached. The report must therefore be chosen by element number and not by time.
    form->failOn = {77, 3, 41};
    p.driver->AddBiLinearForm(p.Context(form, STIFFNESS));
    auto* rhs = new LabelRhs;
    rhs->failOn = {60, 12};
    auto* rhsCtx = new LinearFormContext(rhs);
    rhsCtx->SetEntities(p.list);
    rhsCtx->SetFeFunction(p.fn);
    p.driver->AddLinearForm(rhsCtx);
    p.Create();
    try {
      p.driver->AssembleMatrices(false);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg(), "Could not calculate element matrix of BiLinearForm 'LabelForm' on 'domain'");
      // The outer message names the form and the list, and the element appears in the cause alone.
      // ASSERT leaves the test here, before a null cause would be dereferenced.
      ASSERT_NE(e.GetCause(), nullptr);
      EXPECT_EQ(e.GetCause()->GetMsg(), "element 3 refused");
    }
    try {
      // The right-hand side is assembled after the failed matrix pass on purpose: one failure must
      // not block the driver's next call.
      p.driver->AssembleLinRHS();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMsg(), "Could not calculate RHS vector for LinearForm 'LabelRhs' on 'domain'");
      ASSERT_NE(e.GetCause(), nullptr);
      EXPECT_EQ(e.GetCause()->GetMsg(), "element 12 refused");
    }
    // The timers are stopped on the way out.
    EXPECT_FALSE(p.info->Get("analysis/summary/assemble/matrices/timer")->AsTimer()->IsRunning());
    EXPECT_FALSE(p.info->Get("analysis/summary/assemble/rhs/timer")->AsTimer()->IsRunning());
  }
}

TEST(AssemblyLoop, RightHandSideInEntityOrder) {
  std::vector<double> first;
  // The run on one thread has to come first, because it fills the values that the run on four
  // threads is compared with.
  for (UInt threads : {1u, 4u}) {
    Problem p(9, 7, 1, threads);
    SysSettings s;
    p.Build(s);
    auto* ctx = new LinearFormContext(new LabelRhs);
    ctx->SetEntities(p.list);
    ctx->SetFeFunction(p.fn);
    p.driver->AddLinearForm(ctx);
    // If this second form took part as well, each entry would come out twice as large as the
    // reference.
    auto* skipped = new LinearFormContext(new LabelRhs);
    skipped->SetEntities(p.list);
    skipped->SetFeFunction(p.fn);
    skipped->SetTypeOfLinearForm(2); // pass flag true: not in this assembly
    p.driver->AddLinearForm(skipped);
    p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS));
    p.Create();
    p.driver->AssembleLinRHS();
    // The sum of the element vectors in entity order, bit for bit.
    std::vector<double> ref(p.space->GetNumEqns(), 0.0);
    // The 9 × 7 grid has 63 elements. Terms such as 1 / 3.1 are rounded, so this loop must add
    // them in element order; another order could differ in the last bits and fail the comparison,
    // which has no tolerance.
    for (UInt e = 1; e <= 63; ++e) {
      const StdVector<int> eqns = p.ElemEqns(e);
      for (UInt i = 0; i < eqns.GetSize(); ++i)
        ref[eqns[i] - 1] += 1.0 / (3.0 * e + i + 0.1);
    }
    EXPECT_EQ(p.Rhs(), ref);
    if (threads == 1)
      first = p.Rhs();
    else
      EXPECT_EQ(p.Rhs(), first);
  }
}

TEST(AssemblyLoop, UnknownLinearFormKindIsRefused) {
  Problem p(1, 1);
  SysSettings s;
  p.Build(s);
  auto* ctx = new LinearFormContext(new LabelRhs);
  ctx->SetEntities(p.list);
  ctx->SetFeFunction(p.fn);
  // Neither this setter nor AddLinearForm objects to the kind; the error is expected from
  // AssembleLinRHS.
  ctx->SetTypeOfLinearForm(3);
  p.driver->AddLinearForm(ctx);
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS));
  p.Create();
  EXPECT_EQ(ErrorOf([&] { p.driver->AssembleLinRHS(); }), "WRONG type_of_linear_form chosen");
}

TEST(AssemblyLoop, HarmonicFactors) {
  // The angular frequency for f = 2. The parser variable f set further down must keep the same
  // value, or the full-system reference no longer fits.
  const double omega = 2 * M_PI * 2.0;
  EXPECT_EQ(Assemble::ApplyHarmonicFactor(3.0, STIFFNESS, omega), Complex(3.0));
  // Damping is multiplied by i omega and mass by its square, -omega^2, while the auxiliary damping
  // is multiplied by i / omega. A type without such a rule raises instead of passing through
  // unscaled.
  EXPECT_EQ(Assemble::ApplyHarmonicFactor(3.0, DAMPING, omega), Complex(0.0, 3.0 * omega));
  EXPECT_EQ(Assemble::ApplyHarmonicFactor(3.0, DAMPING_AUX, omega), Complex(0.0, 3.0 / omega));
  EXPECT_EQ(Assemble::ApplyHarmonicFactor(3.0, MASS, omega), Complex(-omega * omega * 3.0));
  EXPECT_EQ(ErrorOf([&] { Assemble::ApplyHarmonicFactor(1.0, CONVECTION, omega); }),
            "ApplyHarmonicFactor: Unknown physical matrix type: 5");
  Matrix<double> s(1, 2);
  s[0][0] = 2.0;
  s[0][1] = -1.0;
  // Starts empty, so ConvertToComplex has to give it the 1 × 2 size of the source. The update
  // types take the same factors as DAMPING and MASS.
  Matrix<Complex> c;
  Assemble::ConvertToComplex(s, DAMPING_UPDATE, omega, c);
  EXPECT_EQ(c[0][1], Complex(0.0, -omega));
  Assemble::ConvertToComplex(s, MASS_UPDATE, omega, c);
  EXPECT_EQ(c[0][0], Complex(-2.0 * omega * omega));
  EXPECT_EQ(ErrorOf([&] { Assemble::ConvertToComplex(s, SYSTEM, omega, c); }),
            "No default conversion from double entries to matrix type1known");

  // Default method: the mass form keeps its factor in the mass matrix; the
  // full-system method puts -omega^2 times it into the system matrix.
  for (const char* method : {"", "fullSystem"}) {
    SCOPED_TRACE(method);
    Problem p(2, 2);
    p.scope.dom.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "f", 2.0);
    SysSettings s;
    p.Build(s, BasePDEEnums::HARMONIC, true);
    if (*method) {
      p.param->Get("matrixAssembly")->Get("method")->SetValue(std::string(method));
      // Build has already made a driver before the method is set, so a new one is created
      // afterwards. Forms must be added after this line, since those given to the replaced driver
      // would be lost with it.
      p.driver = std::make_unique<Assemble>(p.sys.get(), BasePDEEnums::HARMONIC, p.scope.dom.GetMathParser(), p.info);
    }
    p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, MASS));
    p.Create();
    p.driver->AssembleMatrices(false);
    const Dense ref = PairReference(p, AllElems(4), AllElems(4));
    const auto got = p.Dense<Complex>(*method ? SYSTEM : MASS);
    const double z = *method ? -omega * omega : 1.0;
    for (std::size_t i = 0; i < ref.size(); ++i)
      for (std::size_t j = 0; j < ref.size(); ++j)
        EXPECT_NEAR(std::abs(got[i][j] - z * ref[i][j]), 0.0, 1e-12 * std::abs(z) * (1.0 + ref[i][j]));
  }
}

TEST(AssemblyLoop, ComplexFormsOnComplexSystems) {
  Problem p(2, 1);
  SysSettings s;
  p.Build(s, BasePDEEnums::HARMONIC, true);
  // The complex form carries the real label values, so the result must have imaginary parts of
  // exactly 0. Doubling them is exact too, which allows comparison without a tolerance.
  BiLinFormContext* ctx = p.Context(new LabelForm<Complex>, STIFFNESS);
  ctx->SetFactor(1, "2");
  p.driver->AddBiLinearForm(ctx);
  p.Create();
  p.driver->AssembleMatrices(false);
  const Dense ref = PairReference(p, AllElems(2), AllElems(2), 2.0);
  const auto got = p.Dense<Complex>(STIFFNESS);
  for (std::size_t i = 0; i < ref.size(); ++i)
    for (std::size_t j = 0; j < ref.size(); ++j)
      EXPECT_EQ(got[i][j], Complex(ref[i][j]));
}

// The settings are shared, but each case builds its own problem. The refusals come from
// AssembleMatrices, so registering the forms and creating the matrices must still succeed.
TEST(AssemblySerialPath, RefusalsAndTheCondensedSum) {
  SysSettings s;
  s.condensation = true;
  {
    Problem p(2, 1);
    p.Build(s);
    p.driver->AddBiLinearForm(p.Context(new LabelForm<Complex>, STIFFNESS));
    p.Create();
    EXPECT_EQ(ErrorOf([&] { p.driver->AssembleMatrices(false); }),
              "Static condensation cannot assemble the complex BiLinearForm 'LabelForm'");
  }
  {
    Problem p(2, 1);
    p.Build(s);
    BiLinFormContext* ctx = p.Context(new LabelForm<double>, STIFFNESS);
    ctx->SetFactor(1, "2");
    p.driver->AddBiLinearForm(ctx);
    p.Create();
    EXPECT_EQ(ErrorOf([&] { p.driver->AssembleMatrices(false); }),
              "Static condensation cannot apply the factor 2 of BiLinearForm 'LabelForm'; only the factor 1 is "
              "supported");
  }
  {
    Problem p(2, 1);
    // The transient analysis matters here: it keeps the two types in separate matrices. In the
    // static case at the end, STIFFNESS and SYSTEM share the system matrix and can be summed.
    p.Build(s, BasePDEEnums::TRANSIENT);
    p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS));
    p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, MASS));
    p.Create();
    EXPECT_EQ(ErrorOf([&] { p.driver->AssembleMatrices(false); }),
              "Static condensation needs one matrix type per list pair, but the forms on 'domain' go into the "
              "matrices 'stiffness' and 'mass'");
  }
  // Two forms of one list pair are summed per element and entered once: the
  // condensed element leaves the Schur complement of its last equation.
  Problem p(1, 1);
  // The 1 makes the last of the four equations an inner one. It is condensed out, and equations 1
  // to 3 stay in block (0, 0).
  p.Build(s, BasePDEEnums::STATIC, false, "", 1);
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS));
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, SYSTEM));
  p.Create();
  p.driver->AssembleMatrices(false);
  // The factor 2 stands for the two equal forms. The pivot k[3][3] is 2 * (100 + 1 + 1) = 204 in
  // any numbering, as a diagonal entry does not depend on its position.
  const Dense k = PairReference(p, {1}, {1}, 2.0);
  const Dense got = p.Dense(SYSTEM);
  for (UInt a = 0; a < 3; ++a)
    for (UInt b = 0; b < 3; ++b)
      EXPECT_NEAR(got[a][b], k[a][b] - k[a][3] * k[3][b] / k[3][3], 1e-12 * std::abs(k[a][b]));
}

//! A function owned by a named PDE.
class PdeFunction : public FeFunction<double> {
public:
  // The owner is an inherited member, hence the assignment in the body. The pointer is stored as
  // given.
  explicit PdeFunction(BasePDE* owner) : FeFunction<double>(nullptr) { pde = owner; }
};

TEST(AssemblyLoop, ExemplaryMatrixRecordedOnceUnderDetailed) {
  // Declared first, so that it is in force while the problem is built and ends after the problem
  // is destroyed.
  DetailedRun detailed;
  Problem p(3, 1, 1, 2);
  BasePDE pde;
  pde.SetName("heat");
  auto fn = std::make_shared<PdeFunction>(&pde);
  fn->SetGrid(p.grid.get());
  fn->SetFeSpace(p.space);
  fn->SetResultInfo(p.fn->GetResultInfo());
  // The same id and space as p.fn, so the registered system and the graph set up by Create fit
  // this function as well.
  fn->SetFctId(0);
  SysSettings s;
  p.Build(s);
  auto* form = new LabelForm<double>;
  // Forces the second assembly to calculate the element matrices again. Without it a single
  // recorded tensor would prove nothing; the HasAssembled check below confirms the repeat.
  form->solDependent = true;
  // Problem::Context would link p.fn, so the context is built by hand to carry the function owned
  // by "heat", whose name is part of the info path read below.
  auto* ctx = new BiLinFormContext(form, STIFFNESS);
  ctx->SetEntities(p.list, p.list);
  ctx->SetFeFunctions(fn, fn);
  p.driver->AddBiLinearForm(ctx);
  p.Create();
  p.driver->AssembleMatrices(false);
  p.driver->AssembleMatrices(false);
  EXPECT_TRUE(p.driver->HasAssembled());
  const auto node = p.scope.dom.GetInfoRoot()->Get("sequenceStep/PDE/heat/exemplaryLocalMatrix");
  const auto tensors = node->GetList("tensor");
  ASSERT_EQ(tensors.GetSize(), 1u);
  EXPECT_EQ(tensors[0]->Get("form")->As<std::string>(), "LabelForm");
  EXPECT_EQ(tensors[0]->Get("region")->As<std::string>(), "domain");
  EXPECT_EQ(tensors[0]->Get("element")->As<UInt>(), 1u);
  // The cast throws if the node holds another type, so the stored type is tested too.
  const auto& k = std::any_cast<const Matrix<double>&>(tensors[0]->Get("matrix")->GetAnyValue());
  ASSERT_EQ(k.GetNumRows(), 4u);
  // Indices are positions within the element, not equations: 100 + 1 + 0.25 * (1 + 2 + 1) = 102.
  EXPECT_EQ(k[1][2], PairValue(1, 1, 1, 2));
}

TEST(AssemblyLoop, VerboseProgress) {
  Problem p(3, 2);
  SysSettings s;
  p.Build(s);
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS));
  p.Create();
  p.driver->SetVerbose(true);
  const std::string out = CapturedStdout([&] { p.driver->AssembleMatrices(false); });
  EXPECT_NE(out.find("  - Calculating BiLinearForms on 'domain' (6 elements)'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0%   10   20   30   40   50   60   70   80   90   100%"), std::string::npos);
  // The scale has ten steps of five characters plus its first column, which makes 51 marks. The
  // bar must be full although there are just 6 elements to count.
  EXPECT_NE(out.find(std::string(51, '*')), std::string::npos);
}

} // namespace
} // namespace Tessaron::Test
