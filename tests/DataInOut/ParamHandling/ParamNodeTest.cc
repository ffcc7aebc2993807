/*
 * Pins down the behaviour of the ParamNode tree: lookups under each action, the search cursor,
 * parent links, copying, warnings and value conversions. The tree tests build nodes with MakeNode
 * and AddChild and compare the structure through ChildNames; the conversion tests put one value
 * into a node with Holding and read it back with As. A parent owns its children, while a child
 * does not keep its parent alive, so the tests hold on to the root. Get moves a cursor that later
 * searches start from, which makes the order of calls matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "ParamTestSupport.hh"

using namespace Tessaron;
using Tessaron::Test::ErrorOf;
using Node = ParamNode;
using NodePtr = std::shared_ptr<ParamNode>;

namespace {

// The default MUST_EXIST makes a lookup of a missing child raise instead of quietly adding to the
// tree.
NodePtr MakeNode(const std::string& name, Node::ActionType action = Node::MUST_EXIST,
                 Node::NodeType type = Node::ELEMENT) {
  auto node = std::make_shared<Node>(action, type);
  node->SetName(name);
  return node;
}

// An empty value text sets nothing, so the child then has no value at all, which As treats
// differently from an empty string.
NodePtr AddChild(const NodePtr& parent, const std::string& name, const std::string& value = "",
                 Node::NodeType type = Node::ELEMENT) {
  auto child = MakeNode(name, parent->GetDefaultAction(), type);
  if (!value.empty())
    child->SetValue(value, false);
  parent->AddChild(child);
  return child;
}

// Lists the direct children in tree order, such as "a,c,x", so one comparison covers order,
// duplicates and unwanted additions. A node without children gives "".
std::string ChildNames(const NodePtr& node) {
  std::string names;
  for (const NodePtr& child : node->GetChildren())
    names += (names.empty() ? "" : ",") + child->GetName();
  return names;
}

} // namespace

TEST(ParamNode, ConstructorDefaults) {
  Node node(Node::INSERT, Node::COMMENT);
  EXPECT_EQ(node.GetName(), "DD");
  EXPECT_EQ(node.GetType(), Node::COMMENT);
  EXPECT_EQ(node.GetDefaultAction(), Node::INSERT);
  EXPECT_EQ(node.GetPrecision(), 5);
  // The cursor is -1 until a lookup has found something; a found child sets it to that child's
  // index.
  EXPECT_EQ(node.GetLastFoundIndex(), -1);
  EXPECT_FALSE(node.HasValue());
  EXPECT_FALSE(node.HasChildren());
  EXPECT_FALSE(node.GetParent());
}

// Blanks, tabs, line ends, quotes and parentheses are dropped wherever they stand, also inside the
// name, but the slash stays because it separates path parts.
TEST(ParamNode, NormalizeAndSplit) {
  EXPECT_EQ(Node::NormalizeName(" (eps) "), "eps");
  EXPECT_EQ(Node::NormalizeName("\t a \"b\" (c)\n"), "abc");
  EXPECT_EQ(Node::NormalizeName("x/y z"), "x/yz");
  // Doubled, leading and trailing slashes give no empty parts; each of the three texts splits into
  // "a" and "b".
  for (const char* path : {"a//b", "/a/b", "a/b/"}) {
    const StdVector<std::string> parts = Node::SplitPath(path);
    ASSERT_EQ(parts.GetSize(), 2u) << path;
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");
  }
  EXPECT_TRUE(Node::IsPath("a/b"));
  EXPECT_FALSE(Node::IsPath("ab"));
}

// One row per lookup: the tree starts as root{a{b}, c}; the expected result
// names the returned node's path ("" for none) and the root's children after.
TEST(ParamNode, GetUnderEveryAction) {
  struct Case {
    const char* name;
    Node::ActionType action;
    const char* found; // name of the returned node, "" for none
    const char* rootChildren;
    const char* aChildren;
  };
  // On a path, APPEND adds only the last part: "a/b" turns the children of a into "b,b" and leaves
  // the root at "a,c". A missing inner part such as q is still created. UNSET falls back to the
  // default action, here PASS.
  const Case cases[] = {
      {"a", Node::MUST_EXIST, "a", "a,c", "b"},
      {"a", Node::PASS, "a", "a,c", "b"},
      {"a", Node::INSERT, "a", "a,c", "b"},
      {"a", Node::APPEND, "a", "a,c,a", "b"},
      {"x", Node::PASS, "", "a,c", "b"},
      {"x", Node::INSERT, "x", "a,c,x", "b"},
      {"x", Node::APPEND, "x", "a,c,x", "b"},
      {"x", static_cast<Node::ActionType>(9), "", "a,c", "b"}, // unknown actions pass
      {" (x) ", Node::INSERT, "x", "a,c,x", "b"},
      {"a/b", Node::MUST_EXIST, "b", "a,c", "b"},
      {"a/b", Node::PASS, "b", "a,c", "b"},
      {"a/b", Node::APPEND, "b", "a,c", "b,b"},
      {"a/y", Node::INSERT, "y", "a,c", "b,y"},
      {"a/missing/c", Node::PASS, "", "a,c", "b"},
      {"q/r", Node::INSERT, "r", "a,c,q", "b"},
      {"q/r", Node::APPEND, "r", "a,c,q", "b"},
      {"/a//b/", Node::PASS, "b", "a,c", "b"},
      {"a/b", Node::UNSET, "b", "a,c", "b"},
  };
  for (const Case& c : cases) {
    // Lookups may change the tree and the cursor, so each row starts from a new one.
    NodePtr root = MakeNode("root", Node::PASS);
    NodePtr a = AddChild(root, "a");
    AddChild(a, "b");
    AddChild(root, "c");
    NodePtr result = root->Get(c.name, c.action);
    SCOPED_TRACE(std::string(c.name) + " action " + std::to_string(c.action));
    // A null result counts as "", which keeps the rows without a match in the same table.
    EXPECT_EQ(result ? result->GetName() : "", c.found);
    EXPECT_EQ(ChildNames(root), c.rootChildren);
    EXPECT_EQ(ChildNames(a), c.aChildren);
  }
}

// One call creates both levels, each linked to its parent, and the default action of the root
// passes down through a to b.
TEST(ParamNode, CreatedNodesAreAutoWithTheParentsDefault) {
  NodePtr root = MakeNode("root", Node::INSERT);
  NodePtr b = root->Get("a/b");
  NodePtr a = root->Get("a", Node::PASS);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetType(), Node::AUTO);
  EXPECT_EQ(b->GetType(), Node::AUTO);
  EXPECT_EQ(b->GetDefaultAction(), Node::INSERT);
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_EQ(a->GetParent(), root);
  EXPECT_EQ(root->Get("a/b"), b); // a second call returns the same node
  EXPECT_EQ(root->GetNumChildren(), 1u);
}

// Were the inner part appended too, the root would end with more than one "a" and each would hold
// a single b.
TEST(ParamNode, AppendThroughPathReusesInnerParts) {
  NodePtr root = MakeNode("root", Node::INSERT);
  NodePtr a = AddChild(root, "a");
  NodePtr b1 = root->Get("a/b", Node::APPEND);
  NodePtr b2 = root->Get("a/b", Node::APPEND);
  EXPECT_NE(b1, b2);
  EXPECT_EQ(ChildNames(root), "a");
  EXPECT_EQ(ChildNames(a), "b,b");
}

// INSERT creates the first x since none is there; APPEND adds another although one exists. The
// list keeps the order of the tree.
TEST(ParamNode, AppendCountAndList) {
  NodePtr root = MakeNode("root", Node::INSERT);
  NodePtr x1 = root->Get("x");
  NodePtr x2 = root->Get("x", Node::APPEND);
  EXPECT_EQ(root->Count("x"), 2u);
  const Node::List list = root->GetList("x");
  ASSERT_EQ(list.GetSize(), 2u);
  EXPECT_EQ(list[0], x1);
  EXPECT_EQ(list[1], x2);
  EXPECT_EQ(root->GetList(" (x) ").GetSize(), 2u); // GetList normalises
  EXPECT_EQ(root->Count(" x"), 0u);                // Count compares exactly
}

TEST(ParamNode, GetListAndCountDoNotResolvePaths) {
  NodePtr root = MakeNode("root");
  NodePtr a = AddChild(root, "a");
  AddChild(a, "b");
  // This child's name contains the slash itself. Count and GetList compare the whole text with the
  // direct children, so they find this node and not the b below a.
  AddChild(root, "a/b");
  EXPECT_EQ(root->Count("a/b"), 1u);
  const Node::List list = root->GetList("a/b");
  ASSERT_EQ(list.GetSize(), 1u);
  EXPECT_EQ(list[0]->GetParent(), root);
}

TEST(ParamNode, HasComparesExactlyGetNormalises) {
  NodePtr root = MakeNode("root", Node::PASS);
  NodePtr eps = AddChild(root, "eps");
  EXPECT_EQ(root->Get(" (eps) "), eps);
  EXPECT_FALSE(root->Has(" (eps) "));
  EXPECT_TRUE(root->Has("eps"));
  AddChild(eps, "inner");
  // Has follows a path, unlike Count, but needs each part spelled exactly.
  EXPECT_TRUE(root->Has("eps/inner"));
  EXPECT_FALSE(root->Has("eps/other"));
  EXPECT_FALSE(root->Has("other/inner"));
  EXPECT_EQ(ChildNames(root), "eps"); // nothing created
}

// The children are a at 0, y at 1 and a at 2. Finding y sets the cursor to 1, so the next search
// for "a" meets index 2 before index 0.
TEST(ParamNode, CursorPicksAmongEqualNames) {
  NodePtr root = MakeNode("root");
  NodePtr a1 = AddChild(root, "a");
  NodePtr y = AddChild(root, "y");
  NodePtr a2 = AddChild(root, "a");
  EXPECT_EQ(root->Get("y"), y);
  EXPECT_EQ(root->GetLastFoundIndex(), 1);
  EXPECT_EQ(root->Get("a"), a2); // the child after the cursor
  EXPECT_EQ(root->GetLastFoundIndex(), 2);
  // The search includes the child at the cursor itself, which is why repeating a lookup gives the
  // same node.
  EXPECT_EQ(root->Get("a"), a2); // the same child again
  EXPECT_FALSE(root->Has("zz"));
  EXPECT_EQ(root->GetLastFoundIndex(), 2); // Has leaves the cursor

  // A cursor at 0 (or -1) scans from the first child.
  EXPECT_EQ(root->Get("a"), a2);
  NodePtr fresh = MakeNode("fresh");
  NodePtr f1 = AddChild(fresh, "a");
  AddChild(fresh, "y");
  AddChild(fresh, "a");
  EXPECT_EQ(fresh->Get("a"), f1);
  EXPECT_EQ(fresh->GetLastFoundIndex(), 0);
  EXPECT_EQ(fresh->Get("a"), f1);
  (void)a1;
}

TEST(ParamNode, CursorPastTheEndScansFromTheStart) {
  NodePtr root = MakeNode("root");
  NodePtr a1 = AddChild(root, "a");
  AddChild(root, "b");
  AddChild(root, "c");
  EXPECT_TRUE(root->Get("c"));
  EXPECT_EQ(root->GetLastFoundIndex(), 2);
  root->ReplaceChild(MakeNode("c2"), 2);
  // The cursor still stands at 2 and nothing from there on is named "a". The search has to go back
  // to the first child, or this lookup would raise under MUST_EXIST.
  EXPECT_EQ(root->Get("a"), a1);
}

TEST(ParamNode, MustExistMessages) {
  NodePtr region = MakeNode("region");
  AddChild(region, "a");
  AddChild(region, "name", "steel");
  AddChild(region, "b");
  Exception e = Tessaron::Test::CaughtBy([&] { region->Get("m", Node::MUST_EXIST); });
  // The message counts the children and, when the element has a child "name", adds its value to
  // tell equal elements apart.
  EXPECT_EQ(e.GetMsg(), "None of the 3 childs of element 'region' ('name'='steel') has a child 'm' ");
  // A failed lookup carries no source location: the file is a placeholder and the line is 0.
  EXPECT_EQ(e.GetFile(), "NO_FILENAME");
  EXPECT_EQ(e.GetLine(), 0);

  NodePtr plain = MakeNode("plain");
  EXPECT_EQ(ErrorOf([&] { plain->Get(" (m) "); }),
            "None of the 0 childs of element 'plain' has a child 'm' ");
  // For a path, the message names the element where the search stopped, here a with its 0
  // children, not the node that Get was called on.
  EXPECT_EQ(ErrorOf([&] { region->Get("a/zz"); }),
            "None of the 0 childs of element 'a' has a child 'zz' ");

  // With UNSET as the default too, there is no action left to fall back on. This error does carry
  // a source file, unlike the failed lookups above.
  NodePtr unset = MakeNode("u", Node::UNSET);
  Exception u = Tessaron::Test::CaughtBy([&] { unset->Get("m"); });
  EXPECT_EQ(u.GetMsg(), "Some action has to be performed");
  EXPECT_NE(u.GetFile(), "NO_FILENAME");
}

// A path lookup and GetRoot need a shared pointer to the node itself, which a node on the stack
// cannot give. A single name needs none, so that lookup still creates its child.
TEST(ParamNode, PathsFailBeyondSharedOwnership) {
  Node stack(Node::INSERT, Node::ELEMENT);
  EXPECT_THROW(stack.Get("a/b"), std::bad_weak_ptr);
  EXPECT_THROW(stack.GetRoot(), std::bad_weak_ptr);
  EXPECT_TRUE(stack.Get("single")); // single names work without ownership
}

TEST(ParamNode, GetOneOfAndOnlyChild) {
  NodePtr root = MakeNode("root");
  // Neither name being there gives null, even though the default action is MUST_EXIST; only
  // finding both is an error.
  EXPECT_FALSE(root->GetOneOf("a", "b"));
  NodePtr b = AddChild(root, "b");
  EXPECT_EQ(root->GetOneOf("a", "b"), b);
  EXPECT_EQ(root->GetOnlyChild(), b);
  AddChild(root, "a");
  Exception both = Tessaron::Test::CaughtBy([&] { root->GetOneOf("a", "b"); });
  EXPECT_EQ(both.GetMsg(), "has element 'a' and 'b' concurrently.");
  EXPECT_EQ(both.GetFile(), "NO_FILENAME");
  // GetOnlyChild wants exactly one child, so two and none raise the same message.
  EXPECT_EQ(ErrorOf([&] { root->GetOnlyChild(); }), "Element 'root' must only have 1 child");
  EXPECT_EQ(ErrorOf([&] { MakeNode("e")->GetOnlyChild(); }), "Element 'e' must only have 1 child");
}

TEST(ParamNode, GetRootAndParents) {
  NodePtr root = MakeNode("root", Node::INSERT);
  NodePtr leaf = root->Get("a/b/c");
  EXPECT_EQ(leaf->GetRoot(), root);
  EXPECT_EQ(root->GetRoot(), root);
  // A node whose parent is gone is the root of what is left.
  NodePtr orphan;
  {
    // The top node dies at the end of the block because the child's link does not own it. The
    // orphan lives on through the outer pointer and then counts as its own root.
    NodePtr top = MakeNode("top", Node::INSERT);
    orphan = top->Get("x");
  }
  EXPECT_EQ(orphan->GetRoot(), orphan);
}

// Only a child whose action is UNSET takes the parent's default; one that brings its own action,
// such as PASS, keeps it.
TEST(ParamNode, AddChildSetsParentAndDefaultAction) {
  NodePtr root = MakeNode("root", Node::INSERT);
  auto child = std::make_shared<Node>(Node::UNSET, Node::ELEMENT);
  root->AddChild(child);
  EXPECT_EQ(child->GetParent(), root);
  EXPECT_EQ(child->GetDefaultAction(), Node::INSERT);
  auto keeps = std::make_shared<Node>(Node::PASS, Node::ELEMENT);
  root->AddChild(keeps);
  EXPECT_EQ(keeps->GetDefaultAction(), Node::PASS);
}

// The tree is root{a{b}}. Putting b, a or the root below b would close a ring, in which nodes own
// each other and a walk down the tree never ends.
TEST(ParamNode, AddChildRefusesCycles) {
  NodePtr root = MakeNode("root", Node::INSERT);
  NodePtr b = root->Get("a/b");
  NodePtr a = root->Get("a");
  const std::string self = ErrorOf([&] { b->AddChild(b); });
  EXPECT_NE(self.find("AddChild"), std::string::npos) << self;
  EXPECT_NE(ErrorOf([&] { b->AddChild(root); }), "no error");
  EXPECT_NE(ErrorOf([&] { b->AddChild(a); }), "no error");
  EXPECT_NE(ErrorOf([&] { b->ReplaceChild(root, 0); }), "no error");
  // The refused calls must leave b without children.
  EXPECT_EQ(ChildNames(b), "");
  // A node from elsewhere, also one that has another parent, is accepted.
  NodePtr other = MakeNode("other", Node::INSERT);
  NodePtr foreign = other->Get("f");
  b->AddChild(foreign);
  EXPECT_EQ(foreign->GetParent(), b);
}

// The new node takes the type of the one it replaces, here ATTRIBUTE, although it was made as an
// ELEMENT. With one child, 0 is the only valid index.
TEST(ParamNode, ReplaceChild) {
  NodePtr root = MakeNode("root");
  NodePtr old = AddChild(root, "a", "1", Node::ATTRIBUTE);
  auto replacement = std::make_shared<Node>(Node::MUST_EXIST, Node::ELEMENT);
  replacement->SetName("b");
  EXPECT_EQ(root->ReplaceChild(replacement, 0), replacement);
  EXPECT_EQ(replacement->GetType(), Node::ATTRIBUTE);
  EXPECT_EQ(replacement->GetParent(), root);
  EXPECT_EQ(old->GetParent(), root); // the replaced child keeps its link
  EXPECT_EQ(ChildNames(root), "b");
  EXPECT_EQ(ErrorOf([&] { root->ReplaceChild(MakeNode("c"), 1); }),
            "ParamNode::ReplaceChild: element 'root' has 1 children, no child at index 1 to replace");
}

// CopyFrom replaces the value and all children, so "old" disappears, and builds new nodes for the
// whole subtree. The copies are AUTO whatever the source's types were, and they take the default
// action of the receiving node.
TEST(ParamNode, CopyFromMakesAutoCopies) {
  NodePtr source = MakeNode("source");
  source->SetValue(std::string("top"), false);
  NodePtr tol = AddChild(source, "tol", "1e-6");
  AddChild(tol, "unit", "none", Node::ATTRIBUTE);
  AddChild(source, "n", "3");

  NodePtr copy = MakeNode("copy", Node::INSERT, Node::ELEMENT);
  AddChild(copy, "old");
  copy->CopyFrom(*source, false, false);
  EXPECT_EQ(copy->GetName(), "copy");
  EXPECT_EQ(copy->GetType(), Node::ELEMENT);
  EXPECT_EQ(copy->As<std::string>(), "top");
  EXPECT_EQ(ChildNames(copy), "tol,n");
  NodePtr copiedTol = copy->Get("tol");
  EXPECT_NE(copiedTol, tol);
  EXPECT_EQ(copiedTol->GetType(), Node::AUTO);
  EXPECT_EQ(copiedTol->GetDefaultAction(), Node::INSERT);
  EXPECT_EQ(copiedTol->GetParent(), copy);
  EXPECT_EQ(copiedTol->As<std::string>(), "1e-6");
  EXPECT_EQ(copiedTol->Get("unit")->GetType(), Node::AUTO);
  EXPECT_EQ(copiedTol->Get("unit")->As<std::string>(), "none");

  NodePtr named = MakeNode("named");
  // The first flag decides whether the name is taken over as well.
  named->CopyFrom(*source, true, false);
  EXPECT_EQ(named->GetName(), "source");
}

// Source and target overlap in these copies. The old children may be dropped only after the source
// has been read, or the subtree would be lost halfway.
TEST(ParamNode, CopyFromItselfOrRelativesKeepsTheSubtree) {
  NodePtr root = MakeNode("root", Node::INSERT);
  root->Get("a/b/c");
  root->CopyFrom(*root, false, false);
  EXPECT_TRUE(root->Has("a/b/c"));

  NodePtr a = root->Get("a");
  // The source b is a child of the target, so replacing a's children removes b itself; its child c
  // must still arrive, turning a/b/c into a/c.
  a->CopyFrom(*root->Get("a/b"), false, false); // from its own child
  EXPECT_TRUE(root->Has("a/c"));
  EXPECT_FALSE(root->Has("a/b"));

  NodePtr inner = root->Get("a/c");
  // The target lies inside the source. The copy must take the tree as it was, root{a{c}}, and not
  // follow its own growing output, so the result ends at a/c/a/c.
  inner->CopyFrom(*root, false, false); // from an ancestor
  EXPECT_TRUE(root->Has("a/c/a/c"));
}

TEST(ParamNode, WarningsPrintAndStore) {
  NodePtr info = MakeNode("info", Node::INSERT);
  {
    Tessaron::Test::StreamCapture err(std::cerr);
    // Without the second argument a new warning overwrites the stored text, so one child remains,
    // but both texts are printed.
    info->SetWarning("first");
    info->SetWarning("second");
    EXPECT_EQ(err.Text(), "\nWARNING: first\n\nWARNING: second\n");
  }
  EXPECT_EQ(info->Count("warning"), 1u);
  EXPECT_EQ(info->Get("warning")->As<std::string>(), "second");
  // The warning node is an ELEMENT, unlike the AUTO nodes that lookups create.
  EXPECT_EQ(info->Get("warning")->GetType(), Node::ELEMENT);
  {
    Tessaron::Test::StreamCapture err(std::cerr);
    // The flag true appends another warning child instead of replacing the text.
    info->SetWarning("third", true);
    EXPECT_EQ(err.Text(), "\nWARNING: third\n");
  }
  EXPECT_EQ(info->Count("warning"), 2u);

  // Values stored without the print flag, or on other names, stay quiet.
  Tessaron::Test::StreamCapture err(std::cerr);
  info->Get("warning")->SetValue(std::string("quiet"), false);
  // The print flag is left at its default here; the text stays quiet because the node is not named
  // "warning".
  info->Get("note")->SetValue(std::string("not printed"));
  EXPECT_EQ(err.Text(), "");
}

TEST(ParamNode, WarningOnPassTreeIsKept) {
  NodePtr options = MakeNode("options", Node::PASS);
  Tessaron::Test::StreamCapture err(std::cerr);
  // Under PASS an ordinary lookup would create nothing and the text would be lost, so SetWarning
  // must not rely on the default action.
  options->SetWarning("kept");
  ASSERT_TRUE(options->Has("warning"));
  EXPECT_EQ(options->Get("warning")->As<std::string>(), "kept");
}

// A comment with the same text is not added again, so c, c, d leave two nodes.
TEST(ParamNode, CommentsAreAddedOnce) {
  NodePtr node = MakeNode("n", Node::INSERT);
  node->SetComment("c");
  node->SetComment("c");
  node->SetComment("d");
  EXPECT_EQ(node->Count("comment"), 2u);
  EXPECT_EQ(node->GetChildren()[0]->GetType(), Node::COMMENT);
  EXPECT_EQ(node->GetChildren()[0]->GetParent(), node);
}

// ---------------------------------------------------------------------------
// Value conversions

namespace {

// The value keeps the type it is passed with, and that type selects the conversion As applies. The
// name "v" has to agree with the expected messages.
template <class V>
NodePtr Holding(const V& value) {
  NodePtr node = MakeNode("v");
  node->SetValue(value, false);
  return node;
}

const char* castError = "cannot cast value in XML node 'v' to desired type.";

} // namespace

// A text must be a decimal whole number from its first to its last character and within the range
// of int; a sign and leading zeros are allowed, blanks, "7.0" and "0x10" are not.
TEST(ParamNodeAs, IntTable) {
  struct Case {
    const char* text;
    int expected; // used when ok
    bool ok;
  };
  const Case cases[] = {
      {"+7", 7, true},         {"-0", 0, true},          {"2147483647", 2147483647, true},
      {"-2147483648", std::numeric_limits<int>::min(), true}, {"0042", 42, true},
      {"2147483648", 0, false}, {"-2147483649", 0, false}, {" 7", 0, false},
      {"7 ", 0, false},        {"7.0", 0, false},         {"", 0, false},
      {"+", 0, false},         {"-", 0, false},           {"1e3", 0, false},
      {"99999999999999999999", 0, false}, {"0x10", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NodePtr node = Holding(std::string(c.text));
    if (c.ok)
      EXPECT_EQ(node->As<int>(), c.expected);
    else
      EXPECT_EQ(ErrorOf([&] { node->As<int>(); }), castError);
  }
  // A node without a value reads as 0, whereas an empty text is an error.
  EXPECT_EQ(MakeNode("v")->As<int>(), 0);
  EXPECT_EQ(Holding(-5)->As<int>(), -5);
  // An unsigned value keeps its 32 bits: 4294967295 has all of them set, which is -1 as int.
  EXPECT_EQ(Holding(4294967295u)->As<int>(), -1);
  EXPECT_EQ(Holding(3.0)->As<int>(), 3);
  EXPECT_EQ(Holding(-2147483648.0)->As<int>(), std::numeric_limits<int>::min());
  // A double must be whole and in range; 2147483648.0 is one above the largest int.
  for (double bad : {3.5, 2147483648.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(ErrorOf([&] { Holding(bad)->As<int>(); }), castError) << bad;
  // Neither bool nor long is converted, even where the value would fit.
  EXPECT_EQ(ErrorOf([&] { Holding(true)->As<int>(); }), castError);
  EXPECT_EQ(ErrorOf([&] { Holding(5L)->As<int>(); }), castError);
}

TEST(ParamNodeAs, UIntTable) {
  EXPECT_EQ(Holding(std::string("4294967295"))->As<UInt>(), 4294967295u);
  EXPECT_EQ(Holding(std::string("+12"))->As<UInt>(), 12u);
  EXPECT_EQ(Holding(std::string("-0"))->As<UInt>(), 0u);
  // Negative texts are refused rather than wrapped to huge counts.
  for (const char* bad : {"-1", "-4294967295", "4294967296", " 1", "1.0", ""})
    EXPECT_EQ(ErrorOf([&] { Holding(std::string(bad))->As<UInt>(); }), castError) << bad;
  EXPECT_EQ(Holding(-1)->As<UInt>(), 4294967295u); // an int keeps its 32 bits
  // A whole negative double wraps like an int, in contrast to the text "-1", which is refused.
  EXPECT_EQ(Holding(-1.0)->As<UInt>(), 4294967295u);
  EXPECT_EQ(Holding(4294967295.0)->As<UInt>(), 4294967295u);
  EXPECT_EQ(Holding(7u)->As<UInt>(), 7u);
  EXPECT_EQ(MakeNode("v")->As<UInt>(), 0u);
  // 4294967296 is one more than the largest 32-bit unsigned value.
  for (double bad : {0.5, 4294967296.0, std::nan("")})
    EXPECT_EQ(ErrorOf([&] { Holding(bad)->As<UInt>(); }), castError) << bad;
  EXPECT_EQ(ErrorOf([&] { Holding(false)->As<UInt>(); }), castError);
}

TEST(ParamNodeAs, DoubleTable) {
  struct Case {
    const char* text;
    double expected;
  };
  // The words for infinity are accepted in either case, with or without a sign.
  const Case good[] = {{"1e5", 100000.0}, {"-INF", -INFINITY}, {"+Infinity", INFINITY},
                       {"inf", INFINITY}, {"0.5", 0.5},       {"-.25", -0.25},
                       {"3", 3.0},        {"1E-3", 0.001}};
  for (const Case& c : good)
    EXPECT_EQ(Holding(std::string(c.text))->As<double>(), c.expected) << c.text;
  // NaN is unequal to itself, so the result needs isnan instead of a comparison; the sign is kept
  // as well.
  for (const char* text : {"nan(x)", "NaN", "-nan", "nan()"})
    EXPECT_TRUE(std::isnan(Holding(std::string(text))->As<double>())) << text;
  EXPECT_TRUE(std::signbit(Holding(std::string("-nan"))->As<double>()));
  // The whole text must form the number: a dangling exponent, a blank or a decimal comma fails
  // instead of yielding the part before it.
  for (const char* bad : {"1e", "1e+", "1.5 ", " 1.5", "", "abc", "nan(x)y", "infinit", "1,5", "5-"})
    EXPECT_EQ(ErrorOf([&] { Holding(std::string(bad))->As<double>(); }), castError) << bad;
  EXPECT_EQ(Holding(-3)->As<double>(), -3.0);
  EXPECT_EQ(Holding(4294967295u)->As<double>(), 4294967295.0);
  EXPECT_EQ(MakeNode("v")->As<double>(), 0.0);
  EXPECT_EQ(ErrorOf([&] { Holding(true)->As<double>(); }), castError);
}

TEST(ParamNodeAs, StringTable) {
  // Doubles are written with 17 significant digits, enough to read back the same value. The node's
  // default precision of 5 does not shorten them, and 100.0 gets no trailing zeros.
  EXPECT_EQ(Holding(0.1)->As<std::string>(), "0.10000000000000001");
  EXPECT_EQ(Holding(1e-6)->As<std::string>(), "9.9999999999999995e-07");
  EXPECT_EQ(Holding(100.0)->As<std::string>(), "100");
  EXPECT_EQ(Holding(std::nan(""))->As<std::string>(), "nan");
  EXPECT_EQ(Holding(-std::nan(""))->As<std::string>(), "-nan");
  EXPECT_EQ(Holding(-std::numeric_limits<double>::infinity())->As<std::string>(), "-inf");
  EXPECT_EQ(Holding(std::numeric_limits<double>::infinity())->As<std::string>(), "inf");
  EXPECT_EQ(Holding(-12)->As<std::string>(), "-12");
  EXPECT_EQ(Holding(4294967295u)->As<std::string>(), "4294967295");
  EXPECT_EQ(Holding(std::string(" as is "))->As<std::string>(), " as is ");
  EXPECT_EQ(MakeNode("v")->As<std::string>(), "");
  EXPECT_EQ(ErrorOf([&] { Holding(true)->As<std::string>(); }), castError);
}

// Only these exact words count; there is no trimming and no change of case, so "Yes" and " on" are
// errors that quote the text.
TEST(ParamNodeAs, BoolWords) {
  for (const char* word : {"yes", "true", "on", "enable", "1"})
    EXPECT_TRUE(Holding(std::string(word))->As<bool>()) << word;
  for (const char* word : {"no", "false", "off", "disable", "0", "none"})
    EXPECT_FALSE(Holding(std::string(word))->As<bool>()) << word;
  EXPECT_TRUE(Holding(true)->As<bool>());
  EXPECT_EQ(ErrorOf([&] { Holding(std::string("Yes"))->As<bool>(); }),
            "Cannot convert node 'v' with value 'Yes' to boolean");
  EXPECT_EQ(ErrorOf([&] { Holding(std::string(" on"))->As<bool>(); }),
            "Cannot convert node 'v' with value ' on' to boolean");
  // A missing value is not taken as false, although it reads as 0 for the number types.
  EXPECT_EQ(ErrorOf([&] { MakeNode("v")->As<bool>(); }),
            "Cannot convert node 'v' to boolean, it's neither string nor bool");
  // The int 1 is refused while the text "1" means true.
  EXPECT_EQ(ErrorOf([&] { Holding(1)->As<bool>(); }),
            "Cannot convert node 'v' to boolean, it's neither string nor bool");
}

// Conversion errors name the source file and line that raised them, unlike the failed lookups in
// MustExistMessages.
TEST(ParamNodeAs, ConversionErrorsAreLocated) {
  Exception e = Tessaron::Test::CaughtBy([] { Holding(std::string("x"))->As<int>(); });
  EXPECT_EQ(e.GetFile(), "DataInOut/ParamHandling/ParamNodeConvert.cc");
  EXPECT_GT(e.GetLine(), 0);
}
