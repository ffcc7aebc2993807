#ifndef TESSARON_VELAX_PRECOND_GENERATEPRECOND_HH
#define TESSARON_VELAX_PRECOND_GENERATEPRECOND_HH

#include <memory>
#include <set>
#include <string>

#include "MatVec/SBM_Matrix.hh"
#include "MatVec/StdMatrix.hh"
#include "VELAX/precond/BasePrecond.hh"

namespace Tessaron {

//! A new preconditioner (owned by the caller) for one single-block matrix:
//! the last child of precondList whose id is precondId names the kind (an
//! element name that is no keyword means the identity); the kind is checked
//! against the matrix's storage and entry type. Its timers are the
//! preconditioner timers, also for a solver built as preconditioner.
BasePrecond* GeneratePrecondObject(const StdMatrix& mat, const std::string& precondId,
                                   std::shared_ptr<ParamNode> precondList,
                                   std::shared_ptr<ParamNode> info);

//! A new block-diagonal preconditioner (owned by the caller) for a block
//! matrix: SBMDiag takes the preconditioner of each diagonal block from its
//! precond children (block counted from 1, id), SBMJacobi one id for every
//! block; noPrecond, Id or a name that is no keyword give one that does
//! nothing. Every diagonal block must be present.
BasePrecond* GeneratePrecondObject(const SBM_Matrix& mat, const std::string& precondId,
                                   std::shared_ptr<ParamNode> precondList,
                                   std::shared_ptr<ParamNode> info);

//! The storage types a kind works with; empty means no restriction.
std::set<MatrixStorageType> PrecondStorageTypes(PrecondType type);

//! The last child of list whose "id" is id, or null.
std::shared_ptr<ParamNode> FindListElementById(const std::shared_ptr<ParamNode>& list,
                                               const std::string& id);

} // namespace Tessaron

#endif
