/*
 * Refuses, at run time, the entry-type overloads that a concrete handler leaves alone. The methods
 * that take a value come as a complex and a double version, and both end in Unsupported here, so a
 * handler overrides those of its own entry type and inherits the refusal for the other. A call
 * with the wrong number type therefore compiles but raises an error that names the method.
 */
#include "VELAX/algsys/BaseIDBC_Handler.hh"

namespace Tessaron {

// complexVersion tells which overload was called, and the message guesses the opposite instance:
// true reads as "Complex" not supported, probably a "Double" instance.
void BaseIDBC_Handler::Unsupported(const char* name, bool complexVersion) {
  RaiseError("BaseIDBC_Handler::" << name
             << ": The derived class does obviously not support the "
             << (complexVersion ? "Complex" : "Double")
             << " version of this interface! So it is probably a "
             << (complexVersion ? "Double" : "Complex") << " instance!");
}

void BaseIDBC_Handler::SetIDBC(UInt, UInt, const Complex&) { Unsupported("SetIDBC", true); }
void BaseIDBC_Handler::SetIDBC(UInt, UInt, const Double&) { Unsupported("SetIDBC", false); }
// Since Unsupported does not return, a caller never goes on with an output value that was left
// unset.
void BaseIDBC_Handler::GetIDBC(UInt, UInt, Complex&, bool) const { Unsupported("GetIDBC", true); }
void BaseIDBC_Handler::GetIDBC(UInt, UInt, Double&, bool) const { Unsupported("GetIDBC", false); }

void BaseIDBC_Handler::AddFixedToFreeRHS(FEMatrixType, UInt, UInt, SBM_Vector&, const Complex&) {
  Unsupported("AddFixedToFreeRHS", true);
}
void BaseIDBC_Handler::AddFixedToFreeRHS(FEMatrixType, UInt, UInt, SBM_Vector&, const Double&) {
  Unsupported("AddFixedToFreeRHS", false);
}
// Refusing here matters because the base FlushQueuedFixedToFreeRHS does nothing: a value accepted
// without a queue would be lost silently.
void BaseIDBC_Handler::QueueFixedToFreeRHS(UInt, UInt, const Complex&) {
  Unsupported("QueueFixedToFreeRHS", true);
}
void BaseIDBC_Handler::QueueFixedToFreeRHS(UInt, UInt, const Double&) {
  Unsupported("QueueFixedToFreeRHS", false);
}

void BaseIDBC_Handler::AddWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Complex&) {
  Unsupported("AddWeightFixedToFree", true);
}
void BaseIDBC_Handler::AddWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Double&) {
  Unsupported("AddWeightFixedToFree", false);
}
void BaseIDBC_Handler::SetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Complex&) {
  Unsupported("SetWeightFixedToFree", true);
}
void BaseIDBC_Handler::SetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, const Double&) {
  Unsupported("SetWeightFixedToFree", false);
}
void BaseIDBC_Handler::GetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, Complex&) const {
  Unsupported("GetWeightFixedToFree", true);
}
void BaseIDBC_Handler::GetWeightFixedToFree(FEMatrixType, UInt, UInt, UInt, UInt, Double&) const {
  Unsupported("GetWeightFixedToFree", false);
}

} // namespace Tessaron
