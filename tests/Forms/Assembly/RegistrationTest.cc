// Registration with the driver: the table from FE matrix types to the
// system's matrices, the grouping of contexts by list names, the function
// id map, refused list pairs and the matrixAssembly settings.

#include <gtest/gtest.h>

#include "AssemblyFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using AT = BasePDEEnums::AnalysisType;

// One row is one registration: a context of matrix type feType with this factor and coefficient
// dependency, added under the given analysis and method. The rows are brace-initialised by
// position, so the member order is part of the table.
struct TypeCase {
  AT analysis;
  std::string method;  // "" for the default
  FEMatrixType feType;
  std::string factor;
  CoefFunction::CoefDependType dependency;
  FEMatrixType expected;  // NO_FE_MATRIX: the context is deleted
};

TEST(AssembleRegistration, MatrixTypeTable) {
  InitStartupTables();  // the trace names types before the first problem is built
  const CoefFunction::CoefDependType C = CoefFunction::CONSTANT, F = CoefFunction::TIMEFREQ,
                                     G = CoefFunction::GENERAL;
  // For HARMONIC without a method, STIFFNESS with factor "1" and a constant coefficient stays
  // STIFFNESS, while the factor "f" or a GENERAL coefficient moves the context to SYSTEM_UPDATE.
  // Under updateMatrices a TIMEFREQ mass goes to MASS_UPDATE instead.
  const std::vector<TypeCase> cases = {
      {BasePDEEnums::STATIC, "", MASS, "1", C, NO_FE_MATRIX},
      {BasePDEEnums::STATIC, "", STIFFNESS, "1", C, SYSTEM},
      {BasePDEEnums::STATIC, "", STIFFNESS_UPDATE, "1", C, SYSTEM},
      {BasePDEEnums::STATIC, "", SYSTEM, "1", C, SYSTEM},
      {BasePDEEnums::TRANSIENT, "", MASS, "1", C, MASS},
      {BasePDEEnums::TRANSIENT, "", CONVECTION, "1", C, NO_FE_MATRIX},
      {BasePDEEnums::HARMONIC, "", STIFFNESS, "1", C, STIFFNESS},
      {BasePDEEnums::HARMONIC, "", STIFFNESS, "f", C, SYSTEM_UPDATE},
      {BasePDEEnums::HARMONIC, "", MASS, "1", G, SYSTEM_UPDATE},
      {BasePDEEnums::HARMONIC, "updateMatrices", MASS, "1", F, MASS_UPDATE},
      {BasePDEEnums::HARMONIC, "updateMatrices", DAMPING_AUX, "f", C, NO_FE_MATRIX},
      {BasePDEEnums::HARMONIC, "updateMatrices", DAMPING_AUX, "1", C, DAMPING_AUX},
      {BasePDEEnums::HARMONIC, "noReassembly", DAMPING, "2*f", C, DAMPING},
      {BasePDEEnums::HARMONIC, "fullSystem", MASS, "1", C, SYSTEM},
      {BasePDEEnums::HARMONIC, "fullSystem", CONVECTION, "1", C, NO_FE_MATRIX},
      {BasePDEEnums::MULTIHARMONIC, "", DAMPING, "1", C, SYSTEM},
      {BasePDEEnums::EIGEN_FREQUENCY, "", MASS_UPDATE, "1", C, MASS},
      {BasePDEEnums::EIGEN_VALUE, "", DAMPING_UPDATE, "1", C, DAMPING},
      {BasePDEEnums::BUCKLING, "", GEOMETRIC_STIFFNESS, "1", C, GEOMETRIC_STIFFNESS},
      {BasePDEEnums::BUCKLING, "", MASS, "1", C, NO_FE_MATRIX},
      {BasePDEEnums::HARMONIC25D, "", DAMPING_AUX, "1", C, DAMPING_AUX},
  };
  InitStartupTables();
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(AnalysisTypeEnum.ToString(c.analysis) + " " + c.method + " " + FEMatrixTypeEnum.ToString(c.feType) +
                 " factor " + c.factor);
    // A fresh problem per row keeps the groups of earlier rows out of the counts below.
    Problem p(2, 1);
    SysSettings s;
    p.Build(s, c.analysis, true);
    if (!c.method.empty()) {
      p.param->Get("matrixAssembly")->Get("method")->SetValue(c.method);
      // The method is read when the driver is constructed, so the driver made by Build is replaced
      // after the setting has changed.
      p.driver = std::make_unique<Assemble>(p.sys.get(), c.analysis, p.scope.dom.GetMathParser(), p.info);
    }
    auto* form = new LabelForm<double>;
    form->dependency = c.dependency;
    BiLinFormContext* ctx = p.Context(form, c.feType);
    // Factor and dependency must be set before AddBiLinearForm, because the target matrix is
    // chosen from them there.
    ctx->SetFactor(1, c.factor);
    const std::vector<std::string> warnings = WarningsOf([&] { p.driver->AddBiLinearForm(ctx); });
    // The warning does not refuse the form: the row with factor "2*f" is still registered, in
    // DAMPING.
    if (c.method == "noReassembly")
      EXPECT_EQ(warnings, std::vector<std::string>{"Matrix assembly mode is 'noReassembly' but frequency-dependent "
                                                   "bilinear form 'LabelForm' detected. Results may be incorrect."});
    else
      EXPECT_TRUE(warnings.empty());
    const auto groups = p.driver->GetGroups();
    // A dropped context leaves no empty group behind. The row ends here, since groups[0] does not
    // exist and ctx is no longer valid.
    if (c.expected == NO_FE_MATRIX) {
      EXPECT_EQ(groups.GetSize(), 0u);
      continue;
    }
    ASSERT_EQ(groups.GetSize(), 1u);
    ASSERT_EQ(groups[0]->contexts.GetSize(), 1u);
    EXPECT_EQ(groups[0]->contexts[0]->GetAlgebraicMatrixType(1), c.expected);
  }
}

// The settings written to p.param stay for the rest of the test, and each driver sees the tree as
// it is at its construction. The order of the blocks therefore matters.
TEST(AssembleRegistration, SettingsAndRefusedAnalyses) {
  Problem p(1, 1);
  SysSettings s;
  p.Build(s);
  EXPECT_EQ(p.driver->GetAssemblyMethod(), Assemble::FULL_SYSTEM);
  EXPECT_FALSE(p.driver->IsDeterministic());
  // With the same untouched settings, the default method depends on the analysis type.
  Assemble harmonic(p.sys.get(), BasePDEEnums::HARMONIC, p.scope.dom.GetMathParser(), p.info);
  EXPECT_EQ(harmonic.GetAssemblyMethod(), Assemble::UPDATE_SYSTEM);

  // Construction accepts the undefined type; only the registration of a form refuses it.
  Assemble undefined(p.sys.get(), BasePDEEnums::UNDEFINED, p.scope.dom.GetMathParser(), p.info);
  EXPECT_EQ(ErrorOf([&] { undefined.AddBiLinearForm(p.Context(new LabelForm<double>, MASS)); }),
            "Analysis type 'undefined' not handled!");
  p.param->Get("matrixAssembly")->Get("scheduling")->SetValue(std::string("deterministic"));
  EXPECT_TRUE(Assemble(p.sys.get(), BasePDEEnums::STATIC, p.scope.dom.GetMathParser(), p.info).IsDeterministic());
  // The harmonic row of the table above accepts this method, so the refusal depends on the
  // analysis type and comes from the constructor.
  p.param->Get("matrixAssembly")->Get("method")->SetValue(std::string("noReassembly"));
  EXPECT_EQ(ErrorOf([&] { Assemble(p.sys.get(), BasePDEEnums::STATIC, p.scope.dom.GetMathParser(), p.info); }),
            "<matrixAssembly method='noReassembly' is set, but not implemented for analysis type 'static'; remove "
            "the method-attribute from the input XML (or implement it)!");
  // HARMONIC is used because it accepts the known method names, which leaves the unknown key as
  // the only reason to fail.
  p.param->Get("matrixAssembly")->Get("method")->SetValue(std::string("sometimes"));
  EXPECT_EQ(ErrorOf([&] { Assemble(p.sys.get(), BasePDEEnums::HARMONIC, p.scope.dom.GetMathParser(), p.info); }),
            "There is no enum key 'sometimes' for 'Assemble::AssemblyMethod'");

  // The timers lie in the information node.
  EXPECT_TRUE(p.info->Has("analysis/summary/assemble/matrices/timer"));
  EXPECT_TRUE(p.info->Has("analysis/summary/assemble/rhs/timer"));
}

// Contexts share a group when their list names are equal. Neither the list object nor the FE
// matrix type decides: the SYSTEM context joins the STIFFNESS one.
TEST(AssembleRegistration, GroupsByListNames) {
  Problem p(3, 1);
  SysSettings s;
  p.Build(s);
  auto a1 = std::make_shared<NamedElemList>(*p.grid, "a", std::vector<UInt>{1, 2});
  // A second object with the name and elements of a1; grouping by address would give three groups
  // instead of two.
  auto a2 = std::make_shared<NamedElemList>(*p.grid, "a", std::vector<UInt>{1, 2});
  auto b = std::make_shared<NamedElemList>(*p.grid, "b", std::vector<UInt>{3});
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS, a1));
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, STIFFNESS, b));
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, SYSTEM, a2));
  const auto groups = p.driver->GetGroups();
  ASSERT_EQ(groups.GetSize(), 2u);
  // The order of the groups is left open, so the group is found by its name.
  const Assemble::Group* a = groups[0]->first->GetName() == "a" ? groups[0] : groups[1];
  // The group keeps the list of the context that opened it, here for both rows and columns.
  EXPECT_EQ(a->first.get(), a1.get());
  EXPECT_EQ(a->second.get(), a1.get());
  ASSERT_EQ(a->contexts.GetSize(), 2u);
  // The later context keeps its own list object, and contexts stand in the order of registration.
  EXPECT_EQ(a->contexts[1]->GetFirstEntities().get(), a2.get());
}

TEST(AssembleRegistration, ListPairsOfDifferentSizes) {
  Problem p(3, 1);
  SysSettings s;
  p.Build(s);
  auto two = std::make_shared<NamedElemList>(*p.grid, "two", std::vector<UInt>{1, 2});
  auto one = std::make_shared<NamedElemList>(*p.grid, "one", std::vector<UInt>{3});
  EXPECT_EQ(ErrorOf([&] { p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, SYSTEM, two, p.list)); }),
            "The entity lists 'two' (2 entities) and 'domain' (3 entities) of BiLinearForm 'LabelForm' differ in "
            "size; they must be of equal size or one of them must hold exactly one entity");
  // Sizes 1 and 3 are accepted where 2 and 3 were refused. The single group also shows that the
  // refused pair left nothing behind.
  p.driver->AddBiLinearForm(p.Context(new LabelForm<double>, SYSTEM, one, p.list));
  EXPECT_EQ(p.driver->GetGroups().GetSize(), 1u);
}

// An id passes unchanged while no map is set, but once a map exists an id without an entry is an
// error.
TEST(AssembleRegistration, FunctionIdMap) {
  Problem p(1, 1);
  SysSettings s;
  p.Build(s);
  int id = 5;
  p.driver->RemapFctId(id);
  EXPECT_EQ(id, 5);
  // The first argument maps equations, the second function ids.
  p.driver->SetFctIdRemapping({}, {{0, 3}});
  EXPECT_EQ(ErrorOf([&] { p.driver->RemapFctId(id); }), "Can not re-map FeFct with id '5'");
  id = 0;
  p.driver->RemapFctId(id);
  EXPECT_EQ(id, 3);
  // Equations without an entry become 0; the id goes through the id map.
  p.driver->SetFctIdRemapping({{4, 1}, {7, 2}}, {{0, 3}});
  // Traced through the map: 7 becomes 2, 5 has no entry and becomes 0, and 4 becomes 1. The vector
  // is rewritten in place.
  StdVector<int> eqns{7, 5, 4};
  id = 0;
  p.driver->RemapEqns(eqns, id);
  EXPECT_EQ(std::vector<int>(eqns.begin(), eqns.end()), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(id, 3);
  // Unlike a missing equation, a missing id is refused, so 6 fails whatever eqns holds.
  id = 6;
  EXPECT_EQ(ErrorOf([&] { p.driver->RemapEqns(eqns, id); }), "Can not re-map FeFct with id '6'");
}

} // namespace
} // namespace Tessaron::Test
