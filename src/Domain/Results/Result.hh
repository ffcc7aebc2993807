#ifndef TESSARON_DOMAIN_RESULTS_RESULT_HH
#define TESSARON_DOMAIN_RESULTS_RESULT_HH

#include <complex>

#include "Domain/Results/BaseResult.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

//! Values of a result, entity-major: value j of the entity at list position
//! i is data[i * d + j], d being the number of degrees of freedom.
template <class T>
class Result : public BaseResult {
public:
  ~Result() override;

  MatrixEntryType GetEntryType() const override;
  SingleVector* GetSingleVector() override { return &data; }
  std::shared_ptr<BaseResult> Clone() const override;
  //! Requires entityList.
  void Init() override;

  Vector<T> data;
};

extern template class Result<double>;
extern template class Result<std::complex<double>>;

} // namespace Tessaron

#endif
