#ifndef TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSTOP_HH
#define TESSARON_VELAX_EXTERNAL_GINKGO_GINKGOSTOP_HH

// Stopping criteria of the solver layer. A solve checks its criteria before
// every iteration (iteration 0 with the initial residual): it stops when
// the iteration limit is reached or a residual-norm criterion holds; only
// the latter counts as converged.

#include <memory>
#include <vector>

#include "VELAX/external/ginkgo/GinkgoLayer.hh"

namespace Tessaron::gko::stop {

//! The reference of a residual-norm criterion: none (an absolute bound), the
//! initial residual norm or the right-hand-side norm.
enum class mode { absolute = 0, initial_resnorm = 1, rhs_norm = 2 };

class CriterionFactory {
public:
  virtual ~CriterionFactory() = default;
};

class Iteration {
public:
  struct Factory : CriterionFactory {
    size_type max_iters = 0;
  };
  struct parameters_type {
    size_type max_iters = 0;
    parameters_type& with_max_iters(size_type n) {
      max_iters = n;
      return *this;
    }
    std::shared_ptr<const Factory> on(std::shared_ptr<const Executor>) const {
      auto f = std::make_shared<Factory>();
      f->max_iters = max_iters;
      return f;
    }
  };
  static parameters_type build() { return {}; }
};

//! ||r|| <= reduction_factor * reference of the baseline.
template <class V> class ResidualNorm {
public:
  struct Factory : CriterionFactory {
    remove_complex<V> reduction_factor = remove_complex<V>(1e-15);
    mode baseline = mode::rhs_norm;
  };
  struct parameters_type {
    remove_complex<V> reduction_factor = remove_complex<V>(1e-15);
    mode baseline = mode::rhs_norm;
    parameters_type& with_reduction_factor(remove_complex<V> r) {
      reduction_factor = r;
      return *this;
    }
    parameters_type& with_baseline(mode m) {
      baseline = m;
      return *this;
    }
    std::shared_ptr<const Factory> on(std::shared_ptr<const Executor>) const {
      auto f = std::make_shared<Factory>();
      f->reduction_factor = reduction_factor;
      f->baseline = baseline;
      return f;
    }
  };
  static parameters_type build() { return {}; }
};

using CriterionList = std::vector<std::shared_ptr<const CriterionFactory>>;

//! The criteria of one solve of value type V.
template <class V> class Criteria {
public:
  //! Refuses an empty list (a solve would never stop) and criteria of
  //! another value type.
  explicit Criteria(const CriterionList& factories) {
    if (factories.empty())
      RaiseError("gko: a solver needs at least one stopping criterion");
    for (const auto& f : factories) {
      if (auto* it = dynamic_cast<const Iteration::Factory*>(f.get()))
        iterations_.push_back(it->max_iters);
      else if (auto* res = dynamic_cast<const typename ResidualNorm<V>::Factory*>(f.get()))
        residuals_.push_back(res);
      else
        RaiseError("gko: a stopping criterion of another value type or kind");
    }
  }
  bool HasResidualNorm() const { return !residuals_.empty(); }
  //! The references of the relative criteria.
  void Start(double rhsNorm, double initialNorm) {
    rhsNorm_ = rhsNorm;
    initialNorm_ = initialNorm;
  }
  //! Whether the solve stops before iteration `iteration` with residual
  //! norm resNorm; converged tells whether a residual criterion holds.
  bool Stop(size_type iteration, double resNorm, bool& converged) const {
    converged = Holds(resNorm);
    if (converged)
      return true;
    for (size_type limit : iterations_)
      if (iteration >= limit)
        return true;
    return false;
  }

  //! Whether a residual criterion holds for residual norm resNorm (never
  //! for a norm that is not a number).
  bool Holds(double resNorm) const {
    for (const auto* r : residuals_) {
      const double ref = r->baseline == mode::absolute        ? 1.0
                         : r->baseline == mode::initial_resnorm ? initialNorm_
                                                                : rhsNorm_;
      if (resNorm <= double(r->reduction_factor) * ref)
        return true;
    }
    return false;
  }

private:
  std::vector<size_type> iterations_;
  std::vector<const typename ResidualNorm<V>::Factory*> residuals_;
  double rhsNorm_ = 0.0;
  double initialNorm_ = 0.0;
};

} // namespace Tessaron::gko::stop

#endif
