/*
 * Turns the XML settings of a PARDISO solver into the arguments held in call_, runs the
 * factorisation and records its cost in the information tree. Setup first hands the matrix over,
 * then derives the matrix type, loads the library's defaults if an analysis is due, lays the
 * user's settings over them and factorises. Solve uses the factors and the matrix arrays that
 * call_ borrowed, so a completed Setup must come first and the matrix must still exist.
 */
#include "VELAX/external/pardiso/PardisoSolver.hh"

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! The settings of the multilevel iterative mode and their defaults, in the
//! order of dparm.
struct IterativeSetting {
  const char* key;
  double def;
};
constexpr IterativeSetting ITERATIVE_SETTINGS[] = {
    {"maxIter", 300.0},        {"tol", 1e-6},           {"coarseGridDim", 1e-6},
    {"maxNumGridLevels", 10.0}, {"incompFacDropVal", 0.01}, {"schurcompDropVal", 5e-5},
    {"maxNumFillIn", 10.0},    {"invBoundIncompFac", 500.0}, {"maxNumStagnationSteps", 25.0},
};

// Without program options the output counts as not detailed.
bool Detailed() { return programOptions && programOptions->IsDetailed(); }

} // namespace

template <class T>
PardisoSolver<T>::PardisoSolver(ParamPtr xmlNode, ParamPtr info) : call_("PardisoSolver") {
  xml = std::move(xmlNode);
  infoNode = PrecondInfoChild(info, "pardiso");
  // Any type other than "direct" counts as iterative.
  isIterative = Setting("type", std::string("direct")) != "direct";
  loggingPerformance = Setting("loggingPerformance", false);
  std::string rule = "relNormRes0";
  if (xml)
    xml->Get("stoppingRule", ParamNode::INSERT)->GetValue("type", rule, ParamNode::INSERT);
  if (isIterative && rule != "relNormRes0")
    RaiseWarning("The iterative solver in PARDISO only supports relative residual minimization as "
                 "stopping rule");
  // The numbers are the values that SetTransposeMode writes to iparm[11], so "transpose" is 2 and
  // "conjugate-transpose" is 1.
  adjointTypes.Add(0, "no");
  adjointTypes.Add(2, "transpose");
  adjointTypes.Add(1, "conjugate-transpose");
}

template <class T>
PardisoSolver<T>::~PardisoSolver() = default;

// Any mode other than 1 or 2 becomes 0, the plain system.
template <class T>
void PardisoSolver<T>::SetTransposeMode(int mode) {
  call_.iparm[11] = mode == 1 || mode == 2 ? mode : 0;
}

// Runs after BeginSetup, which sets storageType, and before InitHandle, which needs mtype. posDef
// goes back to the caller because ReadSolveSettings needs it too.
template <class T>
void PardisoSolver<T>::ReadMatrixSettings(bool& posDef) {
  posDef = Setting("posDef", false);
  const bool hermitian = Setting("hermitean", false);
  const bool symStruct = Setting("symStruct", false);
  infoNode->Get("hermitean", ParamNode::INSERT)->SetValue(hermitian);
  infoNode->Get("symStruct", ParamNode::INSERT)->SetValue(symStruct);
  infoNode->Get("symmetric", ParamNode::INSERT)->SetValue(call_.storageType == SPARSE_SYM);
  infoNode->Get("posDef", ParamNode::INSERT)->SetValue(posDef);
  call_.ChooseMatrixType(posDef, hermitian, symStruct);
  infoNode->Get("pardiso_matrix", ParamNode::INSERT)->SetValue(call_.mtype);
  infoNode->Get("solver", ParamNode::INSERT)->SetValue(std::string(isIterative ? "iterative" : "direct"));
  if (isIterative && (call_.mtype == 11 || call_.mtype == 13))
    RaisePlainError("The iterative pardiso solver just supports symmetric matrices!");
  // Entry i of the table lands in dparm[i]: without a "tol" setting dparm[1] becomes 1e-6.
  for (std::size_t i = 0; i < std::size(ITERATIVE_SETTINGS); ++i)
    call_.dparm[UInt(i)] = Setting(ITERATIVE_SETTINGS[i].key, ITERATIVE_SETTINGS[i].def);
}

template <class T>
void PardisoSolver<T>::ReadSolveSettings(bool posDef) {
  StdVector<int>& iparm = call_.iparm;
  iparm[0] = 1;
  call_.SetOrdering(ReorderingTypeEnum.Parse(Setting("ordering", std::string("nestedDissection"))));
  const bool stats = Setting("stats", false);
  // The value -1 in iparm[17] and iparm[18] asks the library for the number of factor entries and
  // of operations. It writes the counts into the same places, so the request is renewed at every
  // set-up.
  iparm[18] = stats ? -1 : 0;
  iparm[17] = -1;
  call_.SetFixedParameters(posDef);
  std::string adjoint = Setting("adjoint", std::string());
  SetTransposeMode(adjointTypes.Parse(adjoint.empty() ? "no" : adjoint));
  // SetFixedParameters sets msglvl to 0, so this has to come after it.
  call_.msglvl = stats ? 1 : 0;
  if (xml && xml->Has("outOfCore")) {
    int outOfCore = 0;
    xml->GetValue("outOfCore", outOfCore, ParamNode::MUST_EXIST);
    iparm[59] = outOfCore;
  }
  // An iterative set-up ends here at the latest and does not reach Factorise.
  if (isIterative)
    RaiseError("This Dorvane executable has been linked to a PARDISO 3.x library.\n"
               << "PARDISO implements iterative solvers since version 4.0.\n"
               << "To get iterative solvers you should switch VRT_PARDISO to VORTEL.");
  if (xml && xml->Has("IterRefineSteps")) {
    int steps = 0;
    xml->GetValue("IterRefineSteps", steps, ParamNode::MUST_EXIST);
    if (steps < 0)
      RaiseError("PardisoSolver: IterRefineSteps must not be negative, but is " << steps);
    iparm[7] = steps;
  }
  // The two nonsymmetric types always get refinement: 0 becomes 10, also when IterRefineSteps
  // asked for 0.
  if (iparm[7] == 0 && (call_.mtype == 11 || call_.mtype == 13))
    iparm[7] = 10;
}

template <class T>
void PardisoSolver<T>::Setup(BaseMatrix& sysMat) {
  const bool analyse = call_.BeginSetup(sysMat);
  bool posDef = false;
  ReadMatrixSettings(posDef);
  // Only for an analysis, when BeginSetup has already given back what the handle held. The
  // defaults go into iparm, so the user's settings must follow.
  if (analyse)
    call_.InitHandle();
  ReadSolveSettings(posDef);
  // Made after the settings are read, since only the phases need indices from 1. Its destructor
  // restores the matrix also when Factorise raises.
  typename PardisoCall<T>::IndexShift shift(call_);
  Factorise(analyse);
  // BeginSetup clears this flag before an analysis, so if that analysis fails the flag stays false
  // and Solve refuses.
  call_.factorised = true;
}

template <class T>
void PardisoSolver<T>::Factorise(bool analyse) {
  const StdVector<int>& iparm = call_.iparm;
  ParamNode::SharedPtr process = infoNode->Get("process", ParamNode::INSERT);
  process->SetComment("memory in KB");
  // Detailed output appends a record for each set-up; otherwise one record is overwritten.
  ParamNode::SharedPtr record = process->Get("call", Detailed() ? ParamNode::APPEND : ParamNode::INSERT);
  record->Get("number", ParamNode::INSERT)->SetValue(call_.numericTimer.GetCalls());
  ParamNode::SharedPtr setupSummary = infoNode->Get("summary/setup", ParamNode::INSERT);
  if (analyse) {
    // The timer node is fetched once and used again by later set-ups.
    if (!analysisTimer_)
      analysisTimer_ = setupSummary->Get("symbfact/timer", ParamNode::INSERT)->AsTimer(solverSetupTimer.get());
    call_.Analyse(analysisTimer_.get());
    record->Get("symbfact/cpu", ParamNode::INSERT)->SetValue(call_.symbolicTimer.GetCPUTime());
    record->Get("symbfact/wall", ParamNode::INSERT)->SetValue(call_.symbolicTimer.GetWallTime());
  }
  if (!factorisationTimer_)
    factorisationTimer_ = setupSummary->Get("numfact/timer", ParamNode::INSERT)->AsTimer(solverSetupTimer.get());
  call_.FactoriseNumerically(factorisationTimer_.get());
  record->Get("numfact/cpu", ParamNode::INSERT)->SetValue(call_.numericTimer.GetCPUTime());
  record->Get("numfact/wall", ParamNode::INSERT)->SetValue(call_.numericTimer.GetWallTime());
  record->Get("symbfact/peakMem", ParamNode::INSERT)->SetValue(iparm[14]);
  record->Get("symbfact/permanentMem", ParamNode::INSERT)->SetValue(iparm[15]);
  record->Get("numfact/peakMem", ParamNode::INSERT)->SetValue(iparm[16]);
  const double factorEntries = iparm[17];
  // The library counts in millions: 250 in iparm[18] is 2.5e8 operations. Zero or a negative value
  // means no count, and no flops entry is written.
  const double flops = iparm[18] > 0 ? iparm[18] * 1e6 : 0.0;
  // For example, 5000 factor entries over 1000 stored ones give a fill factor of 5.
  if (factorEntries > 0 && call_.nnz > 0)
    record->Get("fillFactor", ParamNode::INSERT)->SetValue(factorEntries / call_.nnz);
  // KB to MB: 2048 in iparm[15] and 6144 in iparm[16] give 8.
  const double memoryMB = (double(iparm[15]) + double(iparm[16])) / 1024.0;
  record->Get("memoryMB", ParamNode::INSERT)
      ->SetValue(WarnFactorisationCost(factorEntries, IsComplexV<T>, flops, memoryMB));
  if (flops > 0)
    record->Get("flops", ParamNode::INSERT)->SetValue(flops);
}

// The matrix argument is not read; the arrays borrowed in Setup are used.
template <class T>
void PardisoSolver<T>::Solve(const BaseMatrix&, const BaseVector& rhs, BaseVector& sol) {
  call_.Solve(rhs, sol);
  const int limit = call_.iparm[7];
  // iparm[6] holds the refinement steps done: with a limit of 10, ten steps give the hint and nine
  // do not. A limit of 0 is left out because 0 steps would always match it.
  if (!isIterative && limit >= 1 && call_.iparm[6] == limit)
    infoNode->Get("refinement/hint", ParamNode::INSERT)
        ->SetValue("PARDISO reached the maximum number of iterative refinement steps (" +
                   std::to_string(limit) + ") probably the tolerance is too small.");
}

template class PardisoSolver<Double>;
template class PardisoSolver<Complex>;

} // namespace Tessaron
