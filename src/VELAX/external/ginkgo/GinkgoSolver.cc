/*
 * Solves the suite's sparse linear systems with Ginkgo's iterative solvers on the OpenMP executor.
 * The constructor turns XML settings into solver, preconditioner and stopping rule; Setup wraps
 * the matrix as CSR and generates the solver; Solve copies the vectors in, applies the solver,
 * writes the solution back and judges convergence from the logger. Setup has to succeed before
 * Solve. The CSR matrix only views the suite's index arrays, and without fp32 its values too, so
 * the suite's matrix must stay alive and in place while the solver is used.
 */
#include "VELAX/external/ginkgo/GinkgoSolver.hh"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "General/Exception.hh"
#include "VELAX/external/ginkgo/GinkgoConfig.hh"
#include "VELAX/external/ginkgo/GinkgoSolvers.hh"

namespace Tessaron {

namespace {

// Two spellings per value type: info goes into the info tree, config into the type descriptor for
// JSON solvers. The primary template has no definition, so other types fail to compile.
template <class V> struct ValueNames;
template <> struct ValueNames<double> {
  static constexpr const char* info = "double";
  static constexpr const char* config = "float64";
};
template <> struct ValueNames<float> {
  static constexpr const char* info = "float";
  static constexpr const char* config = "float32";
};
template <> struct ValueNames<std::complex<double>> {
  static constexpr const char* info = "complex(double)";
  static constexpr const char* config = "complex<float64>";
};
template <> struct ValueNames<std::complex<float>> {
  static constexpr const char* info = "complex(float)";
  static constexpr const char* config = "complex<float32>";
};

template <class T, std::size_t N>
Enum<T> Table(const char* description, const std::pair<T, const char*> (&rows)[N]) {
  Enum<T> table(description);
  AddRows(table, rows);
  return table;
}

//! "%f" of v.
std::string Fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

//! V from the suite's value (rounded in single precision).
template <class V, class T> V Narrowed(const T& v) {
  if constexpr (gko::is_complex_v<V>)
    return V(typename V::value_type(std::real(v)), typename V::value_type(std::imag(v)));
  else
    return V(std::real(v));
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. It serves both ways: Parse for the settings, ToString for the info output.
const Enum<GinkgoSolver::GinkgoSolverType>& GinkgoSolver::SolverTypeNames() {
  static const Enum<GinkgoSolverType> table =
      Table<GinkgoSolverType>("GinkgoSolver::GinkgoSolverType",
                              {{GKO_NOSOLVER, "nosolver"}, {GKO_AUTO, "auto"}, {GKO_SOLVER_JSON, "json"},
                               {GKO_CG, "cg"}, {GKO_BICGSTAB, "bicgstab"}, {GKO_GMRES, "gmres"}});
  return table;
}

const Enum<GinkgoSolver::GinkgoPrecondType>& GinkgoSolver::PrecondTypeNames() {
  static const Enum<GinkgoPrecondType> table =
      Table<GinkgoPrecondType>("GinkgoSolver::GinkgoPrecondType",
                               {{GKO_NOPRECOND, "noprecond"}, {GKO_PRECOND_JSON, "json"}, {GKO_JACOBI, "jacobi"},
                                {GKO_ILU, "ilu"}, {GKO_IC, "ic"}, {GKO_AMG, "amg"}});
  return table;
}

const Enum<GinkgoSolver::TolType>& GinkgoSolver::TolTypeNames() {
  static const Enum<TolType> table = Table<TolType>(
      "GinkgoSolver::TolType",
      {{GKO_ABSOLUTE, "absolute"}, {GKO_INITIAL_RESNORM, "initial_resnorm"}, {GKO_RHS_NORM, "rhs_norm"}});
  return table;
}

const Enum<GinkgoSolver::CudaChoice>& GinkgoSolver::CudaChoiceNames() {
  static const Enum<CudaChoice> table = Table<CudaChoice>(
      "GinkgoSolver::CudaChoice", {{GKO_CUDA_ON, "on"}, {GKO_CUDA_OFF, "off"}, {GKO_CUDA_AUTO, "auto"}});
  return table;
}

GinkgoSolver::GinkgoSolver(ParamPtr xmlNode, ParamPtr info, MatrixEntryType entryType) {
  Attach(std::move(xmlNode), info, "ginko");
  RequireXml();
  solverType_ = SolverTypeNames().Parse(Setting("solver", std::string("auto")));
  precondType_ = PrecondTypeNames().Parse(Setting("precond", std::string("noprecond")));
  const bool complex = entryType == COMPLEX;
  // CG needs a symmetric positive definite matrix, which auto takes for granted for real systems;
  // complex ones get GMRES, which has no such demand.
  if (solverType_ == GKO_AUTO)
    solverType_ = complex ? GKO_GMRES : GKO_CG;
  if (complex && solverType_ == GKO_CG)
    infoNode->SetWarning("'cg' solver within ginkgo for complex systems will fail. Try e.g. 'gmres'");
  const double maxIter = Setting("maxIter", 10000.0);
  // Read as double so that the range can be tested before the cast; the negated comparison also
  // rejects NaN. A fraction is cut off, 2.5 becoming 2.
  if (!(maxIter >= 0.0) || maxIter >= double(std::numeric_limits<UInt>::max()))
    RaiseError("ginkgo: maxIter " << maxIter << " is no iteration count");
  maxIter_ = UInt(maxIter);
  tolerance_ = Setting("tolerance", 1e-9);
  minimalTolerance_ = Setting("minimalTolerance", 1e-9);
  fp32_ = Setting("fp32", false);
  tolType_ = TolTypeNames().Parse(Setting("toleranceType", std::string("rhs_norm")));
  // The number is carried over as it is, so TolType and gko::stop::mode must give the same meaning
  // to the same value.
  baseline_ = gko::stop::mode(int(tolType_));
  initialZero_ = Setting("initial_zero", false);
  // A JSON file overrides the solver and precond settings parsed above, and SetupImpl then takes
  // the stopping criteria from it as well.
  if (xml->Has("json")) {
    jsonFile_ = xml->Get("json")->As<std::string>();
    std::error_code ec;
    if (!std::filesystem::exists(jsonFile_, ec))
      RaisePlainError("cannot open json file '" << jsonFile_ << "'");
    infoNode->Get("json")->SetValue(jsonFile_);
    solverType_ = GKO_SOLVER_JSON;
    precondType_ = GKO_PRECOND_JSON;
  }
  const CudaChoice cuda = CudaChoiceNames().Parse(Setting("cuda", std::string("auto")));
  if (cuda == GKO_CUDA_ON)
    RaisePlainError("vrt is compiled w/o cuda. Set ginkgo/cudo to 'off' or 'auto'");
  exec_ = gko::OmpExecutor::create(std::make_shared<gko::CpuAllocator>());
  infoNode->Get("exec")->SetValue(std::string("openmp"));
  infoNode->Get("cuda_available")->SetValue(false);
  if (Setting("dump_profiling", false))
    exec_->add_logger(gko::log::ProfilerHook::create_summary(
        std::make_shared<gko::CpuTimer>(),
        std::make_unique<gko::log::ProfilerHook::TableSummaryWriter>(std::cerr, "Runtime summary"),
        false));
}

// The solver goes before lowPrecValues_, which its matrix may view, and exec_ goes last because
// solver and factory were created on it.
GinkgoSolver::~GinkgoSolver() {
  jsonFile_.clear();
  solver_.reset();
  precondFactory_.reset();
  logger_ = std::shared_ptr<gko::log::Convergence<float>>();
  lowPrecValues_ = std::vector<float>();
  exec_.reset();
}

void GinkgoSolver::SetNewMatrixPattern() {
  RaiseError("SetNewMatrixPattern not implemented for Ginkgo. GetRidOfZeros for NCIs will not work.");
}

void GinkgoSolver::Setup(BaseMatrix& A) {
  if (A.GetStorageType() != SPARSE_NON_SYM)
    RaisePlainError("Ginkgo solver can only handle non-symmetric matrix storage");
  // Dropped first: if the set-up fails, solver_ stays null and Solve refuses to run. It also gives
  // up the old matrix view before lowPrecValues_ is replaced.
  solver_.reset();
  rows_ = 0;
  if (A.GetEntryType() == DOUBLE) {
    auto& crs = dynamic_cast<CRS_Matrix<Double>&>(A);
    if (fp32_) {
      // The assignment selects the variant alternative that SetupImpl fetches with std::get; with
      // another one held, that would throw.
      lowPrecValues_ = std::vector<float>();
      SetupImpl<float>(crs);
    } else {
      SetupImpl<double>(crs);
    }
  } else {
    auto& crs = dynamic_cast<CRS_Matrix<Complex>&>(A);
    if (fp32_) {
      lowPrecValues_ = std::vector<std::complex<float>>();
      SetupImpl<std::complex<float>>(crs);
    } else {
      SetupImpl<std::complex<double>>(crs);
    }
  }
  rows_ = A.GetNumRows();
}

// Returns just a factory; the preconditioner itself arises when the Krylov factory is generated on
// the matrix. Null stands for no preconditioner, and JSON set-ups do not come here.
template <class V> std::shared_ptr<const gko::LinOpFactory> GinkgoSolver::MakePrecondFactory() {
  ParamPtr info = infoNode->Get("precond");
  switch (precondType_) {
  case GKO_JACOBI: {
    // Block size 1, the default, is plain diagonal scaling. Jacobi::Generate raises for sizes
    // outside 1 to 32.
    const UInt b = xml->Has("jacobi") ? xml->Get("jacobi/max_block_size")->As<UInt>() : 1;
    info->Get("max_block_size")->SetValue(b);
    return gko::preconditioner::Jacobi<V, gko::int32>::build().with_max_block_size(b).on(exec_);
  }
  case GKO_ILU:
    return gko::preconditioner::Ilu<V, gko::int32>::build()
        .with_l_solver(gko::solver::LowerTrs<V, gko::int32>::build().on(exec_))
        .with_u_solver(gko::solver::UpperTrs<V, gko::int32>::build().on(exec_))
        .on(exec_);
  case GKO_IC:
    return gko::preconditioner::Ic<V, gko::int32>::build()
        .with_l_solver(gko::solver::LowerTrs<V, gko::int32>::build().on(exec_))
        .on(exec_);
  // Only an iteration count stops the cycles, not a residual, so each application performs the
  // same amount of work. CG relies on a preconditioner that does not change between its steps.
  case GKO_AMG: {
    const UInt c = xml->Has("amg") ? xml->Get("amg/iterations")->As<UInt>() : 1;
    info->Get("iterations")->SetValue(int(c));
    return gko::solver::Multigrid<V>::build()
        .with_mg_level(gko::multigrid::Pgm<V, gko::int32>::build().with_deterministic(true).on(exec_))
        .with_criteria(gko::stop::Iteration::build().with_max_iters(c).on(exec_))
        .on(exec_);
  }
  default:
    return nullptr;
  }
}

// T is the suite's entry type, V the one computed in. If they agree, the matrix values are used in
// place; otherwise they are rounded into lowPrecValues_, which has to live as long as the solver.
template <class V, class T> void GinkgoSolver::SetupImpl(CRS_Matrix<T>& A) {
  const std::size_t nnz = A.GetNnz();
  const std::size_t rows = A.GetNumRows(), cols = A.GetNumCols();
  const V* values = nullptr;
  if constexpr (std::is_same_v<V, T>) {
    values = A.GetDataPointer();
  } else {
    auto& low = std::get<std::vector<V>>(lowPrecValues_);
    low.resize(nnz);
    const T* data = A.GetDataPointer();
    for (std::size_t i = 0; i < nnz; ++i)
      low[i] = Narrowed<V>(data[i]);
    values = low.data();
  }
  // The suite's unsigned 32-bit indices are viewed as signed ones; the
  // matrix checks that they stay below 2^31.
  static_assert(sizeof(UInt) == sizeof(gko::int32));
  const auto* colIdx = reinterpret_cast<const gko::int32*>(A.GetColPointer());
  const auto* rowPtr = reinterpret_cast<const gko::int32*>(A.GetRowPointer());
  // The views copy and own nothing. Row pointers number rows + 1: for 3 rows with 7 entries there
  // are 4, the last being 7.
  auto matrix = gko::matrix::Csr<V, gko::int32>::create_const(
      exec_, {rows, cols}, gko::array<V>::const_view(exec_, nnz, values),
      gko::array<gko::int32>::const_view(exec_, nnz, colIdx),
      gko::array<gko::int32>::const_view(exec_, rows + 1, rowPtr));
  auto logger = gko::log::Convergence<V>::create();
  logger_ = logger;
  infoNode->Get("precond")->Get("type")->SetValue(PrecondTypeNames().ToString(precondType_));
  infoNode->Get("solver")->Get("type")->SetValue(SolverTypeNames().ToString(solverType_));

  std::shared_ptr<const gko::LinOpFactory> factory;
  // In the JSON branch maxIter_, tolerance_ and baseline_ have no effect on the solver; the value
  // type still comes from V, through the type descriptor.
  if (!jsonFile_.empty()) {
    const gko::config::pnode config = gko::config::parse_json_file(jsonFile_);
    gko::config::registry registry;
    gko::config::type_descriptor types(ValueNames<V>::config, "int32", "int64");
    factory = gko::config::parse(config, registry, types).on(exec_);
  } else {
    precondFactory_ = MakePrecondFactory<V>();
    auto iteration = gko::stop::Iteration::build().with_max_iters(maxIter_).on(exec_);
    // Stops once the residual norm falls to tolerance times the baseline: with 1e-6 and rhs_norm,
    // a right-hand side of norm 200 gives 2e-4, while absolute uses 1e-6 itself. Of this and the
    // iteration limit, whichever is met first ends the solve.
    auto residual = gko::stop::ResidualNorm<V>::build()
                        .with_reduction_factor(gko::remove_complex<V>(tolerance_))
                        .with_baseline(baseline_)
                        .on(exec_);
    ParamPtr info = infoNode->Get("solver");
    info->Get("max_iter")->SetValue(maxIter_);
    info->Get("tolerance")->SetValue(tolerance_);
    info->Get("mode")->SetValue(TolTypeNames().ToString(tolType_));
    info->Get("vrt")->SetValue(std::string(ValueNames<T>::info));
    info->Get("ginkgo")->SetValue(std::string(ValueNames<V>::info));
    info->Get("precision")->SetValue(fp32_ ? 32 : 64);
    auto krylov = [&](auto params) {
      return params.with_criteria(iteration, residual).with_preconditioner(precondFactory_).on(exec_);
    };
    switch (solverType_) {
    case GKO_CG:
      factory = krylov(gko::solver::Cg<V>::build());
      break;
    case GKO_BICGSTAB:
      factory = krylov(gko::solver::Bicgstab<V>::build());
      break;
    case GKO_GMRES:
      factory = krylov(gko::solver::Gmres<V>::build());
      break;
    default:
      RaiseError("ginkgo: the solver type '" << SolverTypeNames().ToString(solverType_)
                 << "' gives no solver" << (solverType_ == GKO_SOLVER_JSON ? " without a json file" : ""));
    }
  }
  // Preconditioners are set up here, so a singular block or zero pivot raises at this point, while
  // solver_ is still null.
  std::shared_ptr<gko::LinOp> solver = factory->generate(matrix);
  solver->add_logger(logger);
  solver_ = std::move(solver);
}

// A is asked for its entry type only; the system solved is the one given to Setup.
void GinkgoSolver::Solve(const BaseMatrix& A, const BaseVector& b, BaseVector& x) {
  if (!solver_)
    RaiseError("ginkgo: Solve called before a successful Setup");
  if (b.GetSize() != rows_ || x.GetSize() != rows_)
    RaiseError("ginkgo: the system has " << rows_ << " rows, the right-hand side " << b.GetSize()
               << " and the solution " << x.GetSize() << " entries");
  const bool real = A.GetEntryType() == DOUBLE;
  // The alternative held by logger_ tells whether Setup saw real or complex entries; without this
  // check the std::get in SolveImpl would throw a less telling error.
  if (real != (std::holds_alternative<std::shared_ptr<gko::log::Convergence<float>>>(logger_) ||
               std::holds_alternative<std::shared_ptr<gko::log::Convergence<double>>>(logger_)))
    RaiseError("ginkgo: Solve with an entry type other than the set-up's");
  if (real)
    fp32_ ? SolveImpl<float>(b, x) : SolveImpl<double>(b, x);
  else
    fp32_ ? SolveImpl<std::complex<float>>(b, x) : SolveImpl<std::complex<double>>(b, x);
}

template <class V> void GinkgoSolver::SolveImpl(const BaseVector& rhs, BaseVector& sol) {
  using R = gko::remove_complex<V>;
  using Suite = std::conditional_t<gko::is_complex_v<V>, Complex, Double>;
  const std::size_t n = rhs.GetSize();
  // b below views this buffer, so it has to outlive the apply.
  std::vector<V> bValues(n);
  for (std::size_t i = 0; i < n; ++i) {
    Suite v{};
    rhs.GetEntry(UInt(i), v);
    bValues[i] = Narrowed<V>(v);
  }
  auto b = gko::matrix::Dense<V>::create(exec_, {n, 1}, gko::array<V>::view(exec_, n, bValues.data()), 1);
  auto x = gko::matrix::Dense<V>::create(exec_->get_master(), {n, 1});
  for (std::size_t i = 0; i < n; ++i) {
    Suite v{};
    // Without initial_zero the old content of sol is the starting guess; otherwise v stays zero.
    if (!initialZero_)
      sol.GetEntry(UInt(i), v);
    x->at(i) = Narrowed<V>(v);
  }
  const double initial = initialZero_ ? 0.0 : sol.NormL2();
  solver_->apply(b.get(), x.get());
  // Written back before convergence is judged, so the caller's vector holds the last iterate even
  // if the call raises.
  for (UInt i = 0; i < sol.GetSize(); ++i)
    sol.SetEntry(i, Suite(x->at(i)));
  const auto& logger = std::get<std::shared_ptr<gko::log::Convergence<V>>>(logger_);
  const bool converged = logger->has_converged();
  const std::size_t iterations = logger->get_num_iterations();
  // The norm is read from a dense matrix of the real type R, also for complex V.
  const double residual =
      double(gko::as<const gko::matrix::Dense<R>>(logger->get_residual_norm())->at(0));

  // Detailed runs append one record per solve; otherwise the node named solve is used without
  // appending.
  const bool detailed = programOptions && programOptions->IsDetailed();
  ParamPtr record = detailed ? infoNode->Get("solve", ParamNode::APPEND) : infoNode->Get("solve");
  record->Get("analysis_id")->SetValue(std::string());
  record->Get("converged")->SetValue(converged);
  record->Get("iters")->SetValue(UInt(iterations));
  record->Get("residual")->SetValue(residual);
  record->Get("sol")->SetValue(sol.NormL2());
  record->Get("initial")->SetValue(initial);
  if (!jsonFile_.empty())
    record->Get("json")->SetValue(std::string("conv criteria set in json"));
  if (converged)
    return;
  std::string message = "no convergence within " + std::to_string(iterations) +
                        " iterations with residual " + Fixed(residual);
  if (!jsonFile_.empty())
    message += " (set criteria within you json file)";
  // With tolerance 1e-9 and minimalTolerance 1e-6, an unconverged residual of 4e-7 gives a warning
  // and 2e-5 an error. NaN fails the comparison and raises too.
  const double threshold = std::max(minimalTolerance_, tolerance_);
  if (residual < threshold) {
    infoNode->SetWarning(message + " but within minimal tolerance " + Fixed(threshold));
    return;
  }
  RaisePlainError("ginkgo: " << message);
}

} // namespace Tessaron
