/*
 * Implements lookup in, and changes to, a tree of named nodes that carry values. Get normalizes
 * the name, splits a path and hands its parts in turn to GetSingle, where FindChild searches the
 * children and the action decides whether a missing one is created, reported as an error or
 * returned as null. Parents own their children through shared pointers and children refer back
 * weakly, so a node must itself be held by a shared pointer before it resolves paths or gains
 * children.
 */
#include "DataInOut/ParamHandling/ParamNode.hh"

#include <iostream>
#include <locale>

#include "DataInOut/ParamHandling/InfoFileState.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"
#include "DataInOut/ParamHandling/WarningColor.hh"
#include "General/ConsoleColor.hh"

namespace Tessaron {

ParamNode::ParamNode(ActionType defaultAction, NodeType type)
    : type_(type), defaultAction_(defaultAction) {}

ParamNode::~ParamNode() = default;

// Whitespace is trimmed at both ends by locale, but inside the name only blanks, double quotes and
// parentheses are dropped: " a (b) " becomes "ab", while an inner tab stays.
std::string ParamNode::NormalizeName(const std::string& name) {
  const std::locale loc;
  std::string::size_type first = 0;
  std::string::size_type last = name.size();
  while (first < last && std::isspace(name[first], loc))
    ++first;
  while (last > first && std::isspace(name[last - 1], loc))
    --last;
  std::string result;
  result.reserve(last - first);
  for (std::string::size_type i = first; i < last; ++i) {
    const char c = name[i];
    if (c != ' ' && c != '"' && c != '(' && c != ')')
      result.push_back(c);
  }
  return result;
}

StdVector<std::string> ParamNode::SplitPath(const std::string& path) {
  StdVector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    // Empty parts are skipped, so "/a//b/" gives "a" and "b".
    if (end > start)
      parts.Push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// ---------------------------------------------------------------------------
// Lookups

ParamNode::SharedPtr ParamNode::Get(const std::string& name, ActionType action) {
  const std::string normalized = NormalizeName(name);
  // If the default is UNSET as well, GetSingle still returns an existing child and raises an error
  // only for a missing one.
  if (action == UNSET)
    action = defaultAction_;
  if (normalized.empty() || !IsPath(normalized))
    return GetSingle(normalized, action);

  const StdVector<std::string> parts = SplitPath(normalized);
  SharedPtr current = shared_from_this();
  for (UInt i = 0; i < parts.GetSize() && current; ++i) {
    const bool last = i + 1 == parts.GetSize();
    // Only the last part is appended; inner parts are found or made once.
    const ActionType partAction = (!last && action == APPEND) ? INSERT : action;
    current = current->GetSingle(NormalizeName(parts[i]), partAction);
  }
  // Null if a part was missing under PASS, which ends the loop early. A path without any named
  // part returns this node.
  return current;
}

// Tries the child found last and the one after it before scanning from the start, which makes
// reading children in order cheap. The index is only a hint: it is checked against the current
// size, since CopyFrom may have left fewer children, and the name is compared again.
int ParamNode::FindChild(const std::string& name) {
  const int n = static_cast<int>(children_.GetSize());
  const int k = lastFoundIndex_;
  if (0 < k && k < n) {
    if (children_[k]->name_ == name)
      return k;
    if (k + 1 < n && children_[k + 1]->name_ == name)
      return lastFoundIndex_ = k + 1;
  }
  for (int i = 0; i < n; ++i)
    if (children_[i]->name_ == name)
      return lastFoundIndex_ = i;
  return -1;
}

ParamNode::SharedPtr ParamNode::GetSingle(const std::string& name, ActionType action) {
  const int index = FindChild(name);
  // APPEND ignores a match and goes on to create another child of the same name.
  if (index >= 0 && action != APPEND)
    return children_[index];

  switch (action) {
  case UNSET:
    RaiseError("Some action has to be performed");
  case MUST_EXIST: {
    std::ostringstream msg;
    msg << "None of the " << children_.GetSize() << " childs of element '" << name_ << "'";
    // Adds the value of a "name" child, if there is one, to tell apart elements that share a tag.
    for (const SharedPtr& child : children_)
      if (child->name_ == "name") {
        msg << " ('name'='" << child->As<std::string>() << "')";
        break;
      }
    msg << " has a child '" << name << "' ";
    RaisePlainError(msg.str());
  }
  case INSERT:
  case APPEND:
    return CreateChild(name);
  default: // PASS and every unknown action
    return SharedPtr();
  }
}

ParamNode::SharedPtr ParamNode::CreateChild(const std::string& name) {
  auto child = std::make_shared<ParamNode>(defaultAction_, AUTO);
  child->name_ = name;
  // The weak link avoids an ownership cycle between parent and child. It stays empty if this node
  // is not held by a shared pointer, and GetRoot from the child would then stop too early.
  child->parent_ = weak_from_this();
  children_.Push_back(child);
  return child;
}

bool ParamNode::Has(const std::string& name) {
  if (!IsPath(name)) {
    for (const SharedPtr& child : children_)
      if (child->name_ == name)
        return true;
    return false;
  }
  const StdVector<std::string> parts = SplitPath(name);
  SharedPtr current = shared_from_this();
  for (const std::string& part : parts) {
    if (!current || !current->Has(part))
      return false;
    current = current->Get(part, UNSET);
  }
  return true;
}

UInt ParamNode::Count(const std::string& name) const {
  UInt count = 0;
  for (const SharedPtr& child : children_)
    if (child->name_ == name)
      ++count;
  return count;
}

// The list shares the nodes with the tree, so changing an entry changes the tree. Sibling order is
// kept, and no match gives an empty list.
ParamNode::List ParamNode::GetList(const std::string& name) const {
  const std::string normalized = NormalizeName(name);
  List result;
  result.Reserve(children_.GetSize());
  for (const SharedPtr& child : children_)
    if (child->name_ == normalized)
      result.Push_back(child);
  return result;
}

ParamNode::SharedPtr ParamNode::GetOneOf(const std::string& a, const std::string& b) {
  const bool hasA = Has(a);
  const bool hasB = Has(b);
  if (hasA && hasB)
    RaisePlainError("has element '" << a << "' and '" << b << "' concurrently.");
  if (hasA)
    return Get(a, UNSET);
  if (hasB)
    return Get(b, UNSET);
  // With neither present the result is null even under a MUST_EXIST default, because Get is not
  // reached.
  return SharedPtr();
}

ParamNode::SharedPtr ParamNode::GetOnlyChild() const {
  if (children_.GetSize() != 1)
    RaiseError("Element '" << name_ << "' must only have 1 child");
  return children_[0];
}

ParamNode::SharedPtr ParamNode::GetRoot() {
  SharedPtr current = shared_from_this();
  // A node whose parent has been destroyed counts as a root, since its weak link no longer locks.
  while (SharedPtr parent = current->parent_.lock())
    current = parent;
  return current;
}

// ---------------------------------------------------------------------------
// Structure

void ParamNode::CheckNotAncestor(const ParamNode* node, const char* operation) const {
  // A node placed below itself would form a cycle of shared pointers that is never freed, and
  // GetRoot would not end.
  for (const ParamNode* n = this; n;) {
    if (n == node)
      RaiseError("ParamNode::" << operation << ": node '" << node->name_
                 << "' is element '" << name_
                 << "' itself or one of its ancestors and cannot become its child");
    const SharedPtr parent = n->parent_.lock();
    n = parent.get();
  }
}

void ParamNode::AddChild(SharedPtr child) {
  if (!child)
    RaiseError("ParamNode::AddChild: element '" << name_ << "' got no node to add");
  CheckNotAncestor(child.get(), "AddChild");
  // Only the back link moves: a node that already sits under another element remains in that
  // element's list as well.
  child->parent_ = weak_from_this();
  // Only the added node adopts the default action; its descendants keep theirs.
  if (child->defaultAction_ == UNSET)
    child->defaultAction_ = defaultAction_;
  children_.Push_back(child);
}

ParamNode::SharedPtr ParamNode::ReplaceChild(SharedPtr node, UInt index) {
  if (!node || index >= children_.GetSize())
    RaiseError("ParamNode::ReplaceChild: element '" << name_ << "' has "
               << children_.GetSize() << " children, no child at index " << index
               << " to replace");
  CheckNotAncestor(node.get(), "ReplaceChild");
  node->parent_ = weak_from_this();
  // The type must be taken before the next line overwrites the slot that still holds the old
  // child.
  node->type_ = children_[index]->type_;
  children_[index] = node;
  return node;
}

void ParamNode::CopyFrom(const ParamNode& source, bool copyName, bool print) {
  if (copyName)
    name_ = source.name_;
  // Copy first, assign last: source may be this node, a child or an ancestor.
  const std::any value = source.value_;
  List copies(source.children_.GetSize());
  for (UInt i = 0; i < source.children_.GetSize(); ++i) {
    // Copies take this node's default action and the type AUTO, not those of the source.
    auto copy = std::make_shared<ParamNode>(defaultAction_, AUTO);
    copy->name_ = source.children_[i]->name_;
    copy->parent_ = weak_from_this();
    copies[i] = copy;
  }
  value_ = value;
  // Must follow the assignment, since PrintWarning reads value_. For copied children the name was
  // already set by the calling level.
  if (print && name_ == "warning")
    PrintWarning();
  for (UInt i = 0; i < copies.GetSize(); ++i)
    copies[i]->CopyFrom(*source.children_[i], false, print);
  // Replacing the list last keeps a source below this node alive while it is read, and stops the
  // recursion from meeting its own copies when the source is an ancestor.
  children_ = copies;
}

// ---------------------------------------------------------------------------
// Warnings and comments

void ParamNode::PrintWarning() const {
  std::ostream& err = std::cerr;
  // Quiet mode drops only the blank line; the warning itself is still printed.
  if (!(programOptions && programOptions->IsQuiet()))
    err << "\n";
  // The pointer form of any_cast gives null for a value of another type instead of throwing;
  // ValueToString then supplies the text.
  const std::string* text = std::any_cast<std::string>(&value_);
  err << ColorRed << "WARNING: " << (text ? *text : ValueToString(0)) << ColorReset << "\n";
}

void ParamNode::SetWarning(const std::string& message, bool append) {
  // Without append the tree's default action applies: under INSERT, for example, an existing
  // warning node is reused.
  SharedPtr warning = Get("warning", append ? APPEND : UNSET);
  // A tree that passes on missing children still records the warning.
  if (!warning)
    warning = Get("warning", INSERT);
  warning->type_ = ELEMENT;
  warning->SetValue(message, true);
}

void ParamNode::SetComment(const std::string& text) {
  // Repeating the same text adds nothing, so callers may set a comment more than once.
  for (const SharedPtr& child : children_)
    if (child->name_ == "comment" && child->As<std::string>() == text)
      return;
  // Built here rather than through CreateChild, which would give the node the type AUTO.
  auto comment = std::make_shared<ParamNode>(defaultAction_, COMMENT);
  comment->name_ = "comment";
  comment->SetValue(text, true);
  comment->parent_ = weak_from_this();
  children_.Push_back(comment);
}

} // namespace Tessaron
