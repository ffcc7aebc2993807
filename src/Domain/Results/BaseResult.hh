#ifndef TESSARON_DOMAIN_RESULTS_BASERESULT_HH
#define TESSARON_DOMAIN_RESULTS_BASERESULT_HH

#include <memory>

#include "Domain/Mesh/EntityList.hh"
#include "Domain/Results/ResultInfo.hh"
#include "General/MatrixTypes.hh"

namespace Tessaron {

class SingleVector;

//! The values of one result on one entity list for one step. Callers ask
//! GetEntryType (2 real, 3 complex) and narrow to Result<double> or
//! Result<std::complex<double>>.
class BaseResult {
public:
  virtual ~BaseResult();

  virtual MatrixEntryType GetEntryType() const = 0;
  virtual SingleVector* GetSingleVector() = 0;
  //! A new container sharing descriptor and entity list, with copied values.
  virtual std::shared_ptr<BaseResult> Clone() const = 0;
  //! One zero per entity of the entity list (degrees of freedom not applied).
  virtual void Init() = 0;

  //! The descriptor, shared, never copied.
  std::shared_ptr<ResultInfo> resultInfo;
  std::shared_ptr<EntityList> entityList;
};

} // namespace Tessaron

#endif
