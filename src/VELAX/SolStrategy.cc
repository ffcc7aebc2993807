/*
 * Reads the solution strategy from the parameter tree and answers queries about it.
 * GenerateSolStrategy picks the class from the name of the one child node; the constructors then
 * fetch or create the nodes below it and keep shared pointers to them. Queries read through these
 * pointers, so they see a value changed in the tree meanwhile. With two levels, SetActSolStep
 * decides which step's solver-side nodes are read.
 */
#include "VELAX/SolStrategy.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"

namespace Tessaron {

// ---------------------------------------------------------------------------
// common part
// ---------------------------------------------------------------------------

SolStrategy::SolStrategy(NodePtr strategy) : strategy_(std::move(strategy)) {
  // Read once, at construction: the size stays 0 when the setting is missing, and a later change
  // in the tree does not reach it.
  if (strategy_->Has("matrix/estimated_row_size"))
    estimatedRowSize_ = strategy_->Get("matrix/estimated_row_size")->As<UInt>();
  // This node is not hung into the strategy's tree. It must carry a storage entry, because
  // ReadStorage demands one.
  defaultMatrix_ = std::make_shared<ParamNode>(ParamNode::INSERT);
  defaultMatrix_->SetName("matrix");
  defaultMatrix_->Get("storage", ParamNode::INSERT)->SetValue(std::string("variableBlockRow"));
  defaultMatrix_->Get("reordering", ParamNode::INSERT)->SetValue(std::string("noReordering"));
}

SolStrategy::NodePtr SolStrategy::ChildOrNew(const NodePtr& parent, const std::string& name) {
  if (parent->Has(name))
    return parent->Get(name, ParamNode::MUST_EXIST);
  auto child = std::make_shared<ParamNode>(parent->GetDefaultAction());
  child->SetName(name);
  parent->AddChild(child);
  return child;
}

bool SolStrategy::ReadStaticCondensation(const NodePtr& setup) {
  bool value = false;
  setup->GetValue("staticCondensation", value, ParamNode::INSERT);
  return value;
}

bool SolStrategy::ReadPenalty(const NodePtr& setup) {
  std::string value = "elimination";
  setup->GetValue("idbcHandling", value, ParamNode::INSERT);
  return value != "elimination";
}

bool SolStrategy::ReadConditionNumber(const NodePtr& setup) {
  bool value = false;
  setup->GetValue("calcConditionNumber", value, ParamNode::INSERT);
  return value;
}

std::string SolStrategy::ReadId(const NodePtr& node) {
  std::string id = "default";
  node->GetValue("id", id, ParamNode::INSERT);
  return id;
}

MatrixStorageType SolStrategy::ReadStorage(const NodePtr& matrix) {
  std::string name;
  // Unlike the settings above, storage has no default here: the entry must exist.
  matrix->GetValue("storage", name, ParamNode::MUST_EXIST);
  return MatrixStorageTypeEnum.Parse(name);
}

// ---------------------------------------------------------------------------
// standard
// ---------------------------------------------------------------------------

SolStrategyStd::SolStrategyStd(NodePtr strategy) : SolStrategy(std::move(strategy)) {
  numSolSteps_ = 1;
  setup_ = ChildOrNew(strategy_, "setup");
  matrix_ = ChildOrNew(strategy_, "matrix");
  eigenSolver_ = ChildOrNew(strategy_, "eigenSolver");
  solver_ = ChildOrNew(strategy_, "solver");
  precond_ = ChildOrNew(strategy_, "precond");
  nonLinear_ = ChildOrNew(strategy_, "nonLinear");
  hysteretic_ = ChildOrNew(strategy_, "hysteretic");
  timeStepping_ = ChildOrNew(strategy_, "timeStepping");
}

SolStrategy::NodePtr SolStrategyStd::GetMatrixNode(UInt block) {
  // Block 1 takes the default settings only with static condensation; without it, it gets the
  // configured matrix like any other number.
  if (block == 1 && UseStaticCondensation())
    return defaultMatrix_;
  return matrix_;
}

// ---------------------------------------------------------------------------
// two levels
// ---------------------------------------------------------------------------

SolStrategyTwoLevel::SolStrategyTwoLevel(NodePtr strategy) : SolStrategy(std::move(strategy)) {
  setup_ = ChildOrNew(strategy_, "setup");
  NodePtr splitting = strategy_->Get("splitting", ParamNode::PASS);
  if (!splitting)
    splitting = ChildOrNew(strategy_, "splitting");
  for (UInt level = 1; level <= 2; ++level) {
    // Levels count from 1 in the tree and from 0 in the list: num 2 becomes levelMatrix_[1], the
    // settings of SBM block 1.
    NodePtr node = splitting->GetByVal("level", "num", level, ParamNode::INSERT);
    levelMatrix_.Push_back(node->Get("matrix", ParamNode::INSERT));
  }
  NodePtr solution = strategy_->Get("solution");
  numSolSteps_ = solution->GetNumChildren();
  // The lists grow in the same pass, so that the one index actSolStep_ fits each of them.
  for (const NodePtr& step : solution->GetChildren()) {
    eigenSolver_.Push_back(step->Get("eigenSolver", ParamNode::INSERT));
    solver_.Push_back(step->Get("solver", ParamNode::INSERT));
    precond_.Push_back(step->Get("precond", ParamNode::INSERT));
    nonLinear_.Push_back(step->Get("nonLinear", ParamNode::INSERT));
    hysteretic_.Push_back(step->Get("hysteretic", ParamNode::INSERT));
    timeStepping_.Push_back(step->Get("timeStepping", ParamNode::INSERT));
  }
  actSolStep_ = 0;
}

void SolStrategyTwoLevel::SetActSolStep(UInt step) {
  // Steps count from 1: with 3 steps, 3 is stored as index 2, while 0 and 4 are refused. Testing 0
  // also keeps the subtraction below from wrapping around.
  if (step > numSolSteps_ || step == 0)
    RaiseError("Can not set active solution step to " << step << ", as solution strategy has only "
               << numSolSteps_ << " solution steps.");
  actSolStep_ = step - 1;
}

SolStrategy::NodePtr SolStrategyTwoLevel::Step(const StdVector<NodePtr>& list) const {
  // This catches a solution node without children: the lists are then empty and even index 0 is
  // out of range.
  if (actSolStep_ >= list.GetSize())
    RaiseError("Solution strategy 'twoLevel' has no solution step " << actSolStep_ + 1);
  return list[actSolStep_];
}

SolStrategy::NodePtr SolStrategyTwoLevel::GetMatrixNode(UInt block) {
  const UInt blocks = GetNumBlocksPerFct();
  if (block >= blocks)
    RaiseError("Can not return matrix node for SBM block number " << block + 1
               << " as the system has only " << blocks << " SBM blocks.");
  // Block 2 passes the check above only with static condensation. It must leave here, since
  // levelMatrix_ has just two entries.
  if (block == 2)
    return defaultMatrix_;
  return levelMatrix_[block];
}

// ---------------------------------------------------------------------------
// factory
// ---------------------------------------------------------------------------

std::shared_ptr<SolStrategy> GenerateSolStrategy(std::shared_ptr<ParamNode> node) {
  if (!node)
    RaiseError("Pointer to element <solutionStrategy> is empty!");
  if (!node->HasChildren()) {
    // An empty element gets a standard child in the tree itself, so that GetOnlyChild finds one
    // and settings inserted later have a place to go.
    auto standard = std::make_shared<ParamNode>(node->GetDefaultAction());
    standard->SetName("standard");
    node->AddChild(standard);
  }
  std::shared_ptr<ParamNode> child = node->GetOnlyChild();
  if (child->GetName() == "standard")
    return std::make_shared<SolStrategyStd>(child);
  if (child->GetName() == "twoLevel")
    return std::make_shared<SolStrategyTwoLevel>(child);
  RaiseError("Solution strategy '" << child->GetName() << "' is not known.");
}

} // namespace Tessaron
