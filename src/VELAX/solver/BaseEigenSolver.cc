/*
 * Holds what concrete eigensolvers share: problem classification, mode scaling and timers.
 * SetProblemType gets the entry and storage kind from ClassifyMatrix and keeps the resulting
 * number in problemType, which later matrices must match. NormalizeMode and InitTimers do not
 * depend on that state.
 */
#include "VELAX/solver/BaseEigenSolver.hh"

#include <cmath>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "MatVec/BaseMatrix.hh"
#include "Utils/Timer.hh"
#include "VELAX/SolStrategy.hh"

namespace Tessaron {

BaseEigenSolver::BaseEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                 ParamPtr solvers, ParamPtr preconds, ParamPtr info)
    : strategy(std::move(strat)), xml(std::move(xmlNode)), solverList(std::move(solvers)),
      precondList(std::move(preconds)), infoNode(std::move(info)) {}

BaseEigenSolver::~BaseEigenSolver() = default;

void BaseEigenSolver::ClassifyMatrix(bool& isReal, bool& isSymmetric, const BaseMatrix& mat) {
  const MatrixStorageType storage = mat.GetStorageType();
  if (storage != SPARSE_SYM && storage != SPARSE_NON_SYM)
    RaiseError("storage type" << int(storage) << " not handeled");
  const MatrixEntryType entry = mat.GetEntryType();
  if (entry != DOUBLE && entry != COMPLEX)
    RaiseError("Matrix should be DOUBLE or COMPLEX");
  // Both flags are written only once storage and entry type have passed, so a refused matrix
  // leaves the caller's values alone.
  isSymmetric = storage == SPARSE_SYM;
  isReal = entry == DOUBLE;
}

void BaseEigenSolver::SetProblemType(const BaseMatrix& mat, bool isHermitian) {
  bool isReal = false, isSymmetric = false;
  ClassifyMatrix(isReal, isSymmetric, mat);
  int type = 0;
  if (isReal) {
    type = isSymmetric ? 1 : 2;
    // Only a warning: the matrix keeps type 1 or 2 and the flag has no further effect.
    if (isHermitian)
      RaiseWarning("isHermitian=true does not make sense for a real matrix");
  } else if (isHermitian) {
    if (!isSymmetric)
      RaiseError("non-symmetric matrix storage used for hermitian EVP -> Use symmetric matrix "
                 "storage");
    type = 4;
  } else {
    type = isSymmetric ? 3 : 5;
  }
  // 0 means not fixed yet. After a real symmetric matrix (1), a real general one (2) is refused,
  // while another real symmetric one passes.
  if (problemType != 0 && problemType != type)
    RaiseError("cannot change eigen problem type");
  problemType = type;
}

void BaseEigenSolver::NormalizeMode(Vector<Complex>& mode, ModeNormalization type) {
  double divisor = 1.0;
  if (type == 1) {
    UInt index = 0;
    // MaxAbs yields the entry itself, so its modulus is taken next: (3+4i, 1) is divided by 5,
    // which keeps the phase. An empty mode gets divisor 1.
    const Complex largest = mode.GetSize() > 0 ? mode.MaxAbs(index) : Complex(1.0);
    divisor = std::hypot(largest.real(), largest.imag());
  } else if (type == 2) {
    divisor = mode.NormL2();
  } else if (type != 0) {
    RaiseError("ModeNormalization not known");
  }
  mode.ScalarDiv(divisor);
}

void BaseEigenSolver::InitTimers() {
  // eigenSolverType must be set before this call, since it names both timer nodes.
  const std::string& name = EigenSolverTypeEnum.ToString(eigenSolverType);
  ParamPtr summary = infoNode->Get("summary");
  setupTimer = summary->Get("setup_" + name + "/timer")->AsTimer();
  solveTimer = summary->Get("solve_" + name + "/timer")->AsTimer();
}

} // namespace Tessaron
