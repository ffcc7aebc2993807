#ifndef TESSARON_VELAX_SOLVER_QUADRATICEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_QUADRATICEIGENSOLVER_HH

#include <memory>
#include <string>

#include "VELAX/solver/BaseEigenSolver.hh"

namespace Tessaron {

class StdMatrix;

//! Solves (lambda^2 M + lambda C + K) x = 0 through a companion
//! linearisation A z = lambda B z of twice the size, handed to an inner
//! generalised eigensolver from the same eigensolver list. Eigenvalues pass
//! through unchanged; a mode z holds x and then lambda x.
//!   firstCompanion:  A = [0 I; -K -C], B = [I 0; 0 M]
//!   secondCompanion: A = [-K 0; 0 -I], B = [C M; -I 0]
class QuadraticEigenSolver : public BaseEigenSolver {
public:
  QuadraticEigenSolver(std::shared_ptr<SolStrategy> strategy, ParamPtr xml, ParamPtr solverList,
                       ParamPtr precondList, ParamPtr infoNode, ParamPtr eigenSolverList);
  ~QuadraticEigenSolver() override;

  void SetupQuadraticFreq(const BaseMatrix&, const BaseMatrix&, const BaseMatrix&, UInt,
                          double) override;
  void SetupGeneralizedFreq(const BaseMatrix&, const BaseMatrix&, UInt, double, bool,
                            bool) override;
  void SetupStandardFreq(const BaseMatrix&, UInt, double) override;
  void SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M) override;
  void SetupGeneralized(const BaseMatrix&, const BaseMatrix&, bool) override {}
  void SetupStandard(const BaseMatrix&, bool) override;
  void CalcEigenFrequencies(BaseVector&, BaseVector&) override;
  void CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N, double shift) override;
  void CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                   Complex shift) override;
  void CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                 double max) override;
  void CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) override;
  //! The 2n entries of the linearised eigenvector.
  void GetEigenMode(UInt index, Vector<Complex>& mode, bool right = true) override;
  void GetEigenModeUnscaled(UInt, Vector<Complex>&) override;
  //! Refused: a quadratic problem has no condition number to estimate, and
  //! outputs left unset would pass as a result.
  void CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) override;

  const StdMatrix* GetLinearisedA() const { return linearisedA.get(); }
  const StdMatrix* GetLinearisedB() const { return linearisedB.get(); }
  BaseEigenSolver* GetGeneralisedEigenSolver() const { return generalisedEigenSolver.get(); }

private:
  template <class T>
  void Linearise(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M, bool allSymmetric);
  //! A request of the inner solver, timed and reported on standard output.
  template <class F> void TimedPassOn(F&& request);

  std::unique_ptr<StdMatrix> linearisedA;
  std::unique_ptr<StdMatrix> linearisedB;
  std::string linearisation;
  std::unique_ptr<BaseEigenSolver> generalisedEigenSolver;
};

} // namespace Tessaron

#endif
