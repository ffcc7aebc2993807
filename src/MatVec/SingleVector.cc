/*
 * Fallback bodies for the virtual arithmetic of vectors: none reads its operands or writes a
 * result, so an override missing in a derived class still compiles and shows up only when the call
 * raises.
 */
#include "MatVec/SingleVector.hh"

namespace Tessaron {

void SingleVector::Add(const Complex&, const SingleVector&, const Complex&, const SingleVector&) {
  RaiseError("SingleVector::Add(): Not implemented here");
}

void SingleVector::Add(const Complex&, const SingleVector&) {
  RaiseError("SingleVector::Add(): Not implemented here");
}

// Real and complex factors dispatch separately: overriding the Complex form alone leaves a call
// with a Double factor ending here.
void SingleVector::Add(Double, const SingleVector&, Double, const SingleVector&) {
  RaiseError("SingleVector::Add(): Not implemented here");
}

void SingleVector::Add(Double, const SingleVector&) {
  RaiseError("SingleVector::Add(): Not implemented here");
}

void SingleVector::Add(const SingleVector&) {
  RaiseError("SingleVector::Add(): Not implemented here");
}

void SingleVector::Axpy(const Complex&, const SingleVector&) {
  RaiseError("Axpy not over-written by derived class");
}

void SingleVector::Axpy(Double, const SingleVector&) {
  RaiseError("Axpy not over-written by derived class");
}

void SingleVector::Inner(const SingleVector&, Complex&) const {
  RaiseError("SingleVector::Inner(): Not implemented here");
}

// The type of the caller's result variable picks the overload, since a Double& cannot bind to a
// Complex.
void SingleVector::Inner(const SingleVector&, Double&) const {
  RaiseError("SingleVector::Inner(): Not implemented here");
}

} // namespace Tessaron
