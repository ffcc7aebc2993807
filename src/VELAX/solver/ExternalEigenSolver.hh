#ifndef TESSARON_VELAX_SOLVER_EXTERNALEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_EXTERNALEIGENSOLVER_HH

#include <string>

#include "Utils/StdVector.hh"
#include "VELAX/solver/BaseEigenSolver.hh"

namespace Tessaron {

//! Hands a standard or generalised eigenproblem to a program outside the
//! system: a setup writes A (and B) as MatrixMarket files; an eigenvalue
//! request fills the numeric arguments (count, shift, bounds), runs the
//! configured command through the shell with the ordered argument tags
//! (quoted for the shell) and reads the eigenvalues and the eigenvectors
//! (complex, one after the other) back. Error bounds are not computed: each
//! is the configured tolerance, else 2^-52.
class ExternalEigenSolver : public BaseEigenSolver {
public:
  ExternalEigenSolver(std::shared_ptr<SolStrategy> strategy, ParamPtr xml, ParamPtr solverList,
                      ParamPtr precondList, ParamPtr infoNode);
  ~ExternalEigenSolver() override;

  void SetupQuadraticFreq(const BaseMatrix&, const BaseMatrix&, const BaseMatrix&, UInt,
                          double) override;
  void SetupGeneralizedFreq(const BaseMatrix&, const BaseMatrix&, UInt, double, bool,
                            bool) override;
  void SetupStandardFreq(const BaseMatrix&, UInt, double) override;
  void SetupQuadratic(const BaseMatrix&, const BaseMatrix&, const BaseMatrix&) override;
  void SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B, bool isHermitian) override;
  void SetupStandard(const BaseMatrix& A, bool isHermitian) override;
  void CalcEigenFrequencies(BaseVector&, BaseVector&) override;
  void CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N, double shift) override;
  void CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                   Complex shift) override;
  void CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                 double max) override;
  void CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) override;
  //! Eigenvector index of the last request; right is ignored.
  void GetEigenMode(UInt index, Vector<Complex>& mode, bool right = true) override;
  void GetEigenModeUnscaled(UInt, Vector<Complex>&) override;
  void CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) override;

  //! The command line of the next request; an error while a numeric
  //! argument still holds its placeholder.
  std::string ComposeCommand() const;

private:
  //! One argument tag other than "arg"; false for an unknown one.
  bool ReadArgument(const ParamPtr& tag);
  bool IsFileName(const std::string* text) const;
  bool IsNumeric(const std::string* text) const;
  void Remove(const std::string& baseName) const;

  std::string cmd_;
  bool logging_ = false;
  bool deleteFiles_ = true;
  bool isGeneralized_ = false;
  std::string aFileName_;
  std::string bFileName_;
  bool genAFileName_ = true;
  bool genBFileName_ = true;
  std::string eigenValuesFileName_;
  std::string eigenVectorsFileName_;
  bool genEigenValuesFileName_ = true;
  bool genEigenVectorsFileName_ = true;
  StdVector<std::string> argStrings_;
  std::string shiftPointText_;
  std::string numberText_;
  std::string minText_;
  std::string maxText_;
  std::string formatString_ = "%.6f%+.6fj";
  double tolerance_ = 0.0;
  std::string toleranceText_;
  StdVector<const std::string*> argList_;
  UInt size_ = 0;
  UInt numEigenValues_ = 0;
  Vector<Complex> eigenVectors_;
};

} // namespace Tessaron

#endif
