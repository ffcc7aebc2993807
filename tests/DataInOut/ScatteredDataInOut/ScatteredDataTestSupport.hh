#ifndef TESSARON_TESTS_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATATESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATATESTSUPPORT_HH

// Parameter trees of scattered-data readers, the analysis stand-in of the
// csvt reader, and child processes for scenarios: the reader registry lives
// for the whole process, so every scenario runs in a process of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron::Test::ScatteredParams {

using Node = std::shared_ptr<ParamNode>;

//! Runs body in a child process (a fresh registry); its failures fail the test.
inline void InChild(const std::function<void()>& body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    }
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run in a child process failed (see its messages above)";
}

//! An element with attributes and children.
inline Node El(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attrs,
        const std::vector<Node>& children = {}) {
  auto node = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ELEMENT);
  node->SetName(name);
  for (const auto& [key, value] : attrs) {
    auto attr = std::make_shared<ParamNode>(ParamNode::MUST_EXIST, ParamNode::ATTRIBUTE);
    attr->SetName(key);
    attr->SetValue(value);
    node->AddChild(attr);
  }
  for (const Node& child : children)
    node->AddChild(child);
  return node;
}

inline Node Comp(const std::string& dof, const std::string& col) {
  return El("comp", {{"dof", dof}, {"col", col}});
}

inline Node Quantity(const std::string& id, const std::vector<Node>& comps) {
  return El("quantity", {{"id", id}}, comps);
}

inline Node CsvReader(const std::string& id, const std::string& file, const std::vector<Node>& quantities,
               const std::vector<Node>& coords = {Comp("x", "0"), Comp("y", "1")}) {
  std::vector<Node> children{El("coordinates", {}, coords)};
  children.insert(children.end(), quantities.begin(), quantities.end());
  return El("csv", {{"id", id}, {"fileName", file}}, children);
}

inline Node CsvtReader(const std::string& id, const std::string& file, const std::vector<Node>& quantities) {
  std::vector<Node> children{El("coordinates", {}, {Comp("x", "0"), Comp("y", "1")}),
                             El("stepValues", {{"col", "1"}}), El("stepFiles", {{"col", "0"}})};
  children.insert(children.end(), quantities.begin(), quantities.end());
  return El("csvt", {{"id", id}, {"fileName", file}}, children);
}

inline Node Scattered(const std::vector<Node>& readers) { return El("scatteredData", {}, readers); }

//! The analysis stand-in: a domain with a driver of the given type, a PDE
//! and the time or frequency in the global variables of its parser.
struct Analysis {
  explicit Analysis(BasePDEEnums::AnalysisType type) : domain(nullptr), driver(type) {
    domain.SetDriver(&driver);
    domain.SetPDEs(StdVector<BasePDE*>{&pde}, StdVector<BasePDE*>(), nullptr);
  }
  void MoveTo(int step, double value) {
    pde.SetActStep(step);
    domain.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "t", value);
    domain.GetMathParser()->RegisterVariable(MathParser::GLOBAL, "f", value);
  }
  Domain domain;
  BaseDriver driver;
  BasePDE pde;
};

} // namespace Tessaron::Test::ScatteredParams

#endif
