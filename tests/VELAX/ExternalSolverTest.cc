// The external-process solver: command composition and quoting, generated
// names, the time argument, a real solve by a script, failures and removal.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "MatVec/Vector.hh"
#include "SolverFixtures.hh"
#include "VELAX/solver/ExternalCommand.hh"
#include "VELAX/SolStrategy.hh"
#include "VELAX/solver/ExternalSolver.hh"
#include "VELAX/solver/generatesolver.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {
namespace {

namespace fs = std::filesystem;
using Solver = ExternalSolver<Double>;

//! A driver standing at a chosen analysis position.
class FixedDriver : public BaseDriver {
public:
  // Both overrides read the public members at call time, so a test can move the analysis position
  // between two calls without building a new driver.
  AnalysisId GetAnalysisId() const override { return id; }
  unsigned GetActSequenceStep() const override { return sequenceStep; }
  AnalysisId id;
  unsigned sequenceStep = 0;
};

//! A domain holding a FixedDriver for the life of the object.
struct DriverScope {
  // The driver member is declared before dom, so it is constructed first and destroyed last. The
  // pointer handed to SetDriver therefore stays valid for as long as dom exists.
  DriverScope() : dom(nullptr) { dom.SetDriver(&driver); }
  FixedDriver driver;
  Domain dom;
};

//! Runs the test body in dir, where generated names land.
struct WorkIn {
  // The old directory is saved in the initializer, before the constructor body changes it, and the
  // destructor goes back there even when a failed assertion leaves the test early.
  explicit WorkIn(const fs::path& dir) : old(fs::current_path()) { fs::current_path(dir); }
  ~WorkIn() { fs::current_path(old); }
  fs::path old;
};

//! An externalSolver element: cmd, then (tag, text) arguments in order.
std::shared_ptr<ParamNode> Config(const std::string& cmd,
                                  const std::vector<std::pair<std::string, std::string>>& args,
                                  bool logging = false) {
  auto xml = Element("externalSolver", {{"cmd", cmd}});
  auto arguments = xml->Get("arguments");
  // APPEND adds a new node for each pair, so a repeated tag such as two "arg" entries stays two
  // arguments in the given order instead of overwriting the first.
  for (const auto& [tag, text] : args)
    arguments->Get(tag, ParamNode::APPEND)->SetValue(text);
  if (logging)
    xml->Get("logging")->SetValue(true);
  return xml;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a caller can start a program that reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// File names get their .mtx suffix before quoting, so "my x" becomes 'my x.mtx'. A single quote
// inside an argument closes the quoting, is escaped, and reopens it: it's turns into 'it'\''s'.
// Arguments made of harmless characters, as in the last case, stay bare. With logging off the
// output is redirected to /dev/null.
TEST(ExternalSolver, CommandLineInTagOrderWithQuotedArguments) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> args;
    bool logging;
    const char* command;
  } cases[] = {
      {{{"arg", "-m"}, {"matrixFileName", "A"}, {"rhsFileName", "b"}, {"solutionFileName", "x"}},
       false, "solver -m A.mtx b.mtx x.mtx > /dev/null"},
      {{{"arg", "-m"}, {"matrixFileName", "A"}, {"rhsFileName", "b"}, {"solutionFileName", "x"}},
       true, "solver -m A.mtx b.mtx x.mtx"},
      {{{"solutionFileName", "my x"}, {"arg", "a;b"}, {"arg", "$(touch c)"}, {"arg", "it's"}},
       true, "solver 'my x.mtx' 'a;b' '$(touch c)' 'it'\\''s'"},
      {{{"arg", "--tol=1e-8,v+/w:z_1"}, {"solutionFileName", "x"}}, true,
       "solver --tol=1e-8,v+/w:z_1 x.mtx"},
  };
  for (const Case& c : cases) {
    Solver s(Config("solver", c.args, c.logging), InfoRoot());
    EXPECT_EQ(s.ComposeCommand(), c.command);
  }
}

TEST(ExternalSolver, MadeByTheSolverFactoryForBothEntryTypes) {
  auto list = Element("solverList");
  auto xml = Config("solve", {{"solutionFileName", "x"}});
  xml->Get("id")->SetValue("default");
  list->AddChild(xml);
  auto strategy = std::make_shared<SolStrategyStd>(Element("standard"));
  auto info = InfoRoot();
  // The entry type of the matrix decides the template argument of the solver that comes back: a
  // Double matrix gives ExternalSolver<Double>, a Complex one ExternalSolver<Complex>, from the
  // same XML element.
  std::unique_ptr<BaseSolver> real(GenerateSolver(*CrsFromDense<Double>(1, {1}), strategy, list, info));
  EXPECT_EQ(real->GetSolverType(), EXTERNAL_SOLVER);
  EXPECT_NE(dynamic_cast<ExternalSolver<Double>*>(real.get()), nullptr);
  // The execution timer is already present in the info tree after construction, before any solve
  // has run.
  EXPECT_TRUE(info->Has("externalSolver/summary/execution/timer"));
  std::unique_ptr<BaseSolver> cplx(
      GenerateSolver(*CrsFromDense<Complex>(1, {Complex(1)}), strategy, list, InfoRoot()));
  EXPECT_NE(dynamic_cast<ExternalSolver<Complex>*>(cplx.get()), nullptr);
  EXPECT_EQ(ErrorOf([&] { real->SetNewMatrixPattern(); }), "SetNewMatrixPattern not implemented!");
}

TEST(ExternalSolver, ConstructionRefusals) {
  // The required solutionFileName is present here, so the refusal can come only from the unknown
  // tag "foo".
  EXPECT_EQ(ErrorOf([] { Solver(Config("s", {{"solutionFileName", "x"}, {"foo", ""}}), InfoRoot()); }),
            "argument tag 'foo' not implemented!");
  EXPECT_NE(ErrorOf([] { Solver(Config("s", {{"rhsFileName", "b"}}), InfoRoot()); })
                .find("no solutionFileName"),
            std::string::npos);
  // The solution name is filled in so that the missing cmd is the one thing left to complain
  // about.
  auto noCmd = Element("externalSolver");
  noCmd->Get("arguments/solutionFileName")->SetValue("x");
  EXPECT_NE(ErrorOf([&] { Solver(noCmd, InfoRoot()); }).find("cmd"), std::string::npos);
}

TEST(ExternalSolver, GeneratedNamesAndTimeArgument) {
  // Without a domain the name falls back to sequence step 0 and has no step suffix. Creating the
  // DriverScope below is enough to change the result, although MakeFileName is static and is not
  // handed the domain.
  EXPECT_EQ(Solver::MakeFileName("mat"), "sim_mat_0");
  DriverScope scope;
  scope.driver.sequenceStep = 1;
  scope.driver.id.step = 3;
  EXPECT_EQ(Solver::MakeFileName("mat"), "sim_mat_1_3");
  // A negative analysis step drops the last part of the name, so sequence step 1 gives sim_rhs_1
  // rather than sim_rhs_1_-1.
  scope.driver.id.step = -1;
  EXPECT_EQ(Solver::MakeFileName("rhs"), "sim_rhs_1");

  // A value of -1 marks a quantity as not set. With time -1 and frequency 100 the frequency is
  // printed; with 0.25 and 7 both are set and the time wins, giving t=2.50e-01%, where %% has
  // become one literal percent sign.
  struct Case {
    double time, freq;
    const char* format;
    const char* text;
  } cases[] = {
      {0.5, -1, "%.6f", "0.500000"},  {-1, 100, "%.6f", "100.000000"},
      {0.25, 7, "t=%.2e%%", "t=2.50e-01%"}, {2, -1, "%lf", "2.000000"},
  };
  for (const Case& c : cases) {
    scope.driver.id.time = c.time;
    scope.driver.id.freq = c.freq;
    EXPECT_EQ(Solver::FormatTimeFreq(c.format), c.text) << c.format;
  }
  // A usable time is set first, so each error below stems from the format and not from a missing
  // value. Exactly one floating-point conversion is accepted: none, two, another type, a * width
  // or a width of 30 is refused.
  scope.driver.id.time = 1.0;
  for (const char* bad : {"%s", "%n", "%*f", "%d", "%f %f", "no conversion", "%30f"})
    EXPECT_NE(ErrorOf([&] { Solver::FormatTimeFreq(bad); }).find("formatString"),
              std::string::npos)
        << bad;
  // With neither time nor frequency set the call does not throw; it warns and returns a single
  // blank.
  scope.driver.id.time = -1.0;
  scope.driver.id.freq = -1.0;
  std::string text;
  EXPECT_EQ(WarningsOf([&] { text = Solver::FormatTimeFreq("%.6f"); }),
            std::vector<std::string>{"I do not know that to format, this should not happen ..."});
  EXPECT_EQ(text, " ");
}

TEST(ExternalSolver, ScriptSolvesTheSystem) {
  TempDir dir;
  const std::string script = dir.File("solve.py");
  // The script takes its files by position, so the arguments element must list matrix, right-hand
  // side and solution in that order. Writing with 17 digits lets doubles survive the text file,
  // which the 1e-12 comparison below relies on.
  WriteText(script, "import sys, numpy, scipy.io, scipy.sparse.linalg as sl\n"
                    "A = scipy.sparse.csr_matrix(scipy.io.mmread(sys.argv[1]))\n"
                    "b = scipy.io.mmread(sys.argv[2])\n"
                    "b = numpy.asarray(b.toarray() if hasattr(b, 'toarray') else b).ravel()\n"
                    "scipy.io.mmwrite(sys.argv[3], sl.spsolve(A, b).reshape(-1, 1), precision=17)\n");
  const UInt n = 8;
  auto A = CrsFromDense<Double>(n, Laplace1D(n, 0.5));
  Vector<Double> exact(n), b(n), x(n);
  // The solution is chosen first and b is computed from it, so the expected values are known:
  // exact[2] is 2.0 and exact[7] is 13.25.
  for (UInt i = 0; i < n; ++i)
    exact[i] = 1.0 + 0.25 * i * i;
  A->Mult(exact, b);
  // The cmd text goes into the command line unquoted, which is why it can hold the interpreter and
  // the script path separated by a space.
  auto xml = Config("/usr/bin/python3 " + script, {{"matrixFileName", dir.File("A")},
                                                  {"rhsFileName", dir.File("b")},
                                                  {"solutionFileName", dir.File("x")}});
  xml->Get("deleteFiles")->SetValue(true);
  auto info = InfoRoot();
  {
    Solver s(xml, info);
    s.Setup(*A);
    WarningsOf([&] { s.Solve(*A, b, x); });
    for (UInt i = 0; i < n; ++i)
      EXPECT_NEAR(x[i], exact[i], 1e-12 * std::abs(exact[i])) << i;
    // With deleteFiles on, the right-hand side and solution files go after the solve, while the
    // matrix file written by Setup stays for further solves and is removed when the solver is
    // destroyed.
    EXPECT_FALSE(fs::exists(dir.File("b.mtx")));
    EXPECT_FALSE(fs::exists(dir.File("x.mtx")));
    EXPECT_TRUE(fs::exists(dir.File("A.mtx")));
  }
  EXPECT_FALSE(fs::exists(dir.File("A.mtx")));
  for (const char* timer : {"export_files", "execution", "import_file"})
    EXPECT_TRUE(info->Has(std::string("externalSolver/summary/") + timer + "/timer")) << timer;
}

TEST(ExternalSolver, HostileFileNamesRunNoSecondCommand) {
  TempDir dir;
  // Declared after dir, so it is destroyed first and the working directory is restored before the
  // TempDir object goes away.
  WorkIn here(dir.Path());
  Vector<Double> b(2), x(2);
  b[0] = 3.0;
  b[1] = -4.5;
  // cp copies the right-hand side to the solution file: x comes back as b.
  Solver s(Config("cp", {{"rhsFileName", "b $(touch canary1)"},
                         {"solutionFileName", "x;touch canary2;'"}}),
           InfoRoot());
  // No matrix file is among the arguments, so the solve works without a preceding Setup. Had the
  // shell interpreted either name, a touch would have left canary1 or canary2 in the working
  // directory.
  WarningsOf([&] { s.Solve(*CrsFromDense<Double>(2, {1, 0, 0, 1}), b, x); });
  EXPECT_EQ(x[0], 3.0);
  EXPECT_EQ(x[1], -4.5);
  EXPECT_FALSE(fs::exists("canary1"));
  EXPECT_FALSE(fs::exists("canary2"));
  // The name reached cp as one literal argument, including its semicolons and its trailing quote,
  // with .mtx appended.
  EXPECT_TRUE(fs::exists("x;touch canary2;'.mtx"));
}

TEST(ExternalSolver, FailingProgramIsAnErrorAndRemovesNothing) {
  TempDir dir;
  WorkIn here(dir.Path());
  auto A = CrsFromDense<Double>(1, {2});
  Vector<Double> b(1), x(1);
  x[0] = 7.0;
  // The semicolon ends the command, so the shell exits with status 3 before the appended file
  // arguments matter. The empty rhsFileName asks for a generated name, which is sim_rhs_0 without
  // a domain.
  auto xml = Config("exit 3;", {{"rhsFileName", ""}, {"solutionFileName", "x"}});
  xml->Get("deleteFiles")->SetValue(true);
  Solver s(xml, InfoRoot());
  EXPECT_EQ(ErrorOf([&] { WarningsOf([&] { s.Solve(*A, b, x); }); }),
            "ERROR at the external Program, called as External Solver, return Value: 3");
  // Despite deleteFiles the exported file is still there after the failure, and x keeps the value
  // it had before the call.
  EXPECT_TRUE(fs::exists("sim_rhs_0.mtx"));
  EXPECT_EQ(x[0], 7.0);

  // $$ expands to the process id of the shell, which thus kills itself; the error must name the
  // signal instead of an exit status.
  Solver killed(Config("kill -9 $$;", {{"solutionFileName", "x"}}), InfoRoot());
  EXPECT_NE(ErrorOf([&] { WarningsOf([&] { killed.Solve(*A, b, x); }); }).find("signal 9"),
            std::string::npos);

  // The program succeeds but writes nothing, so the error has to come from reading the solution,
  // and it names the file.
  Solver silent(Config("true", {{"solutionFileName", "missing"}}), InfoRoot());
  EXPECT_NE(ErrorOf([&] { WarningsOf([&] { silent.Solve(*A, b, x); }); }).find("missing"),
            std::string::npos);
}

TEST(ExternalSolver, MatrixFileOfAnEarlierSetupIsReplacedFromStepTwo) {
  TempDir dir;
  WorkIn here(dir.Path());
  DriverScope scope;
  auto A = CrsFromDense<Double>(1, {2});
  // The empty matrixFileName makes the solver generate a name containing the analysis step, so
  // moving the driver from step 2 to 3 changes the file that Setup writes.
  auto xml = Config("true", {{"matrixFileName", ""}, {"solutionFileName", "x"}});
  xml->Get("deleteFiles")->SetValue(true);
  scope.driver.id.step = 2;
  {
    // Created at step 2 without an earlier Setup: nothing to remove yet.
    Solver s(xml, InfoRoot());
    s.Setup(*A);
    EXPECT_TRUE(fs::exists("sim_mat_0_2.mtx"));
    scope.driver.id.step = 3;
    s.Setup(*A);
    EXPECT_FALSE(fs::exists("sim_mat_0_2.mtx"));
    EXPECT_TRUE(fs::exists("sim_mat_0_3.mtx"));
  }
  // The second Setup removed the file of step 2; the file of step 3 has no successor and goes with
  // the solver.
  EXPECT_FALSE(fs::exists("sim_mat_0_3.mtx"));
}

} // namespace
} // namespace Tessaron::Test
