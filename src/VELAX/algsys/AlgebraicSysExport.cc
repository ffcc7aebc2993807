// Export of the linear system for outside tools, as the strategy's
// exportLinSys settings choose: matrices and the preconditioner at set-up,
// the right-hand side and initial guess before the solve, the solution
// after it.

#include <memory>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/precond/BasePrecond.hh"

namespace Tessaron {

namespace {

// One row ties a settings flag to the matrix type it exports and to the ending of the file name.
struct MatrixExport {
  const char* key;
  FEMatrixType type;
  const char* suffix;
};

// ExportLinSys walks this table, so a further matrix type needs only a row here. With the base
// "plate", the flag "mass" gives "plate_mass".
const MatrixExport MATRIX_EXPORTS[] = {
    {"system", SYSTEM, "_sys"},
    {"stiffness", STIFFNESS, "_stiffness"},
    {"geometric_stiffness", GEOMETRIC_STIFFNESS, "_geometric_stiffness"},
    {"stiffness_update", STIFFNESS_UPDATE, "_stiffness_update"},
    {"damping", DAMPING, "_damping"},
    {"damping_update", DAMPING_UPDATE, "_damping_update"},
    {"mass", MASS, "_mass"},
    {"mass_update", MASS_UPDATE, "_mass_update"},
    {"auxiliary", AUXILIARY, "_aux"},
};

//! A flag of the settings, looked up with the node's default action.
bool Flag(const std::shared_ptr<ParamNode>& settings, const char* key) {
  bool value = false;
  settings->GetValue(key, value);
  return value;
}

MatrixOutputFormat Format(const std::shared_ptr<ParamNode>& settings, const char* key) {
  std::string name;
  settings->GetValue(key, name);
  return MatrixOutputFormatEnum.Parse(name);
}

} // namespace

// The name starts from baseName, or the simulation name if that setting is absent, and gains the
// driver's position: "plate" at position "2" becomes "plate_2".
std::string AlgebraicSys::ExportBaseName(const NodePtr& settings) const {
  std::string base;
  if (settings->Has("baseName"))
    base = settings->Get("baseName")->As<std::string>();
  else if (programOptions)
    base = programOptions->GetSimName();
  // Must come before the position is appended, which would hide an empty base. A baseName that is
  // present but empty also ends here, without falling back to the simulation name.
  if (base.empty())
    RaiseError("AlgebraicSys::ExportLinSys: exportLinSys has no 'baseName' and there is no "
               << "simulation name to take instead");
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  const std::string position = driver ? driver->GetAnalysisId().ToString(true) : std::string();
  if (!position.empty())
    base += "_" + position;
  return base;
}

// SetupSolver calls this with atSetup, and Solve calls it twice. Its beforeSolve call comes after
// the Dirichlet terms and the condensation have changed rhs, so the exported vector includes both.
void AlgebraicSys::ExportLinSys(bool atSetup, bool beforeSolve, bool afterSolve) {
  const NodePtr strategy = paramNode->Get("solutionStrategy", ParamNode::INSERT)->GetOnlyChild();
  // Leaving before the name is built means a missing base name raises an error only if an export
  // is configured.
  if (!strategy->Has("exportLinSys"))
    return;
  const NodePtr settings = strategy->Get("exportLinSys");
  const std::string base = ExportBaseName(settings);
  const MatrixOutputFormat matFormat = Format(settings, "format");
  const MatrixOutputFormat vecFormat = Format(settings, "vecFormat");
  if (atSetup) {
    if (Flag(settings, "precond") && precond) {
      // The preconditioner writes into the matrix it is given, so it gets a separate object built
      // from the system matrix, not the system matrix itself.
      std::unique_ptr<SBM_Matrix> copy(new SBM_Matrix(*feMatrices[SYSTEM]));
      if (solveOnFirstBlock)
        precond->Export(*copy->GetPointer(0, 0));
      else
        precond->Export(*copy);
      copy->Export(base + "_precond", matFormat, "");
    }
    for (const MatrixExport& entry : MATRIX_EXPORTS) {
      // A null matrix is skipped silently, even if its flag is set.
      const SBM_Matrix* mat = GetMatrix(entry.type);
      if (Flag(settings, entry.key) && mat)
        mat->Export(base + entry.suffix, matFormat, "");
    }
  }
  if (beforeSolve) {
    if (Flag(settings, "rhs"))
      rhs->Export(base + "_rhs", vecFormat);
    // The same vector is written here and after the solve; only the moment of the call makes it
    // the guess or the solution.
    if (Flag(settings, "initialGuess"))
      sol->Export(base + "_intial_guess", vecFormat);
  }
  if (afterSolve && Flag(settings, "solution"))
    sol->Export(base + "_sol", vecFormat);
}

} // namespace Tessaron
