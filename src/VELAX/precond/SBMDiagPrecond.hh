#ifndef TESSARON_VELAX_PRECOND_SBMDIAGPRECOND_HH
#define TESSARON_VELAX_PRECOND_SBMDIAGPRECOND_HH

#include "VELAX/precond/BaseSBMPrecond.hh"

namespace Tessaron {

//! Block-diagonal preconditioner with one configured preconditioner per
//! diagonal block; without any it does nothing.
class SBMDiagPrecond : public BaseSBMPrecond {
public:
  SBMDiagPrecond(UInt numBlocks, ParamPtr info) : BaseSBMPrecond(numBlocks, info) {}
};

} // namespace Tessaron

#endif
