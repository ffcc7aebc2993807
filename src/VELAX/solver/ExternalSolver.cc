/*
 * Solves a linear system by exchanging MatrixMarket files with an external program. Setup exports
 * the matrix; Solve exports the right-hand side, refreshes the argument texts, runs the composed
 * command and imports the solution. The matrix file serves every Solve until the next Setup, while
 * the right-hand side and solution files belong to one Solve. argList_ points to the text members,
 * so these must be up to date before ComposeCommand reads them.
 */
#include "VELAX/solver/ExternalSolver.hh"

#include <cstdio>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/Domain.hh"
#include "General/Exception.hh"
#include "MatVec/BaseMatrix.hh"
#include "MatVec/BaseVector.hh"
#include "Utils/Timer.hh"
#include "VELAX/solver/ExternalCommand.hh"

namespace Tessaron {

namespace {

//! The driver's analysis position; unset without domain or driver.
AnalysisId CurrentAnalysis() {
  // Both the domain and its driver may be absent; the defaults then stand in for the analysis
  // position.
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  return driver ? driver->GetAnalysisId() : AnalysisId();
}

unsigned CurrentSequenceStep() {
  const BaseDriver* driver = domain ? domain->GetDriver() : nullptr;
  return driver ? driver->GetActSequenceStep() : 0;
}

//! A timed call of f.
template <class F> void Timed(const std::shared_ptr<Timer>& timer, F&& f) {
  timer->Start();
  f();
  timer->Stop();
}

} // namespace

template <class T>
ExternalSolver<T>::ExternalSolver(ParamPtr xmlNode, ParamPtr infoRoot) {
  Attach(xmlNode, infoRoot, "externalSolver");
  RequireXml();
  xml->GetValue("cmd", cmd_, ParamNode::MUST_EXIST);
  ReadArgumentTags(xml, argStrings_, argList_,
                   [this](const ParamPtr& tag) { return ReadArgument(tag); });
  // The presence of a tag, not its text, decides whether the file takes part: without
  // matrixFileName Setup writes nothing.
  hasMatrixFile_ = xml->Has("arguments/matrixFileName");
  hasRhsFile_ = xml->Has("arguments/rhsFileName");
  hasSolutionFile_ = xml->Has("arguments/solutionFileName");
  if (!hasSolutionFile_)
    RaiseError("externalSolver: the arguments name no solutionFileName, so no solution "
               "could be read back");
  xml->GetValue("logging", logging_, ParamNode::PASS);
  xml->GetValue("deleteFiles", deleteFiles_, ParamNode::PASS);
  exportTimer_ = infoNode->Get("summary/export_files/timer")->AsTimer();
  executionTimer_ = infoNode->Get("summary/execution/timer")->AsTimer();
  importTimer_ = infoNode->Get("summary/import_file/timer")->AsTimer();
}

template <class T>
bool ExternalSolver<T>::ReadArgument(const ParamPtr& tag) {
  const std::string& name = tag->GetName();
  auto fileName = [&](std::string& member, bool& generate) {
    // An empty tag asks for a generated name. The flags start as false, so an absent tag generates
    // none.
    member = tag->As<std::string>();
    generate = member.empty();
    argList_.Push_back(&member);
  };
  if (name == "matrixFileName")
    fileName(matrixFileName_, genMatrixFileName_);
  else if (name == "rhsFileName")
    fileName(rhsFileName_, genRhsFileName_);
  else if (name == "solutionFileName")
    fileName(solutionFileName_, genSolutionFileName_);
  else if (name == "timeFreq") {
    tag->GetValue("formatString", formatString_, ParamNode::PASS);
    argList_.Push_back(&timeFreqText_);
  } else if (name == "step")
    argList_.Push_back(&stepText_);
  else
    return false;
  return true;
}

template <class T>
ExternalSolver<T>::~ExternalSolver() {
  // A destructor must not let an exception escape, as that would end the program, so a failed
  // removal is only a warning here.
  if (deleteFiles_ && wroteMatrixFile_) {
    try {
      RemoveFile(matrixFileName_);
    } catch (const Exception& e) {
      RaiseWarning(e.GetMsg());
    }
  }
}

template <class T>
std::string ExternalSolver<T>::MakeFileName(const std::string& tag) {
  // Tag rhs in sequence step 1 and analysis step 3 gives sim_rhs_1_3; a negative step counts as
  // unset and gives sim_rhs_1.
  std::string name = SimulationName() + "_" + tag + "_" + std::to_string(CurrentSequenceStep());
  const int step = CurrentAnalysis().step;
  if (step >= 0)
    name += "_" + std::to_string(step);
  return name;
}

template <class T>
std::string ExternalSolver<T>::FormatTimeFreq(const std::string& format) {
  const AnalysisId id = CurrentAnalysis();
  // -1.0 marks an unset value. When both are set, the time wins over the frequency.
  if (id.time == -1.0 && id.freq == -1.0) {
    RaiseWarning("I do not know that to format, this should not happen ...");
    return " ";
  }
  const Double value = id.time != -1.0 ? id.time : id.freq;
  std::optional<std::string> text = FormatNumbers(format, 1, value, 0.0, 19);
  if (!text)
    RaiseError("externalSolver: the formatString '"
               << format << "' is not one floating conversion, or the value " << value
               << " needs more than 19 characters in it");
  return *text;
}

template <class T>
void ExternalSolver<T>::RemoveFile(const std::string& baseName) {
  if (std::remove((baseName + ".mtx").c_str()) != 0)
    RaiseError("File '" << baseName << ".mtx' could not been removed");
}

template <class T>
bool ExternalSolver<T>::IsFileName(const std::string* text) const {
  return text == &matrixFileName_ || text == &rhsFileName_ || text == &solutionFileName_;
}

template <class T>
void ExternalSolver<T>::Setup(BaseMatrix& A) {
  if (!hasMatrixFile_)
    return;
  // The old file has to go before a new name is generated, because matrixFileName_ is the only
  // record of it. Clearing the flag keeps the destructor from removing it a second time should the
  // export below fail.
  if (deleteFiles_ && wroteMatrixFile_ && CurrentAnalysis().step > 1) {
    RemoveFile(matrixFileName_);
    wroteMatrixFile_ = false;
  }
  if (genMatrixFileName_)
    matrixFileName_ = MakeFileName("mat");
  Timed(exportTimer_, [&] { A.Export(matrixFileName_, MATRIX_MARKET, ""); });
  wroteMatrixFile_ = true;
}

template <class T>
void ExternalSolver<T>::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented!");
}

template <class T>
std::string ExternalSolver<T>::ComposeCommand() const {
  std::string command = cmd_;
  // File names are stored without suffix and get ".mtx" here; other arguments go in as they are.
  for (const std::string* text : argList_)
    command += " " + ShellWord(IsFileName(text) ? *text + ".mtx" : *text);
  if (!logging_)
    command += DISCARD_OUTPUT;
  return command;
}

// The matrix argument is unused: the program reads the file that the last Setup wrote, so Setup
// has to run first.
template <class T>
void ExternalSolver<T>::Solve(const BaseMatrix&, const BaseVector& b, BaseVector& x) {
  if (genRhsFileName_)
    rhsFileName_ = MakeFileName("rhs");
  if (genSolutionFileName_)
    solutionFileName_ = MakeFileName("sol");
  if (hasRhsFile_)
    Timed(exportTimer_, [&] { b.Export(rhsFileName_, MATRIX_MARKET); });
  // Both texts are renewed for each Solve, as the analysis may have moved on while the matrix
  // stayed the same.
  timeFreqText_ = FormatTimeFreq(formatString_);
  stepText_ = std::to_string(CurrentAnalysis().step);

  const std::string command = ComposeCommand();
  std::cout << "++ External Solver - Executing the command: '" << command << "'" << std::endl;
  int status = 0;
  Timed(executionTimer_, [&] { status = RunShellCommand(command, "External Solver"); });
  // Raising here skips the removal below, so the exchange files of a failed run remain on disk.
  if (status != 0)
    RaiseError("ERROR at the external Program, called as External Solver, return Value: "
               << status);
  if (hasSolutionFile_)
    Timed(importTimer_, [&] { x.Import(solutionFileName_, true); });
  if (deleteFiles_ && hasRhsFile_)
    RemoveFile(rhsFileName_);
  if (hasSolutionFile_ && deleteFiles_)
    RemoveFile(solutionFileName_);
}

// The member templates are defined in this source file, so other sources can link only against the
// entry types instantiated here.
template class ExternalSolver<Double>;
template class ExternalSolver<Complex>;

} // namespace Tessaron
