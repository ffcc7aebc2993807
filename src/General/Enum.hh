#ifndef TESSARON_GENERAL_ENUM_HH
#define TESSARON_GENERAL_ENUM_HH

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "General/Exception.hh"

namespace Tessaron {

//! Two-way table between the values of an enumeration type and their names.
//! A value may carry several names (added without the uniqueness check): the
//! first one is its output name, every one parses to it.
template <class T>
class Enum {
public:
  using Table = std::multimap<T, std::string>;

  Enum() = default;
  explicit Enum(const std::string& description) : description_(description) {}

  void Add(T value, const std::string& name, bool check = true);

  //! The first name registered for the value; stays valid for the table's life.
  const std::string& ToString(T value) const;

  //! The value of the first entry (ascending value, then insertion order)
  //! with this name; a plain error when there is none.
  T Parse(const std::string& name) const;
  T Parse(const std::string& name, T fallback) const;

  bool Has(T value) const { return table_.find(value) != table_.end(); }

  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& description) { description_ = description; }
  const Table& GetTable() const { return table_; }
  std::size_t GetSize() const { return table_.size(); }

private:
  const std::string* FindName(T value) const;
  const T* FindValue(const std::string& name) const;

  Table table_;
  //! Each name with the value Parse answers: the smallest value carrying it,
  //! which is the first entry of the table with that name.
  std::unordered_map<std::string, T> values_;
  std::string description_;
};

//! Adds every (value, name) row of a constant list with the check on.
template <class T, std::size_t N>
void AddRows(Enum<T>& table, const std::pair<T, const char*> (&rows)[N]) {
  for (const auto& row : rows)
    table.Add(row.first, row.second, true);
}

template <class T>
const std::string* Enum<T>::FindName(T value) const {
  auto it = table_.lower_bound(value);
  if (it != table_.end() && it->first == value)
    return &it->second;
  return nullptr;
}

template <class T>
const T* Enum<T>::FindValue(const std::string& name) const {
  auto it = values_.find(name);
  return it != values_.end() ? &it->second : nullptr;
}

template <class T>
void Enum<T>::Add(T value, const std::string& name, bool check) {
  if (check) {
    if (const std::string* current = FindName(value))
      RaiseError("You want to set " << static_cast<long long>(value) << ":'" << name
                 << "' in enum " << description_
                 << " but key is already used with value " << *current);
    if (FindValue(name))
      RaiseError("You want to set " << static_cast<long long>(value) << ": '" << name
                 << "' in enum " << description_ << " but value is already used");
  }
  // upper_bound keeps entries of equal value in order of addition.
  table_.insert(table_.upper_bound(value), {value, name});
  auto [it, added] = values_.emplace(name, value);
  if (!added && value < it->second)
    it->second = value;
}

template <class T>
const std::string& Enum<T>::ToString(T value) const {
  if (const std::string* name = FindName(value))
    return *name;
  RaiseError("Invalid key " << static_cast<long long>(value) << " for '"
             << description_ << "'");
}

template <class T>
T Enum<T>::Parse(const std::string& name) const {
  if (const T* value = FindValue(name))
    return *value;
  RaisePlainError("There is no enum key '" << name << "' for '" << description_ << "'");
}

template <class T>
T Enum<T>::Parse(const std::string& name, T fallback) const {
  const T* value = FindValue(name);
  return value ? *value : fallback;
}

} // namespace Tessaron

#endif
