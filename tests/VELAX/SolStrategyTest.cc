// Solution strategies: defaults written back, block matrix settings, steps.

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "VELAX/SolStrategy.hh"
#include "support/ErrorMessage.hh"
#include "support/StartupTables.hh"

namespace Tessaron {
namespace {

using Node = std::shared_ptr<ParamNode>;
using Tessaron::Test::ErrorOf;

// The start-up tables are set up before any node is made. The root carries MUST_EXIST, so tests
// that prepare children have to pass INSERT or APPEND themselves, and a later plain Get finds only
// what a test or the factory has put there.
Node StrategyNode() {
  Tessaron::Test::InitStartupTables();
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST);
  node->SetName("solutionStrategy");
  return node;
}

// Names come back in tree order and with repeats, so one comparison checks the order, the number
// and the absence of extra children.
std::vector<std::string> ChildNames(const Node& node) {
  std::vector<std::string> names;
  for (const Node& child : node->GetChildren())
    names.push_back(child->GetName());
  return names;
}

TEST(SolStrategy, EmptyElementBecomesAStandardStrategyWithItsDefaults) {
  Node root = StrategyNode();
  // The factory fills the tree it is handed, which is why the checks below read root again after
  // the call.
  auto strategy = GenerateSolStrategy(root);
  ASSERT_EQ(ChildNames(root), std::vector<std::string>{"standard"});
  Node standard = root->Get("standard");
  EXPECT_EQ(ChildNames(standard),
            (std::vector<std::string>{"setup", "matrix", "eigenSolver", "solver", "precond",
                                      "nonLinear", "hysteretic", "timeStepping"}));
  EXPECT_FALSE(strategy->UseIDBCPenalty());
  EXPECT_FALSE(strategy->UseStaticCondensation());
  EXPECT_FALSE(strategy->GetCalcConditionNumber());
  EXPECT_EQ(strategy->GetSolverId(), "default");
  EXPECT_EQ(strategy->GetPrecondId(), "default");
  EXPECT_EQ(strategy->GetEigenSolverId(), "default");
  // Reading the tree as well as the getters shows that the defaults were written back and are not
  // just held in the object.
  EXPECT_EQ(standard->Get("setup/idbcHandling")->As<std::string>(), "elimination");
  EXPECT_FALSE(standard->Get("setup/staticCondensation")->As<bool>());
  EXPECT_FALSE(standard->Get("setup/calcConditionNumber")->As<bool>());
  EXPECT_EQ(standard->Get("solver/id")->As<std::string>(), "default");
  EXPECT_EQ(standard->Get("eigenSolver/id")->As<std::string>(), "default");
  EXPECT_EQ(strategy->GetNumBlocksPerFct(), 1u);
  EXPECT_EQ(strategy->GetEstimatedRowSize(), 0u);
  // The timeStepping child exists by now, yet its getter gives null, so callers have to test the
  // result. The nonLinear getter hands out the very node in the tree.
  EXPECT_EQ(strategy->GetTimeSteppingNode(), nullptr);
  EXPECT_EQ(strategy->GetNonLinNode(), standard->Get("nonLinear"));
}

TEST(SolStrategy, StandardBlocksAndStaticCondensation) {
  Node root = StrategyNode();
  Node standard = root->Get("standard", ParamNode::INSERT);
  standard->Get("setup/idbcHandling", ParamNode::INSERT)->SetValue(std::string("penalty"));
  // Static condensation adds a second block per function: the count is 1 without it, as in the
  // test before, and 2 here.
  standard->Get("setup/staticCondensation", ParamNode::INSERT)->SetValue(std::string("yes"));
  standard->Get("matrix/estimated_row_size", ParamNode::INSERT)->SetValue(std::string("27"));
  auto strategy = GenerateSolStrategy(root);
  EXPECT_TRUE(strategy->UseIDBCPenalty());
  EXPECT_EQ(strategy->GetNumBlocksPerFct(), 2u);
  EXPECT_EQ(strategy->GetEstimatedRowSize(), 27u);
  EXPECT_EQ(strategy->GetMatrixNode(1), strategy->GetDefaultMatrixNode());
  EXPECT_EQ(strategy->GetStorageType(1), VARIABLE_BLOCK_ROW);
  EXPECT_EQ(strategy->GetMatrixNode(0), standard->Get("matrix"));
  // The standard strategy does not check the block number: 5 of 2 blocks still gives the common
  // matrix node. Block 1, the condensed one, is the exception. The two-level strategy refuses such
  // a number.
  EXPECT_EQ(strategy->GetMatrixNode(5), standard->Get("matrix"));
  // No default is written for storage, so asking too early raises. The value is looked up at each
  // call, so the edits below take effect on the existing strategy.
  EXPECT_EQ(ErrorOf([&] { strategy->GetStorageType(0); }), "element 'matrix' has no child 'storage'");
  standard->Get("matrix/storage", ParamNode::INSERT)->SetValue(std::string("sparseSym"));
  EXPECT_EQ(strategy->GetStorageType(0), SPARSE_SYM);
  standard->Get("matrix/storage")->SetValue(std::string("dense"));
  EXPECT_EQ(ErrorOf([&] { strategy->GetStorageType(0); }),
            "There is no enum key 'dense' for 'MatrixStorageTypeEnum'");
}

TEST(SolStrategy, TwoLevelStepsAndBlocks) {
  Node root = StrategyNode();
  Node twoLevel = root->Get("twoLevel", ParamNode::INSERT);
  Node solution = twoLevel->Get("solution", ParamNode::INSERT);
  // APPEND makes a new step element each round, giving s1, s2 and s3 in order.
  for (int k = 1; k <= 3; ++k)
    solution->Get("step", ParamNode::APPEND)->Get("solver/id", ParamNode::INSERT)
        ->SetValue("s" + std::to_string(k));
  auto strategy = GenerateSolStrategy(root);
  EXPECT_EQ(strategy->GetNumSolSteps(), 3u);
  EXPECT_EQ(strategy->GetActSolStep(), 1u);
  EXPECT_EQ(strategy->GetSolverId(), "s1");
  strategy->SetActSolStep(3);
  EXPECT_EQ(strategy->GetActSolStep(), 3u);
  EXPECT_EQ(strategy->GetSolverId(), "s3");
  // Steps count from 1, so 3 is the last valid one and 4 raises.
  EXPECT_EQ(ErrorOf([&] { strategy->SetActSolStep(4); }),
            "Can not set active solution step to 4, as solution strategy has only 3 solution steps.");
  EXPECT_EQ(strategy->GetNumBlocksPerFct(), 2u);
  // The argument counts from 0 but the message from 1, so index 2 is reported as block number 3.
  EXPECT_EQ(ErrorOf([&] { strategy->GetMatrixNode(2); }),
            "Can not return matrix node for SBM block number 3 as the system has only 2 SBM blocks.");
  // Block index 1 belongs to the level whose num is 2. The factory has created that level, as the
  // test never inserts it.
  Node level2 = twoLevel->Get("splitting")->GetByVal("level", "num", 2u, ParamNode::MUST_EXIST);
  EXPECT_EQ(strategy->GetMatrixNode(1), level2->Get("matrix"));
  // Switching condensation on after construction still counts: index 2, refused a moment ago, now
  // names the extra block and gets the default matrix node.
  twoLevel->Get("setup/staticCondensation")->SetValue(true);
  EXPECT_EQ(strategy->GetMatrixNode(2), strategy->GetDefaultMatrixNode());
}

TEST(SolStrategy, FactoryRefusals) {
  EXPECT_EQ(ErrorOf([] { GenerateSolStrategy(nullptr); }), "Pointer to element <solutionStrategy> is empty!");
  Node unknown = StrategyNode();
  unknown->Get("threeLevel", ParamNode::INSERT);
  EXPECT_EQ(ErrorOf([&] { GenerateSolStrategy(unknown); }), "Solution strategy 'threeLevel' is not known.");
  Node two = StrategyNode();
  // APPEND twice yields two children of the same name. Even a known strategy is refused when it is
  // not the only child.
  two->Get("standard", ParamNode::APPEND);
  two->Get("standard", ParamNode::APPEND);
  EXPECT_EQ(ErrorOf([&] { GenerateSolStrategy(two); }), "Element 'solutionStrategy' must only have 1 child");
}

} // namespace
} // namespace Tessaron
