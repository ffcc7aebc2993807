#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSOLVER_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSOLVER_HH

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "General/Enum.hh"
#include "MatVec/CRS_Matrix.hh"
#include "VELAX/external/ginkgo/GinkgoLayer.hh"
#include "VELAX/external/ginkgo/GinkgoLog.hh"
#include "VELAX/solver/BaseSolver.hh"

namespace Tessaron {

//! The Krylov solvers and preconditioners of the Ginkgo-shaped layer behind
//! the solver interface, for CRS matrices of real or complex entries, in
//! double or (fp32) single precision. Settings of its element, inserted with
//! these defaults when missing: solver auto (cg, or gmres for complex
//! systems), precond noprecond, maxIter 10000 (truncated), tolerance 1e-9,
//! minimalTolerance 1e-9, fp32 false, toleranceType rhs_norm, initial_zero
//! false, cuda auto, dump_profiling false; optional json (a configuration
//! file that fixes solver, preconditioner and criteria), jacobi/
//! max_block_size and amg/iterations. Information goes to the child "ginko".
//! The layer views the matrix arrays of Setup: the matrix must outlive the
//! solves and keep its values until the next Setup.
class GinkgoSolver : public BaseIterativeSolver {
public:
  enum GinkgoSolverType { GKO_NOSOLVER = 0, GKO_AUTO = 1, GKO_SOLVER_JSON = 2, GKO_CG = 3,
                          GKO_BICGSTAB = 4, GKO_GMRES = 5 };
  enum GinkgoPrecondType { GKO_NOPRECOND = 0, GKO_PRECOND_JSON = 1, GKO_JACOBI = 2, GKO_ILU = 3,
                           GKO_IC = 4, GKO_AMG = 5 };
  enum TolType { GKO_ABSOLUTE = 0, GKO_INITIAL_RESNORM = 1, GKO_RHS_NORM = 2 };
  enum CudaChoice { GKO_CUDA_ON = 0, GKO_CUDA_OFF = 1, GKO_CUDA_AUTO = 2 };

  //! The name tables, filled on first use.
  static const Enum<GinkgoSolverType>& SolverTypeNames();
  static const Enum<GinkgoPrecondType>& PrecondTypeNames();
  static const Enum<TolType>& TolTypeNames();
  static const Enum<CudaChoice>& CudaChoiceNames();

  GinkgoSolver(ParamPtr xml, ParamPtr info, MatrixEntryType entryType);
  ~GinkgoSolver() override;

  void Setup(BaseMatrix& A) override;
  void Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) override;
  void SetNewMatrixPattern() override;
  SolverType GetSolverType() const override { return GINKGO; }

  GinkgoSolverType GetGinkgoSolverType() const { return solverType_; }
  GinkgoPrecondType GetGinkgoPrecondType() const { return precondType_; }
  UInt GetMaxIter() const { return maxIter_; }

private:
  template <class V, class T> void SetupImpl(CRS_Matrix<T>& A);
  template <class V> std::shared_ptr<const gko::LinOpFactory> MakePrecondFactory();
  template <class V> void SolveImpl(const BaseVector& rhs, BaseVector& sol);

  std::shared_ptr<gko::Executor> exec_;
  std::variant<std::shared_ptr<gko::log::Convergence<float>>, std::shared_ptr<gko::log::Convergence<double>>,
               std::shared_ptr<gko::log::Convergence<std::complex<float>>>,
               std::shared_ptr<gko::log::Convergence<std::complex<double>>>>
      logger_;
  std::shared_ptr<const gko::LinOpFactory> precondFactory_;
  std::shared_ptr<gko::LinOp> solver_;
  std::variant<std::vector<float>, std::vector<std::complex<float>>> lowPrecValues_;
  GinkgoSolverType solverType_ = GKO_NOSOLVER;
  GinkgoPrecondType precondType_ = GKO_NOPRECOND;
  TolType tolType_ = GKO_ABSOLUTE;
  gko::stop::mode baseline_ = gko::stop::mode::absolute;
  UInt maxIter_ = 10000;
  double tolerance_ = 1e-9;
  double minimalTolerance_ = 1e-9;
  std::string jsonFile_;
  bool initialZero_ = false;
  bool fp32_ = false;
  //! Rows of the system of the last successful set-up.
  UInt rows_ = 0;
};

} // namespace Tessaron

#endif
