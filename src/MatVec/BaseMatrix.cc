/*
 * Supplies the refusing defaults of Scale, which raise an error unless a derived class overrides
 * them.
 */
#include "MatVec/BaseMatrix.hh"

namespace Tessaron {

void BaseMatrix::Scale(const Complex&) {
  RaiseError("BaseMatrix::Scale: Method must be implemented by derived class, but is not!");
}

void BaseMatrix::Scale(Double) {
  RaiseError("BaseMatrix::Scale: Method must be implemented by derived class, but is not!");
}

} // namespace Tessaron
