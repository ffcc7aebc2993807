/*
 * Runs the string helpers on fixed inputs and compares the exact text or tokens they give back.
 */
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "Utils/TextHelpers.hh"

using namespace Tessaron;

TEST(TextHelpers, ArrayToString) {
  const UInt u[] = {1, 2, 3};
  EXPECT_EQ(ArrayToString(u, 3), "[1, 2, 3]");
  EXPECT_EQ(ArrayToString(u, 0), "[]");
  // The cast gives the null pointer an element type; with a count of 0 the result is the same as
  // for a real array.
  EXPECT_EQ(ArrayToString(static_cast<const UInt*>(nullptr), 0), "[]");
  const double d[] = {0.5, 1.0 / 3.0, -2e-10};
  EXPECT_EQ(ArrayToString(d, 1), "[0.5]");
  EXPECT_EQ(ArrayToString(d, 3), "[0.5, 0.333333, -2e-10]");
  const std::complex<double> c[] = {{1, -2}, {0.25, 3}};
  EXPECT_EQ(ArrayToString(c, 2), "[1 + -2i, 0.25 + 3i]");
}

TEST(TextHelpers, ReplaceSpecialChars) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a:b,c(d)", "a_b_cd"},
      {"", ""},
      {"((::,,))", "____"},
      {"mech Displacement-x.y;z", "mech Displacement-x.y;z"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(ReplaceSpecialChars(in), out) << in;
}

// Blanks before a token are dropped, but those before a separator stay, so "a ,b" yields "a ".
// Text after the last separator ends at its first blank: "a, b c" loses the c.
TEST(TextHelpers, SplitString) {
  struct Case { std::string text; std::vector<std::string> tokens; };
  const std::vector<Case> cases = {
      {"a, b, c", {"a", "b", "c"}},
      {"a ,b", {"a ", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a, b c", {"a", "b"}},
      {"", {""}},
      {"   ", {""}},
      {"  lead,  x  ", {"lead", "x"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"a, ,b", {"a", "", "b"}},
      {"single", {"single"}},
  };
  // Starts with four old entries, so each call must replace them. No case has more than three
  // tokens, hence the capacity of 4 at the end.
  StdVector<std::string> out = {"stale", "entries", "from", "before"};
  for (const Case& c : cases) {
    SplitString(c.text, out, ',');
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.end()), c.tokens) << "'" << c.text << "'";
  }
  SplitString("a;b", out, ';');
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.end()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(out.GetCapacity(), 4u) << "the output keeps its storage";
}
