#ifndef TESSARON_FORMS_ASSEMBLY_LINEARFORMCONTEXT_HH
#define TESSARON_FORMS_ASSEMBLY_LINEARFORMCONTEXT_HH

#include <memory>

#include "Domain/Mesh/EntityList.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

class BaseFeFunction;
class BasePDE;
class EntityIterator;
class LinearForm;
struct ResultInfo;

//! Binds one linear form (a right-hand side) to the function whose
//! equations its element vectors belong to and the entity list to walk.
//! The context owns its form; the driver owns the context once registered.
class LinearFormContext {
public:
  //! Takes ownership of form.
  explicit LinearFormContext(LinearForm* form);
  virtual ~LinearFormContext();
  LinearFormContext(const LinearFormContext&) = delete;
  LinearFormContext& operator=(const LinearFormContext&) = delete;

  void SetEntities(EntityListPtr list) { list_ = std::move(list); }
  //! Also hands the function's space to the form.
  void SetFeFunction(const std::shared_ptr<BaseFeFunction>& fct);

  //! Equations of the entity at ent and the function's id.
  void GetEqns(const EntityIterator& ent, StdVector<int>& eqns, int& fctId) const;

  //! By the kind of linear form: 0 the form's own pass flag, 1 false, 2 true.
  bool GetPassFlag() const;
  void SetTypeOfLinearForm(int type) { typeOfLinearForm_ = type; }
  int GetTypeOfLinearForm() const { return typeOfLinearForm_; }

  LinearForm* GetIntegrator() const { return form_.get(); }
  EntityListPtr GetEntities() const { return list_; }
  //! The function; an expired one is refused.
  std::shared_ptr<BaseFeFunction> GetFunction() const;
  BasePDE* GetPDE() const { return pde_; }
  std::shared_ptr<ResultInfo> GetResultInfo() const { return result_; }

private:
  std::unique_ptr<LinearForm> form_;
  BasePDE* pde_ = nullptr;
  std::shared_ptr<ResultInfo> result_;
  EntityListPtr list_;
  std::weak_ptr<BaseFeFunction> fct_;
  int typeOfLinearForm_ = 0;
};

} // namespace Tessaron

#endif
