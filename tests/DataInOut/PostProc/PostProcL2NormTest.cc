// L2 norms of a solution minus an analytic field on a unit square and a unit
// cube, against exact integrals: values, names and units, relative norms,
// the step selection and the key errors.
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/PostProc/PostProcL2Norm.hh"
#include "DataInOut/PostProc/PostProcTestSupport.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Domain/BasePDE.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using Complex = std::complex<double>;

//! The norm object of one `L2Norm` element with the given keys.
std::shared_ptr<PostProcL2Norm> NormOfKeys(Grid* grid, const std::string& keys) {
  // The extra keys are spliced in before the keys shared by all methods, so callers pass only what
  // belongs to the norm itself: integration order, mode, steps and dof entries.
  StdVector<std::shared_ptr<PostProc>> procs;
  GeneratePostProcs(Xerces::ParseString("<postProc><id>n</id><L2Norm><resultName>r"
                                        "</resultName>" + keys +
                                        "<postProcId></postProcId><writeResult>yes"
                                        "</writeResult><outputIds></outputIds></L2Norm>"
                                        "</postProc>"),
                    grid, procs);
  // The string above holds exactly one method element, an L2Norm, so the unchecked downcast of the
  // first entry is valid. Another element in that text would make this cast undefined behaviour.
  return std::static_pointer_cast<PostProcL2Norm>(procs[0]);
}

//! A domain whose grid "default" is the unit square (n × n quadrilaterals)
//! or the unit cube (n × n × n hexahedra) in region "body".
class UnitBody {
public:
  // Points are laid out first, then elements refer to them by number, and only a finished grid is
  // handed to the domain. Both dimensions share the loops: in 2D the k loops run once, with k = 0.
  UnitBody(UInt dim, UInt n) {
    auto info = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
    // Nodes along one edge, one more than the elements. For n = 3 the square has 4 · 4 = 16 nodes
    // and the cube 4 · 4 · 4 = 64.
    const UInt m = n + 1;
    std::vector<std::vector<double>> coords;
    for (UInt k = 0; k < (dim == 3 ? m : 1); ++k)
      for (UInt j = 0; j < m; ++j)
        for (UInt i = 0; i < m; ++i)
          coords.push_back({double(i) / n, double(j) / n, double(k) / n});
    // Node numbers start at 1 and must follow the push order above, with i running fastest, then
    // j, then k. For n = 3, m is 4 and id(1, 2, 0) = 1 + 1 + 8 = 10, the tenth point pushed.
    // Reordering the coordinate loops without changing this formula would connect the wrong
    // corners.
    auto id = [&](UInt i, UInt j, UInt k) { return 1 + i + m * j + m * m * k; };
    std::vector<tt::ElemSpec> elems;
    for (UInt k = 0; k < (dim == 3 ? n : 1); ++k)
      for (UInt j = 0; j < n; ++j)
        for (UInt i = 0; i < n; ++i) {
          // Corners go counterclockwise around the quadrilateral. The hexahedron lists its lower
          // face that way and then the upper face in the same order, so that corner five lies
          // above corner one.
          if (dim == 2)
            elems.push_back({ET_QUAD4, 0, {id(i, j, 0), id(i + 1, j, 0), id(i + 1, j + 1, 0),
                                           id(i, j + 1, 0)}});
          else
            elems.push_back({ET_HEXA8, 0, {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k),
                                           id(i, j + 1, k), id(i, j, k + 1), id(i + 1, j, k + 1),
                                           id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)}});
        }
    auto g = std::shared_ptr<GridVRT>(tt::MakeGrid(dim, {"body"}, coords, elems));
    g->FinishInit();
    // A plain pointer that takes no share in ownership. After the constructor g is gone, so the
    // grid lives only as long as another shared pointer to it, which is why it is handed on
    // through AddGrid.
    grid = g.get();
    dom = std::make_unique<Domain>(info);
    dom->AddGrid("default", g);
    dom->AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));
  }

  //! A PDE whose solution of type mechDisplacement is given by expressions.
  struct PDE : BasePDE {
    // The geometry string goes into the PDE's own parameter tree, where the norm's axisymmetry
    // check can find it. An empty list of imaginary expressions gives a real coefficient function,
    // a filled one a complex function.
    PDE(MathParser* mp, const StdVector<std::string>& re, const StdVector<std::string>& im,
        const std::string& geometry) {
      param_ = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
      param_->Get("domain/geometryType")->SetValue(geometry);
      SetFieldCoefFct(CoefFunction::GenerateVector(mp, im.GetSize() ? COMPLEX_PART : REAL_PART,
                                                   re, im),
                      MECH_DISPLACEMENT);
    }
  };

  //! The norm object of one `L2Norm` element, its input refused for want of
  //! a PDE and then given the PDE directly.
  std::shared_ptr<PostProcL2Norm> Norm(const std::string& keys, bool complex, BasePDE* pde,
                                       UInt numDofs) {
    auto norm = NormOfKeys(grid, keys);
    // A single dof stays unnamed; two dofs take the coordinate names x and y, which the dof
    // entries of the keys are matched against.
    std::vector<std::string> dofs(numDofs, "");
    if (numDofs == 2)
      dofs = {"x", "y"};
    std::shared_ptr<BaseResult> input;
    if (complex)
      input = MakeInput<Complex>(dofs);
    else
      input = MakeInput<double>(dofs);
    // The input built here carries no finite-element function, hence the refusal. The call is
    // still needed: SetSolution receives neither the result's name nor its unit, yet the output is
    // later called uL2Norm with a unit built from V, so the input has to be recorded before the
    // exception is thrown.
    EXPECT_EQ(tt::ErrorOf([&] { norm->SetInputResult(input); }),
              "Cannot compute the L2 norm of result 'u': it is carried by no finite-element "
              "function of a PDE");
    // With a null PDE the norm is returned without a solution, which the test of Apply without one
    // relies on. Exceptions thrown here pass through to the caller, and the key error tests catch
    // them there.
    if (pde)
      norm->SetSolution(*pde, grid->GetDim(), numDofs);
    return norm;
  }

  // T decides whether the input is real or complex. No values are filled in, because the norm
  // evaluates the PDE's coefficient function instead of the nodal values.
  template <class T>
  std::shared_ptr<BaseResult> MakeInput(const std::vector<std::string>& dofs) {
    auto info = std::make_shared<ResultInfo>();
    info->resultName = "u";
    info->resultType = MECH_DISPLACEMENT;
    info->unit = "V";
    info->definedOn = ResultInfo::NODE;
    info->entryType = dofs.size() > 1 ? ResultInfo::VECTOR : ResultInfo::SCALAR;
    for (const std::string& d : dofs)
      info->dofNames.Push_back(d);
    auto r = std::make_shared<Result<T>>();
    r->resultInfo = info;
    r->entityList = grid->GetEntityList(EntityList::NODE_LIST, "body");
    return r;
  }

  Grid* grid = nullptr;
  std::unique_ptr<Domain> dom;
};

// Each dof entry must hold three strings, name, real expression and imaginary expression, as they
// are indexed unchecked. An empty list writes no dof element at all, which one error case needs.
std::string Keys(const std::string& mode, const std::string& steps,
                 const std::vector<std::vector<std::string>>& dofs, int order = 2) {
  std::string keys = "<integrationOrder>" + std::to_string(order) + "</integrationOrder><mode>" +
                     mode + "</mode><computeSolutionSteps>" + steps + "</computeSolutionSteps>";
  for (const auto& d : dofs)
    keys += "<dof><name>" + d[0] + "</name><realFunc>" + d[1] + "</realFunc><imagFunc>" + d[2] +
            "</imagFunc></dof>";
  return keys;
}

// Each call applies the method again for the PDE's current step and then reads the first output
// value. An empty output throws through at(0). A complex output has to carry a zero imaginary
// part, since a norm is real.
double NormOf(PostProc& p) {
  p.Apply();
  const BaseResult& out = *p.GetOutputResult();
  if (out.GetEntryType() == COMPLEX) {
    const Complex v = tt::ValuesOf<Complex>(out).at(0);
    EXPECT_EQ(v.imag(), 0.0);
    return v.real();
  }
  return tt::ValuesOf<double>(out).at(0);
}

// The solution is x on three elements per edge. It is linear, so the squared integrand is
// quadratic and integration order 2 reproduces the exact integral up to rounding.
TEST(PostProcL2Norm, UnitSquareAndCubeAgainstExactIntegrals) {
  for (UInt dim : {2u, 3u}) {
    SCOPED_TRACE(dim);
    UnitBody body(dim, 3);
    MathParser* mp = body.dom->GetMathParser();
    UnitBody::PDE pde(mp, {"x"}, {}, "3d");
    // ∫ x² over the unit square or cube is 1/3.
    auto absolute = body.Norm(Keys("absolute", "all", {{"u", "0", "0"}}), false, &pde, 1);
    EXPECT_NEAR(NormOf(*absolute), std::sqrt(1.0 / 3.0), 1e-14);
    const ResultInfo& info = *absolute->GetOutputResult()->resultInfo;
    EXPECT_EQ(info.resultName, "uL2Norm");
    // The unit follows the formula: squared solution unit times the volume unit, under a root. In
    // 2D the text is ((V)^2 m^2)^(1/2).
    EXPECT_EQ(info.unit, "((V)^2 m^" + std::to_string(dim) + ")^(1/2)");
    EXPECT_EQ(info.definedOn, ResultInfo::REGION);
    EXPECT_TRUE(absolute->IsHistoryResult());

    // Field and solution agree at every integration point, so the differences vanish exactly and
    // no tolerance is needed.
    auto same = body.Norm(Keys("absolute", "all", {{"u", "x", "0"}}), false, &pde, 1);
    EXPECT_EQ(NormOf(*same), 0.0);

    auto relativeZero = body.Norm(Keys("relative", "all", {{"u", "0", "0"}}), false, &pde, 1);
    EXPECT_EQ(relativeZero->GetOutputResult()->resultInfo->resultName, "uRelL2Norm");
    EXPECT_EQ(relativeZero->GetOutputResult()->resultInfo->unit, "");
    // The difference has norm sqrt(1/3), about 0.577, and the reference field has norm 0. The
    // quotient is therefore infinite, and no exception is raised.
    EXPECT_TRUE(std::isinf(NormOf(*relativeZero)));

    // |x - 2x| / |2x| = 1/2.
    auto relative = body.Norm(Keys("relative", "all", {{"u", "2*x", "0"}}), false, &pde, 1);
    EXPECT_NEAR(NormOf(*relative), 0.5, 1e-14);
  }
}

TEST(PostProcL2Norm, StepSelectionComplexAndVectorOrdering) {
  UnitBody body(2, 2);
  MathParser* mp = body.dom->GetMathParser();
  UnitBody::PDE pde(mp, {"x"}, {}, "plane");
  pde.SetLastStep(3);
  auto last = body.Norm(Keys("absolute", "last", {{"u", "0", "0"}}), false, &pde, 1);
  // A step selection that is neither "all" nor "last" is accepted when the object is built, but
  // then matches no step, so each Apply yields NaN.
  auto never = body.Norm(Keys("absolute", "sometimes", {{"u", "0", "0"}}), false, &pde, 1);
  for (int step = 1; step <= 3; ++step) {
    pde.SetActStep(step);
    // The same object is applied in steps 1, 2 and 3. Only step 3 equals the last step set above,
    // so the first two give NaN and the third a number.
    EXPECT_EQ(std::isnan(NormOf(*last)), step != 3) << step;
    EXPECT_TRUE(std::isnan(NormOf(*never)));
  }

  // A complex solution x + i y against 0: ∫ x² + y² = 2/3.
  UnitBody::PDE complexPde(mp, {"x"}, {"y"}, "plane");
  auto complex = body.Norm(Keys("absolute", "all", {{"u", "0", "0"}}), true, &complexPde, 1);
  EXPECT_NEAR(NormOf(*complex), std::sqrt(2.0 / 3.0), 1e-14);

  // Entries named y and x pair with their coordinates whatever their order.
  UnitBody::PDE vectorPde(mp, {"x", "3*y"}, {}, "plane");
  // The solution is (x, 3y) and the y entry is listed first. Pairing by position would compare x
  // with 3y and 3y with x: each squared difference integrates to 1/3 - 3/2 + 3 = 11/6, giving a
  // norm of sqrt(11/3), about 1.91, instead of 0.
  auto vector =
      body.Norm(Keys("absolute", "all", {{"y", "3*y", "0"}, {"x", "x", "0"}}), false, &vectorPde, 2);
  EXPECT_EQ(NormOf(*vector), 0.0);
}

TEST(PostProcL2Norm, KeyAndSolutionErrors) {
  UnitBody body(2, 1);
  MathParser* mp = body.dom->GetMathParser();
  UnitBody::PDE pde(mp, {"x"}, {}, "axi");
  // No dof entry at all gets the same message as two entries, because a scalar solution demands
  // exactly one. The PDE is axisymmetric here, so these cases also show that the dof count is
  // checked before the geometry.
  EXPECT_EQ(tt::ErrorOf([&] { body.Norm(Keys("absolute", "all", {}), false, &pde, 1); }),
            "Multiple DOFs defined for a scalar problem, check your xml-file!");
  EXPECT_EQ(tt::ErrorOf([&] {
              body.Norm(Keys("absolute", "all", {{"u", "0", "0"}, {"v", "0", "0"}}), false, &pde,
                        1);
            }),
            "Multiple DOFs defined for a scalar problem, check your xml-file!");
  EXPECT_EQ(tt::ErrorOf([&] {
              body.Norm(Keys("absolute", "all", {{"x", "0", "0"}, {"y", "0", "0"}}), false, &pde,
                        2);
            }),
            "L2Norm is not implemented for axi-symmetric simulations, please implement me!");
  // Two dofs allow only the names x and y. The count is right in this case, so it is the name z
  // that triggers the refusal.
  UnitBody::PDE plane(mp, {"x"}, {}, "3d");
  EXPECT_EQ(tt::ErrorOf([&] {
              body.Norm(Keys("absolute", "all", {{"x", "0", "0"}, {"z", "0", "0"}}), false,
                        &plane, 2);
            }),
            "Cannot compute the L2 norm of result 'u': its dof 'z' is not one of the first 2 "
            "coordinate names");
  // This PDE exists but was given no coefficient function, unlike the null PDE below, which is
  // never passed to SetSolution and fails only in Apply.
  BasePDE empty;
  EXPECT_EQ(tt::ErrorOf([&] {
              body.Norm(Keys("relative", "all", {{"u", "0", "0"}}), false, &empty, 1);
            }),
            "Cannot compute the L2 norm of result 'u': the PDE holds no coefficient function "
            "of its type");
  auto unsolved = body.Norm(Keys("absolute", "all", {{"u", "0", "0"}}), false, nullptr, 1);
  EXPECT_EQ(tt::ErrorOf([&] { unsolved->Apply(); }),
            "PostProcL2Norm of result 'u' was applied without a solution to norm");
}

// Here the solution is reached through the input's finite-element function and its PDE, without
// the SetSolution shortcut of the tests above.
TEST(PostProcL2Norm, GmshSquareAndCubeThroughTheInputsFunction) {
  tt::TempDir dir;
  struct Case {
    UInt dim;
    const char* args;
    FEType type;
    int order; // the tetrahedron rule of order 2 has 7-digit points: order 3 is exact
  };
  for (const Case& c : {Case{2, "l2 2 0.25", ET_TRIA3, 2}, Case{3, "l2 3 0.35", ET_TET4, 3}}) {
    SCOPED_TRACE(c.dim);
    // Mesh and expected norm come from the same reference data, so the value compared below
    // belongs to the very mesh that is integrated.
    const nlohmann::json ref = tt::PostProcReference(dir, c.args);
    tt::ReferenceBody body(ref, c.dim, c.type);
    tt::GeometryPDE pde("3d");
    pde.SetFieldCoefFct(CoefFunction::GenerateVector(body.dom->GetMathParser(), REAL_PART,
                                                     StdVector<std::string>{"x"},
                                                     StdVector<std::string>()),
                        MECH_DISPLACEMENT);
    auto info = std::make_shared<ResultInfo>();
    info->resultName = "u";
    info->resultType = MECH_DISPLACEMENT;
    info->unit = "V";
    info->definedOn = ResultInfo::NODE;
    info->entryType = ResultInfo::SCALAR;
    info->dofNames.Push_back("");
    auto input = std::make_shared<Result<double>>();
    input->resultInfo = info;
    input->entityList = body.grid->GetEntityList(EntityList::NODE_LIST, "body");
    auto function = std::make_shared<tt::PdeFunction<double>>(&pde, body.grid, info);
    // The function is built from the info and the info then points back to it, so this assignment
    // can only come second.
    info->feFunction = function;

    struct Norm {
      const char* mode;
      const char* steps;
      const char* field;
      double want; // NaN: not computed in the step; inf: relative to a zero field
      const char* name;
      std::string unit;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string unit = "((V)^2 m^" + std::to_string(c.dim) + ")^(1/2)";
    pde.SetLastStep(2);
    // The active step is 1 and the last step 2, so the "last" row of the table must yield NaN.
    pde.SetActStep(1);
    const Norm norms[] = {
        {"absolute", "all", "0", ref["norm_x"].get<double>(), "uL2Norm", unit},
        {"absolute", "all", "x", 0.0, "uL2Norm", unit},
        {"relative", "all", "0", inf, "uRelL2Norm", ""},
        {"absolute", "last", "0", nan, "uL2Norm", unit},
    };
    for (const Norm& n : norms) {
      SCOPED_TRACE(std::string(n.mode) + " " + n.steps + " " + n.field);
      auto norm =
          NormOfKeys(body.grid, Keys(n.mode, n.steps, {{"u", n.field, "0"}}, c.order));
      norm->SetInputResult(input);
      const ResultInfo& out = *norm->GetOutputResult()->resultInfo;
      EXPECT_EQ(out.resultName, n.name);
      EXPECT_EQ(out.unit, n.unit);
      const double got = NormOf(*norm);
      // NaN equals nothing, itself included, and the difference of two infinities is NaN, so both
      // are tested by kind instead of by distance.
      if (std::isnan(n.want))
        EXPECT_TRUE(std::isnan(got)) << got;
      else if (std::isinf(n.want))
        EXPECT_TRUE(std::isinf(got)) << got;
      else
        EXPECT_NEAR(got, n.want, 1e-13);
    }
    // "last" computes in the PDE's last step.
    auto last = NormOfKeys(body.grid, Keys("absolute", "last", {{"u", "0", "0"}}, c.order));
    last->SetInputResult(input);
    // The step changes after the input was set, so the selection has to be evaluated in Apply and
    // not when the input arrives.
    pde.SetActStep(2);
    EXPECT_NEAR(NormOf(*last), ref["norm_x"].get<double>(), 1e-13);

    // A function outside any PDE has no solution to norm.
    auto orphan = std::make_shared<tt::PdeFunction<double>>(nullptr, body.grid, info);
    // The input shares this info object, so replacing the function here changes what the input
    // carries. It comes last because every later use of the input would be refused.
    info->feFunction = orphan;
    auto refused = NormOfKeys(body.grid, Keys("absolute", "all", {{"u", "0", "0"}}));
    EXPECT_EQ(tt::ErrorOf([&] { refused->SetInputResult(input); }),
              "Cannot compute the L2 norm of result 'u': its finite-element function belongs to "
              "no PDE");
  }
}

} // namespace
} // namespace Tessaron

namespace Tessaron {
namespace {

//! A vector solution whose evaluation fails.
class FailingSolution : public CoefFunction {
public:
  // The vector type makes GetVector the evaluation to use, and the size of 1 agrees with the
  // single dof the test passes to the norm.
  FailingSolution() { SetDimType(VECTOR); }
  std::string GetName() const override { return "FailingSolution"; }
  UInt GetVecSize() const override { return 1; }
  void GetVector(Vector<double>&, const LocPointMapped&) override {
    throw Exception("solution not available", "NO_FILENAME", 0);
  }
};

// Setup succeeds because the solution fails only when evaluated. Apply must then end in an
// exception that still carries the solution's own text.
TEST(PostProcL2Norm, AFailureInTheElementLoopLeavesItAsAnException) {
  UnitBody body(2, 2);
  BasePDE pde;
  pde.SetParamNode(std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT));
  pde.GetParamNode()->Get("domain/geometryType")->SetValue(std::string("plane"));
  pde.SetFieldCoefFct(std::make_shared<FailingSolution>(), MECH_DISPLACEMENT);
  auto norm = body.Norm(Keys("absolute", "all", {{"u", "0", "0"}}), false, &pde, 1);
  EXPECT_EQ(tt::ErrorOf([&] { norm->Apply(); }), "solution not available");
}

} // namespace
} // namespace Tessaron
