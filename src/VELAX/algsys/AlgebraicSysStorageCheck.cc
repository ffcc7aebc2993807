// The storage check: the storage format and reordering of the system matrix
// are made to agree with the solver and preconditioner of the solution
// strategy, and missing solver, preconditioner and eigensolver entries are
// completed.

#include <set>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/generatesolver.hh"

namespace Tessaron {

namespace {

using NodePtr = std::shared_ptr<ParamNode>;
using StorageSet = std::set<MatrixStorageType>;

const std::string& StorageName(MatrixStorageType s) { return MatrixStorageTypeEnum.ToString(s); }

//! Appends an entry of the given kind with the given id to list.
void AddEntry(const NodePtr& list, const char* kind, const std::string& id) {
  list->Get(kind, ParamNode::APPEND)->Get("id", ParamNode::INSERT)->SetValue(id);
}

void SetText(const NodePtr& node, const char* key, const std::string& value) {
  node->Get(key, ParamNode::INSERT)->SetValue(value);
}

//! The text of key below node, or empty when it has none.
std::string TextOf(const NodePtr& node, const char* key) {
  return node->Has(key) ? node->Get(key)->As<std::string>() : std::string();
}

bool IsDirectSingleBlock(SolverType t) {
  switch (t) {
  case LAPACK_LU:
  case LAPACK_LL:
  case PARDISO:
  case UMFPACK:
  case CHOLMOD:
  case SUPERLU:
  case DIRECT_LDL:
  case DIRECT_LU:
    return true;
  default:
    return false;
  }
}

bool IsDirectMultHarm(SolverType t) {
  return t == LAPACK_LU || t == LAPACK_LL || t == PARDISO || t == DIRECT_LDL || t == DIRECT_LU;
}

//! Solvers that bring their own ordering: a defaulted one becomes none.
bool OrdersItself(SolverType t, bool multHarm) {
  if (multHarm)
    return t == PARDISO || t == UMFPACK || t == SUPERLU;
  return t >= PARDISO && t <= SUPERLU;
}

const char* const DIRECT_NEEDS_ID = "A direct solver only works with the Identity (ID) preconditioner.";

} // namespace

ReorderingType AlgebraicSys::ReadReorderingType(const NodePtr& matrixNode, bool& defaulted) {
  const std::string name = TextOf(matrixNode, "reordering");
  if (matrixNode->Has("reordering") && name != "default") {
    defaulted = false;
    return ReorderingTypeEnum.Parse(name);
  }
  defaulted = true;
  return METIS;
}

void AlgebraicSys::CheckStorageAndSolver() {
  if (isMultHarm)
    CheckMultHarmStorage();
  else if (numBlocks == 1 || (numBlocks == 2 && staticCondensation))
    CheckSingleBlockStorage();
}

void AlgebraicSys::CheckSingleBlockStorage() {
  const NodePtr m = solStrategy->GetMatrixNode(0);
  const NodePtr solverList = paramNode->Get("solverList", ParamNode::INSERT);
  const NodePtr precondList = paramNode->Get("precondList", ParamNode::INSERT);
  const NodePtr eigenList = paramNode->Get("eigenSolverList", ParamNode::INSERT);

  std::string f = blockSymmetric[0] ? "sparseSym" : "sparseNonSym";
  bool storageDefaulted = true;
  const std::string given = TextOf(m, "storage");
  if (m->Has("storage") && given != "noStorageType") {
    f = given;
    storageDefaulted = false;
  } else {
    SetText(m, "storage", f);
  }
  MatrixStorageType s = MatrixStorageTypeEnum.Parse(f);
  const std::string unsymmetric = "Can not use storage format 'sparseSym' for an unsymmetric system";
  if (!blockSymmetric[0] && s == SPARSE_SYM)
    RaiseError(unsymmetric);

  const std::string eigenId = solStrategy->GetEigenSolverId();
  if (!FindListElementById(eigenList, eigenId))
    AddEntry(eigenList, "arpack", eigenId);

  const std::string solverId = solStrategy->GetSolverId();
  SolverType t = PARDISO;
  StorageSet accepted;
  if (NodePtr entry = FindListElementById(solverList, solverId)) {
    t = SolverTypeEnum.Parse(entry->GetName());
    accepted = SolverStorageTypes(t);
    if (!accepted.empty() && !accepted.count(s)) {
      if (!storageDefaulted)
        RaiseError("Solver '" << entry->GetName() << "' can not operate on matrix with storage type '"
                   << f << "'. \nChange format to '" << StorageName(*accepted.begin()) << "'.");
      s = *accepted.begin();
      f = StorageName(s);
      SetText(m, "storage", f);
    }
  } else {
    AddEntry(solverList, "pardiso", solverId);
  }

  const std::string precondId = solStrategy->GetPrecondId();
  PrecondType pt = PRECOND_ID;
  if (NodePtr entry = FindListElementById(precondList, precondId)) {
    pt = PrecondTypeEnum.Parse(entry->GetName());
    const StorageSet P = PrecondStorageTypes(pt);
    if (!P.empty() && !P.count(s)) {
      const MatrixStorageType q = *P.begin();
      const bool acceptable = accepted.empty() || accepted.count(q);
      if (!storageDefaulted || !acceptable)
        RaiseError("Precond '" << entry->GetName() << "' can not operate on matrix with storage type '"
                   << f << "'. \nChange format to '" << StorageName(q) << "'.");
      s = q;
      f = StorageName(q);
      SetText(m, "storage", f);
    }
  } else {
    AddEntry(precondList, "Id", precondId);
  }
  // A defaulted storage that the solver or preconditioner turned into the
  // symmetric format would drop the lower half of an unsymmetric block.
  if (!blockSymmetric[0] && s == SPARSE_SYM)
    RaiseError(unsymmetric);

  if (IsDirectSingleBlock(t) && pt != NO_PRECOND && pt != PRECOND_ID)
    RaiseError(DIRECT_NEEDS_ID);
  if (t == DIAGSOLVER)
    usePatternPool = false;

  bool defaulted = false;
  ReorderingType r = ReadReorderingType(m, defaulted);
  if (OrdersItself(t, false) && defaulted)
    r = NO_REORDERING;
  SetText(m, "reordering", ReorderingTypeEnum.ToString(r));
}

void AlgebraicSys::CheckMultHarmStorage() {
  RaiseWarning("The implementation of this section is not yet finished");
  const NodePtr m = solStrategy->GetMatrixNode(0);
  const NodePtr solverList = paramNode->Get("solverList", ParamNode::INSERT);
  const NodePtr precondList = paramNode->Get("precondList", ParamNode::INSERT);
  if (m->Has("storage") && TextOf(m, "storage") != "sparseNonSym")
    RaiseError(" You probably perform a multiharmonic analysis, therefore please set nonsymmetric "
               << "storage type! ");
  if (!m->Has("storage"))
    SetText(m, "storage", "sparseNonSym");
  const std::string f = TextOf(m, "storage");
  const MatrixStorageType s = MatrixStorageTypeEnum.Parse(f);

  const std::string solverId = solStrategy->GetSolverId();
  SolverType t = PARDISO;
  if (NodePtr entry = FindListElementById(solverList, solverId)) {
    t = SolverTypeEnum.Parse(entry->GetName());
    const StorageSet A = SolverStorageTypes(t);
    if (!A.empty() && !A.count(s))
      RaiseError("Solver '" << entry->GetName() << "' can not operate on matrix with storage type '"
                 << f << "'. \nChange format to '" << StorageName(*A.begin()) << "'.");
  } else {
    AddEntry(solverList, "pardiso", solverId);
  }

  const std::string precondId = solStrategy->GetPrecondId();
  PrecondType pt = PRECOND_ID;
  if (NodePtr entry = FindListElementById(precondList, precondId)) {
    pt = PrecondTypeEnum.Parse(entry->GetName());
    const StorageSet P = PrecondStorageTypes(pt);
    if (!P.empty() && !P.count(s))
      RaiseError("Precond '" << entry->GetName() << "' can not operate on matrix with storage type '"
                 << f << "'. \nChange format to '" << StorageName(*P.begin()) << "'.");
  } else {
    AddEntry(precondList, "Id", precondId);
  }
  if (IsDirectMultHarm(t) && pt != NO_PRECOND && pt != PRECOND_ID)
    RaiseError(DIRECT_NEEDS_ID);
  if (t == DIAGSOLVER)
    usePatternPool = false;

  bool defaulted = false;
  ReorderingType r = ReadReorderingType(m, defaulted);
  if (OrdersItself(t, true) && defaulted)
    r = NO_REORDERING;
  SetText(m, "reordering", ReorderingTypeEnum.ToString(r));
}

} // namespace Tessaron
