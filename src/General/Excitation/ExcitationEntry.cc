/*
 * Copies an entry by assigning its members one by one, except that object is duplicated through
 * Clone(), or stays null when the source has none.
 */
#include "General/Excitation/ExcitationEntry.hh"

namespace Tessaron {

// Members are default-initialised before the assignment runs, so one left out of the assignment
// would silently keep its default here.
ExcitationEntry::ExcitationEntry(const ExcitationEntry& other) {
  *this = other;
}

ExcitationEntry& ExcitationEntry::operator=(const ExcitationEntry& other) {
  if (this == &other)
    return *this;
  int0 = other.int0;
  flag0 = other.flag0;
  int1 = other.int1;
  word0 = other.word0;
  object = other.object ? other.object->Clone() : nullptr;
  word1 = other.word1;
  int2 = other.int2;
  flag1 = other.flag1;
  int3 = other.int3;
  int4 = other.int4;
  int5 = other.int5;
  int6 = other.int6;
  int7 = other.int7;
  values = other.values;
  table = other.table;
  word2 = other.word2;
  shared = other.shared;
  flags = other.flags;
  flag2 = other.flag2;
  int8 = other.int8;
  excitation = other.excitation;
  word3 = other.word3;
  int9 = other.int9;
  word4 = other.word4;
  return *this;
}

} // namespace Tessaron
