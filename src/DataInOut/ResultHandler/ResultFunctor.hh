#ifndef TESSARON_DATAINOUT_RESULTHANDLER_RESULTFUNCTOR_HH
#define TESSARON_DATAINOUT_RESULTHANDLER_RESULTFUNCTOR_HH

#include <complex>
#include <memory>

#include "Domain/Results/BaseResult.hh"

namespace Tessaron {

class CoefFunction;

//! Fills a result with its values for the current step, for producers that
//! do not update their results themselves.
class ResultFunctor {
public:
  virtual ~ResultFunctor() = default;
  virtual void Evaluate(std::shared_ptr<BaseResult> result) = 0;
};

//! A functor backed by a field: its coefficient function evaluates the
//! result anywhere, so only this kind lets the handler interpolate a mesh
//! result onto another writer's grid. Evaluation fills the result at its
//! entities' points.
template <class T>
class FieldCoefFunctor : public ResultFunctor {
public:
  explicit FieldCoefFunctor(std::shared_ptr<CoefFunction> coef) : coef_(std::move(coef)) {}
  void Evaluate(std::shared_ptr<BaseResult> result) override;
  std::shared_ptr<CoefFunction> GetCoefFunction() const { return coef_; }

private:
  std::shared_ptr<CoefFunction> coef_;
};

extern template class FieldCoefFunctor<double>;
extern template class FieldCoefFunctor<std::complex<double>>;

} // namespace Tessaron

#endif
