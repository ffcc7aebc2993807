/*
 * Exercises how a ParamNode finds children by name or by value and how it reads them as typed
 * values, file paths, timers and math expressions. The tests build small trees by hand with
 * MakeNode and AddChild; the action passed to a lookup, or else the node's default action, decides
 * what happens to a missing child. Values go in as text, so a typed read has to convert them. The
 * MathParse tests depend on one shared pointer, the domain parser: each asserts that it is null
 * first, and the one that installs a parser must clear it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "ParamTestSupport.hh"
#include "support/TestSupport.hh"
#include "Utils/Timer.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;
using Tessaron::Test::ScopedEnv;
using Node = ParamNode;
using NodePtr = std::shared_ptr<ParamNode>;

namespace {

// The type is ELEMENT, so a hand-made node can be told from one that a lookup created, which is
// AUTO.
NodePtr MakeNode(const std::string& name, Node::ActionType action) {
  auto node = std::make_shared<Node>(action, Node::ELEMENT);
  node->SetName(name);
  return node;
}

// The child takes over the parent's default action and holds its value as text, whatever the text
// looks like.
NodePtr AddChild(const NodePtr& parent, const std::string& name, const std::string& value) {
  auto child = std::make_shared<Node>(parent->GetDefaultAction(), Node::ELEMENT);
  child->SetName(name);
  child->SetValue(value, false);
  parent->AddChild(child);
  return child;
}

} // namespace

// The INSERT passed to the call overrides the node's own PASS. The present value of the variable
// serves as the default and is stored as a double, not as text.
TEST(ParamNodeGetValue, InsertStoresTheDefault) {
  NodePtr node = MakeNode("solver", Node::PASS);
  double tol = 1e-6;
  node->GetValue("tol", tol, Node::INSERT);
  EXPECT_EQ(tol, 1e-6);
  NodePtr child = node->Get("tol");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetType(), Node::AUTO);
  // The pointer form of any_cast gives null on another type instead of throwing, so it checks the
  // stored type itself.
  const double* stored = std::any_cast<double>(&child->GetAnyValue());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, 1e-6);
}

// A successful read writes the converted value back into the child. The text "+12" becomes a UInt
// 12 on the first read and an int 12 on the second, so the type left at the end is that of the
// last read.
TEST(ParamNodeGetValue, TextIsReplacedByTheTypedValue) {
  NodePtr node = MakeNode("solver", Node::MUST_EXIST);
  NodePtr tol = AddChild(node, "tol", "1e-3");
  NodePtr on = AddChild(node, "flag", "on");
  NodePtr n = AddChild(node, "n", "+12");
  NodePtr name = AddChild(node, "name", "cg");
  double t = 0;
  bool f = false;
  UInt count = 0;
  int signedCount = 0;
  std::string s;
  node->GetValue("tol", t);
  node->GetValue("flag", f);
  node->GetValue("n", count);
  node->GetValue("n", signedCount); // now reads the stored UInt
  node->GetValue("name", s);
  EXPECT_EQ(t, 0.001);
  EXPECT_TRUE(f);
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(signedCount, 12);
  EXPECT_EQ(s, "cg");
  EXPECT_NE(std::any_cast<double>(&tol->GetAnyValue()), nullptr);
  EXPECT_NE(std::any_cast<bool>(&on->GetAnyValue()), nullptr);
  EXPECT_NE(std::any_cast<int>(&n->GetAnyValue()), nullptr);
  // The text "on" is gone after the bool read; the stored true prints as "yes".
  EXPECT_EQ(on->ValueToString(), "yes");
  EXPECT_EQ(node->GetNumChildren(), 4u);
}

// The default action is INSERT, so the calls that name another action also show that the argument
// wins over the default.
TEST(ParamNodeGetValue, MissingChildUnderEachAction) {
  NodePtr node = MakeNode("solver", Node::INSERT);
  double out = 2.5;
  EXPECT_EQ(ErrorOf([&] { node->GetValue("tol", out, Node::MUST_EXIST); }),
            "element 'solver' has no child 'tol'");
  node->GetValue("tol", out, Node::PASS);
  EXPECT_EQ(out, 2.5);
  EXPECT_FALSE(node->HasChildren());

  node->GetValue("tol", out); // default action INSERT
  EXPECT_EQ(node->Count("tol"), 1u);
  // A value other than the stored 2.5 shows whether APPEND reads the existing child: it must leave
  // 7.0 here and store it in a second child.
  out = 7.0;
  node->GetValue("tol", out, Node::APPEND); // appends without reading
  EXPECT_EQ(out, 7.0);
  EXPECT_EQ(node->Count("tol"), 2u);
  EXPECT_EQ(node->GetList("tol")[1]->As<double>(), 7.0);
  EXPECT_EQ(node->GetList("tol")[0]->As<double>(), 2.5);
}

// A UInt cannot take "-1". The conversion has to succeed before the variable or the child is
// written, so 5 and the text both survive.
TEST(ParamNodeGetValue, FailedConversionLeavesTreeAndOutUnchanged) {
  NodePtr node = MakeNode("solver", Node::MUST_EXIST);
  NodePtr n = AddChild(node, "n", "-1");
  UInt out = 5;
  EXPECT_EQ(ErrorOf([&] { node->GetValue("n", out); }),
            "cannot cast value in XML node 'n' to desired type.");
  EXPECT_EQ(out, 5u);
  EXPECT_EQ(n->As<std::string>(), "-1");
}

// INSERT creates the inner part "solver" as well as the last part, which receives the value.
TEST(ParamNodeGetValue, WorksThroughPaths) {
  NodePtr root = MakeNode("root", Node::INSERT);
  std::string method = "cg";
  root->GetValue("solver/method", method);
  EXPECT_EQ(root->Get("solver/method")->As<std::string>(), "cg");
}

// GetByVal looks for a child of the first name that itself has a child of the second name with the
// given value. INSERT builds both levels when there is no match.
TEST(ParamNodeByVal, GetByValInsertsThenFinds) {
  NodePtr root = MakeNode("root", Node::PASS);
  NodePtr region = root->GetByVal("region", "name", "steel", Node::INSERT);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->GetName(), "region");
  EXPECT_EQ(region->Get("name")->As<std::string>(), "steel");
  // Both names are normalised before the search, so the blank and the parentheses do not lead to a
  // second region.
  EXPECT_EQ(root->GetByVal(" region", "(name)", std::string("steel"), Node::INSERT), region);
  EXPECT_EQ(root->Count("region"), 1u);
  EXPECT_FALSE(root->GetByVal("region", "name", "iron"));

  NodePtr numbered = root->GetByVal("precond", "block", 3, Node::INSERT);
  EXPECT_NE(std::any_cast<int>(&numbered->Get("block")->GetAnyValue()), nullptr);
  // The key was stored as an int 3 and is searched as an unsigned 3; the match goes by value, not
  // by stored type.
  EXPECT_EQ(root->GetByVal("precond", "block", 3u), numbered);
}

TEST(ParamNodeByVal, GetByValErrors) {
  NodePtr root = MakeNode("root", Node::MUST_EXIST);
  EXPECT_EQ(ErrorOf([&] { root->GetByVal("region", "name", "steel"); }),
            "element 'region' has no child 'name' with value 'steel'");
  EXPECT_EQ(ErrorOf([&] { root->GetByVal("region", "id", 4u); }),
            "element 'region' has no child 'id' with value '4'");
  // Two equal regions make the match ambiguous. That is an error only under MUST_EXIST; PASS and
  // INSERT settle for the first one, and APPEND adds a third without regard to the matches.
  for (int i = 0; i < 2; ++i) {
    auto region = std::make_shared<Node>(Node::MUST_EXIST, Node::ELEMENT);
    region->SetName("region");
    AddChild(region, "name", "steel");
    root->AddChild(region);
  }
  EXPECT_EQ(ErrorOf([&] { root->GetByVal("region", "name", "steel"); }),
            "element 'region' has more than one (2) childs 'name' with value 'steel'");
  EXPECT_EQ(root->GetByVal("region", "name", "steel", Node::PASS), root->GetChildren()[0]);
  EXPECT_EQ(root->GetByVal("region", "name", "steel", Node::INSERT), root->GetChildren()[0]);
  NodePtr appended = root->GetByVal("region", "name", "steel", Node::APPEND);
  EXPECT_EQ(root->Count("region"), 3u);
  EXPECT_EQ(appended, root->GetChildren()[2]);
}

// The type of the searched value decides the comparison. As int 3 both "3" and "+3" match, as the
// string "+3" only one does. That string still being found after the int searches shows that they
// leave the stored text alone.
TEST(ParamNodeByVal, GetListByValConverts) {
  NodePtr root = MakeNode("root", Node::MUST_EXIST);
  for (const char* id : {"3", "+3", "4"}) {
    auto child = std::make_shared<Node>(Node::MUST_EXIST, Node::ELEMENT);
    child->SetName("item");
    AddChild(child, "id", id);
    root->AddChild(child);
  }
  EXPECT_EQ(root->GetListByVal("item", "id", 3).GetSize(), 2u);
  EXPECT_EQ(root->GetListByVal("item", "id", 4u).GetSize(), 1u);
  EXPECT_EQ(root->GetListByVal("item", "id", std::string("+3")).GetSize(), 1u);
  // A child with two matching keys counts twice.
  AddChild(root->GetChildren()[2], "id", "4");
  EXPECT_EQ(root->GetListByVal("item", "id", 4).GetSize(), 2u);
  // A key that cannot be converted raises; it is not passed over as a mismatch.
  AddChild(root->GetChildren()[0], "id", "x");
  EXPECT_EQ(ErrorOf([&] { root->GetListByVal("item", "id", 3); }),
            "cannot cast value in XML node 'id' to desired type.");
}

// The form with two arguments follows a path, the form with three takes a parent name, a child
// name and a value.
TEST(ParamNodeByVal, HasByVal) {
  NodePtr root = MakeNode("root", Node::MUST_EXIST);
  auto a = std::make_shared<Node>(Node::MUST_EXIST, Node::ELEMENT);
  a->SetName("a");
  AddChild(a, "b", "c");
  root->AddChild(a);
  auto a2 = std::make_shared<Node>(Node::MUST_EXIST, Node::ELEMENT);
  a2->SetName("a");
  AddChild(a2, "b", "other");
  root->AddChild(a2);
  AddChild(root, "n", "7");

  EXPECT_TRUE(root->HasByVal("a/b", "c"));     // the first "a"
  EXPECT_FALSE(root->HasByVal("a/b", "other")); // only the first "a" is searched
  EXPECT_FALSE(root->HasByVal("x/b", "c"));
  EXPECT_TRUE(root->HasByVal("n", 7u));
  EXPECT_TRUE(root->HasByVal("n", "7"));
  EXPECT_FALSE(root->HasByVal("n", 8u));
  // Unlike the path form, this one looks beyond the first "a" and finds the value under the
  // second.
  EXPECT_TRUE(root->HasByVal("a", "b", "other"));
  EXPECT_FALSE(root->HasByVal("a", "b", "none"));
  EXPECT_EQ(ErrorOf([&] { root->HasByVal("a/b", "x", "y"); }),
            "HasByVal(parent, child, value) does not allow for tokenized search strings!");
}

TEST(ParamNodeFilePath, ProfileFolderForLeadingTilde) {
  NodePtr node = MakeNode("n", Node::MUST_EXIST);
  AddChild(node, "home", "~/data/m.xml");
  AddChild(node, "tilde", "~");
  AddChild(node, "user", "~user/m.xml");
  AddChild(node, "relative", "data/m.xml");
  AddChild(node, "slashes", "~//data");
  {
    // USERPROFILE is consulted first, so HOME does not matter in this block.
    ScopedEnv profile("USERPROFILE", "/profile/me");
    EXPECT_EQ(node->GetFilePath("home", Node::MUST_EXIST), "/profile/me/data/m.xml");
    EXPECT_EQ(node->GetFilePath("tilde", Node::MUST_EXIST), "/profile/me");
    // The tilde is replaced only when it stands alone or is followed by a slash; "~user" stays as
    // written.
    EXPECT_EQ(node->GetFilePath("user", Node::MUST_EXIST), "~user/m.xml");
    EXPECT_EQ(node->GetFilePath("relative", Node::MUST_EXIST), "data/m.xml");
    EXPECT_EQ(node->GetFilePath("slashes", Node::MUST_EXIST), "/profile/me/data");
    EXPECT_EQ(node->GetFilePath("missing", Node::PASS), "");
  }
  {
    ScopedEnv noProfile("USERPROFILE", nullptr);
    ScopedEnv home("HOME", "/home/me");
    EXPECT_EQ(node->GetFilePath("home", Node::MUST_EXIST), "/home/me/data/m.xml");
  }
  {
    ScopedEnv noProfile("USERPROFILE", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    // With neither variable to draw on, the text comes back unchanged, tilde included, and no
    // error is raised.
    EXPECT_EQ(node->GetFilePath("home", Node::MUST_EXIST), "~/data/m.xml");
  }
}

// The first call creates the timer and links it to the parent; later calls return the same one.
// Creating it does not start it.
TEST(ParamNodeTimer, AsTimerCreatesOnce) {
  NodePtr node = MakeNode("t", Node::INSERT);
  Timer parent("parent");
  std::shared_ptr<Timer> timer = node->AsTimer(&parent);
  ASSERT_TRUE(timer);
  EXPECT_EQ(node->AsTimer(), timer);
  EXPECT_EQ(timer->GetParentId(), parent.GetId());
  EXPECT_TRUE(timer->IsSub());
  EXPECT_FALSE(timer->IsRunning());

  NodePtr text = MakeNode("label", Node::INSERT);
  // A node that already holds text cannot become a timer.
  text->SetValue("x");
  EXPECT_EQ(ErrorOf([&] { text->AsTimer(); }), "param node label cannot be returned as timer");
}

TEST(ParamNodeMathParse, EvaluatesWithoutADomainThroughAParserOfItsOwn) {
  // An installed domain parser would be used instead of the node's own, so it has to be absent
  // here.
  ASSERT_EQ(GetDomainMathParser(), nullptr);
  struct Case {
    const char* text;
    double value;
  };
  // Halving and doubling are exact, so the hand values are the doubles.
  const Case cases[] = {{"2*pi", 6.283185307179586}, {"1e-3/2", 0.001 / 2},
                        {"sqrt(16) + 2^3", 12.0},    {"-(1.5)", -1.5},
                        {"3 > 2 ? 7 : 9", 7.0}};
  // The cases compare exactly; for example sqrt(16) + 2^3 is 4 + 8 = 12, with ^ as the power.
  for (const Case& c : cases) {
    NodePtr node = MakeNode("tol", Node::INSERT);
    node->SetValue(std::string(c.text));
    EXPECT_EQ(node->MathParse(), c.value) << c.text;
  }
  NodePtr empty = MakeNode("empty", Node::INSERT);
  // A node without a value evaluates to 0, while a stored double is refused even though it is a
  // number.
  EXPECT_EQ(empty->MathParse(), 0.0);
  NodePtr number = MakeNode("num", Node::INSERT);
  number->SetValue(2.0);
  EXPECT_EQ(ErrorOf([&] { number->MathParse(); }),
            "XML node 'num' can not be parsed, as it is no string type.");
  NodePtr broken = MakeNode("b", Node::INSERT);
  broken->SetValue("2*(");
  // Searching backwards from position 0 tests for a prefix, so the rest of the parser's message is
  // left open. A syntax error and an unknown variable have different prefixes.
  EXPECT_EQ(ErrorOf([&] { broken->MathParse(); }).rfind("MathParser reports '", 0), 0u);
  // The own parser has no variables.
  NodePtr variable = MakeNode("v", Node::INSERT);
  variable->SetValue("nx*2");
  EXPECT_EQ(ErrorOf([&] { variable->MathParse(); }).rfind("MathParser error '", 0), 0u);
}

TEST(ParamNodeMathParse, TheDomainParserWinsWhileItIsInstalled) {
  ASSERT_EQ(GetDomainMathParser(), nullptr);
  NodePtr expr = MakeNode("e", Node::INSERT);
  expr->SetValue("nx*2 + pi");
  MathParser parser;
  // With nx = 4 the expression gives 4*2 + pi, which the node's own parser could not evaluate.
  parser.RegisterVariable(MathParser::GLOBAL, "nx", 4.0);
  SetDomainMathParser(&parser);
  EXPECT_EQ(expr->MathParse(), 8.0 + 3.141592653589793);
  NodePtr broken = MakeNode("b", Node::INSERT);
  broken->SetValue("2*(");
  EXPECT_NE(ErrorOf([&] { broken->MathParse(); }), "no error");
  EXPECT_EQ(expr->MathParse(), 8.0 + 3.141592653589793); // the failed handle was given back
  // The parser is a local variable, so the pointer must be cleared before the test ends. The same
  // expression then fails again, because nx is unknown to the node's own parser.
  SetDomainMathParser(nullptr);
  EXPECT_EQ(ErrorOf([&] { expr->MathParse(); }).rfind("MathParser error '", 0), 0u);
}

TEST(ParamNodeMathParse, ThreadsShareTheOwnParser) {
  ASSERT_EQ(GetDomainMathParser(), nullptr);
  std::vector<double> sums(8, 0.0);
  std::vector<std::thread> threads;
  // Each thread gets its own copy of t and adds only to its own element of sums, whose size is
  // fixed before the threads start.
  for (std::size_t t = 0; t < sums.size(); ++t)
    threads.emplace_back([t, &sums] {
      // The node is local to the thread, which leaves the parser as the shared object under test.
      NodePtr node = MakeNode("x", Node::INSERT);
      for (int k = 1; k <= 50; ++k) {
        node->SetValue(std::to_string(k) + "*" + std::to_string(t + 1));
        sums[t] += node->MathParse();
      }
    });
  // The sums may be read only after the join, and a thread still joinable when destroyed would end
  // the program.
  for (std::thread& thread : threads)
    thread.join();
  // 1 + 2 + ... + 50 is 1275, so thread 0 expects 1275 and thread 7 expects 10200. These are whole
  // numbers that a double holds exactly.
  for (std::size_t t = 0; t < sums.size(); ++t)
    EXPECT_EQ(sums[t], 1275.0 * double(t + 1)) << t;
}
