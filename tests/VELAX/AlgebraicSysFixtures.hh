#ifndef TESSARON_TESTS_VELAX_ALGEBRAICSYSFIXTURES_HH
#define TESSARON_TESTS_VELAX_ALGEBRAICSYSFIXTURES_HH

// Parameter trees, a domain with an analysis-driver double and one-function
// systems for the algebraic-system tests.

#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "VELAX/algsys/AlgebraicSys.hh"
#include "VELAX/SolStrategy.hh"
#include "support/StartupTables.hh"

namespace Tessaron::Test {

using NodePtr = std::shared_ptr<ParamNode>;

//! A tree node that inserts missing children, as trees built in code do.
inline NodePtr Node(const std::string& name) {
  auto node = std::make_shared<ParamNode>(ParamNode::INSERT);
  node->SetName(name);
  return node;
}

//! The settings of one system: solver and preconditioner kinds (empty for
//! no list entry), Dirichlet handling, static condensation, storage and
//! reordering ("" leaves them unset).
struct SysSettings {
  std::string solver = "cg";
  std::string precond = "Id";
  bool penalty = false;
  bool condensation = false;
  std::string storage;
  std::string reordering;
  //! Base name of the linear-system export of system, rhs and solution.
  std::string exportBase;
  double tol = 1e-14;
  int maxIter = 2000;
};

//! The parameter node of an equation with these settings.
inline NodePtr ParamTree(const SysSettings& s) {
  NodePtr param = Node("pde");
  NodePtr standard = param->Get("solutionStrategy")->Get("standard");
  NodePtr setup = standard->Get("setup");
  setup->Get("idbcHandling")->SetValue(std::string(s.penalty ? "penalty" : "elimination"));
  setup->Get("staticCondensation")->SetValue(s.condensation);
  if (!s.storage.empty())
    standard->Get("matrix/storage")->SetValue(s.storage);
  if (!s.reordering.empty())
    standard->Get("matrix/reordering")->SetValue(s.reordering);
  if (!s.exportBase.empty()) {
    NodePtr e = standard->Get("exportLinSys");
    e->Get("baseName")->SetValue(s.exportBase);
    e->Get("format")->SetValue(std::string("matrix-market"));
    e->Get("vecFormat")->SetValue(std::string("matrix-market"));
    for (const char* key : {"system", "rhs", "solution"})
      e->Get(key)->SetValue(true);
  }
  if (!s.solver.empty()) {
    NodePtr solver = param->Get("solverList")->Get(s.solver, ParamNode::APPEND);
    solver->Get("id")->SetValue(std::string("default"));
    solver->Get("tol")->SetValue(s.tol);
    solver->Get("maxIter")->SetValue(s.maxIter);
  }
  if (!s.precond.empty())
    param->Get("precondList")->Get(s.precond, ParamNode::APPEND)->Get("id")->SetValue(std::string("default"));
  return param;
}

//! An analysis driver with a fixed position, an optional wave vector and
//! numHarmonics harmonic blocks (harmonic h in block numHarmonics / 2 + h).
class DriverDouble : public BaseDriver {
public:
  AnalysisId position;
  bool hasWaveVector = false;
  Vector<double> waveVector;
  UInt numHarmonics = 0;
  bool fullCoupling = false;

  AnalysisId GetAnalysisId() const override { return position; }
  bool HasWaveVector() const override { return hasWaveVector; }
  const Vector<double>& GetWaveVector() const override { return waveVector; }
  UInt GetNumHarmonicBlocks() const override { return numHarmonics; }
  UInt GetHarmonicBlock(int h) const override { return UInt(int(numHarmonics / 2) + h); }
  bool IsFullHarmonicCoupling() const override { return fullCoupling; }
};

//! The process's domain for the life of the object, with the driver.
struct ScopedDomain {
  DriverDouble driver;
  Domain dom{Node("info")};
  ScopedDomain() { dom.SetDriver(&driver); }
};

//! The start-up tables and a new system over the settings.
inline std::unique_ptr<AlgebraicSys> NewSys(const SysSettings& s, NodePtr& param, NodePtr& info,
                                            bool complexVectors = false, bool multHarm = false) {
  InitStartupTables();
  param = ParamTree(s);
  info = Node("info");
  return std::make_unique<AlgebraicSys>(param, info, complexVectors, multHarm);
}

//! A one-function, one-block system of numEqns equations, the first
//! lastFree free, registered up to FinishRegistration.
inline std::unique_ptr<AlgebraicSys> OneFunction(const SysSettings& s, UInt numEqns, UInt lastFree,
                                                 NodePtr& param, NodePtr& info) {
  auto sys = NewSys(s, param, info);
  sys->Init(1, false);
  sys->RegisterFct("u");
  sys->SetFctNumEqns(0, numEqns, lastFree);
  std::set<int> all;
  for (UInt e = 1; e <= numEqns; ++e)
    all.insert(int(e));
  sys->DefineSBMBlock({{0, all}}, false);
  sys->FinishRegistration();
  return sys;
}

} // namespace Tessaron::Test

#endif
