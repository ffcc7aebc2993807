/*
 * Turns a configured preconditioner id into a new object that fits a given matrix. The element
 * with that id is looked up, its name is translated to a kind, and Build checks storage format and
 * entry type before it constructs the matching template instance. For a block matrix, the second
 * GeneratePrecondObject calls the first one for each diagonal block and collects the results in a
 * composite. The caller receives a raw pointer and owns it. PrecondStorageTypes states the
 * accepted formats separately, so a change to the checks in Build has to be repeated there.
 */
#include "VELAX/precond/generateprecond.hh"

#include "General/Exception.hh"
#include "MatVec/CRS_Matrix.hh"
#include "MatVec/Diag_Matrix.hh"
#include "MatVec/SCRS_Matrix.hh"
#include "MatVec/VBR_Matrix.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "VELAX/precond/IC0Precond.hh"
#include "VELAX/precond/ILDLPrecond/ildlprecond.hh"
#include "VELAX/precond/ILU0Precond.hh"
#include "VELAX/precond/ILUK_Precond.hh"
#include "VELAX/precond/ILUTP_Precond.hh"
#include "VELAX/precond/JacPrecond.hh"
#include "VELAX/precond/MGPrecond.hh"
#include "VELAX/precond/SBMDiagPrecond.hh"
#include "VELAX/precond/SBMJacobiPrecond.hh"
#include "VELAX/precond/SSORPrecond.hh"
#include "VELAX/solver/LDLSolver.hh"

namespace Tessaron {

// Returns null without a match. The loop does not stop at a hit, so of several children with the
// same id the last one wins.
std::shared_ptr<ParamNode> FindListElementById(const std::shared_ptr<ParamNode>& list,
                                               const std::string& id) {
  std::shared_ptr<ParamNode> found;
  for (const auto& child : list->GetChildren()) {
    // Declared inside the loop, so a child without an id cannot inherit the one read from its
    // predecessor.
    std::string childId;
    child->GetValue("id", childId, ParamNode::PASS);
    if (childId == id)
      found = child;
  }
  return found;
}

namespace {

using ParamPtr = std::shared_ptr<ParamNode>;

const char* const BROKE = "Something's broke. No preconditioner was generated!";
const char* const UNSUPPORTED_TAIL =
    "Most likely this is due to request for an unsupported ";

// Guards Make and MakeTyped, which test for DOUBLE and treat anything else as Complex.
bool IsScalar(MatrixEntryType e) { return e == DOUBLE || e == COMPLEX; }

// P is the preconditioner and M the matrix format. The caller must have matched M to the storage
// type of mat, since nothing is checked here.
template <template <class, class> class P, template <class> class M>
BasePrecond* Make(const StdMatrix& mat, MatrixEntryType e, const ParamPtr& xml, const ParamPtr& info) {
  // The constructors take a non-const BaseMatrix&, hence the cast.
  BaseMatrix& m = const_cast<StdMatrix&>(mat);
  if (e == DOUBLE)
    return new P<M<Double>, Double>(m, xml, info);
  return new P<M<Complex>, Complex>(m, xml, info);
}

//! A preconditioner templated on its entry type alone.
template <template <class> class P>
BasePrecond* MakeTyped(const StdMatrix& mat, MatrixEntryType e, const ParamPtr& xml, const ParamPtr& info) {
  BaseMatrix& m = const_cast<StdMatrix&>(mat);
  if (e == DOUBLE)
    return new P<Double>(m, xml, info);
  return new P<Complex>(m, xml, info);
}

//! A direct solver serving as preconditioner, of a scalar entry type.
template <template <class> class S>
BasePrecond* MakeDirect(MatrixEntryType e, const ParamPtr& xml, const ParamPtr& info) {
  // Tests both entry types itself, so Build needs no scalar check before calling it. The solvers
  // get no matrix at construction.
  if (e == DOUBLE)
    return new S<Double>(xml, info);
  if (e == COMPLEX)
    return new S<Complex>(xml, info);
  RaiseError(BROKE);
}

// Unsuitable matrices are refused before anything is allocated. Cases ending in RaiseError need no
// break, because it does not return. The new object still lacks its timers, which Initialised
// adds.
BasePrecond* Build(PrecondType kind, const StdMatrix& mat, const ParamPtr& xml, const ParamPtr& info) {
  const MatrixEntryType e = mat.GetEntryType();
  const MatrixStorageType s = mat.GetStorageType();
  const bool scalar = IsScalar(e);
  switch (kind) {
  // Even noPrecond yields an object, the identity, so callers need not handle a null pointer.
  case NO_PRECOND:
  case PRECOND_ID:
    return new IdPrecondStd(xml, info);
  case PRECOND_MG:
    if (s != SPARSE_NON_SYM || !scalar)
      RaiseError(" Request for unsupported version of MGPrecond");
    return MakeTyped<MGPrecond>(mat, e, xml, info);
  case PRECOND_JACOBI:
    if (!scalar)
      RaiseError(BROKE);
    if (s == SPARSE_NON_SYM)
      return Make<JacPrecond, CRS_Matrix>(mat, e, xml, info);
    if (s == SPARSE_SYM)
      return Make<JacPrecond, SCRS_Matrix>(mat, e, xml, info);
    if (s == DIAG)
      return Make<JacPrecond, Diag_Matrix>(mat, e, xml, info);
    RaiseError(BROKE);
  case PRECOND_BLOCK_JACOBI:
    if (!scalar)
      RaiseError(BROKE);
    if (s == SPARSE_SYM)
      return Make<BlockJacPrecond, SCRS_Matrix>(mat, e, xml, info);
    if (s == VARIABLE_BLOCK_ROW)
      return Make<BlockJacPrecond, VBR_Matrix>(mat, e, xml, info);
    RaiseError(BROKE);
  case PRECOND_SSOR:
    if (s != SPARSE_NON_SYM || !scalar)
      RaiseError(BROKE);
    return MakeTyped<SSORPrecond>(mat, e, xml, info);
  case PRECOND_ILU0:
    if (s != SPARSE_NON_SYM || !scalar)
      RaiseError(" Request for unsupported version of ILU0Precond");
    return MakeTyped<ILU0Precond>(mat, e, xml, info);
  case PRECOND_ILUTP:
  case PRECOND_ILUK:
    if (s != SPARSE_NON_SYM || !scalar)
      RaiseError(" Generation of " << (kind == PRECOND_ILUTP ? "ILUTP_Precond" : "ILUK_Precond")
                 << " object failed! " << UNSUPPORTED_TAIL
                 << "version, i.e. non CRS_Matrix or non-scalar entries!");
    if (kind == PRECOND_ILUTP)
      return MakeTyped<ILUTP_Precond>(mat, e, xml, info);
    return MakeTyped<ILUK_Precond>(mat, e, xml, info);
  // The ILDL variants share one class. The kind is not handed over, only the xml element it was
  // read from.
  case PRECOND_ILDL0:
  case PRECOND_ILDLK:
  case PRECOND_ILDLTP:
  case PRECOND_ILDLCN:
    if (s != SPARSE_SYM || !scalar)
      RaiseError("Generation of ILDLPrecond object (variant = " << PrecondTypeEnum.ToString(kind)
                 << ") failed! " << UNSUPPORTED_TAIL
                 << "version, i.e. non SCRS_Matrix or non-scalar entries!");
    return MakeTyped<ILDLPrecond>(mat, e, xml, info);
  case PRECOND_IC0:
    if (s != SPARSE_SYM || !scalar)
      RaiseError(" Request for unsupported version of IC0Precond");
    return MakeTyped<IC0Precond>(mat, e, xml, info);
  case PRECOND_PARDISO:
    if (mat.GetStructureType() != SPARSE || (s != SPARSE_NON_SYM && s != SPARSE_SYM))
      RaiseError("PardisoSolver only works with (S)CRS_Matrix class!");
    return MakeDirect<PardisoSolver>(e, xml, info);
  case PRECOND_CHOLMOD:
    RaiseError("Compile with USE_SUITESPARSE to enable interface to CholMod");
  case PRECOND_DIRECT_LDL:
    if (mat.GetStructureType() != SPARSE || s != SPARSE_SYM)
      RaiseError("DirectLDL solver only works with SCRS_Matrix class!");
    return MakeDirect<LDLSolver>(e, xml, info);
  // Listed one by one instead of under a default, which lets a compiler warn about an enumerator
  // that has no case.
  case PRECOND_RICHARDSON:
  case PRECOND_CG:
  case PRECOND_GMRES:
  case PRECOND_MINRES:
  case PRECOND_SYMMLQ:
  case PRECOND_LAPACK_LU:
  case PRECOND_LAPACK_LL:
  case PRECOND_DIRECT_LU:
  case PRECOND_DIRECT_LDL2:
  case PRECOND_DIAGSOLVER:
    RaiseError("Missing cases for solvers as preconditioners");
  // These kinds need a block matrix and are built by the SBM_Matrix overload; for a single matrix
  // they end in the error for an unknown type.
  case PRECOND_SBM_DIAG:
  case PRECOND_SBM_JACOBI:
    break;
  }
  if (kind == 16 || kind == 19 || kind == 20)
    RaiseError("Missing cases for solvers as preconditioners");
  RaiseError("GeneratePrecondObject failed: Preconditioner type unknown");
}

} // namespace

namespace {

//! The element of precondList with id precondId and the kind its name gives
//! (noPrecond for a name that is no keyword).
std::pair<ParamPtr, PrecondType> FindPrecondElement(const ParamPtr& precondList,
                                                    const std::string& precondId) {
  ParamPtr xml = FindListElementById(precondList, precondId);
  if (!xml)
    RaiseError("Preconditioner with id '" << precondId << "' was not found!");
  // The start value stays when no keyword equals the element's name. Build then makes an identity
  // preconditioner, while the block overload makes a composite without block preconditioners.
  PrecondType kind = NO_PRECOND;
  for (const auto& [value, name] : PrecondTypeEnum.GetTable())
    if (name == xml->GetName())
      kind = value;
  return {xml, kind};
}

//! Runs init on the new object p; deletes p when that raises.
template <class Init> BasePrecond* Initialised(BasePrecond* p, const Init& init) {
  // Takes over p: the caller gets it back initialised, or it is deleted and the exception passes
  // on unchanged.
  try {
    init(p);
  } catch (...) {
    delete p;
    throw;
  }
  return p;
}

//! The id of the single-block preconditioner that an SBMDiag element names
//! for block (from 0).
std::string BlockPrecondId(const ParamPtr& xml, UInt block) {
  // Blocks are numbered from 1 in the configuration, so block 0 is looked up as "1".
  ParamPtr child = xml->GetByVal("precond", "block", std::to_string(block + 1), ParamNode::PASS);
  if (!child)
    RaiseError("No preconditioner was defined for block #" << block + 1);
  std::string id;
  child->GetValue("id", id, ParamNode::PASS);
  return id;
}

} // namespace

BasePrecond* GeneratePrecondObject(const StdMatrix& mat, const std::string& precondId,
                                   std::shared_ptr<ParamNode> precondList,
                                   std::shared_ptr<ParamNode> info) {
  const auto [xml, kind] = FindPrecondElement(precondList, precondId);
  // The qualified call runs the version of BasePrecond itself, even where a derived class
  // overrides InitTimers.
  return Initialised(Build(kind, mat, xml, info),
                     [](BasePrecond* p) { p->BasePrecond::InitTimers(); });
}

BasePrecond* GeneratePrecondObject(const SBM_Matrix& mat, const std::string& precondId,
                                   std::shared_ptr<ParamNode> precondList,
                                   std::shared_ptr<ParamNode> info) {
  const auto [xml, kind] = FindPrecondElement(precondList, precondId);
  const UInt m = mat.GetNumRows();
  // Checks the whole diagonal before building anything. The column test comes first, so GetPointer
  // is not asked for a position outside a matrix with fewer columns than rows.
  for (UInt i = 0; i < m; ++i)
    if (i >= mat.GetNumCols() || !mat.GetPointer(i, i))
      RaiseError("GeneratePrecondObject: the diagonal block #" << i + 1
                 << " of the block matrix is missing");
  // Holds the composite while its blocks are built, so that an error in any later step frees it
  // together with the preconditioners it has taken over.
  std::unique_ptr<BaseSBMPrecond> p;
  std::string sharedId;
  switch (kind) {
  case NO_PRECOND:
  case PRECOND_ID:
    RaiseWarning("In this case we create a SBM-Diag-Precond which does nothing");
    p = std::make_unique<SBMDiagPrecond>(m, info);
    // Returns before the block loop, which leaves the composite empty.
    return Initialised(p.release(), [](BasePrecond* q) { q->InitTimers(); });
  case PRECOND_SBM_DIAG:
    p = std::make_unique<SBMDiagPrecond>(m, info);
    break;
  case PRECOND_SBM_JACOBI: {
    // One id serves all blocks here, whereas the SBMDiag kind looks up an id per block in the loop
    // below.
    ParamPtr child = xml->Get("precond", ParamNode::PASS);
    if (!child || !child->Has("id"))
      RaiseError("No preconditioner id was defined for the SBM_Jacobi preconditioner!!");
    child->GetValue("id", sharedId, ParamNode::PASS);
    p = std::make_unique<SBMJacobiPrecond>(m, info);
    break;
  }
  default:
    RaiseError("GeneratePrecondObject failed: Preconditioner type unknown");
  }
  for (UInt i = 0; i < m; ++i) {
    // Appends a separate info node for each block, so that their outputs do not mix; num counts
    // from 1 like the configuration.
    ParamPtr blockInfo = p->GetInfoNode()->Get("block", ParamNode::APPEND);
    blockInfo->Get("num")->SetValue(i + 1);
    const std::string id = kind == PRECOND_SBM_DIAG ? BlockPrecondId(xml, i) : sharedId;
    // Calls the overload for a single matrix with the same precondList, so block preconditioners
    // are defined beside the composite. An id that leads back to a block kind ends in Build's
    // error instead of a recursion.
    std::unique_ptr<BasePrecond> q(
        GeneratePrecondObject(*mat.GetPointer(i, i), id, precondList, blockInfo));
    // q keeps ownership until SetPrecond has returned. If that call raises, q deletes the object;
    // releasing it earlier would leak it.
    p->SetPrecond(i, q.get());
    q.release();
  }
  // release() passes the composite to Initialised, which deletes it should InitTimers raise.
  return Initialised(p.release(), [](BasePrecond* q) { q->InitTimers(); });
}

// Gives the matrix formats to choose from for a kind, without needing a matrix. For example,
// Jacobi allows three formats and SSOR one, as in Build.
std::set<MatrixStorageType> PrecondStorageTypes(PrecondType type) {
  switch (type) {
  case NO_PRECOND:
  case PRECOND_SBM_DIAG:
  case PRECOND_SBM_JACOBI:
    // The set is empty because these kinds name no format themselves; in a block matrix it depends
    // on the preconditioners of the blocks.
    return {};
  case PRECOND_ID:
    // The identity does not depend on the format, so all four handled in this file are listed.
    return {SPARSE_SYM, SPARSE_NON_SYM, DIAG, VARIABLE_BLOCK_ROW};
  case PRECOND_MG:
  case PRECOND_SSOR:
  case PRECOND_ILU0:
  case PRECOND_ILUTP:
  case PRECOND_ILUK:
    return {SPARSE_NON_SYM};
  case PRECOND_JACOBI:
    return {SPARSE_SYM, SPARSE_NON_SYM, DIAG};
  case PRECOND_BLOCK_JACOBI:
    return {SPARSE_SYM, VARIABLE_BLOCK_ROW};
  case PRECOND_ILDL0:
  case PRECOND_ILDLK:
  case PRECOND_ILDLTP:
  case PRECOND_ILDLCN:
  case PRECOND_IC0:
  case PRECOND_CHOLMOD:
  case PRECOND_DIRECT_LDL:
    return {SPARSE_SYM};
  case PRECOND_PARDISO:
    return {SPARSE_SYM, SPARSE_NON_SYM};
  case PRECOND_RICHARDSON:
  case PRECOND_CG:
  case PRECOND_GMRES:
  case PRECOND_MINRES:
  case PRECOND_SYMMLQ:
  case PRECOND_LAPACK_LU:
  case PRECOND_LAPACK_LL:
  case PRECOND_DIRECT_LU:
  case PRECOND_DIRECT_LDL2:
  case PRECOND_DIAGSOLVER:
    RaiseError("Missing case statement for solvers as preconditioners");
  }
  if (type == 16 || type == 19 || type == 20)
    RaiseError("Missing case statement for solvers as preconditioners");
  RaiseError("Missing case statement");
}

} // namespace Tessaron
