#ifndef TESSARON_VELAX_SOLVER_EXTERNALSOLVER_HH
#define TESSARON_VELAX_SOLVER_EXTERNALSOLVER_HH

#include <string>

#include "Utils/StdVector.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! Hands the linear system to a program outside the system: Setup writes the
//! matrix as a MatrixMarket file, Solve writes the right-hand side, runs the
//! configured command through the shell with the ordered argument tags and
//! reads the solution back. Arguments are quoted for the shell; file names
//! left empty are generated from the simulation name and the driver's
//! sequence step and analysis step. Files are removed (deleteFiles) only
//! when this object wrote or read them.
template <class T>
class ExternalSolver : public BaseDirectSolver {
public:
  ExternalSolver(ParamPtr xml, ParamPtr infoRoot);
  ~ExternalSolver() override;

  void Setup(BaseMatrix& sysMat) override;
  void SetNewMatrixPattern() override;
  void Solve(const BaseMatrix& sysMat, const BaseVector& rhs, BaseVector& sol) override;
  SolverType GetSolverType() const override { return EXTERNAL_SOLVER; }

  //! simName_tag_sequenceStep[_step]; the step only when it is set.
  static std::string MakeFileName(const std::string& tag);
  //! The analysis time, else the frequency, in format; a blank and a warning
  //! when neither is set. A format other than one floating conversion or a
  //! text over 19 characters is an error.
  static std::string FormatTimeFreq(const std::string& format);
  //! Removes baseName + ".mtx"; an error when that fails.
  static void RemoveFile(const std::string& baseName);

  //! The command line of the next Solve, as it will be run.
  std::string ComposeCommand() const;

private:
  //! One argument tag other than "arg"; false for an unknown one.
  bool ReadArgument(const ParamPtr& tag);
  bool IsFileName(const std::string* text) const;

  bool logging_ = false;
  std::string cmd_;
  StdVector<std::string> argStrings_;
  StdVector<const std::string*> argList_;
  std::string matrixFileName_;
  bool genMatrixFileName_ = false;
  bool hasMatrixFile_ = false;
  std::string rhsFileName_;
  bool genRhsFileName_ = false;
  bool hasRhsFile_ = false;
  std::string solutionFileName_;
  bool genSolutionFileName_ = false;
  bool hasSolutionFile_ = false;
  std::string timeFreqText_;
  std::string formatString_ = "%.6f";
  std::string stepText_;
  bool deleteFiles_ = false;
  //! A matrix file of an earlier Setup that this object wrote.
  bool wroteMatrixFile_ = false;
  std::shared_ptr<Timer> exportTimer_;
  std::shared_ptr<Timer> executionTimer_;
  std::shared_ptr<Timer> importTimer_;
};

} // namespace Tessaron

#endif
