#ifndef TESSARON_VELAX_SOLVER_BASEEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_BASEEIGENSOLVER_HH

#include <memory>

#include "General/SolverTypes.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

class BaseMatrix;
class BaseVector;
class ParamNode;
class SolStrategy;
class Timer;

//! The scaling NormalizeMode applies to a mode: none, by the modulus of the
//! largest entry, or by the Euclidean norm.
using ModeNormalization = int;

//! The interface of every eigensolver: set up a standard, generalised or
//! quadratic problem, then ask for eigenvalues and for modes of the last
//! ones. The problem type (1 real symmetric, 2 real general, 3 complex
//! symmetric, 4 Hermitian, 5 complex general) is fixed by the first matrix
//! a setup hands over and may not change afterwards.
class BaseEigenSolver {
public:
  using ParamPtr = std::shared_ptr<ParamNode>;

  BaseEigenSolver(std::shared_ptr<SolStrategy> strategy, ParamPtr xml, ParamPtr solverList,
                  ParamPtr precondList, ParamPtr infoNode);
  virtual ~BaseEigenSolver();
  BaseEigenSolver(const BaseEigenSolver&) = delete;
  BaseEigenSolver& operator=(const BaseEigenSolver&) = delete;

  // The older frequency interface.
  virtual void SetupQuadraticFreq(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M,
                                  UInt numFreq, double freqShift) = 0;
  virtual void SetupGeneralizedFreq(const BaseMatrix& A, const BaseMatrix& B, UInt numFreq,
                                    double freqShift, bool sort, bool complexEigenValues) = 0;
  virtual void SetupStandardFreq(const BaseMatrix& A, UInt numFreq, double freqShift) = 0;

  //! (lambda^2 M + lambda C + K) x = 0
  virtual void SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M) = 0;
  //! A x = lambda B x
  virtual void SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B, bool isHermitian) = 0;
  //! A x = lambda x
  virtual void SetupStandard(const BaseMatrix& A, bool isHermitian) = 0;
  virtual void CalcEigenFrequencies(BaseVector& freqs, BaseVector& errs) = 0;
  //! N eigenvalues around shift; errs receives an error bound of each.
  virtual void CalcEigenValues(BaseVector& vals, BaseVector& errs, UInt N, double shift) = 0;
  virtual void CalcEigenValuesComplexShift(BaseVector& vals, BaseVector& errs, UInt N,
                                           Complex shift) = 0;
  virtual void CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                         double max) = 0;
  virtual void CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) = 0;
  //! The eigenvector of eigenvalue index (0-based, order of the last vals).
  virtual void GetEigenMode(UInt index, Vector<Complex>& mode, bool right = true) = 0;
  virtual void GetEigenModeUnscaled(UInt index, Vector<Complex>& mode) = 0;
  virtual void CalcConditionNumber(const BaseMatrix& mat, double& cond, Vector<double>& evs,
                                   Vector<double>& errs) = 0;

  //! Divides mode by 1 (type 0), the modulus of its largest entry (1) or
  //! its Euclidean norm (2).
  virtual void NormalizeMode(Vector<Complex>& mode, ModeNormalization type);
  virtual EigenSolverType GetEigenSolverType() const { return eigenSolverType; }

  //! Whether mat has real entries and symmetric storage; other storage or
  //! entry types are refused.
  static void ClassifyMatrix(bool& isReal, bool& isSymmetric, const BaseMatrix& mat);
  //! Fixes problemType from mat, or checks that mat leads to the fixed one.
  void SetProblemType(const BaseMatrix& mat, bool isHermitian);
  //! summary/setup_<kind>/timer and summary/solve_<kind>/timer of infoNode.
  void InitTimers();

  int GetProblemType() const { return problemType; }

  //! The kind the factory created this object for.
  EigenSolverType factoryType = NO_EIGEN_SOLVER;

protected:
  std::shared_ptr<SolStrategy> strategy;
  ParamPtr xml;
  ParamPtr solverList;
  ParamPtr precondList;
  ParamPtr infoNode;
  bool scaleB = false;
  double scaleFactorB = 1.0;
  UInt numFreq = 0;
  double freqShift = 0.0;
  bool isQuadratic = false;
  bool complexEigenValues = false;
  bool sortEigenValues = false;
  int problemType = 0;
  EigenSolverType eigenSolverType = NO_EIGEN_SOLVER;
  std::shared_ptr<Timer> setupTimer;
  std::shared_ptr<Timer> solveTimer;
};

} // namespace Tessaron

#endif
