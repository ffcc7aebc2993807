#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "General/Exception.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"
#include "Utils/mathParser/CoordSystem.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;
using Handle = MathParser::Handle;

namespace {

template <typename F> std::string ErrorOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  return "no error";
}

double LocalValue(const MathParser& mp, Handle h, const std::string& name) {
  const auto vars = mp.GetRegisteredVariables(h);
  for (const auto& var : vars)
    if (var.first == name)
      return var.second;
  return std::nan("");
}

//! A Cartesian system of dimension 2 or 3 with the names x, y, z.
class TestCoordSystem : public CoordSystem {
public:
  explicit TestCoordSystem(UInt dim) : dim_(dim) {}
  UInt GetDim() const override { return dim_; }
  void Global2LocalCoord(Vector<double>& local,
                         const Vector<double>& global) const override {
    local = global;
  }
  std::string GetDofName(UInt i) const override {
    const char* names[] = {"x", "y", "z"};
    if (i < 1 || i > dim_)
      throw Exception("no component", "NO_FILENAME", 0);
    return names[i - 1];
  }

private:
  UInt dim_;
};

} // namespace

TEST(MathParser, NewInstanceHasOnlyTheGlobalHandle) {
  MathParser mp;
  EXPECT_EQ(mp.GetExpr(0), "0.0 ");
  EXPECT_EQ(mp.Eval(0), 0.0);
  EXPECT_EQ(mp.GetRegisteredVariables(0).GetSize(), 0u);
  EXPECT_EQ(mp.GetNewHandle(false), 1u);
  EXPECT_EQ(mp.GetExpr(1), "0.0 ");
}

TEST(MathParser, HandleNumberingAndRelease) {
  MathParser mp;
  EXPECT_EQ(mp.GetNewHandle(false), 1u);
  EXPECT_EQ(mp.GetNewHandle(false), 2u);
  EXPECT_EQ(mp.GetNewHandle(true), 3u);
  mp.ReleaseHandle(2);
  EXPECT_EQ(mp.GetNewHandle(false), 4u);
  mp.ReleaseHandle(4);
  EXPECT_EQ(mp.GetNewHandle(false), 4u);

  EXPECT_EQ(ErrorOf([&] { mp.ReleaseHandle(0); }),
            "Can not dynamically release the GLOBAL handle!");
  EXPECT_EQ(ErrorOf([&] { mp.ReleaseHandle(77); }),
            "MathParser handle '77' is not registered!");
  EXPECT_EQ(ErrorOf([&] { mp.ReleaseHandle(2); }),
            "MathParser handle '2' is not registered!");
  const std::string unknown = "GetParser: MathParser with handler '2' not known!";
  EXPECT_EQ(ErrorOf([&] { mp.Eval(2); }), unknown);
  EXPECT_EQ(ErrorOf([&] { mp.SetExpr(2, "1"); }), unknown);
  EXPECT_EQ(ErrorOf([&] { mp.RegisterVariable(2, "a", 1); }), unknown);
  EXPECT_EQ(ErrorOf([&] { mp.GetExpr(2); }), unknown);
  // Queries that do not need the parser answer for an inactive handle.
  EXPECT_FALSE(mp.IsVariableUsed(2, "a"));
  EXPECT_EQ(mp.GetVariableList(2), "");
  double div = 7;
  mp.EvalDivergence(2, div);
  EXPECT_EQ(div, 0.0);
}

TEST(MathParser, DefaultVariablesAndGlobalOnes) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.SetExpr(h, "x+y+z+t+f");
  EXPECT_EQ(mp.Eval(h), 5.0);
  EXPECT_EQ(mp.GetVariableList(h), "f, t, x, y, z");

  MathParser mp2;
  mp2.RegisterVariable(0, "t", 2);
  const Handle g = mp2.GetNewHandle(true);
  mp2.SetExpr(g, "x+y+z+t+f");
  EXPECT_EQ(mp2.Eval(g), 6.0);
  // t stays bound to the global variable, not to a default of its own.
  EXPECT_EQ(mp2.GetVariableList(g), "f, x, y, z");
  mp2.RegisterVariable(0, "t", 10);
  EXPECT_EQ(mp2.Eval(g), 14.0);

  // Without default variables a handle sees only the global ones.
  const Handle plain = mp2.GetNewHandle(false);
  mp2.SetExpr(plain, "t*2");
  EXPECT_EQ(mp2.Eval(plain), 20.0);
  EXPECT_EQ(mp2.GetVariableList(plain), "");
}

TEST(MathParser, NewGlobalVariableReachesExistingHandles) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.SetExpr(h, "t*10");
  EXPECT_EQ(mp.Eval(h), 10.0);
  // A global registered later replaces the handle's own t that it uses.
  mp.RegisterVariable(0, "t", 3);
  EXPECT_EQ(mp.Eval(h), 30.0);
  EXPECT_EQ(mp.GetVariableList(h), "f, x, y, z");
  int calls = 0;
  mp.AddChangeCallback([&] { ++calls; }, h);
  mp.RegisterVariable(0, "t", 4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mp.Eval(h), 40.0);
}

TEST(MathParser, ChangeNotifications) {
  MathParser mp;
  mp.RegisterVariable(0, "a", 1);
  const Handle h = mp.GetNewHandle(false);
  const Handle other = mp.GetNewHandle(false);
  mp.SetExpr(h, "2*a");
  mp.SetExpr(other, "5");
  int calls = 0, otherCalls = 0;
  mp.AddChangeCallback([&] { ++calls; }, h);
  mp.AddChangeCallback([&] { ++otherCalls; }, other);
  mp.RegisterVariable(0, "a", 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mp.Eval(h), 6.0);
  mp.RegisterVariable(0, "a", 3); // the value is not compared
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(otherCalls, 0);

  // SetExpr never fires and relinks: without a, h is no longer notified.
  mp.SetExpr(h, "7");
  EXPECT_EQ(calls, 2);
  mp.RegisterVariable(0, "a", 4);
  EXPECT_EQ(calls, 2);

  // A variable of the handle itself: the first registration fires nothing,
  // the second fires only when the expression uses the name.
  mp.SetExpr(h, "b+1");
  mp.RegisterVariable(h, "b", 1);
  mp.RegisterVariable(h, "c", 1);
  EXPECT_EQ(calls, 2);
  mp.RegisterVariable(h, "b", 2);
  EXPECT_EQ(calls, 3);
  mp.RegisterVariable(h, "c", 2);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(mp.Eval(h), 3.0);
}

TEST(MathParser, CallbacksFireInConnectionOrderAndDisconnect) {
  MathParser mp;
  mp.RegisterVariable(0, "a", 1);
  const Handle h = mp.GetNewHandle(false);
  mp.SetExpr(h, "a");
  std::vector<int> order;
  auto first = mp.AddChangeCallback([&] { order.push_back(1); }, h);
  auto second = mp.AddChangeCallback([&] { order.push_back(2); }, h);
  mp.RegisterVariable(0, "a", 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  first.disconnect();
  mp.RegisterVariable(0, "a", 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  mp.ReleaseHandle(h);
  EXPECT_FALSE(second.connected());
  mp.RegisterVariable(0, "a", 4);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));

  // A reused number starts with no callbacks and no stale links.
  const Handle again = mp.GetNewHandle(false);
  EXPECT_EQ(again, h);
  mp.SetExpr(again, "3");
  std::ostringstream dump;
  mp.Dump(dump);
  EXPECT_NE(dump.str().find("\tvar 'a' used in Parser handles: \n"), std::string::npos)
      << dump.str();
}

TEST(MathParser, SingleQuotesBecomeDoubleQuotes) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.SetExpr(h, "sample1D('t.dat', x, 1)");
  EXPECT_EQ(mp.GetExpr(h), "sample1D(\"t.dat\", x, 1)");
  // Setting the expression does not read the file.
  EXPECT_TRUE(mp.IsVariableUsed(h, "x"));
}

TEST(MathParser, EvalVectorAndMatrix) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(false);
  mp.SetExpr(h, "1, 2, 3, 4, 5, 6");
  EXPECT_EQ(mp.GetNumResults(h), 6);
  Vector<double> v;
  mp.EvalVector(h, v);
  ASSERT_EQ(v.GetSize(), 6u);
  for (UInt i = 0; i < 6; ++i)
    EXPECT_EQ(v[i], i + 1.0);

  struct Shape {
    unsigned rows, cols;
    UInt expectRows, expectCols;
  };
  for (const Shape& s : {Shape{2, 0, 2, 3}, Shape{0, 2, 3, 2}, Shape{3, 2, 3, 2},
                         Shape{6, 0, 6, 1}}) {
    Matrix<double> m;
    mp.EvalMatrix(h, m, s.rows, s.cols);
    ASSERT_EQ(m.GetNumRows(), s.expectRows);
    ASSERT_EQ(m.GetNumCols(), s.expectCols);
    for (UInt i = 0; i < s.expectRows; ++i)
      for (UInt j = 0; j < s.expectCols; ++j)
        EXPECT_EQ(m[i][j], i * s.expectCols + j + 1.0);
  }
  Matrix<double> preset;
  preset.Resize(3, 2);
  mp.EvalMatrix(h, preset, 0, 0);
  EXPECT_EQ(preset.GetNumRows(), 3u);
  EXPECT_EQ(preset[2][1], 6.0);

  Matrix<double> m;
  EXPECT_EQ(ErrorOf([&] { mp.EvalMatrix(h, m, 0, 4); }),
            "Can not determine unique matrix size");
  EXPECT_EQ(ErrorOf([&] { mp.EvalMatrix(h, m, 4, 0); }),
            "Can not determine unique matrix size.");
  EXPECT_EQ(ErrorOf([&] { mp.EvalMatrix(h, m, 0, 0); }),
            "Neither numRows/numCols was given, nor a pre- initialized matrix");
  // Asking for more entries than the expression gives is refused.
  EXPECT_EQ(ErrorOf([&] { mp.EvalMatrix(h, m, 3, 3); }),
            "EvalMatrix: the expression '1, 2, 3, 4, 5, 6' gives 6 results, "
            "too few for a 3 x 3 matrix");

  mp.SetExpr(h, "7");
  mp.EvalMatrix(h, m, 3, 3);
  ASSERT_EQ(m.GetNumRows(), 1u);
  ASSERT_EQ(m.GetNumCols(), 1u);
  EXPECT_EQ(m[0][0], 7.0);
}

TEST(MathParser, DerivativeOfLocalGlobalAndExternalVariables) {
  MathParser mp;
  // x local (default variable of the handle).
  const Handle local = mp.GetNewHandle(true);
  mp.SetExpr(local, "sin(x)");
  mp.RegisterVariable(local, "x", 0.7);
  EXPECT_NEAR(mp.EvalDerivative(local, "x", 0), std::cos(0.7), 1e-8);
  EXPECT_EQ(LocalValue(mp, local, "x"), 0.7);

  // x global, read by a handle without variables of its own.
  MathParser mpg;
  mpg.RegisterVariable(0, "x", 0.7);
  const Handle g = mpg.GetNewHandle(false);
  mpg.SetExpr(g, "sin(x)");
  EXPECT_NEAR(mpg.EvalDerivative(g, "x", 0), std::cos(0.7), 1e-8);
  EXPECT_EQ(LocalValue(mpg, 0, "x"), 0.7);
  EXPECT_EQ(mpg.GetVariableList(g), "");
  EXPECT_EQ(mpg.Eval(g), std::sin(0.7));

  // x bound to a double of the caller.
  double xv = 3.0;
  const Handle e = mp.GetNewHandle(false);
  mp.RegisterExternalVariable(e, "x", &xv);
  mp.SetExpr(e, "x*x");
  EXPECT_NEAR(mp.EvalDerivative(e, "x", 0), 6.0, 1e-6);
  EXPECT_EQ(xv, 3.0);

  // A variable the expression cannot read has the derivative 0.
  EXPECT_EQ(mp.EvalDerivative(e, "q", 0), 0.0);
  EXPECT_EQ(ErrorOf([&] { mp.EvalDerivative(e, "x", 1); }),
            "Invalid indices for vector diff");
  EXPECT_EQ(ErrorOf([&] { mp.EvalDerivative(e, "q", -1); }),
            "Invalid indices for vector diff");
}

TEST(MathParser, DerivativeStepsNotifyAndRestore) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.SetExpr(h, "x*x");
  std::vector<double> seen;
  mp.AddChangeCallback([&] { seen.push_back(LocalValue(mp, h, "x")); }, h);

  mp.RegisterVariable(h, "x", 3.0);
  seen.clear();
  EXPECT_NEAR(mp.EvalDerivative(h, "x", 0), 6.0, 1e-6);
  const double s = 3.0 * 1e-7;
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], 3.0 + 2 * s);
  EXPECT_EQ(seen[1], 3.0 + s);
  EXPECT_EQ(seen[2], 3.0 - s);
  EXPECT_EQ(seen[3], 3.0 - 2 * s);
  EXPECT_EQ(seen[4], 3.0);

  // At 0 the step is 1e-10.
  mp.RegisterVariable(h, "x", 0.0);
  seen.clear();
  EXPECT_NEAR(mp.EvalDerivative(h, "x", 0), 0.0, 1e-9);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], 2e-10);
  EXPECT_EQ(seen[3], -2e-10);
  EXPECT_EQ(seen[4], 0.0);
}

TEST(MathParser, FailedDerivativeRestoresTheVariable) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  // The polar type becomes 2 (unknown) as soon as x moves above 1.
  mp.SetExpr(h, "squareBurst(1, 2, 2*(x gt 1), 50, 0.1, 0.3)");
  mp.RegisterVariable(h, "x", 1.0);
  EXPECT_EQ(mp.Eval(h), 1.0);
  EXPECT_EQ(ErrorOf([&] { mp.EvalDerivative(h, "x", 0); }),
            "Polar Type '2' not known!");
  EXPECT_EQ(LocalValue(mp, h, "x"), 1.0);
  EXPECT_EQ(mp.Eval(h), 1.0);
}

TEST(MathParser, Divergence) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.RegisterVariable(h, "x", 1);
  mp.RegisterVariable(h, "y", 2);
  mp.RegisterVariable(h, "z", 3);
  mp.SetExpr(h, "x, y*y, 0");
  double div = 0;
  mp.EvalDivergence(h, div);
  EXPECT_NEAR(div, 5.0, 1e-7);

  mp.SetExpr(h, "x*y, y*z, z*x");
  mp.EvalDivergence(h, div);
  EXPECT_NEAR(div, 2.0 + 3.0 + 1.0, 1e-7);

  // Cylindrical names: d f0 / dr + d f1 / dphi, no metric factors.
  mp.RegisterVariable(h, "r", 2);
  mp.RegisterVariable(h, "phi", 0.5);
  mp.SetExpr(h, "r*r, sin(phi), 0");
  mp.EvalDivergence(h, div);
  EXPECT_NEAR(div, 4.0 + std::cos(0.5), 1e-7);

  mp.SetExpr(h, "1, 2, 3");
  div = 9;
  mp.EvalDivergence(h, div);
  EXPECT_EQ(div, 0.0);
}

TEST(MathParser, SetCoordinates) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(false);
  Vector<double> p;
  p.Resize(3);
  p[0] = 1;
  p[1] = 2;
  p[2] = 3;
  mp.SetCoordinates(h, TestCoordSystem(3), p);
  EXPECT_EQ(mp.GetVariableList(h), "x, y, z");
  mp.SetExpr(h, "x + 10*y + 100*z");
  EXPECT_EQ(mp.Eval(h), 321.0);

  // A 2-D system takes only the first two components of a 3-D point.
  const Handle flat = mp.GetNewHandle(false);
  mp.SetCoordinates(flat, TestCoordSystem(2), p);
  EXPECT_EQ(mp.GetVariableList(flat), "x, y");
  EXPECT_EQ(ErrorOf([&] { mp.SetCoordinates(99, TestCoordSystem(2), p); }),
            "GetParser: MathParser with handler '99' not known!");
}

TEST(MathParser, LibraryErrorsAreConverted) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  // An undefined name is accepted by SetExpr and recorded as used.
  mp.SetExpr(h, "q + x");
  EXPECT_TRUE(mp.IsVariableUsed(h, "q"));
  std::string msg = ErrorOf([&] { mp.Eval(h); });
  EXPECT_EQ(msg.rfind("MathParser error '", 0), 0u) << msg;
  EXPECT_NE(msg.find("' in formula 'q + x"), std::string::npos) << msg;
  // Empty global pool: the list goes on directly with ", ".
  EXPECT_EQ(msg.substr(msg.size() - std::string("' with registered variables , f, t, x, y, z").size()),
            "' with registered variables , f, t, x, y, z");

  mp.RegisterVariable(0, "g", 1);
  msg = ErrorOf([&] { mp.Eval(h); });
  EXPECT_NE(msg.find("' with registered variables g, f, t, x, y, z"), std::string::npos)
      << msg;

  // A syntax error surfaces in SetExpr; the old links are gone by then.
  mp.SetExpr(h, "g*2");
  EXPECT_TRUE(mp.IsVariableUsed(h, "g"));
  msg = ErrorOf([&] { mp.SetExpr(h, "g*(2"); });
  EXPECT_EQ(msg.rfind("MathParser reports '", 0), 0u) << msg;
  EXPECT_NE(msg.find("' in formula 'g*(2"), std::string::npos) << msg;
  EXPECT_FALSE(mp.IsVariableUsed(h, "g"));

  // A name that clashes with the constant pi cannot become a variable.
  msg = ErrorOf([&] { mp.RegisterVariable(h, "pi", 3); });
  EXPECT_EQ(msg.rfind("MathParser reports '", 0), 0u) << msg;
  EXPECT_EQ(mp.GetVariableList(h), "f, t, x, y, z");
  msg = ErrorOf([&] { mp.RegisterExternalVariable(h, "w", nullptr); });
  EXPECT_EQ(msg.rfind("MathParser reports '", 0), 0u) << msg;
}

// Every evaluation form refuses an expression that names an undefined
// variable: at the first evaluation after SetExpr and at every later one, on
// the global handle, on a handle with its own variables and on one without.
// (The library's used-variable query compiles byte code in which an undefined
// name reads 0, and a failed parse leaves part of it behind.)
TEST(MathParser, UndefinedNamesAreRefusedByEveryEvaluationForm) {
  enum Form { EVAL, VECTOR, MATRIX, DIVERGENCE, DERIVATIVE };
  struct Case {
    const char* label;
    Form form;
    const char* expression;
    const char* prefix;
  };
  const Case cases[] = {
      {"Eval", EVAL, "1+0.1*q", "MathParser error '"},
      {"EvalVector, the name last", VECTOR, "0, 0, 1+0.1*q", "MathParser reports '"},
      {"EvalVector, the name first", VECTOR, "q, 2", "MathParser reports '"},
      {"EvalVector, one result", VECTOR, "2*q", "MathParser reports '"},
      {"EvalMatrix", MATRIX, "1, 2, 3, q", "MathParser reports '"},
      {"EvalDivergence, of the coordinates", DIVERGENCE, "x, q, 0", "MathParser reports '"},
      {"EvalDivergence, of none of them", DIVERGENCE, "q, 0, 0", "MathParser reports '"},
      {"EvalDerivative", DERIVATIVE, "t*q", "MathParser reports '"},
  };
  enum Kind { GLOBAL_HANDLE, OWN_VARIABLES, NO_VARIABLES };
  for (const Case& c : cases) {
    for (Kind kind : {GLOBAL_HANDLE, OWN_VARIABLES, NO_VARIABLES}) {
      MathParser mp;
      // The derivative and the divergence need the variable they vary.
      mp.RegisterVariable(0, "x", 2);
      mp.RegisterVariable(0, "t", 3);
      const Handle h = kind == GLOBAL_HANDLE ? 0 : mp.GetNewHandle(kind == OWN_VARIABLES);
      mp.SetExpr(h, c.expression);
      const auto evaluate = [&] {
        Vector<double> v;
        Matrix<double> m;
        double d = 0;
        switch (c.form) {
        case EVAL: mp.Eval(h); break;
        case VECTOR: mp.EvalVector(h, v); break;
        case MATRIX: mp.EvalMatrix(h, m, 2, 0); break;
        case DIVERGENCE: mp.EvalDivergence(h, d); break;
        case DERIVATIVE: mp.EvalDerivative(h, "t", 0); break;
        }
      };
      for (int call = 1; call <= 3; ++call) {
        const std::string msg = ErrorOf(evaluate);
        const std::string where = std::string(c.label) + ", handle kind " +
                                  std::to_string(kind) + ", call " + std::to_string(call);
        EXPECT_EQ(msg.rfind(c.prefix, 0), 0u) << where << ": " << msg;
        EXPECT_NE(msg.find("\"q\""), std::string::npos) << where << ": " << msg;
        EXPECT_NE(msg.find(std::string("' in formula '") + c.expression), std::string::npos)
            << where << ": " << msg;
      }
      // Once the name is defined, the expression evaluates with its value.
      mp.RegisterVariable(h, "q", 10);
      EXPECT_EQ(ErrorOf(evaluate), "no error") << c.label << ", handle kind " << kind;
    }
  }
}

// The refusal changes no value of a sound expression: the first and every
// later evaluation give the same results, also after a refused expression.
TEST(MathParser, SoundExpressionsKeepTheirValuesAfterARefusal) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.RegisterVariable(h, "x", 0.5);
  mp.RegisterVariable(h, "y", 3);
  mp.SetExpr(h, "x, q");
  EXPECT_NE(ErrorOf([&] { Vector<double> v; mp.EvalVector(h, v); }), "no error");
  mp.SetExpr(h, "0, 0, 1+0.1*x, y*y");
  for (int call = 0; call < 2; ++call) {
    Vector<double> v;
    mp.EvalVector(h, v);
    ASSERT_EQ(v.GetSize(), 4u);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[2], 1.0 + 0.1 * 0.5);
    EXPECT_EQ(v[3], 9.0);
    Matrix<double> m;
    mp.EvalMatrix(h, m, 2, 2);
    EXPECT_EQ(m[1][0], 1.0 + 0.1 * 0.5);
  }
  EXPECT_EQ(mp.GetExpr(h), "0, 0, 1+0.1*x, y*y");
}

TEST(MathParser, UsedAndRegisteredVariables) {
  MathParser mp;
  mp.RegisterVariable(0, "b", 2);
  const Handle h = mp.GetNewHandle(false);
  mp.RegisterVariable(h, "c", 3);
  mp.RegisterVariable(h, "a", 1);
  mp.SetExpr(h, "c*b + zz + a");
  StdVector<std::string> names;
  names.Push_back("keep");
  mp.GetUsedVariables(h, names);
  ASSERT_EQ(names.GetSize(), 5u);
  EXPECT_EQ(names[0], "keep");
  EXPECT_EQ(names[1], "a");
  EXPECT_EQ(names[2], "b");
  EXPECT_EQ(names[3], "c");
  EXPECT_EQ(names[4], "zz");
  const auto vars = mp.GetRegisteredVariables(h);
  ASSERT_EQ(vars.GetSize(), 2u);
  EXPECT_EQ(vars[0].first, "a");
  EXPECT_EQ(vars[1].second, 3.0);
  EXPECT_EQ(mp.GetVariableList(h), "a, c");
  EXPECT_EQ(mp.GetVariableList(0), "b");
}

TEST(MathParser, ExternalGlobalVariable) {
  MathParser mp;
  const Handle h = mp.GetNewHandle(true);
  mp.SetExpr(h, "x + 1");
  double x = 41;
  mp.RegisterExternalVariable(0, "x", &x);
  EXPECT_EQ(mp.Eval(h), 42.0);
  x = 1;
  EXPECT_EQ(mp.Eval(h), 2.0);
  // The handle's own x is given up; the name does not enter the global pool.
  EXPECT_EQ(mp.GetVariableList(h), "f, t, y, z");
  EXPECT_EQ(mp.GetVariableList(0), "");
}

TEST(MathParser, DumpReport) {
  MathParser mp;
  mp.RegisterVariable(0, "a", 1.5);
  const Handle h = mp.GetNewHandle(false);
  mp.SetExpr(h, "a*2");
  std::ostringstream out;
  mp.Dump(out);
  const std::string text = out.str();
  const std::string head =
      "====================\n MATH PARSER STATUS \n====================\n\n"
      " 1) Active Handles\n -----------------\n\t0\n\t1\n\n"
      " 2) Parser instances\n --------------------\n"
      " Handle: 0\n ----------\n\tExpression: '0.0 '\n\n\tUsed variables: \n"
      "\n\t#Variables registered in parser: 1\n\t\tvar: 'a' Address: [0x";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("\n\tVariables in pool:\n\t\tvar: 'a' \t value: 1.5\n\n"),
            std::string::npos);
  EXPECT_NE(text.find(" Handle: 1\n ----------\n\tExpression: 'a*2'\n\n"
                      "\tUsed variables: a, \n"),
            std::string::npos);
  const std::string tail = "\n\n3) Map: global variables <-> parser instances:\n"
                           "--------------------------------------------\n"
                           "\tvar 'a' used in Parser handles: 1,\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(DomainParser, NullUntilSetAndEvaluatesOnTemporaryHandle) {
  EXPECT_EQ(GetDomainMathParser(), nullptr);
  MathParser mp;
  SetDomainMathParser(&mp);
  MathParser* parser = GetDomainMathParser();
  ASSERT_EQ(parser, &mp);
  const Handle h = parser->GetNewHandle(false);
  parser->SetExpr(h, "2*pi");
  EXPECT_EQ(parser->Eval(h), 6.283185307179586);
  parser->ReleaseHandle(h);
  SetDomainMathParser(nullptr);
  EXPECT_EQ(GetDomainMathParser(), nullptr);
}

// A handle is told whenever the double its expression reads under a name
// takes a new value, also when a new variable replaces the one it read
// before: the first global t replaces a handle's own default t. Defining
// a name it had no binding for, or one it does not use, tells nothing.
TEST(MathParser, NewBindingOfAUsedVariableNotifies) {
  struct Case {
    const char* what;
    bool defaults;        // the handle's own t, f, x, y, z
    const char* global;   // a global defined before the handle, or ""
    const char* expr;
    Handle on;            // where the new variable is registered (0 or the handle)
    const char* name;
    double value;
    int calls;      // after the new variable
    double eval;
    int laterCalls; // after a second value of it
  };
  const Case cases[] = {
      {"first global t replaces the default t", true, "", "10*t", 0, "t", 5, 1, 50, 2},
      {"first global f replaces the default f", true, "", "1000*f", 0, "f", 50, 1, 50000, 2},
      {"own variable hides the global a", false, "a", "2*a", 1, "a", 4, 1, 8, 2},
      {"first global of a name the expression does not use", true, "", "x+1", 0, "t", 5, 0, 2, 0},
      {"first binding of an unbound name", false, "", "b+1", 1, "b", 2, 0, 3, 1},
  };
  for (const Case& c : cases) {
    MathParser mp;
    if (*c.global)
      mp.RegisterVariable(0, c.global, 1.0);
    const Handle h = mp.GetNewHandle(c.defaults);
    ASSERT_EQ(h, 1u);
    mp.SetExpr(h, c.expr);
    int calls = 0;
    mp.AddChangeCallback([&] { ++calls; }, h);
    mp.RegisterVariable(c.on, c.name, c.value);
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(mp.Eval(h), c.eval) << c.what;
    // Later values notify as before.
    mp.RegisterVariable(c.on, c.name, 2 * c.value);
    EXPECT_EQ(calls, c.laterCalls) << c.what;
  }
}

// A parser of no domain lives as its owner keeps it; the domain's parser
// only while it is still the domain's, and a later domain's parser at the
// same address is another one.
TEST(DomainParser, ParserLifetime) {
  EXPECT_FALSE(ParserLifetime(nullptr).ParserAlive());
  MathParser own;
  const ParserLifetime ownLife(&own);
  MathParser domainParser;
  SetDomainMathParser(&domainParser);
  const ParserLifetime domainLife(&domainParser);
  const ParserLifetime ownWhileDomain(&own);
  EXPECT_TRUE(ownLife.ParserAlive());
  EXPECT_TRUE(domainLife.ParserAlive());
  EXPECT_TRUE(ownWhileDomain.ParserAlive());
  SetDomainMathParser(nullptr);
  EXPECT_FALSE(domainLife.ParserAlive());
  EXPECT_TRUE(ownLife.ParserAlive());
  SetDomainMathParser(&domainParser);
  EXPECT_FALSE(domainLife.ParserAlive()) << "a later domain with a parser at the same address";
  EXPECT_TRUE(ParserLifetime(&domainParser).ParserAlive());
  SetDomainMathParser(nullptr);
}
