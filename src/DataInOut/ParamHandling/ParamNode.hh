#ifndef TESSARON_PARAMHANDLING_PARAMNODE_HH
#define TESSARON_PARAMHANDLING_PARAMNODE_HH

#include <any>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "Utils/StdVector.hh"

namespace Tessaron {

class Timer;
class InfoFileState;

//! A node of the parameter tree: a name, a value of one of several kinds
//! (numbers, bool, string, complex, vectors and matrices, a timer, a block of
//! text lines, a list of key/value texts), a node kind, ordered children
//! (owned) and a weak link to the parent. Lookups take a name or a
//! "/"-separated path and an action that says what to do about a missing
//! child. Nodes are held by shared pointers; paths and GetRoot need that.
class ParamNode : public std::enable_shared_from_this<ParamNode> {
public:
  enum NodeType : int { AUTO = 0, ELEMENT = 1, ATTRIBUTE = 2, COMMENT = 3, RAW = 4, BULK_BLOCK = 5 };
  enum ActionType : int { UNSET = 0, MUST_EXIST = 1, PASS = 2, INSERT = 3, APPEND = 4 };

  using SharedPtr = std::shared_ptr<ParamNode>;
  using List = StdVector<SharedPtr>;
  //! Value kind of a bulk block: text lines written verbatim.
  using BulkBlock = StdVector<std::string>;
  //! Value kind of a list of key and value texts.
  using KeyValueList = StdVector<std::pair<std::string, std::string>>;

  explicit ParamNode(ActionType defaultAction = UNSET, NodeType type = AUTO);
  virtual ~ParamNode();

  // ---- plain accessors
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  NodeType GetType() const { return type_; }
  void SetType(NodeType type) { type_ = type; }
  ActionType GetDefaultAction() const { return defaultAction_; }
  void SetDefaultAction(ActionType action) { defaultAction_ = action; }
  int GetPrecision() const { return precision_; }
  //! The raw value; empty when none was set.
  const std::any& GetAnyValue() const { return value_; }
  bool HasValue() const { return value_.has_value(); }
  //! The children in order (attributes and elements alike).
  const List& GetChildren() const { return children_; }
  UInt GetNumChildren() const { return children_.GetSize(); }
  //! The parent, or null for a root.
  SharedPtr GetParent() const { return parent_.lock(); }
  int GetLastFoundIndex() const { return lastFoundIndex_; }

  // ---- names and paths
  //! Trims white space at both ends, then removes every blank, double quote
  //! and parenthesis.
  static std::string NormalizeName(const std::string& name);
  static bool IsPath(const std::string& name) { return name.find('/') != std::string::npos; }
  //! Parts between "/", empty parts dropped; the parts are not normalised.
  static StdVector<std::string> SplitPath(const std::string& path);

  // ---- lookups
  //! The child (or the node at the end of a path) by the action's rule.
  SharedPtr Get(const std::string& name, ActionType action = UNSET);
  //! A child of exactly that name exists (for a path: every part).
  bool Has(const std::string& name);
  UInt Count(const std::string& name) const;
  //! All children with the normalised name, in child order.
  List GetList(const std::string& name) const;
  //! The child named a or b; both present is an error, neither gives null.
  SharedPtr GetOneOf(const std::string& a, const std::string& b);
  SharedPtr GetOnlyChild() const;
  SharedPtr GetRoot();
  bool HasChildren() const { return children_.GetSize() > 0; }

  // ---- structure
  //! Appends the child and makes this node its parent; refuses this node and
  //! its ancestors, which would close a cycle.
  void AddChild(SharedPtr child);
  //! Puts node into slot index; it takes over the old child's kind.
  SharedPtr ReplaceChild(SharedPtr node, UInt index);
  //! Deep copy of value and children (as AUTO nodes) from source.
  void CopyFrom(const ParamNode& source, bool copyName = false, bool print = false);

  // ---- values
  //! Stores a copy of value. A node named "warning" prints it when print is set.
  template <class T>
  void SetValue(const T& value, bool print = true);
  void SetValue(const char* text, bool print = true) { SetValue(std::string(text ? text : ""), print); }
  //! Stores message in the child "warning" (a further one when append is
  //! set) and prints it.
  void SetWarning(const std::string& message, bool append = false);
  //! Adds a comment child unless one with the same text exists.
  void SetComment(const std::string& text);

  //! The value converted to int, UInt, double, std::string or bool.
  template <class T>
  T As() const;

  // ---- typed lookups
  //! Reads the child's value into out (converted) and stores out back into
  //! the tree as a typed value; see the actions for a missing child.
  template <class T>
  void GetValue(const std::string& name, T& out, ActionType action = UNSET);

  //! The child "name" that has a child "key" holding value.
  SharedPtr GetByVal(const std::string& name, const std::string& key, int value,
                     ActionType action = UNSET);
  SharedPtr GetByVal(const std::string& name, const std::string& key, UInt value,
                     ActionType action = UNSET);
  SharedPtr GetByVal(const std::string& name, const std::string& key,
                     const std::string& value, ActionType action = UNSET);
  SharedPtr GetByVal(const std::string& name, const std::string& key, const char* value,
                     ActionType action = UNSET);

  List GetListByVal(const std::string& name, const std::string& key, int value);
  List GetListByVal(const std::string& name, const std::string& key, UInt value);
  List GetListByVal(const std::string& name, const std::string& key, const std::string& value);

  //! A child named name (or the end of a path) holds value.
  bool HasByVal(const std::string& name, UInt value);
  bool HasByVal(const std::string& name, const std::string& value);
  bool HasByVal(const std::string& name, const char* value) { return HasByVal(name, std::string(value)); }
  //! A child named parent has a child named child holding value.
  bool HasByVal(const std::string& parent, const std::string& child, const std::string& value);

  //! The string value evaluated as an expression on a temporary handle of
  //! the domain's expression parser, or, while no domain has installed one,
  //! of a parser of the library's own (built-in functions, no variables).
  double MathParse() const;

  //! The child's text with a leading "~" (alone or before "/") replaced by
  //! the profile folder.
  std::string GetFilePath(const std::string& name, ActionType action = UNSET);

  //! The node's timer, created (as a sub-timer of parent) when empty.
  std::shared_ptr<Timer> AsTimer(Timer* parent = nullptr);

  // ---- XML output
  //! Settles AUTO kinds and the kinds of matrix, timer and bulk-block values
  //! in the whole subtree (before writing).
  void SettleNodeTypes();
  //! The value's text as written into XML.
  std::string ValueToString(UInt indentation = 0) const;
  void ValueToString(std::string& out, UInt indentation) const { out = ValueToString(indentation); }
  void WriteXml(std::ostream& out, UInt indentation = 0, bool settleFirst = true);
  //! Writes the whole tree as an XML file, gzip-compressed when the name ends
  //! in ".gz"; an empty name means the info file of the tree.
  void ToFile(const std::string& fileName, bool force = false);
  //! The node's block of text lines, created empty when the value is empty.
  BulkBlock* GetBulkBlock();

  //! Lets this root be written as a throttled info file (empty ToFile names
  //! write fileName; unforced writes are spaced out).
  void AttachInfoFile(const std::string& fileName, bool throttle, bool writeCounters);
  const InfoFileState* GetInfoFileState() const { return infoFile_.get(); }

private:
  //! Single-name lookup of an already normalised name (path walking uses it).
  SharedPtr GetSingle(const std::string& name, ActionType action);
  //! Index of the child named name, using and moving the cursor; -1 if none.
  int FindChild(const std::string& name);
  SharedPtr CreateChild(const std::string& name);
  //! Raises an error when node is this node or one of its ancestors.
  void CheckNotAncestor(const ParamNode* node, const char* operation) const;
  void PrintWarning() const;
  void WriteFile(std::ostream& out);

  template <class T>
  SharedPtr GetByValImpl(const std::string& name, const std::string& key, const T& value,
                         ActionType action);
  template <class T>
  List GetListByValImpl(const std::string& name, const std::string& key, const T& value);
  template <class T>
  bool HasByValImpl(const std::string& name, const T& value);

  std::any value_;
  int precision_ = 5;
  std::string name_ = "DD";
  NodeType type_;
  List children_;
  std::weak_ptr<ParamNode> parent_;
  ActionType defaultAction_;
  int lastFoundIndex_ = -1;
  std::unique_ptr<InfoFileState> infoFile_;
};

template <class T>
void ParamNode::SetValue(const T& value, bool print) {
  value_ = value;
  if (print && name_ == "warning")
    PrintWarning();
}

template <> int ParamNode::As<int>() const;
template <> UInt ParamNode::As<UInt>() const;
template <> double ParamNode::As<double>() const;
template <> std::string ParamNode::As<std::string>() const;
template <> bool ParamNode::As<bool>() const;

extern template void ParamNode::GetValue<int>(const std::string&, int&, ActionType);
extern template void ParamNode::GetValue<UInt>(const std::string&, UInt&, ActionType);
extern template void ParamNode::GetValue<double>(const std::string&, double&, ActionType);
extern template void ParamNode::GetValue<std::string>(const std::string&, std::string&, ActionType);
extern template void ParamNode::GetValue<bool>(const std::string&, bool&, ActionType);

} // namespace Tessaron

#endif
