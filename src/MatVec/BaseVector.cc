/*
 * Defines the fallbacks for the BaseVector operations that are not pure virtual: import,
 * assignment and single-entry access. Each ignores its arguments and raises an error, so a vector
 * class overrides just the operations and entry types it supports.
 */
#include "MatVec/BaseVector.hh"

namespace Tessaron {

void BaseVector::Import(const std::string&, bool) {
  RaiseError("Class not implemented by derived class");
}

// There is no return statement, so RaiseError must leave by an exception; the operator has no
// valid reference to give back.
BaseVector& BaseVector::operator=(const BaseVector&) {
  RaiseError("BaseVector::operator= not over-written by derived class!");
}

void BaseVector::SetEntry(UInt, const Complex&) {
  RaiseError("BaseVector::SetEntry: Not over-written by derived class");
}

void BaseVector::SetEntry(UInt, Double) {
  RaiseError("BaseVector::SetEntry: Not over-written by derived class");
}

void BaseVector::AddToEntry(UInt, const Complex&) {
  RaiseError("BaseVector::AddToEntry: Not over-written by derived class");
}

void BaseVector::AddToEntry(UInt, Double) {
  RaiseError("BaseVector::AddToEntry: Not over-written by derived class");
}

void BaseVector::AddToEntryAtomic(UInt, const Complex&) {
  RaiseError("BaseVector::AddToEntryAtomic: Not over-written by derived class");
}

void BaseVector::AddToEntryAtomic(UInt, Double) {
  RaiseError("BaseVector::AddToEntryAtomic: Not over-written by derived class");
}

void BaseVector::GetEntry(UInt, Complex&) const {
  RaiseError("BaseVector::GetEntry: Not over-written by derived class");
}

void BaseVector::GetEntry(UInt, Double&) const {
  RaiseError("BaseVector::GetEntry: Not over-written by derived class");
}

} // namespace Tessaron
