// Expressions of result values and coordinates: real and complex inputs,
// node, element, surface and region lists, the key and variable errors, and
// back-coupling into a PDE's coefficient functions.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/PostProc/PostProcFunc.hh"
#include "DataInOut/PostProc/PostProcTestSupport.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Domain/BasePDE.hh"

namespace Tessaron {
namespace {

namespace tt = ::Tessaron::Test;
using Complex = std::complex<double>;

// The closing part that Function() puts at the end of every definition. The lists of follow-up
// steps and outputs stay empty.
const char* kCommon =
    "<postProcId></postProcId><writeResult>yes</writeResult><outputIds></outputIds>";

// Wraps one definition into the XML of a single postProc with id f and unit K. The body is the
// output definition, normally from Scalar() or a literal vector element. By default the input is
// read under the variable name T.
std::string Function(const std::string& name, const std::string& body,
                     const std::string& inputs = "<inputResult><variableName>T</variableName>"
                                                 "</inputResult>") {
  return "<postProc><id>f</id><function><resultName>" + name +
         "</resultName><unit>K</unit>" + inputs + body + kCommon + "</function></postProc>";
}

// An omitted imaginary formula becomes an empty imagFunc element, not an absent one.
std::string Scalar(const std::string& re, const std::string& im = "") {
  return "<scalar><realFunc>" + re + "</realFunc><imagFunc>" + im + "</imagFunc></scalar>";
}

TEST(PostProcFunc, ScalarNodeExpression) {
  tt::PostProcGrid fx;
  auto input = fx.MakeResult<double>("temp", EntityList::NODE_LIST, "quad", {""},
                                     {1.5, -2, 0, 10});
  // The sequence used throughout: Generate builds the steps from XML, SetInputResult binds the
  // data, Apply computes, and only then is the output read.
  auto procs = fx.Generate(Function("twice", Scalar("2*T+1")));
  procs[0]->SetInputResult(input);
  procs[0]->Apply();
  const BaseResult& out = *procs[0]->GetOutputResult();
  // Worked through for 2*T+1: 1.5 gives 4, -2 gives -3, 0 gives 1 and 10 gives 21. All of them are
  // exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(tt::ValuesOf<double>(out), (std::vector<double>{4, -3, 1, 21}));
  EXPECT_EQ(out.resultInfo->resultName, "twice");
  EXPECT_EQ(out.resultInfo->unit, "K");
  EXPECT_EQ(out.resultInfo->entryType, ResultInfo::SCALAR);
  // A scalar result still has one dof, with an empty name. The ASSERT guards the index below.
  ASSERT_EQ(out.resultInfo->dofNames.GetSize(), 1u);
  EXPECT_EQ(out.resultInfo->dofNames[0], "");
  EXPECT_EQ(out.entityList, input->entityList);
  EXPECT_EQ(out.resultInfo->resultType, static_cast<SolutionType>(0));
}

TEST(PostProcFunc, CoordinatesByListKind) {
  tt::PostProcGrid fx;
  // Node coordinates; element midpoints (triangle centroid, quad centre).
  struct Case {
    EntityList::ListType type;
    const char* list;
    ResultInfo::EntityUnknownType on;
    std::vector<double> expected;
  };
  // With T zero, only the position remains. The factor 10 keeps the axes apart: the triangle's
  // nodes give 0, 1 and 10, its centroid 1/3 + 10/3, and the quad centre with x = 1.25 and y = 0.5
  // gives 6.25.
  const Case cases[] = {
      {EntityList::NODE_LIST, "tri", ResultInfo::NODE, {0, 1, 10}},
      {EntityList::ELEM_LIST, "tri", ResultInfo::ELEMENT, {1.0 / 3 + 10.0 / 3}},
      {EntityList::ELEM_LIST, "quad", ResultInfo::ELEMENT, {1.25 + 5}},
  };
  // A fresh step is generated for each case, so no list kind sees state left by another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<double> zeros(c.expected.size(), 0.0);
    auto input = fx.MakeResult<double>("u", c.type, c.list, {""}, zeros, c.on);
    auto procs = fx.Generate(Function("pos", Scalar("T+x+10*y")));
    procs[0]->SetInputResult(input);
    procs[0]->Apply();
    const std::vector<double> got = tt::ValuesOf<double>(*procs[0]->GetOutputResult());
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-14);
  }
  // A region has no single point: its coordinates are NaN.
  auto region = fx.MakeResult<double>("u", EntityList::REGION_LIST, "tri", {""}, {2},
                                      ResultInfo::REGION);
  // The input value 2 is an ordinary number, so the NaN of the sum can only come from x. No error
  // is raised for such a formula.
  auto procs = fx.Generate(Function("pos", Scalar("T+x")));
  procs[0]->SetInputResult(region);
  procs[0]->Apply();
  EXPECT_TRUE(std::isnan(tt::ValuesOf<double>(*procs[0]->GetOutputResult())[0]));
}

// An input named like a coordinate is read as the input: the variable x,
// y or z of a scalar input, and the dofs x and y of a vector input without
// variable name. The coordinates it does not hide are still read. Nodes
// (0,0), (1,0), (0,1) of "tri"; values by hand.
TEST(PostProcFunc, InputsNamedLikeCoordinatesWin) {
  tt::PostProcGrid fx;
  struct Case {
    const char* variable;
    std::vector<std::string> dofs;
    std::vector<double> values;
    const char* expr;
    EntityList::ListType type;
    std::vector<double> expected;
  };
  // In the fourth case x is the input (10, 11, 12) while y is still the coordinate (0, 0, 1),
  // which gives 10, 11 and 112. Vector values are stored node by node, so the first node has x =
  // 10 and y = 20 and the sum 30. The last case adds the centroid's y, 1/3, to the input 7.
  const Case cases[] = {
      {"x", {""}, {10, 11, 12}, "2*x", EntityList::NODE_LIST, {20, 22, 24}},
      {"y", {""}, {10, 11, 12}, "2*y", EntityList::NODE_LIST, {20, 22, 24}},
      {"z", {""}, {10, 11, 12}, "2*z", EntityList::NODE_LIST, {20, 22, 24}},
      {"x", {""}, {10, 11, 12}, "x+100*y", EntityList::NODE_LIST, {10, 11, 112}},
      {"", {"x", "y"}, {10, 20, 11, 21, 12, 22}, "x+y", EntityList::NODE_LIST, {30, 32, 34}},
      {"", {"x", "y"}, {10, 20, 11, 21, 12, 22}, "y", EntityList::NODE_LIST, {20, 21, 22}},
      {"x", {""}, {7}, "x+y", EntityList::ELEM_LIST, {7 + 1.0 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("variable '") + c.variable + "', " + c.expr);
    // The unknowns must match the kind of list: one per node for node lists, one per element for
    // element lists.
    auto input = fx.MakeResult<double>("u", c.type, "tri", c.dofs, c.values,
                                       c.type == EntityList::NODE_LIST ? ResultInfo::NODE
                                                                       : ResultInfo::ELEMENT);
    auto procs = fx.Generate(Function("out", Scalar(c.expr),
                                      std::string("<inputResult><variableName>") + c.variable +
                                          "</variableName></inputResult>"));
    procs[0]->SetInputResult(input);
    procs[0]->Apply();
    const std::vector<double> got = tt::ValuesOf<double>(*procs[0]->GetOutputResult());
    // The sizes must agree before the loop, which indexes both vectors.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-14) << "entity " << i;
  }
}

TEST(PostProcFunc, VectorInputAndVectorDefinition) {
  tt::PostProcGrid fx;
  // The variables of a vector input are its name followed by the dof name, hence Ex, Ey and Ez.
  auto input = fx.MakeResult<double>("E", EntityList::ELEM_LIST, "tri", {"x", "y", "z"},
                                     {1, 2, 2}, ResultInfo::ELEMENT);
  auto procs = fx.Generate(Function(
      "field",
      "<vector><comp><dof>r</dof><realFunc>sqrt(Ex^2+Ey^2+Ez^2)</realFunc><imagFunc></imagFunc>"
      "</comp><comp><dof>s</dof><realFunc>Ex-Ez</realFunc><imagFunc></imagFunc></comp></vector>",
      "<inputResult><variableName>E</variableName></inputResult>"));
  procs[0]->SetInputResult(input);
  procs[0]->Apply();
  const BaseResult& out = *procs[0]->GetOutputResult();
  // For the input (1, 2, 2), r is sqrt(1+4+4) = 3 and s is 1-2 = -1. Three input components become
  // two, so the output's dofs follow the definition and not the input.
  EXPECT_EQ(tt::ValuesOf<double>(out), (std::vector<double>{3, -1}));
  EXPECT_EQ(out.resultInfo->entryType, ResultInfo::VECTOR);
  ASSERT_EQ(out.resultInfo->dofNames.GetSize(), 2u);
  EXPECT_EQ(out.resultInfo->dofNames[1], "s");
}

TEST(PostProcFunc, ComplexInputHasRealAndImaginaryVariables) {
  tt::PostProcGrid fx;
  auto input = fx.MakeResult<Complex>("p", EntityList::NODE_LIST, "tri", {""},
                                      {{1, 2}, {-3, 0.5}, {0, 0}});
  // The formula uses p_real and p_imag, the two parts of the complex input p, instead of p itself.
  auto procs = fx.Generate(Function("mag", Scalar("p_real^2+p_imag^2"),
                                    "<inputResult><variableName>p</variableName></inputResult>"));
  procs[0]->SetInputResult(input);
  procs[0]->Apply();
  // The output stays complex although only a real formula is given; the empty imaginary formula
  // yields 0. By hand: 1+4 = 5 and 9+0.25 = 9.25.
  EXPECT_EQ(tt::ValuesOf<Complex>(*procs[0]->GetOutputResult()),
            (std::vector<Complex>{{5, 0}, {9.25, 0}, {0, 0}}));

  // Swapping the parts shows that each formula fills its own half of the output and can read both
  // halves of the input: 1+2i becomes 2+i.
  auto swap = fx.Generate(Function("swap", Scalar("p_imag", "p_real"),
                                   "<inputResult><variableName>p</variableName></inputResult>"));
  swap[0]->SetInputResult(input);
  swap[0]->Apply();
  EXPECT_EQ(tt::ValuesOf<Complex>(*swap[0]->GetOutputResult()),
            (std::vector<Complex>{{2, 1}, {0.5, -3}, {0, 0}}));
}

TEST(PostProcFunc, DefinitionAndVariableErrors) {
  tt::PostProcGrid fx;
  // A function without scalar or vector definition already fails while the steps are generated,
  // before any input is set.
  EXPECT_EQ(tt::ErrorOf([&] { fx.Generate(Function("f", "")); }),
            "No definition of scalar/vectorial postprocessing found!");
  auto input = fx.MakeResult<double>("u", EntityList::NODE_LIST, "tri", {""}, {1, 2, 3});
  const std::string variableError =
      "PostProcFunc: More than one variable name specified, please only specify one variable "
      "name for your result evaluation!";
  // Neither no name nor two names are accepted, and both give the same message. The check takes
  // place in SetInputResult, so generating such a step still succeeds.
  const std::string inputs[] = {
      "", "<inputResult><variableName>a</variableName></inputResult>"
          "<inputResult><variableName>b</variableName></inputResult>"};
  for (const std::string& in : inputs) {
    auto procs = fx.Generate(Function("f", Scalar("1"), in));
    EXPECT_EQ(tt::ErrorOf([&] { procs[0]->SetInputResult(input); }), variableError);
  }
  // An unknown variable is the parser's error when the expression is
  // evaluated, naming the formula that failed: entity by entity, with node
  // coordinates read in blocks, and in the imaginary part of a complex input.
  auto complexInput = fx.MakeResult<Complex>("u", EntityList::NODE_LIST, "tri", {""}, {{1, 0}, {2, 0}, {3, 0}});
  // The formula column is the text the message must quote. In the third case the real formula is
  // valid, so the error has to come from the imaginary one.
  const struct {
    std::string body;
    std::shared_ptr<BaseResult> input;
    std::string formula;
  } unknown[] = {{Scalar("Q+1"), input, "Q+1"},
                 {Scalar("Q+x"), input, "Q+x"},
                 {Scalar("T_real", "Q*y"), complexInput, "Q*y"}};
  for (const auto& c : unknown) {
    auto procs = fx.Generate(Function("f", c.body));
    // Outside of ErrorOf, because setting the input must succeed: the unknown name Q is only
    // noticed during evaluation.
    procs[0]->SetInputResult(c.input);
    const std::string msg = tt::ErrorOf([&] { procs[0]->Apply(); });
    // Only the frame of the message is pinned, its beginning here and the quoted formula below.
    // The parser's wording in between may vary.
    EXPECT_EQ(msg.rfind("MathParser error '", 0), 0u) << msg;
    EXPECT_NE(msg.find("' in formula '" + c.formula), std::string::npos) << msg;
  }
}

//! A PDE as a simulation would hold one, with a 3-D geometry.
struct TestPDE : BasePDE {
  explicit TestPDE(const std::string& geometry) {
    // With the INSERT action, looking up a path creates the nodes that are absent. The next line
    // relies on this to build domain/geometryType in an empty tree.
    param_ = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
    param_->Get("domain/geometryType")->SetValue(geometry);
  }
};

TEST(PostProcFunc, BackCouplingRenamesForTheCompound) {
  tt::PostProcGrid fx;
  auto input = fx.MakeResult<double>("u", EntityList::NODE_LIST, "tri", {"x", "y"},
                                     {1, 2, 3, 4, 5, 6});
  // The PDE stores its coefficient functions by result type, so this type is the key under which
  // the input's function is registered and looked up below.
  input->resultInfo->resultType = SolutionTypeEnum.Parse("mechDisplacement");
  auto procs = fx.Generate(Function(
      "optResult_3",
      "<vector><comp><dof>x</dof><realFunc>ux+u</realFunc><imagFunc></imagFunc></comp>"
      "<comp><dof>y</dof><realFunc>uy</realFunc><imagFunc></imagFunc></comp></vector>",
      "<inputResult><variableName>u</variableName></inputResult>"));
  // CoupleBack and GetCompoundExprs are called on the derived class, so the generic step is cast
  // to it.
  auto& func = static_cast<PostProcFunc&>(*procs[0]);
  // A result read from a file has no PDE behind it.
  EXPECT_EQ(tt::ErrorOf([&] { func.SetInputResult(input); }),
            "Cannot couple back result 'u': it is carried by no finite-element function of a "
            "PDE");

  TestPDE pde("3d");
  // The geometry is supported here, but no coefficient function has been registered yet, so the
  // lookup for the input u fails.
  EXPECT_EQ(tt::ErrorOf([&] { func.CoupleBack(pde); }),
            "Cannot couple back result 'optResult_3': the PDE holds no coefficient function "
            "of its input 'u'");
  // Registers the constant vector (1, 2) for the input's type, which is just what the previous
  // call lacked.
  pde.SetFieldCoefFct(CoefFunction::GenerateVector(fx.dom->GetMathParser(), REAL_PART,
                                                   StdVector<std::string>{"1", "2"},
                                                   StdVector<std::string>()),
                      input->resultInfo->resultType);
  func.CoupleBack(pde);
  ASSERT_EQ(func.GetCompoundExprs().GetSize(), 2u);
  // In the compound, ux becomes u3_0_R with the index of dof x, and the bare u becomes u3_R. The
  // name ux has to be replaced as a whole: treating it as u followed by x would give a different
  // expression.
  EXPECT_EQ(func.GetCompoundExprs()[0], "u3_0_R+u3_R");
  EXPECT_EQ(func.GetCompoundExprs()[1], "u3_1_R");
  // The result is now registered with the PDE under its own name, where other users of the PDE can
  // find it.
  EXPECT_TRUE(pde.GetCoefFct(SolutionTypeEnum.Parse("optResult_3")) != nullptr);

  TestPDE axi("axi");
  // The axi PDE gets the same coefficient function, so the geometry is the only difference and
  // must be the reason for the error.
  axi.SetFieldCoefFct(pde.GetCoefFct(input->resultInfo->resultType),
                      input->resultInfo->resultType);
  EXPECT_EQ(tt::ErrorOf([&] { func.CoupleBack(axi); }),
            "DefineCoefFunction for postProcFunc is not implemented for axi-symmetric "
            "simulations, please implement me!");
}

//! Values of a json array of numbers.
std::vector<double> Numbers(const nlohmann::json& a) { return a.get<std::vector<double>>(); }

TEST(PostProcFunc, GmshSquareNodesAndMidpointsAgainstNumpy) {
  tt::TempDir dir;
  // The reference holds the mesh, the input values and the expected results in one JSON object, so
  // inputs and expectations refer to the same nodes and elements.
  const nlohmann::json ref = tt::PostProcReference(dir, "func 0.3");
  tt::ReferenceBody body(ref, 2, ET_TRIA3);
  // The tolerance is relative for large values and absolute near zero: 1e-13 for 0, and about
  // 1e-11 for 100. A size mismatch leaves only this lambda, so the later comparisons still run.
  auto expectNear = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-13 * (1 + std::abs(want[i]))) << i;
  };
  // Each definition yields one step, and only that first one is kept.
  auto generate = [&](const std::string& xml) { return tt::GenerateOn(body.grid, xml)[0]; };

  // 2*T+1 per node.
  auto twice = generate(Function("twice", Scalar("2*T+1")));
  twice->SetInputResult(tt::MakeResultOn<double>(*body.grid, "T", EntityList::NODE_LIST, "body",
                                                 {""}, Numbers(ref["T"]), ResultInfo::NODE));
  twice->Apply();
  expectNear(tt::ValuesOf<double>(*twice->GetOutputResult()), Numbers(ref["twice"]));

  // |E| and Ex*x+y per element, x and y at the element midpoints.
  std::vector<double> e, want;
  // Both vectors are filled element by element: three components of E in e, and the pair mag, mix
  // in want. This matches the order r, s in which the output stores its dofs.
  for (std::size_t i = 0; i < ref["E"].size(); ++i) {
    for (double v : Numbers(ref["E"][i]))
      e.push_back(v);
    want.push_back(ref["mag"][i].get<double>());
    want.push_back(ref["mix"][i].get<double>());
  }
  auto field = generate(Function(
      "field",
      "<vector><comp><dof>r</dof><realFunc>sqrt(Ex^2+Ey^2+Ez^2)</realFunc><imagFunc></imagFunc>"
      "</comp><comp><dof>s</dof><realFunc>Ex*x+y</realFunc><imagFunc></imagFunc></comp>"
      "</vector>",
      "<inputResult><variableName>E</variableName></inputResult>"));
  field->SetInputResult(tt::MakeResultOn<double>(*body.grid, "E", EntityList::ELEM_LIST, "body",
                                                 {"x", "y", "z"}, e, ResultInfo::ELEMENT));
  field->Apply();
  expectNear(tt::ValuesOf<double>(*field->GetOutputResult()), want);

  // p_real*x-p_imag and p_imag+y per node.
  std::vector<Complex> p;
  // The reference keeps real and imaginary parts in two arrays, as JSON has no complex numbers.
  for (std::size_t i = 0; i < ref["p_re"].size(); ++i)
    p.emplace_back(ref["p_re"][i].get<double>(), ref["p_im"][i].get<double>());
  auto complex = generate(Function("c", Scalar("p_real*x-p_imag", "p_imag+y"),
                                   "<inputResult><variableName>p</variableName></inputResult>"));
  complex->SetInputResult(tt::MakeResultOn<Complex>(*body.grid, "p", EntityList::NODE_LIST, "body",
                                                    {""}, p, ResultInfo::NODE));
  complex->Apply();
  std::vector<double> re, im;
  // The result is split into its parts again, so that each formula is compared with its own
  // reference array.
  for (const Complex& v : tt::ValuesOf<Complex>(*complex->GetOutputResult())) {
    re.push_back(v.real());
    im.push_back(v.imag());
  }
  expectNear(re, Numbers(ref["cre"]));
  expectNear(im, Numbers(ref["cim"]));
}

TEST(PostProcFunc, NodeCoordinatesOverSeveralBlocks) {
  // 41 × 41 nodes: the node coordinates are read in more than one block.
  const UInt side = 41;
  // The row index j is the outer loop, so the node at column i and row j has position i + 41*j in
  // this list. The cells and the expected values below depend on this order.
  std::vector<std::vector<double>> coords;
  for (UInt j = 0; j < side; ++j)
    for (UInt i = 0; i < side; ++i)
      coords.push_back({0.25 * i, -0.5 * j});
  std::vector<std::vector<UInt>> cells;
  for (UInt j = 0; j + 1 < side; ++j)
    for (UInt i = 0; i + 1 < side; ++i) {
      // Node numbers start at 1. The four corners run around the cell: the first cell has nodes 1,
      // 2, 43 and 42.
      const UInt a = 1 + i + side * j;
      cells.push_back({a, a + 1, a + 1 + side, a + side});
    }
  nlohmann::json mesh;
  mesh["nodes"] = coords;
  mesh["cells"] = cells;
  tt::ReferenceBody body(mesh, 2, ET_QUAD4);
  std::vector<double> t(coords.size());
  // Each node gets a different value, so a block that was read from a wrong offset shows up. In
  // terms of column i and row j the expected sum is 0.75*i + 15.5*j; node 43, with i = j = 1,
  // gives 21 + 0.25 - 5 = 16.25.
  for (std::size_t n = 0; n < t.size(); ++n)
    t[n] = 0.5 * double(n);
  auto proc = tt::GenerateOn(body.grid, Function("pos", Scalar("T+x+10*y")))[0];
  proc->SetInputResult(tt::MakeResultOn<double>(*body.grid, "T", EntityList::NODE_LIST, "body",
                                                {""}, t, ResultInfo::NODE));
  proc->Apply();
  const std::vector<double> got = tt::ValuesOf<double>(*proc->GetOutputResult());
  ASSERT_EQ(got.size(), coords.size());
  // An ASSERT in the loop stops at the first wrong node, where a shifted block would otherwise
  // report hundreds of them.
  for (std::size_t n = 0; n < got.size(); ++n)
    ASSERT_NEAR(got[n], t[n] + coords[n][0] + 10 * coords[n][1], 1e-12) << "node " << n + 1;
}

TEST(PostProcFunc, BackCouplingThroughTheInputsFunction) {
  tt::PostProcGrid fx;
  MathParser* mp = fx.dom->GetMathParser();
  // Eight zeros are two dofs for each of the four nodes. The coupled values must come from the
  // PDE's function, because these would give zero everywhere.
  auto input = fx.MakeResult<double>("u", EntityList::NODE_LIST, "quad", {"x", "y"},
                                     std::vector<double>(8, 0.0));
  input->resultInfo->resultType = MECH_DISPLACEMENT;
  TestPDE pde("plane");
  pde.SetFieldCoefFct(CoefFunction::GenerateVector(mp, REAL_PART,
                                                   StdVector<std::string>{"1+x", "x*y"},
                                                   StdVector<std::string>()),
                      MECH_DISPLACEMENT);
  auto function = std::make_shared<tt::PdeFunction<double>>(&pde, fx.grid, input->resultInfo);
  // This link from the result to a function of the PDE is what lets SetInputResult couple back by
  // itself. Without it the call fails, as BackCouplingRenamesForTheCompound shows.
  input->resultInfo->feFunction = function;
  // The components are deliberately given as y before x, unlike the order of the input's dofs.
  auto procs = fx.Generate(Function(
      "optResult_3",
      "<vector><comp><dof>y</dof><realFunc>uy</realFunc><imagFunc></imagFunc></comp>"
      "<comp><dof>x</dof><realFunc>ux+2*uy</realFunc><imagFunc></imagFunc></comp></vector>",
      "<inputResult><variableName>u</variableName></inputResult>"));
  procs[0]->SetInputResult(input);
  const auto& func = static_cast<const PostProcFunc&>(*procs[0]);
  ASSERT_EQ(func.GetCompoundExprs().GetSize(), 2u);
  // The compound is sorted by the dofs x, y: its first entry is the x formula, although the
  // definition lists it second.
  EXPECT_EQ(func.GetCompoundExprs()[0], "u3_0_R+2*u3_1_R");
  EXPECT_EQ(func.GetCompoundExprs()[1], "u3_1_R");

  // The registered compound is (ux + 2 uy, uy) of the input's (1 + x, x y):
  // at (1.5, 0.25) that is (2.5 + 0.75, 0.375).
  std::shared_ptr<CoefFunction> coupled = pde.GetCoefFct(SolutionTypeEnum.Parse("optResult_3"));
  // An ASSERT, since the pointer is used below. No explicit CoupleBack was called; setting the
  // input has registered the function.
  ASSERT_TRUE(coupled != nullptr);
  StdVector<Vector<double>> points(1), values;
  points[0].Resize(2);
  points[0][0] = 1.5;
  points[0][1] = 0.25;
  // Evaluates the compound at a free point on the grid, not at a node, so it has to be computed
  // from the input's formulas.
  coupled->GetVectorValuesAtCoords(points, values, fx.grid, {}, false);
  ASSERT_EQ(values.GetSize(), 1u);
  ASSERT_EQ(values[0].GetSize(), 2u);
  EXPECT_NEAR(values[0][0], 3.25, 1e-14);
  EXPECT_NEAR(values[0][1], 0.375, 1e-14);
}

} // namespace
} // namespace Tessaron
