/*
 * Refuses to print a value vector, as none is held.
 */
#include "VELAX/algsys/IDBC_HandlerVoid.hh"

namespace Tessaron {

void IDBC_HandlerVoid::PrintIDBCVector() { RaiseError("Not implemented here"); }

} // namespace Tessaron
