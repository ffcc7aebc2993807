#ifndef TESSARON_DOMAIN_DOMAIN_BASEPDE_HH
#define TESSARON_DOMAIN_DOMAIN_BASEPDE_HH

#include <map>
#include <memory>
#include <string>

#include "General/AnalysisTypes.hh"
#include "General/SolutionType.hh"

namespace Tessaron {

class CoefFunction;
class ParamNode;

//! The partial differential equation of an analysis as the domain hands it
//! out. The conversion tool solves none, so this holds what readers, writers
//! and post-processing ask of a PDE: the number of the analysis step it is
//! in and its last one, its parameter tree (`domain`/`geometryType`), and
//! the coefficient functions of its solution types. Equations of a
//! simulation derive from it.
class BasePDE : public BasePDEEnums {
public:
  virtual ~BasePDE() = default;

  //! The name of the equation; its run information lies below a node of that name.
  virtual std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  virtual int GetActStep() const { return actStep_; }
  void SetActStep(int step) { actStep_ = step; }
  virtual int GetLastStep() const { return lastStep_; }
  void SetLastStep(int step) { lastStep_ = step; }

  std::shared_ptr<ParamNode> GetParamNode() const { return param_; }
  void SetParamNode(std::shared_ptr<ParamNode> param) { param_ = std::move(param); }

  //! The function stored for the type, else the one of the type's field,
  //! else none.
  std::shared_ptr<CoefFunction> GetCoefFct(SolutionType type) const {
    auto stored = coefFcts_.find(type);
    if (stored != coefFcts_.end())
      return stored->second;
    auto field = fieldFcts_.find(type);
    return field != fieldFcts_.end() ? field->second : nullptr;
  }
  //! Replaces an earlier function of the type.
  void SetCoefFct(std::shared_ptr<CoefFunction> coef, SolutionType type) {
    coefFcts_[type] = std::move(coef);
  }
  //! The coefficient function of a solution field of the PDE.
  void SetFieldCoefFct(std::shared_ptr<CoefFunction> coef, SolutionType type) {
    fieldFcts_[type] = std::move(coef);
  }

protected:
  std::string name_;
  int actStep_ = 0;
  int lastStep_ = 0;
  std::shared_ptr<ParamNode> param_;
  std::map<SolutionType, std::shared_ptr<CoefFunction>> coefFcts_;
  std::map<SolutionType, std::shared_ptr<CoefFunction>> fieldFcts_;
};

} // namespace Tessaron

#endif
