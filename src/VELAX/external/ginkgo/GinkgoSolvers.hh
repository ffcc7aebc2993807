#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSOLVERS_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSOLVERS_HH

// Solvers and preconditioners of the solver layer, each made by a factory:
//   auto f = solver::Cg<V>::build().with_criteria(a, b).with_preconditioner(p).on(exec);
//   auto s = f->generate(matrix);   // the matrix: a matrix::Csr<V, int32>
//   s->apply(b, x);                 // x: initial guess in, solution out
// A solve reports its iteration count, last residual norm and convergence
// to the loggers attached to the solver.

#include <memory>
#include <string>
#include <vector>

#include "VELAX/external/ginkgo/GinkgoLayer.hh"
#include "VELAX/external/ginkgo/GinkgoStop.hh"

namespace Tessaron::gko {

//! The factory of Product with the parameters P.
template <class Product, class P> class ParamFactory : public LinOpFactory {
public:
  ParamFactory(std::shared_ptr<const Executor> exec, P params)
      : LinOpFactory(std::move(exec)), params_(std::move(params)) {}
  const P& get_parameters() const { return params_; }
  std::string get_name() const override { return Product::Name(); }

protected:
  std::unique_ptr<LinOp> generate_impl(std::shared_ptr<const LinOp> system) const override {
    return Product::Generate(get_executor(), params_, std::move(system));
  }

private:
  P params_;
};

//! on(exec) of the parameters Derived of Product.
template <class Product, class Derived> struct Parameters {
  std::shared_ptr<const ParamFactory<Product, Derived>> on(std::shared_ptr<const Executor> exec) const {
    return std::make_shared<ParamFactory<Product, Derived>>(std::move(exec),
                                                            static_cast<const Derived&>(*this));
  }
};

//! The system of a factory's generate, which must be a Csr of V.
template <class V>
std::shared_ptr<const matrix::Csr<V, int32>> SystemMatrix(const std::shared_ptr<const LinOp>& system,
                                                          const std::string& who);

//! The generated preconditioner's raw apply, refused when it has none.
template <class V> const RawApply<V>* RawOf(const LinOp* op, const std::string& who);

namespace solver {

enum class Method { cg, bicgstab, gmres };

//! Krylov solvers on a Csr matrix, preconditioned from the right (CG: the
//! usual split), with the residual norm of the recurrence (GMRES: of the
//! least-squares estimate) checked before every iteration. GMRES restarts
//! after krylov_dim steps, at most after as many as the system has rows.
template <class V, Method M> class Krylov : public LinOp, public RawApply<V> {
public:
  struct parameters_type : Parameters<Krylov, parameters_type> {
    stop::CriterionList criteria;
    std::shared_ptr<const LinOpFactory> preconditioner;
    size_type krylov_dim = 100;
    template <class... C> parameters_type& with_criteria(C... c) {
      (criteria.push_back(std::move(c)), ...);
      return *this;
    }
    parameters_type& with_preconditioner(std::shared_ptr<const LinOpFactory> f) {
      preconditioner = std::move(f);
      return *this;
    }
    parameters_type& with_krylov_dim(size_type m) {
      krylov_dim = m;
      return *this;
    }
  };
  using Factory = ParamFactory<Krylov, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name();
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor> exec,
                                         const parameters_type& params,
                                         std::shared_ptr<const LinOp> system);

  std::string get_name() const override { return Name(); }
  //! z = solve(r) from a zero initial guess.
  void ApplyRaw(const V* r, V* z) const override;

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  struct Outcome {
    size_type iterations = 0;
    double residual = 0.0;
    //! The norm of the initial residual, the reference of initial_resnorm.
    double initial = 0.0;
    bool converged = false;
  };
  Krylov(std::shared_ptr<const matrix::Csr<V, int32>> A, std::unique_ptr<LinOp> precond,
         const parameters_type& params);
  Outcome Run(const V* b, V* x) const;
  Outcome RunCg(const V* b, V* x, stop::Criteria<V>& stop) const;
  Outcome RunBicgstab(const V* b, V* x, stop::Criteria<V>& stop) const;
  Outcome RunGmres(const V* b, V* x, stop::Criteria<V>& stop) const;
  //! The recurrences drift from b - A x (rounding, a singular or nearly
  //! singular matrix): out's residual becomes ||b - A x|| and it counts as
  //! converged only when that meets a residual criterion.
  void ConfirmByTrueResidual(const V* b, const V* x, stop::Criteria<V>& check, Outcome& out) const;
  //! z = M r (a copy without preconditioner).
  void Precondition(const V* r, V* z) const;

  std::shared_ptr<const matrix::Csr<V, int32>> A_;
  std::unique_ptr<LinOp> precond_;
  const RawApply<V>* raw_ = nullptr;
  parameters_type params_;
};

template <class V> using Cg = Krylov<V, Method::cg>;
template <class V> using Bicgstab = Krylov<V, Method::bicgstab>;
template <class V> using Gmres = Krylov<V, Method::gmres>;

//! The triangular solves that Ilu and Ic apply their factors with; their
//! factories only name the solve, they generate nothing on their own.
template <class V, class I, bool Lower> class Trs {
public:
  struct parameters_type : Parameters<Trs, parameters_type> {};
  using Factory = ParamFactory<Trs, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name() { return Lower ? "gko::solver::LowerTrs" : "gko::solver::UpperTrs"; }
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor>, const parameters_type&,
                                         std::shared_ptr<const LinOp>) {
    RaiseError(Name() << " solves with the factors of Ilu or Ic only");
  }
};
template <class V, class I = int32> using LowerTrs = Trs<V, I, true>;
template <class V, class I = int32> using UpperTrs = Trs<V, I, false>;

} // namespace solver

namespace preconditioner {

//! Block Jacobi: blocks of max_block_size (1 to 32) consecutive unknowns
//! (the last takes the rest), each inverted by Gauss-Jordan elimination with
//! partial pivoting; a singular block is an error.
template <class V, class I = int32> class Jacobi : public LinOp, public RawApply<V> {
public:
  struct parameters_type : Parameters<Jacobi, parameters_type> {
    UInt max_block_size = 32;
    parameters_type& with_max_block_size(UInt b) {
      max_block_size = b;
      return *this;
    }
  };
  using Factory = ParamFactory<Jacobi, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name() { return "gko::preconditioner::Jacobi"; }
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor> exec,
                                         const parameters_type& params,
                                         std::shared_ptr<const LinOp> system);
  std::string get_name() const override { return Name(); }
  void ApplyRaw(const V* r, V* z) const override;

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  Jacobi(std::shared_ptr<const Executor> exec, dim2 size) : LinOp(std::move(exec), size) {}
  size_type blockSize_ = 1;
  //! The inverted blocks, row-major, block after block (block k at k b^2).
  std::vector<V> inverse_;
};

//! An incomplete factorisation on the pattern of the matrix (no fill),
//! applied by triangular solves: ILU(0), z = U^-1 L^-1 r with unit lower L,
//! or IC(0) of a Hermitian positive definite matrix, z = L^-H L^-1 r. A zero
//! pivot (ILU) or a pivot that is not positive (IC) is an error.
template <class V, class I, bool Cholesky> class Factorised : public LinOp, public RawApply<V> {
public:
  struct parameters_type : Parameters<Factorised, parameters_type> {
    std::shared_ptr<const LinOpFactory> l_solver_factory;
    std::shared_ptr<const LinOpFactory> u_solver_factory;
    parameters_type& with_l_solver(std::shared_ptr<const LinOpFactory> f) {
      l_solver_factory = std::move(f);
      return *this;
    }
    parameters_type& with_u_solver(std::shared_ptr<const LinOpFactory> f) {
      u_solver_factory = std::move(f);
      return *this;
    }
  };
  using Factory = ParamFactory<Factorised, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name() { return Cholesky ? "gko::preconditioner::Ic" : "gko::preconditioner::Ilu"; }
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor> exec,
                                         const parameters_type& params,
                                         std::shared_ptr<const LinOp> system);
  std::string get_name() const override { return Name(); }
  void ApplyRaw(const V* r, V* z) const override;

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  Factorised(std::shared_ptr<const Executor> exec, dim2 size) : LinOp(std::move(exec), size) {}
  void Factorise(const matrix::Csr<V, I>& A);
  // The factor rows in ascending column order: ILU holds L (strict lower)
  // and U in one pattern, IC the lower triangle of L with its diagonal.
  std::vector<I> ptr_, col_, diag_;
  std::vector<V> val_;
};

template <class V, class I = int32> using Ilu = Factorised<V, I, false>;
template <class V, class I = int32> using Ic = Factorised<V, I, true>;

} // namespace preconditioner

namespace multigrid {

//! Level generator by parallel graph matching: unknowns are paired with
//! their strongest mutual neighbour (weight |a_ij| / max(|a_ii|, |a_jj|),
//! ties to the smaller index) in at most max_iterations sweeps or until at
//! most max_unassigned_ratio of them are left; then one greedy pass in row
//! order pairs unassigned neighbours, and each left one joins the aggregate
//! of its strongest paired neighbour or stays alone. The matching is
//! deterministic whatever the flag says.
template <class V, class I = int32> class Pgm {
public:
  struct parameters_type : Parameters<Pgm, parameters_type> {
    UInt max_iterations = 15;
    double max_unassigned_ratio = 0.05;
    bool deterministic = false;
    bool skip_sorting = false;
    parameters_type& with_max_iterations(UInt n) {
      max_iterations = n;
      return *this;
    }
    parameters_type& with_max_unassigned_ratio(double r) {
      max_unassigned_ratio = r;
      return *this;
    }
    parameters_type& with_deterministic(bool d) {
      deterministic = d;
      return *this;
    }
    parameters_type& with_skip_sorting(bool s) {
      skip_sorting = s;
      return *this;
    }
  };
  using Factory = ParamFactory<Pgm, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name() { return "gko::multigrid::Pgm"; }
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor>, const parameters_type&,
                                         std::shared_ptr<const LinOp>) {
    RaiseError(Name() << " generates the levels of a Multigrid only");
  }
};

} // namespace multigrid

namespace solver {

//! Algebraic multigrid V-cycles from a zero initial guess (smoothed
//! aggregation): a level is made while it has more than min_coarse_rows rows
//! and fewer than max_levels levels exist (beyond that while the coarsest has
//! more than 2048 rows). Each level aggregates by two passes of the Pgm
//! matching (the second on the graph of the pairs of the first), smooths the
//! piecewise-constant prolongation P by one Jacobi step damped by
//! 4 / (3 rho), rho being Gershgorin's bound of D^-1 A, and takes P^H A P as
//! the next level. The cycle smooths by one Jacobi sweep with the same
//! damping before and after the coarse correction and solves the coarsest
//! level by dense LU, so it is Hermitian positive definite for such a
//! matrix. The criteria bound the cycles.
template <class V> class Multigrid : public LinOp, public RawApply<V> {
public:
  struct parameters_type : Parameters<Multigrid, parameters_type> {
    std::vector<std::shared_ptr<const LinOpFactory>> mg_level;
    stop::CriterionList criteria;
    size_type max_levels = 10;
    size_type min_coarse_rows = 64;
    template <class... F> parameters_type& with_mg_level(F... f) {
      (mg_level.push_back(std::move(f)), ...);
      return *this;
    }
    template <class... C> parameters_type& with_criteria(C... c) {
      (criteria.push_back(std::move(c)), ...);
      return *this;
    }
    parameters_type& with_max_levels(size_type n) {
      max_levels = n;
      return *this;
    }
    parameters_type& with_min_coarse_rows(size_type n) {
      min_coarse_rows = n;
      return *this;
    }
  };
  using Factory = ParamFactory<Multigrid, parameters_type>;
  static parameters_type build() { return {}; }
  static std::string Name() { return "gko::solver::Multigrid"; }
  static std::unique_ptr<LinOp> Generate(std::shared_ptr<const Executor> exec,
                                         const parameters_type& params,
                                         std::shared_ptr<const LinOp> system);
  ~Multigrid() override;

  std::string get_name() const override { return Name(); }
  void ApplyRaw(const V* r, V* z) const override;
  //! Rows of every level, finest first.
  std::vector<size_type> GetLevelSizes() const;

protected:
  void apply_impl(const LinOp* b, LinOp* x) const override;

private:
  struct Level;
  Multigrid(std::shared_ptr<const Executor> exec, dim2 size, const parameters_type& params);
  void Build(std::shared_ptr<const matrix::Csr<V, int32>> system);
  void Cycle(size_type level, const V* b, V* x) const;
  //! Cycles until the criteria stop; returns the count.
  size_type Run(const V* b, V* x, double& residual, bool& converged) const;

  parameters_type params_;
  //! The finest level works on the system's arrays.
  std::shared_ptr<const matrix::Csr<V, int32>> system_;
  std::vector<std::unique_ptr<Level>> levels_;
  //! LU of the coarsest level, row-major, with its row permutation.
  std::vector<V> coarseLU_;
  std::vector<size_type> coarsePivot_;
};

} // namespace solver

} // namespace Tessaron::gko

#endif
