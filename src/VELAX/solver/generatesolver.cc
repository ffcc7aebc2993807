/*
 * Maps the solver name found in the parameter list to a solver object for a given matrix. A
 * request goes from the lookup by id through the name table to one switch, which checks the matrix
 * storage for some kinds and picks the real or complex variant by entry type. A kind that cannot
 * be built raises instead of giving a null pointer. A shorter way creates a direct solver without
 * strategy or list, and a separate table tells which storage types suit a kind.
 */
#include "VELAX/solver/generatesolver.hh"

#include "General/Exception.hh"
#include "MatVec/StdMatrix.hh"
#include "VELAX/external/ginkgo/GinkgoSolver.hh"
#include "VELAX/external/lapack/LapackLL.hh"
#include "VELAX/external/lapack/LapackLU.hh"
#include "VELAX/external/lis/LISSolver.hh"
#include "VELAX/external/pardiso/PardisoSolver.hh"
#include "VELAX/external/pardiso/PardisoSolverPrimitive.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/COCRSolver.hh"
#include "VELAX/solver/DiagSolver.hh"
#include "VELAX/solver/ExternalSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"
#include "VELAX/solver/LDLSolver.hh"
#include "VELAX/solver/LUSolver.hh"
#include "VELAX/solver/MINRESSolver.hh"
#include "VELAX/solver/RichardsonSolver.hh"

namespace Tessaron {

namespace {

using ParamPtr = std::shared_ptr<ParamNode>;

[[noreturn]] void Unhandled(MatrixEntryType e) { RaiseError("unhandled type " << int(e)); }

// Serves the solver templates whose constructor takes just the settings and the info node; the
// entry type, known only at run time, picks the instantiation.
template <template <class> class S>
BaseSolver* Make(MatrixEntryType e, const ParamPtr& xml, const ParamPtr& info) {
  if (e == DOUBLE)
    return new S<Double>(xml, info);
  if (e == COMPLEX)
    return new S<Complex>(xml, info);
  Unhandled(e);
}

//! The storage of a single-block matrix; block matrices answer none.
MatrixStorageType StorageOf(const BaseMatrix& mat) {
  if (mat.GetStructureType() != SPARSE)
    return NO_STORAGE_TYPE;
  return dynamic_cast<const StdMatrix&>(mat).GetStorageType();
}

BaseSolver* Build(SolverType kind, const BaseMatrix& mat, const ParamPtr& xml, const ParamPtr& info) {
  const MatrixEntryType e = mat.GetEntryType();
  switch (kind) {
  case RICHARDSON:
    return Make<RichardsonSolver>(e, xml, info);
  case CG:
    return Make<CGSolver>(e, xml, info);
  case GMRES:
    return Make<GMRESSolver>(e, xml, info);
  case MINRES:
    return Make<MINRESSolver>(e, xml, info);
  case COCR:
    return Make<COCRSolver>(e, xml, info);
  case DIAGSOLVER:
    return Make<DiagSolver>(e, xml, info);
  // A block matrix answers NO_STORAGE_TYPE and is therefore refused here too, as it is for
  // LAPACK_LL and PARDISO.
  case LAPACK_LU:
    if (StorageOf(mat) != LAPACK_GB_MATRIX)
      RaiseError("LAPACK_LU only works with a LAPACK_GBMATRIX!");
    return new Lapack_LU(xml, info);
  case LAPACK_LL:
    if (StorageOf(mat) != SPARSE_SYM)
      RaiseError("LAPACK_LL only works with an SCRS_MATRIX!");
    return new Lapack_LL(xml, info);
  case PARDISO: {
    const MatrixStorageType s = StorageOf(mat);
    if (s != SPARSE_NON_SYM && s != SPARSE_SYM)
      RaiseError("PardisoSolver only works with (S)CRS_Matrix class!");
    return Make<PardisoSolver>(e, xml, info);
  }
  // This kind and the next four keep their own cases so that a known name gets a message with the
  // build option instead of the general one at the end.
  case UMFPACK:
    RaiseError("Compile with USE_SUITESPARSE to enable interface to UMFPACK library");
  case CHOLMOD:
    RaiseError("Compile with USE_SUITESPARSE to enable interface to CholMod");
  case PETSC:
    RaiseError("Compile with USE_PETSC to enable interface to PETSC.");
  case SUPERLU:
    RaiseError("Compile with USE_SUPERLU to enable interface to SuperLU library");
  case PHIST_LIN_SOLV:
    RaiseError("Compile with USE_PHIST_CG to enable interface to PHIST_CG.");
  case LIS:
    return new LISSolver(xml, info);
  case GINKGO:
    return new GinkgoSolver(xml, info, e);
  case EXTERNAL_SOLVER:
    return Make<ExternalSolver>(e, xml, info);
  case DIRECT_LDL:
    return Make<LDLSolver>(e, xml, info);
  case DIRECT_LU:
    return Make<LUSolver>(e, xml, info);
  case NO_SOLVER:
  case SYMMLQ:
  case DIRECT_LDL2:
    break;
  }
  RaiseError("GenerateSolver: Request for unknown solver type!");
}

} // namespace

BaseSolver* GenerateSolver(const BaseMatrix& mat, std::shared_ptr<SolStrategy> strategy,
                           std::shared_ptr<ParamNode> solverList, std::shared_ptr<ParamNode> info) {
  const std::string id = strategy->GetSolverId();
  ParamPtr xml = FindListElementById(solverList, id);
  if (!xml)
    RaiseError("Solver with id '" << id << "' was not found!");
  // Null means that no name matched. The pointer leads into the table itself and is read after the
  // loop, so the table has to outlive the loop.
  const SolverType* kind = nullptr;
  for (const auto& entry : SolverTypeEnum.GetTable())
    if (entry.second == xml->GetName())
      kind = &entry.first;
  if (!kind)
    RaiseError("Could not determine solver!");
  BaseSolver* solver = Build(*kind, mat, xml, info);
  // The caller owns the solver only once it is returned, so an exception from InitTimers would
  // otherwise leak it.
  try {
    solver->InitTimers();
  } catch (...) {
    delete solver;
    throw;
  }
  return solver;
}

BaseSolver* GenerateSolverPrimitive(const BaseMatrix& mat, std::shared_ptr<ParamNode> info) {
  const MatrixStorageType s = StorageOf(mat);
  if (s != SPARSE_NON_SYM && s != SPARSE_SYM)
    RaiseError("PardisoSolver only works with (S)CRS_Matrix class!");
  // The settings node is empty, so nothing from a parameter list reaches this solver, and
  // InitTimers is not called on this path.
  return Make<PardisoSolverPrimitive>(mat.GetEntryType(), std::make_shared<ParamNode>(), info);
}

std::set<MatrixStorageType> SolverStorageTypes(SolverType type) {
  switch (type) {
  case LAPACK_LU:
    return {LAPACK_GB_MATRIX};
  case LAPACK_LL:
  case CHOLMOD:
  case DIRECT_LDL:
    return {SPARSE_SYM};
  case PARDISO:
  case PETSC:
  case PHIST_LIN_SOLV:
    return {SPARSE_SYM, SPARSE_NON_SYM};
  case UMFPACK:
  case LIS:
  case GINKGO:
  case SUPERLU:
  case DIRECT_LU:
    return {SPARSE_NON_SYM};
  case DIAGSOLVER:
    return {DIAG};
  // Kinds without an entry, such as CG or GMRES, give the empty set, which a caller must read as
  // any storage and not as none.
  default:
    return {};
  }
}

} // namespace Tessaron
