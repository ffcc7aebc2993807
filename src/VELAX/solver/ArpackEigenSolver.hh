#ifndef TESSARON_VELAX_SOLVER_ARPACKEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_ARPACKEIGENSOLVER_HH

#include <memory>
#include <string>

#include "Utils/StdVector.hh"
#include "VELAX/solver/BaseEigenSolver.hh"

namespace Tessaron {

class ArpackMatInterface;
class ArpackSolver;
class BasePrecond;
class BaseSolver;
class StdMatrix;

//! Eigenvalues nearest a shift with ARPACK in shift-and-invert mode: each
//! run builds the shifted matrix, sets an inner solver and preconditioner of
//! the system up on it (made by the solver factories from the strategy's
//! ids) and lets ARPACK iterate on its inverse. Standard, generalised (B
//! optionally scaled to a unit mean diagonal, scale_B), quadratic (through
//! the linearisation of twice the size) and Bloch problems (complex
//! arithmetic for real matrices).
//!
//! Settings besides those of ArpackSolver: which ("LM", "SI" for quadratic
//! problems; inserted when missing), scaleFac (1.0, quadratic problems: the
//! scaling of the linearisation's second block), scale_B (false).
//! Every set-up builds the interface, the driver, the solver and the
//! preconditioner anew for the matrices it is given.
class ArpackEigenSolver : public BaseEigenSolver {
public:
  ArpackEigenSolver(std::shared_ptr<SolStrategy> strategy, ParamPtr xml, ParamPtr solverList,
                    ParamPtr precondList, ParamPtr infoNode);
  ~ArpackEigenSolver() override;

  void SetupQuadraticFreq(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M,
                          UInt numFreq, double freqShift) override;
  void SetupGeneralizedFreq(const BaseMatrix& A, const BaseMatrix& B, UInt numFreq,
                            double freqShift, bool sort, bool bloch) override;
  void SetupStandardFreq(const BaseMatrix& A, UInt numFreq, double freqShift) override;
  //! (lambda^2 M + lambda C + K) x = 0
  void SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M) override;
  void SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B, bool isHermitian) override;
  void SetupStandard(const BaseMatrix& A, bool isHermitian) override;
  //! Frequencies near the frequency shift of the frequency set-up.
  void CalcEigenFrequencies(BaseVector& freqs, BaseVector& errs) override;
  //! A complex, quadratic or Bloch problem goes the complex way.
  void CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N, double shift) override;
  void CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                   Complex shift) override;
  void CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                 double max) override;
  void CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) override;
  //! Mode index of the last run, scaled back from the B-scaling.
  void GetEigenMode(UInt index, Vector<Complex>& mode, bool right = true) override;
  //! Mode index as ARPACK returned it; the u part of a quadratic mode.
  void GetEigenModeUnscaled(UInt index, Vector<Complex>& mode) override;
  //! Largest over smallest modulus of extremal eigenvalues of a real
  //! symmetric mat: ten from both ends of the spectrum of its inverse (five
  //! from each end), and for an indefinite mat also those of largest modulus
  //! from a run of its own. Refuses any other matrix and a singular one.
  void CalcConditionNumber(const BaseMatrix& mat, double& cond, Vector<double>& evs,
                           Vector<double>& errs) override;

  const ArpackSolver* GetArpackSolver() const { return arpackSolver_.get(); }
  Double GetScaleFactorB() const { return scaleFactorB; }

private:
  enum class Kind { STANDARD, GENERALIZED, QUADRATIC };
  //! Interface, driver, inner solver and preconditioner of one set-up.
  void Build(Kind kind, const BaseMatrix& A, const BaseMatrix* B, const BaseMatrix* C);
  //! Drops the operators of the last set-up (not the scaled copy of B).
  void ReleaseProblem();
  void MakeInner(const StdMatrix& solverMat, const StdMatrix& precondMat);
  //! The frequency set-ups: Build, then the shift (2 pi f)^2 set at once.
  void SetupAtFrequency(Kind kind, const BaseMatrix& A, const BaseMatrix* B, UInt num,
                        double shift);
  //! B, or its copy scaled to a unit mean diagonal with scale_B.
  const StdMatrix* ScaledB(const StdMatrix& B);
  bool HasComplexValues() const;
  void OrderEigenPairs(int k);
  void WriteHeaderInfo();
  void WriteRunCounters();
  //! Eigenvalues (real or complex) and residuals of the ordered pairs.
  void CollectResults(BaseVector& vals, BaseVector& errs, bool complexValues);
  UInt NumStored() const { return eigenOrder_.GetSize(); }
  //! The condition-number run's steps.
  static void RequireRealSymmetric(const StdMatrix& m);
  //! One symmetric run for nev eigenpairs in the solve timer; refuses none converged.
  void CollectConditionRun(int nev, Vector<double>& evs, Vector<double>& errs);
  static bool HoldsBothEndsByModulus(const Vector<double>& evs);
  void AddLargestModulus(int n, Vector<double>& evs, Vector<double>& errs);
  static double ModulusRatio(const Vector<double>& evs);

  std::unique_ptr<BaseSolver> solver_;
  std::unique_ptr<BasePrecond> precond_;
  std::unique_ptr<ArpackMatInterface> matInterface_;
  std::unique_ptr<ArpackSolver> arpackSolver_;
  const StdMatrix* matA_ = nullptr;
  const StdMatrix* matB_ = nullptr;
  const StdMatrix* matC_ = nullptr;
  std::unique_ptr<StdMatrix> scaledB_;
  std::unique_ptr<StdMatrix> cplxMatA_;
  std::unique_ptr<StdMatrix> cplxMatB_;
  std::unique_ptr<StdMatrix> cplxMatC_;
  bool isGeneralized_ = false;
  std::string which_;
  StdVector<UInt> eigenOrder_;
};

} // namespace Tessaron

#endif
