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

[[noreturn]] void RefuseStorage(const char* what, const std::string& name, const std::string& f,
                                MatrixStorageType proposal) {
  RaiseError(what << " '" << name << "' can not operate on matrix with storage type '" << f
             << "'. \nChange format to '" << StorageName(proposal) << "'.");
}

//! The solver entry of id, or null after adding a pardiso entry for it;
//! t and accepted become its kind and the storage types it takes.
NodePtr SolverEntry(const NodePtr& list, const std::string& id, SolverType& t, StorageSet& accepted) {
  NodePtr entry = FindListElementById(list, id);
  if (!entry) {
    t = PARDISO;
    accepted.clear();
    AddEntry(list, "pardiso", id);
    return nullptr;
  }
  t = SolverTypeEnum.Parse(entry->GetName());
  accepted = SolverStorageTypes(t);
  return entry;
}

//! The same for the preconditioner, an Id entry when missing.
NodePtr PrecondEntry(const NodePtr& list, const std::string& id, PrecondType& pt,
                     StorageSet& accepted) {
  NodePtr entry = FindListElementById(list, id);
  if (!entry) {
    pt = PRECOND_ID;
    accepted.clear();
    AddEntry(list, "Id", id);
    return nullptr;
  }
  pt = PrecondTypeEnum.Parse(entry->GetName());
  accepted = PrecondStorageTypes(pt);
  return entry;
}

//! The checks after storage: direct solvers take only the identity, the
//! diagonal solver no pooled patterns, and a defaulted reordering is
//! dropped for solvers that order themselves.
void FinishCheck(const NodePtr& m, SolverType t, PrecondType pt, bool multHarm, bool& usePool) {
  const bool direct = multHarm ? IsDirectMultHarm(t) : IsDirectSingleBlock(t);
  if (direct && pt != NO_PRECOND && pt != PRECOND_ID)
    RaiseError(DIRECT_NEEDS_ID);
  if (t == DIAGSOLVER)
    usePool = false;
  bool defaulted = false;
  ReorderingType r = AlgebraicSys::ReadReorderingType(m, defaulted);
  if (OrdersItself(t, multHarm) && defaulted)
    r = NO_REORDERING;
  SetText(m, "reordering", ReorderingTypeEnum.ToString(r));
}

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

  SolverType t;
  StorageSet accepted;
  if (NodePtr entry = SolverEntry(solverList, solStrategy->GetSolverId(), t, accepted)) {
    if (!accepted.empty() && !accepted.count(s)) {
      if (!storageDefaulted)
        RefuseStorage("Solver", entry->GetName(), f, *accepted.begin());
      s = *accepted.begin();
      f = StorageName(s);
      SetText(m, "storage", f);
    }
  }
  PrecondType pt;
  StorageSet P;
  if (NodePtr entry = PrecondEntry(precondList, solStrategy->GetPrecondId(), pt, P)) {
    if (!P.empty() && !P.count(s)) {
      const MatrixStorageType q = *P.begin();
      if (!storageDefaulted || !(accepted.empty() || accepted.count(q)))
        RefuseStorage("Precond", entry->GetName(), f, q);
      s = q;
      f = StorageName(q);
      SetText(m, "storage", f);
    }
  }
  // A defaulted storage that the solver or preconditioner turned into the
  // symmetric format would drop the lower half of an unsymmetric block.
  if (!blockSymmetric[0] && s == SPARSE_SYM)
    RaiseError(unsymmetric);
  FinishCheck(m, t, pt, false, usePatternPool);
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

  SolverType t;
  StorageSet A, P;
  if (NodePtr entry = SolverEntry(solverList, solStrategy->GetSolverId(), t, A))
    if (!A.empty() && !A.count(s))
      RefuseStorage("Solver", entry->GetName(), f, *A.begin());
  PrecondType pt;
  if (NodePtr entry = PrecondEntry(precondList, solStrategy->GetPrecondId(), pt, P))
    if (!P.empty() && !P.count(s))
      RefuseStorage("Precond", entry->GetName(), f, *P.begin());
  FinishCheck(m, t, pt, true, usePatternPool);
}

} // namespace Tessaron
