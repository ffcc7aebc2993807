// Typed lookups of the parameter tree (GetValue, the by-value lookups) and
// the derived reads (expressions, file paths, timers).

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

// An existing child is converted first and then overwritten with the result, so the text "12" read
// as int leaves the int 12 in the tree. A failed conversion throws before out or the tree changes.
// With INSERT and no child, out keeps the caller's default and that default is stored.
template <class T>
void ParamNode::GetValue(const std::string& name, T& out, ActionType action) {
  if (action == UNSET)
    action = defaultAction_;
  // APPEND skips the read, so out is stored as the caller passed it, even when a child of that
  // name exists.
  if (action != APPEND) {
    if (SharedPtr child = Get(name, PASS)) {
      out = child->As<T>();
    } else if (action == MUST_EXIST) {
      RaiseError("element '" << name_ << "' has no child '" << name << "'");
    } else if (action == PASS) {
      // Leaving here keeps PASS free of side effects: out stays as it was and no child is added.
      return;
    }
  }
  // Store the value the caller uses, typed, so written trees show it.
  Get(name, action)->SetValue(out, true);
}

// The template body is visible only in this file, so each usable type needs its line here and the
// matching extern declaration in the header. It also needs an As specialisation.
template void ParamNode::GetValue<int>(const std::string&, int&, ActionType);
template void ParamNode::GetValue<UInt>(const std::string&, UInt&, ActionType);
template void ParamNode::GetValue<double>(const std::string&, double&, ActionType);
template void ParamNode::GetValue<std::string>(const std::string&, std::string&, ActionType);
template void ParamNode::GetValue<bool>(const std::string&, bool&, ActionType);

// ---------------------------------------------------------------------------
// Lookups by the value of a key child

template <class T>
ParamNode::List ParamNode::GetListByValImpl(const std::string& name, const std::string& key,
                                            const T& value) {
  // Both names are normalised, because they are compared exactly with the stored ones. They are
  // not split as paths: only direct children and their direct children are searched.
  const std::string n = NormalizeName(name);
  const std::string k = NormalizeName(key);
  List result;
  for (const SharedPtr& child : children_) {
    if (child->name_ != n)
      continue;
    for (const SharedPtr& grandchild : child->children_)
      if (grandchild->name_ == k && grandchild->As<T>() == value)
        result.Push_back(child);
  }
  return result;
}

ParamNode::List ParamNode::GetListByVal(const std::string& name, const std::string& key,
                                        int value) {
  return GetListByValImpl(name, key, value);
}

ParamNode::List ParamNode::GetListByVal(const std::string& name, const std::string& key,
                                        UInt value) {
  return GetListByValImpl(name, key, value);
}

ParamNode::List ParamNode::GetListByVal(const std::string& name, const std::string& key,
                                        const std::string& value) {
  return GetListByValImpl(name, key, value);
}

template <class T>
ParamNode::SharedPtr ParamNode::GetByValImpl(const std::string& name, const std::string& key,
                                             const T& value, ActionType action) {
  const std::string n = NormalizeName(name);
  const std::string k = NormalizeName(key);
  if (action == UNSET)
    action = defaultAction_;
  // APPEND goes straight to adding a new child, without looking for a match.
  if (action != APPEND) {
    const List matches = GetListByValImpl(n, k, value);
    if (matches.GetSize() == 1)
      return matches[0];
    if (matches.GetSize() == 0) {
      if (action == MUST_EXIST)
        RaiseError("element '" << n << "' has no child '" << k << "' with value '" << value
                   << "'");
      // UNSET, when the default action is UNSET too, and PASS answer a missing match with null;
      // INSERT goes on to create one.
      if (action != INSERT)
        return SharedPtr();
    } else {
      // With several matches, PASS and INSERT take the first in child order, while MUST_EXIST and
      // UNSET insist on a single one.
      if (action == PASS || action == INSERT)
        return matches[0];
      RaiseError("element '" << n << "' has more than one (" << matches.GetSize()
                 << ") childs '" << k << "' with value '" << value << "'");
    }
  }
  // Children named n may exist with other key values, so the new one is appended. Example: with
  // one "region" whose "id" is 1, INSERT for "id" 2 adds a second "region" and leaves the first
  // alone.
  SharedPtr child = Get(n, APPEND);
  child->Get(k, APPEND)->SetValue(value, true);
  return child;
}

ParamNode::SharedPtr ParamNode::GetByVal(const std::string& name, const std::string& key,
                                         int value, ActionType action) {
  return GetByValImpl(name, key, value, action);
}

ParamNode::SharedPtr ParamNode::GetByVal(const std::string& name, const std::string& key,
                                         UInt value, ActionType action) {
  return GetByValImpl(name, key, value, action);
}

ParamNode::SharedPtr ParamNode::GetByVal(const std::string& name, const std::string& key,
                                         const std::string& value, ActionType action) {
  return GetByValImpl(name, key, value, action);
}

ParamNode::SharedPtr ParamNode::GetByVal(const std::string& name, const std::string& key,
                                         const char* value, ActionType action) {
  // A null pointer is searched for as the empty text, since a std::string must not be built from
  // null.
  return GetByValImpl(name, key, std::string(value ? value : ""), action);
}

template <class T>
bool ParamNode::HasByValImpl(const std::string& name, const T& value) {
  // For "a/b/c" the walk goes through a and b, and only c is compared by value. The parts hold no
  // "/", so the recursive call goes straight to the loop over the children. shared_from_this
  // requires that a shared pointer owns this node.
  if (IsPath(name)) {
    const StdVector<std::string> parts = SplitPath(name);
    SharedPtr current = shared_from_this();
    for (UInt i = 0; i < parts.GetSize() && current; ++i) {
      if (i + 1 == parts.GetSize())
        return current->HasByValImpl(parts[i], value);
      // Has is asked before Get, so a missing part ends in false before any action for missing
      // children can apply.
      if (!current->Has(parts[i]))
        return false;
      current = current->Get(parts[i], UNSET);
    }
    return false; // only "/" parts, or the walk left the tree
  }
  // One match among several children of the same name is enough. The name is compared as given,
  // without the normalising done in GetListByValImpl.
  for (const SharedPtr& child : children_)
    if (child->name_ == name && child->As<T>() == value)
      return true;
  return false;
}

bool ParamNode::HasByVal(const std::string& name, UInt value) {
  return HasByValImpl(name, value);
}

bool ParamNode::HasByVal(const std::string& name, const std::string& value) {
  return HasByValImpl(name, value);
}

bool ParamNode::HasByVal(const std::string& parent, const std::string& child,
                         const std::string& value) {
  if (IsPath(parent))
    RaiseError("HasByVal(parent, child, value) does not allow for tokenized search strings!");
  for (const SharedPtr& p : children_) {
    if (p->name_ != parent)
      continue;
    // Values are compared as text, so a stored int 3 matches "3", but a stored double 0.1 is
    // written with 17 digits and does not match "0.1".
    for (const SharedPtr& c : p->children_)
      if (c->name_ == child && c->As<std::string>() == value)
        return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Derived reads

namespace {

//! The expression on a temporary handle of parser, given back also when
//! the expression fails.
double EvalOnTemporaryHandle(MathParser& parser, const std::string& expression) {
  // Each evaluation has its own handle, so the expression set here does not replace one that
  // another user of the parser holds.
  const MathParser::Handle handle = parser.GetNewHandle(false);
  try {
    parser.SetExpr(handle, expression);
    const double result = parser.Eval(handle);
    parser.ReleaseHandle(handle);
    return result;
  } catch (...) {
    parser.ReleaseHandle(handle);
    throw;
  }
}

//! The parser of the programs that install no domain parser (the tool, the
//! benchmark drivers, a user's program), created on first use: it knows the
//! built-in functions and constants, and no variables. Only MathParse uses
//! it, under the mutex, so parameters may be read from several threads.
MathParser& OwnParser(std::unique_lock<std::mutex>& lock) {
  static std::mutex mutex;
  // The lock is handed to the caller because the returned parser is used after this function ends;
  // releasing it here would let two threads evaluate on it at once.
  lock = std::unique_lock<std::mutex>(mutex);
  static MathParser parser;
  return parser;
}

} // namespace

// An empty value gives 0, but a stored number raises an error, as only text is parsed. Since
// GetValue writes typed values back, a node read with GetValue<double> no longer holds an
// expression for this method.
double ParamNode::MathParse() const {
  if (!value_.has_value())
    return 0.0;
  const std::string* expression = std::any_cast<std::string>(&value_);
  if (!expression)
    RaiseError("XML node '" << name_ << "' can not be parsed, as it is no string type.");
  if (MathParser* parser = GetDomainMathParser())
    return EvalOnTemporaryHandle(*parser, *expression);
  // Declared outside the call so that the mutex stays held until the evaluation is over, also when
  // it throws.
  std::unique_lock<std::mutex> lock;
  return EvalOnTemporaryHandle(OwnParser(lock), *expression);
}

std::string ParamNode::GetFilePath(const std::string& name, ActionType action) {
  const SharedPtr child = Get(name, action);
  if (!child)
    return std::string();
  const std::string text = child->As<std::string>();
  // "~" stands for the profile folder only alone or before "/"; "~user/x"
  // and the like stay as they are.
  if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/'))
    return text;
  // USERPROFILE has priority over HOME. With neither set, the text is returned with its "~" in
  // place.
  const char* profile = std::getenv("USERPROFILE");
  if (!profile)
    profile = std::getenv("HOME");
  if (!profile)
    return text;
  std::string rest = text.size() > 1 ? text.substr(2) : std::string();
  // Joining with a path that starts at the root would drop the profile folder, so "~//a/b" is cut
  // down to "a/b" first. If only slashes follow, the search finds nothing, everything is erased
  // and the folder itself is returned.
  rest.erase(0, rest.find_first_not_of('/')); // keep the join below the profile folder
  if (rest.empty())
    return std::filesystem::path(profile).string();
  return (std::filesystem::path(profile) / rest).string();
}

std::shared_ptr<Timer> ParamNode::AsTimer(Timer* parent) {
  // The parent matters only in the call that creates the timer; later calls return the stored one
  // and ignore the argument. The node and its callers share ownership, so the timer lives on while
  // either holds it.
  if (!value_.has_value())
    value_ = std::make_shared<Timer>(parent);
  const auto* timer = std::any_cast<std::shared_ptr<Timer>>(&value_);
  // A node that already holds another kind of value is not overwritten; asking it for a timer is
  // an error.
  if (!timer)
    RaiseError("param node " << name_ << " cannot be returned as timer");
  return *timer;
}

} // namespace Tessaron
