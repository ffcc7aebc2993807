/*
 * Solves eigenproblems by exchanging MatrixMarket files with an external program. A setup exports
 * the matrices, a request fills in the numeric argument texts, and CalcEigenValuesFromSettings
 * composes and runs the command, imports the results and removes the files if configured. argList_
 * holds pointers to the text members in tag order, so a member changed later shows up in the next
 * command line. With deleteFiles_ set, a request also removes the matrix files, so each further
 * request needs a new setup.
 */
#include "VELAX/solver/ExternalEigenSolver.hh"

#include <cstdio>
#include <iostream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "MatVec/BaseMatrix.hh"
#include "VELAX/solver/ExternalCommand.hh"

namespace Tessaron {

namespace {

std::string Printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string GeneratedName(const char* what) { return SimulationName() + "_" + what; }

} // namespace

ExternalEigenSolver::ExternalEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                         ParamPtr solvers, ParamPtr preconds, ParamPtr info)
    : BaseEigenSolver(std::move(strat), std::move(xmlNode), std::move(solvers),
                      std::move(preconds), std::move(info)) {
  eigenSolverType = EIGEN_EXTERNAL;
  xml->GetValue("cmd", cmd_, ParamNode::MUST_EXIST);
  xml->GetValue("logging", logging_, ParamNode::PASS);
  xml->GetValue("deleteFiles", deleteFiles_, ParamNode::PASS);
  // The list will point into this object's own strings, so the order of the tags in the XML fixes
  // the order of the program's arguments.
  ReadArgumentTags(xml, argStrings_, argList_,
                   [this](const ParamPtr& tag) { return ReadArgument(tag); });
  InitTimers();
}

ExternalEigenSolver::~ExternalEigenSolver() = default;

bool ExternalEigenSolver::ReadArgument(const ParamPtr& tag) {
  const std::string& name = tag->GetName();
  // The tag min gets the text "xmin" until a request overwrites it. ComposeCommand recognises the
  // leading x, which no number printed with %f starts with.
  auto placeholder = [&](std::string& member) {
    member = "x" + name;
    argList_.Push_back(&member);
  };
  // An empty tag leaves the generate flag at its default of true, and the name is made later by a
  // setup or request. The pointer is listed at once, so the argument keeps its position either
  // way.
  auto fileName = [&](std::string& member, bool& generate) {
    const std::string text = tag->As<std::string>();
    if (!text.empty()) {
      member = text;
      generate = false;
    }
    argList_.Push_back(&member);
  };
  if (name == "min")
    placeholder(minText_);
  else if (name == "max")
    placeholder(maxText_);
  else if (name == "shiftPoint") {
    placeholder(shiftPointText_);
    tag->GetValue("formatString", formatString_, ParamNode::PASS);
  } else if (name == "number")
    placeholder(numberText_);
  else if (name == "tolerance") {
    // The value is kept twice: the text goes to the program, the number is handed back as the
    // error bound.
    tolerance_ = tag->As<double>();
    toleranceText_ = Printed("%e", tolerance_);
    argList_.Push_back(&toleranceText_);
  } else if (name == "AFileName")
    fileName(aFileName_, genAFileName_);
  else if (name == "BFileName")
    fileName(bFileName_, genBFileName_);
  else if (name == "EigenValuesFileName")
    fileName(eigenValuesFileName_, genEigenValuesFileName_);
  else if (name == "EigenVectorsFileName")
    fileName(eigenVectorsFileName_, genEigenVectorsFileName_);
  else
    return false;
  return true;
}

void ExternalEigenSolver::SetupQuadraticFreq(const BaseMatrix&, const BaseMatrix&,
                                             const BaseMatrix&, UInt, double) {
  RaiseError("obsolete - should be removed from interface");
}

void ExternalEigenSolver::SetupGeneralizedFreq(const BaseMatrix&, const BaseMatrix&, UInt, double,
                                               bool, bool) {
  RaiseError("obsolete - should be removed from interface");
}

void ExternalEigenSolver::SetupStandardFreq(const BaseMatrix&, UInt, double) {
  RaiseError("obsolete - should be removed from interface");
}

void ExternalEigenSolver::SetupQuadratic(const BaseMatrix&, const BaseMatrix&, const BaseMatrix&) {
  RaiseError("not implemented for external eigensolver");
}

void ExternalEigenSolver::CalcEigenFrequencies(BaseVector&, BaseVector&) {
  RaiseError("obsolete - should be removed from interface");
}

void ExternalEigenSolver::GetEigenModeUnscaled(UInt, Vector<Complex>&) {
  RaiseError("not implemented");
}

void ExternalEigenSolver::CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&,
                                              Vector<double>&) {
  RaiseError("not yet implemented");
}

void ExternalEigenSolver::SetupStandard(const BaseMatrix& A, bool isHermitian) {
  SetProblemType(A, isHermitian);
  // The row count is needed later to check the length of the eigenvector file and to cut it into
  // modes.
  size_ = A.GetNumRows();
  // The member holds the name without its suffix, for example sim_AMatrix; ComposeCommand and
  // Remove append ".mtx".
  if (genAFileName_)
    aFileName_ = GeneratedName("AMatrix");
  A.Export(aFileName_, MATRIX_MARKET, "");
}

void ExternalEigenSolver::SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B,
                                           bool isHermitian) {
  // Makes the clean-up after a request remove the file of B as well.
  isGeneralized_ = true;
  SetupStandard(A, isHermitian);
  SetProblemType(B, isHermitian);
  if (genBFileName_)
    bFileName_ = GeneratedName("BMatrix");
  B.Export(bFileName_, MATRIX_MARKET, "");
}

// Only the count and the shift are filled here. If the arguments also list min or max,
// ComposeCommand raises unless an earlier interval request has set them.
void ExternalEigenSolver::CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N,
                                          double shift) {
  numberText_ = std::to_string(N);
  shiftPointText_ = Printed("%f", shift);
  CalcEigenValuesFromSettings(vals, errs);
}

void ExternalEigenSolver::CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                                      Complex shift) {
  // The text is formatted before any member changes, so an unsuitable format leaves the earlier
  // argument texts in place. With the default format the shift 1.5-2i becomes
  // "1.500000-2.000000j"; more than 49 characters is an error.
  std::optional<std::string> text =
      FormatNumbers(formatString_, 2, shift.real(), shift.imag(), 49);
  if (!text)
    RaiseError("The format for complex numbers is unsuitable for the used values");
  numberText_ = std::to_string(N);
  shiftPointText_ = *text;
  CalcEigenValuesFromSettings(vals, errs);
}

void ExternalEigenSolver::CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs,
                                                    double min, double max) {
  minText_ = Printed("%f", min);
  maxText_ = Printed("%f", max);
  CalcEigenValuesFromSettings(vals, errs);
}

// Compares addresses, not contents: an "arg" text that happens to equal a file name gets no
// suffix.
bool ExternalEigenSolver::IsFileName(const std::string* text) const {
  return text == &aFileName_ || text == &bFileName_ || text == &eigenValuesFileName_ ||
         text == &eigenVectorsFileName_;
}

bool ExternalEigenSolver::IsNumeric(const std::string* text) const {
  return text == &minText_ || text == &maxText_ || text == &shiftPointText_ ||
         text == &numberText_;
}

// cmd_ goes in unquoted, so it may carry options of its own, while each argument is quoted as one
// word.
std::string ExternalEigenSolver::ComposeCommand() const {
  std::string command = cmd_;
  for (const std::string* text : argList_) {
    // Dropping the leading x gives back the tag name for the message, so "xnumber" is reported as
    // number.
    if (IsNumeric(text) && !text->empty() && (*text)[0] == 'x')
      RaiseError("The numerical value of the " << text->substr(1)
                 << " argument has not been defined in the analysis section");
    command += " " + ShellWord(IsFileName(text) ? *text + ".mtx" : *text);
  }
  if (!logging_)
    command += DISCARD_OUTPUT;
  return command;
}

void ExternalEigenSolver::CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) {
  // The result names must exist before the command is composed, because the program is told
  // through its arguments where to write.
  if (genEigenValuesFileName_)
    eigenValuesFileName_ = GeneratedName("EigenValues");
  if (genEigenVectorsFileName_)
    eigenVectorsFileName_ = GeneratedName("EigenVectors");
  const std::string command = ComposeCommand();
  std::cout << "++ External Eigensolver - Executing the command '" << command << "'\n";
  const int status = RunShellCommand(command, "External Eigensolver");
  // An error here or in the import below leaves the exchange files on disk, since they are removed
  // at the very end.
  if (status != 0)
    RaiseError("Error while calling external eigensolver '" << command
               << "', std::system() status: " << status);

  vals.Import(eigenValuesFileName_, false);
  // The vectors go straight into the member (files of eigenvectors are
  // large); a file of the wrong length leaves no mode to ask for.
  numEigenValues_ = 0;
  eigenVectors_.Import(eigenVectorsFileName_, false);
  // The eigenvalue file decides how many vectors are expected: 3 values of a problem with 1000
  // rows need 3000 entries. The product is formed in size_t so that it does not wrap in UInt.
  const std::size_t expected = std::size_t(vals.GetSize()) * size_;
  if (eigenVectors_.GetSize() != expected) {
    const UInt found = eigenVectors_.GetSize();
    eigenVectors_.Clear(false);
    RaiseError("Eigenvector file '" << eigenVectorsFileName_ << ".mtx' holds " << found
               << " entries, but " << vals.GetSize() << " eigenvectors of size " << size_
               << " need " << expected);
  }
  numEigenValues_ = vals.GetSize();

  // The replacement affects the reported bounds only; toleranceText_, which the program received,
  // stays as it was.
  if (tolerance_ == 0.0)
    tolerance_ = 2.220446049250313e-16;
  errs.Resize(numEigenValues_);
  for (UInt i = 0; i < numEigenValues_; ++i) {
    // The caller chooses real or complex bounds through the entry type of errs.
    if (errs.GetEntryType() == COMPLEX)
      errs.SetEntry(i, Complex(tolerance_, 0.0));
    else
      errs.SetEntry(i, tolerance_);
  }

  if (!deleteFiles_)
    return;
  Remove(aFileName_);
  if (isGeneralized_)
    Remove(bFileName_);
  Remove(eigenValuesFileName_);
  Remove(eigenVectorsFileName_);
}

// A file that does not exist is an error too, as std::remove then fails.
void ExternalEigenSolver::Remove(const std::string& baseName) const {
  if (std::remove((baseName + ".mtx").c_str()) != 0)
    RaiseError("File '" << baseName << ".mtx' could not be removed");
}

void ExternalEigenSolver::GetEigenMode(UInt index, Vector<Complex>& mode, bool) {
  if (index >= numEigenValues_)
    RaiseError("External eigensolver: mode " << index << " asked for, but the last request read "
               << numEigenValues_ << " eigenvectors");
  mode.Resize(size_);
  // The vectors lie one after the other, so with size 1000 mode 2 starts at entry 2000.
  for (UInt i = 0; i < size_; ++i)
    mode[i] = eigenVectors_[std::size_t(index) * size_ + i];
}

} // namespace Tessaron
