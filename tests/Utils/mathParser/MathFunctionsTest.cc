/*
 * Evaluates the parser's operators and built-in functions from expression text and compares them
 * with known values. The fixture keeps one parser and one handle for each test; every evaluation
 * replaces the handle's expression, while registered variables stay available to later ones.
 * Bessel functions are checked against reference values from a Python script, and failures must
 * arrive as an Exception with a usable message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;

namespace {

const double pi = 3.141592653589793;

class Functions : public ::testing::Test {
protected:
  Functions() : h_(mp_.GetNewHandle(false)) {}

  double Eval(const std::string& expression) {
    mp_.SetExpr(h_, expression);
    return mp_.Eval(h_);
  }

  // Covers setting the expression as well as evaluating it, since Eval does both.
  std::string ErrorOf(const std::string& expression) {
    try {
      Eval(expression);
    } catch (const Exception& e) {
      return e.GetMsg();
    }
    return "no error";
  }

  // Must stay declared before h_: members are initialised in declaration order, and h_ is obtained
  // from this parser.
  MathParser mp_;
  MathParser::Handle h_;
};

// A tolerance of 0 demands the exact value.
struct Case {
  const char* expression;
  double expected;
  double tolerance;
};

} // namespace

// Comparisons yield 1 or 0, and arithmetic is done first: "3 gt 2 + 1" compares 3 with 3 and gives
// 0. Any comparison with NaN, written as 0/0, is 0. The condition of if counts as true when it is
// above zero, so 0.5 selects the second argument, whereas -1 and NaN select the third.
TEST_F(Functions, OperatorsConditionAndSignals) {
  // Some values can be followed by hand. The triangle with period 1 gives 0.5 at t = 0.25, and a
  // phase of 90 degrees moves it on a quarter period to the peak of 1. gauss(1, 2, 1, 3) is one
  // deviation from the mean, exp(-0.5); a third argument of 1 leaves out the factor 1 / (sqrt(2
  // pi) * sigma), while 0 and 2 apply it. The result of mod takes the sign of the divisor: mod(-1,
  // 3) is 2 and mod(7, -3) is -2.
  const Case cases[] = {
      // word comparisons bind more weakly than arithmetic
      {"3 gt 2", 1, 0},
      {"2 gt 2", 0, 0},
      {"2 ge 2", 1, 0},
      {"2 le 2", 1, 0},
      {"3 le 2", 0, 0},
      {"1 lt 2", 1, 0},
      {"1 + 1 lt 3", 1, 0},
      {"3 gt 2 + 1", 0, 0},
      {"2*2 ge 4", 1, 0},
      {"(0/0) gt 1", 0, 0},
      {"(0/0) le 1", 0, 0},
      {"if(0, 1, 2)", 2, 0},
      {"if(-1, 1, 2)", 2, 0},
      {"if(0.5, 1, 2)", 1, 0},
      {"if(0/0, 1, 2)", 2, 0},
      {"if(2 gt 1, 10, 20)", 10, 0},
      {"pi", pi, 0},
      // spike
      {"spike(2, 1)", 1, 0},
      {"spike(2, 0.5)", 0.5, 0},
      {"spike(2, 1.5)", 0.5, 0},
      {"spike(2, 2)", 0, 0},
      {"spike(2, 2.1)", 0, 0},
      {"spike(2, -0.1)", 0, 0},
      // fadeIn
      {"fadeIn(1, 1, 1)", 1, 0},
      {"fadeIn(1, 1, 0.5)", 0.5, 1e-15},
      {"fadeIn(1, 1, 3)", 1, 0},
      {"fadeIn(1, 2, 1)", 0.999, 1e-15},
      {"fadeIn(1, 3, 1)", 0.999, 1e-15},
      {"fadeIn(1, 2, 0)", 0, 0},
      {"fadeIn(1, 4, 0.5)", 0, 0},
      {"fadeIn(1, 1.5, 0.5)", 0, 0},
      // sinBurst
      {"sinBurst(1, 3, 1, 1, 3)", 0, 0},
      {"sinBurst(1, 3, 1, 1, 1.25)", 1, 1e-15},
      {"sinBurst(1, 3, 1, 1, 0.5)", std::sin(pi) * 0.5, 1e-15},
      {"sinBurst(1, 3, 1, 1, 2.25)", std::sin(2 * pi * 2.25) * std::pow(std::sin(-0.75 * 2 * pi / 4), 2), 1e-15},
      // chirp
      {"chirp(2, 1, 3, 0, 0, 0.7)", std::sin(2 * pi * (0.5 * 0.49 + 0.7)), 1e-14},
      {"chirp(2, 1, 3, 0, 0, 2)", std::sin(2 * pi * (0.5 * 4 + 2)), 1e-14},
      {"chirp(2, 1, 3, 0, 0, 2.01)", 0, 0},
      // cosPulseComb
      {"cosPulseComb(1, 0.2, 0)", 2, 0},
      {"cosPulseComb(1, 0.2, 0.5)", 0, 0},
      {"cosPulseComb(1, 0.3, 1)", 0.5, 1e-14},
      // squareBurst
      {"squareBurst(1, 2, 0, 50, 0.1, 0.05)", 0.5, 1e-15},
      {"squareBurst(1, 2, 0, 50, 0.1, 0.3)", 1, 0},
      {"squareBurst(1, 2, 0, 50, 0.1, 0.55)", 0.5, 1e-14},
      {"squareBurst(1, 2, 0, 50, 0.1, 0.8)", 0, 0},
      {"squareBurst(1, 2, 0, 50, 0.1, 2.3)", 0, 0},
      {"squareBurst(1, 2, 1.9, 50, 0.1, 0.3)", 1, 0},
      {"squareBurst(1, 2, 1, 50, 0.1, 0.025)", 0.5, 1e-15},
      {"squareBurst(1, 2, 1, 50, 0.1, 0.5)", 0, 1e-14},
      {"squareBurst(1, 2, 1, 50, 0.1, 0.7)", -1, 0},
      {"squareBurst(1, 2, 1, 50, 0.1, 0.975)", -0.5, 1e-14},
      // gauss
      {"gauss(0, 1, 1, 0)", 1, 0},
      {"gauss(0, 1, 0, 0)", 0.3989422804014327, 1e-16},
      {"gauss(1, 2, 1, 3)", std::exp(-0.5), 1e-16},
      {"gauss(1, 2, 2, 3)", std::exp(-0.5) / (std::sqrt(2 * pi) * 2), 1e-16},
      // triangle
      {"triangle(1, 0, 1, 0.5, 0, 0.25)", 0.5, 1e-15},
      {"triangle(1, 0, 1, 0.5, 0, 0.5)", 1, 1e-15},
      {"triangle(1, 0, 1, 0.5, 0, 0.75)", 0.5, 1e-15},
      {"triangle(1, 0, 1, 0.5, 90, 0.25)", 1, 1e-15},
      {"triangle(1, 2, 4, 0, 0, 0.25)", 3.5, 1e-15},
      // mod
      {"mod(-1, 3)", 2, 0},
      {"mod(7, -3)", -2, 0},
      {"mod(7.5, 2)", 1.5, 0},
      // Bessel values at the origin and a spherical order given as 2.7
      {"besselCylJ(0, 0)", 1, 0},
      {"besselSphJ(0, 0)", 1, 0},
      {"besselSphJ(1.3, 2.7) - besselSphJ(1.3, 2)", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Eval(c.expression), c.expected, c.tolerance) << c.expression;
  // NaN is unequal to everything, itself included, so it can't go into the table above.
  EXPECT_TRUE(std::isnan(Eval("mod(1, 0)")));
}

// Polar types and spherical orders are cut toward zero before they are judged: -1.5 is reported as
// -1, and order -0.5 counts as 0, for which the expected value is sin(1) / 1.
TEST_F(Functions, PolarTypeAndBesselErrors) {
  EXPECT_EQ(ErrorOf("squareBurst(1, 2, 2, 50, 0.1, 0.3)"), "Polar Type '2' not known!");
  EXPECT_EQ(ErrorOf("squareBurst(1, 2, -1.5, 50, 0.1, 5)"), "Polar Type '-1' not known!");
  // Raised whatever t is, also after the burst has ended.
  EXPECT_EQ(ErrorOf("squareBurst(1, 2, 7, 50, 0.1, 100)"), "Polar Type '7' not known!");
  EXPECT_EQ(ErrorOf("squareBurst(1, 2, 1e300, 50, 0.1, 1)"), "Polar Type '1e+300' not known!");
  // Domain errors of the special functions become Exceptions.
  for (const char* bad : {"besselCylY(-1, 0.5)", "besselSphY(-1, 1)", "besselCylJ(-2, 0.5)"}) {
    // The wording is left open, but the message must contain the function's name, the first ten
    // characters of the expression.
    const std::string msg = ErrorOf(bad);
    EXPECT_NE(msg, "no error") << bad;
    EXPECT_NE(msg.find(std::string(bad).substr(0, 10)), std::string::npos) << msg;
  }
  EXPECT_EQ(ErrorOf("besselSphJ(1, -1)"),
            "besselSphJ: the order -1 is not a non-negative whole number");
  // The product overflows to infinity, which must be refused as an order.
  EXPECT_EQ(ErrorOf("besselSphY(1, 1e300*1e300)"),
            "besselSphY: the order inf is not a non-negative whole number");
  EXPECT_EQ(ErrorOf("besselSphJ(1, 5e9)"),
            "besselSphJ: the order 5e+09 is not a non-negative whole number");
  // Order -0.5 truncates to 0.
  EXPECT_NEAR(Eval("besselSphJ(1, -0.5)"), std::sin(1.0), 1e-15);
}

TEST_F(Functions, BesselMatchesScipy) {
  std::string output;
  const std::string script = Tessaron::Test::DataFile("MathParser/bessel_reference.py");
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + script, &output), 0) << output;
  mp_.RegisterVariable(h_, "px", 0);
  mp_.RegisterVariable(h_, "order", 0);
  std::istringstream lines(output);
  std::string kind;
  double x, order, expected;
  int count = 0;
  while (lines >> kind >> x >> order >> expected) {
    // Registering an existing name again gives it the new value, which the expression picks up by
    // name.
    mp_.RegisterVariable(h_, "px", x);
    mp_.RegisterVariable(h_, "order", order);
    // Any kind other than the three listed is taken as besselSphY.
    const std::string name = kind == "cylJ"   ? "besselCylJ"
                             : kind == "cylY" ? "besselCylY"
                             : kind == "sphJ" ? "besselSphJ"
                                              : "besselSphY";
    const double value = Eval(name + "(px, order)");
    // The error bound is absolute up to a magnitude of 1 and relative beyond, because the
    // second-kind functions grow without limit near x = 0. For an expected value of 1e6 it allows
    // 1e-6.
    EXPECT_NEAR(value, expected, 1e-12 * std::max(1.0, std::abs(expected)))
        << name << "(" << x << ", " << order << ")";
    ++count;
  }
  // Makes sure the loop really compared rows, as it ends silently at the first one it can't read.
  EXPECT_GT(count, 200);
}

TEST_F(Functions, SampleDataThroughAnExpression) {
  Tessaron::Test::TempDir dir;
  const std::string file = dir.File("ramp.dat");
  Tessaron::Test::WriteFile(file, "0 0\n1 10\n2 20\n");
  mp_.RegisterVariable(h_, "x", 1.5);
  // File names may stand in single or double quotes. The second call looks up 0.5 with type 0,
  // which takes the upper sample 10, doubled to 20.
  EXPECT_DOUBLE_EQ(Eval("sample1D('" + file + "', x, 1)"), 15.0);
  EXPECT_DOUBLE_EQ(Eval("2*sample1D(\"" + file + "\", x - 1, 0)"), 20.0);
  // The interpolation's own error comes through the parser with its text unchanged.
  EXPECT_EQ(ErrorOf("sample1D('" + file + "', x, 7)"), "Interpolation type 7 not known!");
}
