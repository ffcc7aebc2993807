#ifndef TESSARON_VELAX_SOLSTRATEGY_HH
#define TESSARON_VELAX_SOLSTRATEGY_HH

#include <memory>
#include <string>

#include "General/MatrixTypes.hh"
#include "General/SolverTypes.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class ParamNode;

//! The settings of the algebraic system from the solutionStrategy element:
//! Dirichlet handling, static condensation, condition number, the matrix
//! settings of every SBM block of a function and the solver, preconditioner
//! and eigensolver ids of the current solution step. Values are read from
//! the tree when asked; missing settings are inserted with their default,
//! so the tree shows every setting that was in effect.
class SolStrategy {
public:
  using NodePtr = std::shared_ptr<ParamNode>;

  explicit SolStrategy(NodePtr strategy);
  virtual ~SolStrategy() {}

  virtual UInt GetNumSolSteps() const = 0;
  //! Step counted from 1.
  virtual void SetActSolStep(UInt step) = 0;
  virtual UInt GetActSolStep() const = 0;
  virtual UInt GetNumBlocksPerFct() = 0;
  virtual bool UseStaticCondensation() = 0;
  //! True for any Dirichlet handling other than "elimination".
  virtual bool UseIDBCPenalty() = 0;
  virtual bool GetCalcConditionNumber() = 0;
  virtual NodePtr GetSetupNode() const = 0;
  //! Storage of SBM block b (0-based) of a function.
  virtual MatrixStorageType GetStorageType(UInt block) = 0;
  virtual NodePtr GetMatrixNode(UInt block) = 0;
  virtual std::string GetSolverId() = 0;
  virtual std::string GetEigenSolverId() = 0;
  virtual std::string GetPrecondId() = 0;
  virtual NodePtr GetNonLinNode() const = 0;
  virtual NodePtr GetHystereticNode() const = 0;
  virtual NodePtr GetTimeSteppingNode() const = 0;

  UInt GetEstimatedRowSize() const { return estimatedRowSize_; }
  bool IsMultiHarmonic() const { return multiHarmonic_; }
  void SetMultiHarmonic(bool multiHarmonic) { multiHarmonic_ = multiHarmonic; }
  UInt GetHarmonicCouplingWidth() const { return couplingWidth_; }
  bool IsHarmonicFullCoupling() const { return fullCoupling_; }
  void SetHarmonicCoupling(UInt width, bool full) {
    couplingWidth_ = width;
    fullCoupling_ = full;
  }
  NodePtr GetDefaultMatrixNode() const { return defaultMatrix_; }

protected:
  //! The shared queries of operations 5 to 7 on a setup node.
  static bool ReadStaticCondensation(const NodePtr& setup);
  static bool ReadPenalty(const NodePtr& setup);
  static bool ReadConditionNumber(const NodePtr& setup);
  //! id of a solver, precond or eigenSolver node, "default" when missing.
  static std::string ReadId(const NodePtr& node);
  static MatrixStorageType ReadStorage(const NodePtr& matrix);
  //! The child of that name, created and appended when missing.
  static NodePtr ChildOrNew(const NodePtr& parent, const std::string& name);

  NodePtr strategy_;
  UInt numSolSteps_ = 1;
  UInt actSolStep_ = 1;
  NodePtr defaultMatrix_;
  bool multiHarmonic_ = false;
  UInt couplingWidth_ = 0;
  bool fullCoupling_ = false;
  UInt estimatedRowSize_ = 0;
};

//! One solution step (element `standard`).
class SolStrategyStd : public SolStrategy {
public:
  explicit SolStrategyStd(NodePtr strategy);

  UInt GetNumSolSteps() const override { return 1; }
  void SetActSolStep(UInt) override {}
  UInt GetActSolStep() const override { return 1; }
  UInt GetNumBlocksPerFct() override { return UseStaticCondensation() ? 2 : 1; }
  bool UseStaticCondensation() override { return ReadStaticCondensation(setup_); }
  bool UseIDBCPenalty() override { return ReadPenalty(setup_); }
  bool GetCalcConditionNumber() override { return ReadConditionNumber(setup_); }
  NodePtr GetSetupNode() const override { return setup_; }
  MatrixStorageType GetStorageType(UInt block) override { return ReadStorage(GetMatrixNode(block)); }
  NodePtr GetMatrixNode(UInt block) override;
  std::string GetSolverId() override { return ReadId(solver_); }
  std::string GetEigenSolverId() override { return ReadId(eigenSolver_); }
  std::string GetPrecondId() override { return ReadId(precond_); }
  NodePtr GetNonLinNode() const override { return nonLinear_; }
  NodePtr GetHystereticNode() const override { return hysteretic_; }
  NodePtr GetTimeSteppingNode() const override { return nullptr; }

private:
  NodePtr setup_, matrix_, eigenSolver_, solver_, precond_, nonLinear_, hysteretic_, timeStepping_;
};

//! Two matrix levels and a list of solution steps, one of them active
//! (element `twoLevel`).
class SolStrategyTwoLevel : public SolStrategy {
public:
  explicit SolStrategyTwoLevel(NodePtr strategy);

  UInt GetNumSolSteps() const override { return numSolSteps_; }
  void SetActSolStep(UInt step) override;
  UInt GetActSolStep() const override { return actSolStep_ + 1; }
  UInt GetNumBlocksPerFct() override { return UseStaticCondensation() ? 3 : 2; }
  bool UseStaticCondensation() override { return ReadStaticCondensation(setup_); }
  bool UseIDBCPenalty() override { return ReadPenalty(setup_); }
  bool GetCalcConditionNumber() override { return ReadConditionNumber(setup_); }
  NodePtr GetSetupNode() const override { return setup_; }
  MatrixStorageType GetStorageType(UInt block) override { return ReadStorage(GetMatrixNode(block)); }
  NodePtr GetMatrixNode(UInt block) override;
  std::string GetSolverId() override { return ReadId(Step(solver_)); }
  std::string GetEigenSolverId() override { return ReadId(Step(eigenSolver_)); }
  std::string GetPrecondId() override { return ReadId(Step(precond_)); }
  NodePtr GetNonLinNode() const override { return Step(nonLinear_); }
  NodePtr GetHystereticNode() const override { return Step(hysteretic_); }
  NodePtr GetTimeSteppingNode() const override { return nullptr; }

private:
  //! The active step's node of a per-step list.
  NodePtr Step(const StdVector<NodePtr>& list) const;

  NodePtr setup_;
  StdVector<NodePtr> levelMatrix_;
  StdVector<NodePtr> eigenSolver_, solver_, precond_, nonLinear_, hysteretic_, timeStepping_;
};

//! The strategy of the one child of the solutionStrategy node (a standard
//! one when it has none).
std::shared_ptr<SolStrategy> GenerateSolStrategy(std::shared_ptr<ParamNode> node);

} // namespace Tessaron

#endif
