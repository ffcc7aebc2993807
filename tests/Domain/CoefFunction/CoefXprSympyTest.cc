/*
 * Builds the strings of many operator and shape combinations from operands with symbolic entries,
 * evaluates them with MathParser at fixed numbers, and passes texts and values as JSON to a Python
 * script that answers with ok and a count. The main case list runs once with real and once with
 * complex operands. Variable names have to agree in three places: the texts from Symbolic, the
 * variables registered with the parser and the values object in the JSON.
 */
#include <random>

#include <nlohmann/json.hpp>

#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefXpr.hh"
#include "StrCoef.hh"

namespace Tessaron::Test {
namespace {

using E = CoefFunctionEnums;
using nlohmann::json;

//! An operand whose entries are the variables <prefix>r<k> and <prefix>i<k>.
struct Shape {
  CoefDimType dim;
  UInt rows, cols; // entries: rows (vector, scalar 1) or rows × cols (tensor)
  // Vectors and scalars carry cols = 0, so multiplying for them too would give no entries at all.
  UInt Size() const { return dim == E::TENSOR ? rows * cols : rows; }
};

const char* KindName(CoefDimType d) {
  return d == E::SCALAR ? "scalar" : d == E::VECTOR ? "vector" : "tensor";
}

std::shared_ptr<StrCoef> Symbolic(const Shape& s, const std::string& prefix, bool complex) {
  StdVector<std::string> re, im;
  for (UInt k = 0; k < s.Size(); ++k) {
    re.Push_back(prefix + "r" + std::to_string(k));
    im.Push_back(complex ? prefix + "i" + std::to_string(k) : "0.0");
  }
  return std::make_shared<StrCoef>(s.dim, re, im, s.rows, s.cols, complex);
}

struct SympyCase {
  Shape a, b;
  CoefXprOpType op;
  bool complex;
};

TEST(CoefXprBuilders, StringsEqualSympyAndEvaluateAsNumpy) {
  const Shape s{E::SCALAR, 1, 0}, v1{E::VECTOR, 1, 0}, v2{E::VECTOR, 2, 0}, v3{E::VECTOR, 3, 0},
      v4{E::VECTOR, 4, 0}, v6{E::VECTOR, 6, 0}, t22{E::TENSOR, 2, 2}, t23{E::TENSOR, 2, 3},
      t32{E::TENSOR, 3, 2}, t12{E::TENSOR, 1, 2};
  std::vector<SympyCase> cases;
  for (bool c : {false, true}) {
    for (CoefXprOpType op : {OP_ADD, OP_SUB, OP_MULT, OP_DIV, OP_MULT_CONJ})
      cases.push_back({s, s, op, c});
    for (CoefXprOpType op : {OP_MULT, OP_MULT_CONJ})
      cases.push_back({v3, v3, op, c});
    for (CoefXprOpType op : {OP_ADD, OP_SUB, OP_MULT_COMP, OP_CROSS})
      cases.push_back({v3, v3, op, c});
    cases.push_back({v1, v2, OP_CROSS, c});
    cases.push_back({v1, v2, OP_CROSS_REV, c});
    cases.push_back({v6, v3, OP_MULT_VOIGT, c});
    cases.push_back({v4, v2, OP_MULT_VOIGT, c});
    cases.push_back({v6, v3, OP_MULT_CONJ_VOIGT, c});
    for (CoefXprOpType op : {OP_ADD, OP_SUB, OP_MULT, OP_MULT_CONJ})
      cases.push_back({s, v3, op, c});
    cases.push_back({t23, v3, OP_MULT, c});
    cases.push_back({t22, t22, OP_ADD, c});
    cases.push_back({t23, t32, OP_MULT, c});
    cases.push_back({t23, t32, OP_MULT_CONJ, c});
    cases.push_back({t22, t12, OP_MULT_TENSOR, c});
  }
  cases.push_back({v3, v2, OP_MULT_TENSOR, false});

  // Values away from 0, so that quotients stay well conditioned.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> magnitude(0.5, 2.0);
  MathParser mp;
  const MathParser::Handle h = mp.GetNewHandle(false);
  json values = json::object();
  for (const char* prefix : {"a", "b"})
    for (const char* part : {"r", "i"})
      for (int k = 0; k < 6; ++k) {
        // Gives ar0 to ar5, ai0 to ai5 and the same for b. Six per part is enough because the
        // largest shapes, v6, t23 and t32, have six entries; a larger shape needs a higher bound.
        const std::string name = std::string(prefix) + part + std::to_string(k);
        const double value = (gen() % 2 ? 1.0 : -1.0) * magnitude(gen);
        mp.RegisterVariable(h, name, value);
        values[name] = value;
      }
  auto eval = [&](const StdVector<std::string>& texts) {
    json out = json::array();
    for (const std::string& t : texts) {
      mp.SetExpr(h, t);
      out.push_back(mp.Eval(h));
    }
    return out;
  };

  json jsonCases = json::array();
  for (const SympyCase& c : cases) {
    CoefXprBinOp x(nullptr, Symbolic(c.a, "a", c.complex), Symbolic(c.b, "b", c.complex), c.op);
    StdVector<std::string> re, im;
    std::string r, i;
    UInt rows = 0, cols = 0;
    // A scalar is stored as a list of one entry, so all three kinds reach eval and the JSON in the
    // same form.
    if (x.GetDimType() == E::SCALAR) {
      x.GetStrScalar(r, i);
      re.Push_back(r);
      im.Push_back(i);
    } else if (x.GetDimType() == E::VECTOR) {
      x.GetStrVector(re, im);
    } else {
      x.GetStrTensor(rows, cols, re, im);
    }
    ASSERT_EQ(re.GetSize(), im.GetSize()) << OpName(c.op);
    json entry;
    entry["op"] = OpName(c.op);
    entry["complex"] = c.complex;
    entry["a"] = {{"kind", KindName(c.a.dim)}, {"n", c.a.Size()}, {"rows", c.a.rows}, {"cols", c.a.cols}};
    entry["b"] = {{"kind", KindName(c.b.dim)}, {"n", c.b.Size()}, {"rows", c.b.rows}, {"cols", c.b.cols}};
    entry["result"] = {{"kind", KindName(x.GetDimType())},
                       {"re", std::vector<std::string>(re.begin(), re.end())},
                       {"im", std::vector<std::string>(im.begin(), im.end())},
                       {"eval_re", eval(re)},
                       {"eval_im", eval(im)}};
    jsonCases.push_back(entry);
  }
  TempDir dir;
  const std::string path = dir.File("cases.json");
  WriteFile(path, json{{"values", values}, {"cases", jsonCases}}.dump());
  const std::string out = RunScript("xpr_reference.py", path);
  // Has to stop the test on any other answer, because the number is read from the fourth character
  // on and std::stoul throws when it finds no digits.
  ASSERT_EQ(out.substr(0, 3), "ok ") << out;
  // A result entry counts once, real and imaginary part together. One pass of the loop gives 7
  // scalar, 38 vector and 20 tensor entries, 65 in all; two passes and the 3x2 product of v3 and
  // v2 make 130 + 6 = 136. Any change to the case list changes this number.
  EXPECT_EQ(std::stoul(out.substr(3)), 136u) << "entries checked";
}

} // namespace
} // namespace Tessaron::Test
