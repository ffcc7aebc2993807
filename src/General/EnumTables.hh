#ifndef TESSARON_GENERAL_ENUMTABLES_HH
#define TESSARON_GENERAL_ENUMTABLES_HH

#include <cstddef>
#include <string>
#include <utility>

#include "General/Enum.hh"

namespace Tessaron {

//! A name table with its description, filled from a constant list of
//! (value, name) rows in list order with the uniqueness check on. Used to
//! build the global tables during static initialisation.
template <class T, std::size_t N>
Enum<T> MakeEnum(const std::string& description, const std::pair<T, const char*> (&rows)[N]) {
  Enum<T> table(description);
  AddRows(table, rows);
  return table;
}

} // namespace Tessaron

#endif
