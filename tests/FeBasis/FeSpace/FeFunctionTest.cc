/*
 * The finite-element function is checked from its link to a space up to the operators and
 * integrators it creates. Most tests use the Quads fixture, a strip of two quadrilaterals with a
 * first-order space, and link a function to it with MakeFunction. Where coefficients matter, the
 * order is fixed: link the function, number the space's equations, then finalize, which creates
 * the coefficient vector. The FeFunctionScale tests need no mesh and drive the function through
 * the variable f of a MathParser. Refusals are compared by their full message text.
 */
#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/NodeList.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/Elements/HCurl/HCurlElems.hh"
#include "Forms/BBInt.hh"
#include "Forms/BUIntegrator.hh"
#include "Forms/IdentityOperator.hh"
#include "SpaceFixtures.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using namespace Tessaron::Test;
using Complex = std::complex<double>;

namespace {

//! The grid comes first: it fills the shape table the element reads.
struct Quads : ::testing::Test {
  // Runs after the member initializers, so the grid exists by now; the element gets its order
  // before the space is built on it.
  void SetUp() override {
    fe.SetOrder(1);
    space = MakeSpace(*grid, &fe, false);
  }
  // Members are destroyed in reverse order, so the fixture drops its reference to the space before
  // the element and the grid that the space was made from go away.
  std::unique_ptr<GridVRT> grid = QuadGrid(2, 1);
  FeH1LagrangeQuadVar fe;
  std::shared_ptr<TestSpace> space;
};

// Registers the nodes in the grid under the name first, because the list then refers to them by
// that name. The list is built on a plain pointer to the grid, so the grid must outlive it.
std::shared_ptr<NodeList> Nodes(Grid& grid, const std::string& name, StdVector<UInt> nodes) {
  grid.AddNamedNodes(name, nodes);
  auto list = std::make_shared<NodeList>(&grid);
  list->SetNamedNodes(name);
  return list;
}

//! A complex function whose time-derivative order the test chooses.
struct DerivativeFunction : FeFunction<Complex> {
  // The order is assigned after the base constructor has run, so nothing computed there can depend
  // on it. The scale test therefore changes f before it reads a factor.
  DerivativeFunction(MathParser* mp, int order) : FeFunction<Complex>(mp) { timeDerivOrder = order; }
};

} // namespace

// The function owns its space; the space only refers back to it, and asks
// for the function by name once it is gone.
TEST_F(Quads, SpaceKeepsOnlyAWeakReference) {
  {
    // The inner block ends the function's life while the fixture still holds the space, which sets
    // up the refusals checked below.
    auto fn = MakeFunction(space, *grid, 2, {DomainList(*grid)});
    // A count of 1 shows that linking left no second owner in the space; a shared pointer there
    // would form a cycle and neither object would be freed.
    EXPECT_EQ(fn.use_count(), 1);
    EXPECT_EQ(fn->GetFeSpace(), space);
    EXPECT_EQ(space->GetNumDofs(), 2u);
    EXPECT_EQ(fn->GetVecSize(), 2u);
    EXPECT_EQ(fn->GetName(), "BaseFeFunction");
    EXPECT_EQ(fn->GetDimType(), CoefFunction::VECTOR);
    EXPECT_EQ(fn->GetDependType(), CoefFunction::GENERAL);
  }
  EXPECT_EQ(MessageOf([&] { space->GetNumDofs(); }),
            "FeSpace::GetNumDofs: the space has no finite-element function (none was set, or it is gone)");
  EXPECT_EQ(MessageOf([&] { space->MarkDirichletDofs(); }), "No FeFunction set at FeSpace");
  EXPECT_EQ(MessageOf([&] { space->AssignNodes(); }),
            "FeSpace::AssignNodes: the space has no finite-element function (none was set, or it is gone)");
}

// All rows act on one function, so whether a list is taken depends on the rows before it.
TEST_F(Quads, EntityListDuplicates) {
  auto fn = MakeFunction(space, *grid, 1, {});
  auto region = DomainList(*grid);
  struct Case {
    const char* what;
    std::shared_ptr<EntityList> list;
    bool added;
  };
  // A node pair is recognised by its nodes in order, not by its name: "b" with (1, 2) is refused
  // after "a" with (1, 2), while "c" with (2, 1) is taken. Longer node lists go by name, so the
  // second "e" is refused although it was given nodes 4, 5 and 6.
  const std::vector<Case> cases = {
      {"element list", region, true},
      {"the same list again", region, false},
      {"another list of the same name", DomainList(*grid), false},
      {"node pair (1, 2)", Nodes(*grid, "a", {1, 2}), true},
      {"(1, 2) under another name", Nodes(*grid, "b", {1, 2}), false},
      {"(2, 1)", Nodes(*grid, "c", {2, 1}), true},
      {"(1, 3)", Nodes(*grid, "d", {1, 3}), true},
      {"three nodes", Nodes(*grid, "e", {1, 2, 3}), true},
      {"six nodes of the same name", Nodes(*grid, "e", {4, 5, 6}), false},
  };
  // Grows with the accepted rows and is compared whole each time, so a refused list must also
  // leave the earlier entries and their order alone.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    fn->AddEntityList(c.list);
    if (c.added)
      expected.push_back(c.list->GetName());
    const auto lists = fn->GetEntityLists();
    std::vector<std::string> names;
    for (UInt i = 0; i < lists.GetSize(); ++i)
      names.push_back(lists[i]->GetName());
    EXPECT_EQ(names, expected) << c.what;
  }
  // Five lists were taken, one region list and four node lists, but the set merges repeats and
  // holds two values.
  EXPECT_EQ(fn->GetRegions(), (std::set<int>{-1, grid->GetRegionId("domain", false)}));
}

TEST_F(Quads, ExternalDataEntries) {
  auto fn = MakeFunction(space, *grid, 1, {});
  auto data = std::make_shared<CoefFunctionConst<double>>();
  auto other = std::make_shared<CoefFunctionConst<double>>();
  // Two separate list objects over the same region; the comparisons below are by pointer and so
  // can tell them apart.
  auto a = DomainList(*grid), b = DomainList(*grid);
  fn->SetExternalData(data, StdVector<std::shared_ptr<EntityList>>{a, b});
  // Setting replaces the lists stored for this coefficient: {a, b} becomes {b}.
  fn->SetExternalData(data, StdVector<std::shared_ptr<EntityList>>{b});
  // Adding appends without looking for repeats, so the two calls leave {a, a}.
  fn->AddExternalData(other, a);
  fn->AddExternalData(other, a);
  ASSERT_EQ(fn->GetExternalData().size(), 2u);
  auto asVector = [](const StdVector<std::shared_ptr<EntityList>>& v) {
    return std::vector<std::shared_ptr<EntityList>>(v.begin(), v.end());
  };
  EXPECT_EQ(asVector(fn->GetExternalData().at(data)), (std::vector<std::shared_ptr<EntityList>>{b}));
  EXPECT_EQ(asVector(fn->GetExternalData().at(other)), (std::vector<std::shared_ptr<EntityList>>{a, a}));
}

TEST_F(Quads, FinalizeMakesAZeroVectorOnceTheIdIsSet) {
  auto fn = MakeFunction(space, *grid, 2, {DomainList(*grid)});
  fn->SetFctId(-1);
  // The equations must be numbered before Finalize, because their count gives the vector its size.
  Number(*space);
  EXPECT_EQ(MessageOf([&] { fn->Finalize(); }), "No fctId was set!");
  // The refused Finalize must not leave a vector behind.
  EXPECT_EQ(fn->GetSingleVector(), nullptr);
  // Another negative id is accepted, so the check is for the value -1 and not for the sign.
  fn->SetFctId(-999);
  fn->Finalize();
  ASSERT_NE(fn->GetSingleVector(), nullptr);
  // Two quadrilaterals in a row have 3 * 2 = 6 nodes, and with 2 dofs each that makes 12
  // equations.
  EXPECT_EQ(fn->GetSingleVector()->GetSize(), 12u);
  (*fn->GetSingleVector())[3] = 7.0;
  fn->Finalize(); // a second Finalize discards the coefficients
  for (UInt i = 0; i < 12; ++i)
    EXPECT_EQ((*fn->GetSingleVector())[i], 0.0) << i;
}

// Node lists in Dirichlet conditions are reported only in a virtual-node
// space, and only lists of more than one node.
TEST_F(Quads, NodeListConditionWarning) {
  for (bool virtualNodes : {false, true}) {
    auto s = MakeSpace(*grid, &fe, virtualNodes);
    auto fn = MakeFunction(s, *grid, 1, {DomainList(*grid)});
    // The grid is shared by both passes, so the second pass registers its node lists under names
    // of its own.
    auto pair = Nodes(*grid, virtualNodes ? "pairV" : "pair", {1, 2});
    auto single = Nodes(*grid, virtualNodes ? "singleV" : "single", {3});
    fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{pair, {0}}));
    fn->GetHomDirichletBcs().Push_back(std::make_shared<HomDirichletBc>(HomDirichletBc{single, {0}}));
    // The pair is used in a homogeneous and an inhomogeneous condition, which is why "pairV"
    // stands twice in the expected text. The single node is left out.
    fn->GetInhomDirichletBcs().Push_back(std::make_shared<InhomDirichletBc>(InhomDirichletBc{pair, {0}, nullptr}));
    Number(*s);
    const auto warnings = WarningsOf([&] { fn->Finalize(); });
    if (!virtualNodes) {
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    // One warning gathers all the lists of the function instead of one warning per condition.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "In case of general / higher order approximation, boundary conditions should be applied on (surface) "
              "elements instead of node lists. For the quantity 'mechDisplacement' the following node lists are used in boundary "
              "conditions:\n\n\tpairV\n\tpairV\n\nPlease consider changing them to (surface) element lists or use "
              "Lagrangian polynomials with grid order!");
  }
}

// The factor follows f through the parser: 1, i·2πf, −(2πf)² (numpy's
// values for f = 50 and f = 1234.5); without parser it stays 1.
TEST(FeFunctionScale, FollowsTheFrequency) {
  MathParser mp;
  mp.RegisterVariable(MathParser::GLOBAL, "f", 1.0);
  std::vector<std::shared_ptr<DerivativeFunction>> fns;
  for (int order : {0, 1, 2})
    fns.push_back(std::make_shared<DerivativeFunction>(&mp, order));
  auto withoutParser = std::make_shared<DerivativeFunction>(nullptr, 2);
  // For f = 50, 2πf is 314.159..., which sits in the imaginary part for the first derivative. The
  // second derivative squares it to 98696.04..., negative because i² = -1.
  const std::vector<std::pair<double, std::vector<Complex>>> expected = {
      {50.0, {{1, 0}, {0, 314.1592653589793}, {-98696.04401089359, 0}}},
      {1234.5, {{1, 0}, {0, 7756.592261713199}, {-60164723.51446908, 0}}},
  };
  for (const auto& [f, factors] : expected) {
    // Registering the variable again is the whole update: no method of the functions is called
    // before their factors are read.
    mp.RegisterVariable(MathParser::GLOBAL, "f", f);
    for (UInt k = 0; k < 3; ++k) {
      // The tolerance scales with the size of the expected factor, which reaches about 6e7 here.
      // Both parts are compared, so a part that should be zero is checked too.
      EXPECT_NEAR(fns[k]->GetScaleFactor().real(), factors[k].real(), 1e-12 * std::abs(factors[k])) << f << k;
      EXPECT_NEAR(fns[k]->GetScaleFactor().imag(), factors[k].imag(), 1e-12 * std::abs(factors[k])) << f << k;
    }
    EXPECT_EQ(withoutParser->GetScaleFactor(), Complex(1, 0));
  }
  // Follows from the value type: this function has order 0 and a factor of 1 + 0i, and still
  // counts as complex.
  EXPECT_TRUE(fns[0]->IsComplex());
  // A destroyed function is never called back (ASan would report it).
  fns.clear();
  mp.RegisterVariable(MathParser::GLOBAL, "f", 3.0);
  FeFunction<double> real(&mp);
  mp.RegisterVariable(MathParser::GLOBAL, "f", 4.0);
  EXPECT_EQ(real.GetScaleFactor(), 1.0);
  EXPECT_FALSE(real.IsComplex());
}

// The handle is given back once while its parser lives; the domain's parser
// is gone with its domain, and a function that outlives it releases nothing
// (ASan would report the freed parser).
TEST(FeFunctionScale, ReleaseParser) {
  MathParser mp;
  auto fn = std::make_shared<FeFunction<Complex>>(&mp);
  // The function's handle is number 1 in this fresh parser, and its expression depends on f.
  EXPECT_TRUE(mp.IsVariableUsed(1, "f"));
  fn->ReleaseParser();
  // The second call must do nothing; releasing the same handle again would raise the message
  // checked next.
  fn->ReleaseParser();
  EXPECT_EQ(MessageOf([&] { mp.ReleaseHandle(1); }), "MathParser handle '1' is not registered!");
  // The function is still alive here but has given up its handle, so this change must not reach
  // it.
  mp.RegisterVariable(MathParser::GLOBAL, "f", 3.0);

  // Declared outside the block so that it survives the domain that owns its parser.
  std::shared_ptr<FeFunction<Complex>> outliving;
  {
    Domain d(std::make_shared<ParamNode>(ParamNode::INSERT));
    outliving = std::make_shared<FeFunction<Complex>>(d.GetMathParser());
  }
  outliving->ReleaseParser();
  // The destructor runs here, a second occasion on which the dead parser must not be touched.
  outliving.reset();
}

TEST_F(Quads, ResultInfoTable) {
  struct Case {
    const char* what;
    FeSpace::SpaceType spaceType;
    ResultInfo::EntryType entry;
    UInt dofs;
    CoefFunction::CoefDimType dim;
    const char* error;
  };
  // The dimension type follows the space as well as the entry: a scalar entry on an HCurl space
  // gives VECTOR, since edge-element shape functions are vectors themselves.
  const std::vector<Case> cases = {
      {"scalar H1", FeSpace::SPACE_H1, ResultInfo::SCALAR, 1, CoefFunction::SCALAR, nullptr},
      {"vector H1", FeSpace::SPACE_H1, ResultInfo::VECTOR, 2, CoefFunction::VECTOR, nullptr},
      {"scalar on HCurl", FeSpace::SPACE_HCURL, ResultInfo::SCALAR, 1, CoefFunction::VECTOR, nullptr},
      {"NO_DIM", FeSpace::SPACE_H1, ResultInfo::NO_DIM, 1, CoefFunction::SCALAR,
       "Only entry types SCALAR, VECTOR and TENSOR are handled"},
      {"STRING", FeSpace::SPACE_H1, ResultInfo::STRING, 1, CoefFunction::SCALAR,
       "Only entry types SCALAR, VECTOR and TENSOR are handled"},
      {"TENSOR", FeSpace::SPACE_H1, ResultInfo::TENSOR, 1, CoefFunction::SCALAR,
       "Only entry types SCALAR, VECTOR and TENSOR are handled"},
      {"Undef space", FeSpace::SPACE_UNDEF, ResultInfo::SCALAR, 1, CoefFunction::SCALAR,
       "FeSpace type not suited for interpolation"},
  };
  for (const Case& c : cases) {
    // The space is shared by the rows, so the type left by the previous one, such as SPACE_UNDEF,
    // is put back before a new function is made on it.
    space->spaceType = FeSpace::SPACE_H1;
    auto fn = MakeFunction(space, *grid, 1, {});
    // Kept to show that a refused description changes nothing: the old description, operator and
    // dimension type must all still be in place.
    auto before = fn->GetResultInfo();
    const BaseBOperator* opBefore = fn->GetInterpolationOperator();
    space->spaceType = c.spaceType;
    fn->SetFeSpace(space);
    auto info = std::make_shared<ResultInfo>();
    info->entryType = c.entry;
    info->resultType = MECH_DISPLACEMENT;
    // The number of names is what sets the dof count; the names themselves may repeat here.
    for (UInt d = 0; d < c.dofs; ++d)
      info->dofNames.Push_back("d");
    if (c.error) {
      EXPECT_EQ(MessageOf([&] { fn->SetResultInfo(info); }), c.error) << c.what;
      EXPECT_EQ(fn->GetResultInfo(), before) << c.what;
      EXPECT_EQ(fn->GetInterpolationOperator(), opBefore) << c.what;
      EXPECT_EQ(fn->GetDimType(), CoefFunction::SCALAR) << c.what;
      continue;
    }
    fn->SetResultInfo(info);
    EXPECT_EQ(fn->GetResultInfo(), info) << c.what;
    EXPECT_EQ(fn->GetDimType(), c.dim) << c.what;
    EXPECT_EQ(fn->ToString(), "FeFunction for result '" + SolutionTypeEnum.ToString(info->resultType) + "'");
    ASSERT_NE(fn->GetInterpolationOperator(), nullptr) << c.what;
    EXPECT_EQ(fn->GetInterpolationOperator()->GetDimDof(), c.spaceType == FeSpace::SPACE_HCURL ? 1u : c.dofs);
  }
  auto fresh = std::make_shared<FeFunction<double>>(nullptr);
  EXPECT_EQ(fresh->ToString(), "FeFunction for result ''");
  // This function has neither grid nor space, yet the complaint is about the entry type, so that
  // is checked first. With a SCALAR entry the missing grid is reported instead.
  EXPECT_EQ(MessageOf([&] { fresh->SetResultInfo(std::make_shared<ResultInfo>()); }),
            "Only entry types SCALAR, VECTOR and TENSOR are handled");
  auto scalar = std::make_shared<ResultInfo>();
  scalar->entryType = ResultInfo::SCALAR;
  EXPECT_EQ(MessageOf([&] { fresh->SetResultInfo(scalar); }),
            "FeFunction: the grid must be set before the result description");
  UInt rows = 0, cols = 0;
  EXPECT_EQ(MessageOf([&] { fresh->GetTensorSize(rows, cols); }), "GetTensorSize not implemented");
}

namespace {
//! "FeH1 D DOFS" of an identity operator, by its type; "null" for none.
template <class T>
std::string Describe(const BaseBOperator* op) {
  if (op == nullptr)
    return "null";
  // Just the HCurl operator is recognised by its type; any other operator is reported as FeH1. T
  // has to be the function's value type, or the cast fails for an HCurl operator too.
  std::string family = dynamic_cast<const IdentityOperator<FeHCurl, 3, 1, T>*>(op) ? "FeHCurl" : "FeH1";
  return family + " " + std::to_string(op->GetDimSpace()) + " " + std::to_string(op->GetDimDof());
}

template <class T>
void CheckFactories(Grid& grid, FeH1LagrangeQuadVar& fe) {
  // One row holds the expected outcome of all three factories for the same space type, dimension
  // and dof count.
  struct Case {
    FeSpace::SpaceType type;
    UInt dim, dofs;
    const char* identity; // result, or the warning / error text
    const char* mass;
    const char* rhs;
  };
  const char* unsuited = "FeSpace type not suited for interpolation";
  const char* hcurl2D = "HCURL mapping only working in 3D";
  // The factories differ outside the plain cases. For H1 with dimension 1, the identity operator
  // is the 3D one, the mass integrator uses 1D and the right-hand side 2D. For dimension 4 the
  // identity is again 3D, while the other two return null. HCurl in 2D still has an identity
  // operator, but both integrators refuse it.
  const std::vector<Case> cases = {
      {FeSpace::SPACE_H1, 3, 3, "FeH1 3 3", "FeH1 3 3", "FeH1 3 3"},
      {FeSpace::SPACE_H1, 2, 1, "FeH1 2 1", "FeH1 2 1", "FeH1 2 1"},
      {FeSpace::SPACE_H1, 1, 2, "FeH1 3 2", "FeH1 1 2", "FeH1 2 2"},
      {FeSpace::SPACE_L2, 1, 1, "FeH1 3 1", "FeH1 1 1", "FeH1 2 1"},
      {FeSpace::SPACE_H1, 3, 4, "null", "null", "null"},
      {FeSpace::SPACE_H1, 4, 1, "FeH1 3 1", "null", "null"},
      {FeSpace::SPACE_HCURL, 3, 2, "FeHCurl 3 1", "FeHCurl 3 1", "FeHCurl 3 1"},
      {FeSpace::SPACE_HCURL, 2, 1, "FeHCurl 3 1", hcurl2D, hcurl2D},
      {FeSpace::SPACE_CONSTANT, 3, 1, "The interpolation operator for FeSpaceConst is not initialized.", unsuited,
       unsuited},
      {FeSpace::SPACE_UNDEF, 3, 1, unsuited, unsuited, unsuited},
      {FeSpace::SPACE_HDIV, 3, 1, unsuited, unsuited, unsuited},
  };
  auto space = MakeSpace(grid, &fe, false);
  auto fn = std::make_shared<FeFunction<T>>(nullptr);
  fn->SetFeSpace(space);
  auto f = std::make_shared<CoefFunctionConst<T>>();
  for (const Case& c : cases) {
    // The function holds this same space object, so changing the type in place is enough for the
    // next factory calls to see it.
    space->spaceType = c.type;
    const std::string what = SpaceTypeEnum.ToString(c.type) + " dim " + std::to_string(c.dim) + " dofs " +
                             std::to_string(c.dofs);
    std::string identity;
    // Exceptions are caught inside the lambda so that WarningsOf returns normally and both kinds
    // of report can be compared.
    const auto warnings = WarningsOf([&] {
      try {
        // The factory hands over a raw pointer that the caller must delete, as do the two
        // integrator factories below.
        std::unique_ptr<BaseBOperator> op(fn->GetIdentityOperator(c.dim, c.dofs));
        identity = Describe<T>(op.get());
      } catch (const Exception& e) {
        identity = e.GetMsg();
      }
    });
    // Without a warning the operator's description or the error text stands alone. With one, the
    // warning comes first and a null operator adds nothing, which is the SPACE_CONSTANT row.
    EXPECT_EQ(warnings.empty() ? identity : warnings[0] + (identity == "null" ? "" : " " + identity), c.identity)
        << what;

    std::string mass;
    try {
      std::unique_ptr<BiLinearForm> form(fn->CreateMassIntegrator(c.dim, c.dofs, true));
      auto* bb = dynamic_cast<BBInt<T, double>*>(form.get());
      mass = form ? Describe<T>(bb->GetBOp()) : "null";
      if (bb) {
        EXPECT_EQ(bb->GetFactor(), T(1)) << what;
        // Starts at 0 so that a call which writes nothing would fail the check.
        T one = T(0);
        bb->GetCoef()->GetScalar(one, LocPointMapped());
        EXPECT_EQ(one, T(1)) << what;
        EXPECT_EQ(bb->GetCoef()->IsComplex(), fn->IsComplex()) << what;
        // The true passed to the factory must arrive as the updated-geometry flag; the right-hand
        // side below passes false and expects the opposite.
        EXPECT_TRUE(bb->UsesUpdatedGeo() && bb->GetKind() == 2) << what;
      }
    } catch (const Exception& e) {
      mass = e.GetMsg();
    }
    EXPECT_EQ(mass, c.mass) << what;

    std::string rhs;
    try {
      std::unique_ptr<LinearForm> form(fn->CreateRhsIntegrator(c.dim, c.dofs, f, false));
      auto* bu = dynamic_cast<BUIntegrator<T, 0>*>(form.get());
      rhs = form ? Describe<T>(bu->GetBOp()) : "null";
      if (bu) {
        EXPECT_EQ(bu->GetFactor(), T(1)) << what;
        // Compares pointers: the integrator has to keep the very coefficient it was given.
        EXPECT_EQ(bu->GetCoef(), f) << what;
        EXPECT_TRUE(bu->EvaluatesPerIntPoint() && !bu->KeepsRealPartOfComplex() && !bu->UsesUpdatedGeo()) << what;
        EXPECT_EQ(bu->GetTag(), "") << what;
        EXPECT_EQ(bu->GetName(), "RhsBUIntegrator") << what;
        EXPECT_EQ(bu->IsComplex(), fn->IsComplex()) << what;
      }
    } catch (const Exception& e) {
      rhs = e.GetMsg();
    }
    EXPECT_EQ(rhs, c.rhs) << what;
  }
}
} // namespace

// Both value types are checked because the operators and integrators are templates on it and the
// casts in the checks depend on it.
TEST_F(Quads, OperatorAndIntegratorFactories) {
  CheckFactories<double>(*grid, fe);
  CheckFactories<Complex>(*grid, fe);
}
